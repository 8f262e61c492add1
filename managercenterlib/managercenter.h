/* The exported C interface of the manage centre library: the records handed to the host
 * and the calling convention of its callbacks.
 *
 * Linking: `cc host.c $(pkg-config --cflags --libs managercenter)`, or in CMake
 * find_package(managercenter CONFIG) and the target managercenter::managercenter. For an
 * install to a prefix of one's own, PKG_CONFIG_PATH=$PREFIX/lib/pkgconfig, and a run-time
 * path for the host (`-Wl,-rpath,$(pkg-config --variable=libdir managercenter)`, or
 * LD_LIBRARY_PATH when it runs): without one it cannot open libmanagercenter.so.1.
 *
 * Records that the library hands to a callback are owned by the library and valid only
 * during the call; the host copies what it wants to keep.
 *
 * Callbacks. Every callback of a centre runs on that centre's run thread (the thread that
 * runSystem starts), one at a time, as soon as the message that causes it is complete;
 * only the media index callback (code 37) runs on the file stream's thread or on the
 * host's thread that called a playback function. When one message concerns several
 * managers, their callbacks run in the order of the centre's manager table; no lock of
 * the library is held during a callback. A callback may read settings and status, set
 * callbacks, send requests that do not wait (lists) and ask for a stop. A request that
 * waits for its reply, made from a callback, returns 4 at once and sends nothing: only
 * the run thread could dispatch that reply. A callback that blocks holds up every later
 * message of its centre; a host thread waiting for a reply gives up after 20 s whatever
 * its callbacks do.
 *
 * Results. The lifecycle, settings and callback functions: 0 done, -1 refused (a null or
 * dead handle, a bad argument). The data functions, getServerName and the help,
 * microphone and volume requests: 0 done, 1 the server answered "400 Error", 2 busy,
 * 4 stopped, send failed or no reply within 20 s, -1 refused before sending. The
 * playback functions: 0 done, -1 no file stream or refused. Each function below says
 * more.
 *
 * One request at a time. A centre has one connection, and it carries one request at a
 * time: a request made while another is pending is refused with 2 and not sent, and may
 * be made again. The centre's own heartbeats count too (one goes right after the
 * login). A pending request holds the connection until its reply arrives, the centre
 * stops, or 60 s after it was sent, whichever comes first; a list (posted) returns at
 * once but holds it all the same, and a waiting request that gave up after 20 s holds
 * it on. A server that stops answering with its connection open (a frozen server) holds
 * the host's requests back for 60 s at most, counted from the first request it left
 * unanswered (the host's, or the next heartbeat): until then a request gets 2 while
 * anything is pending; after that every request is sent, and a waiting one gives 4
 * after its 20 s (a list gives 0 and its callback never comes), until the server
 * answers again or the centre ends. The status stays 2 until then; 360 s after the
 * server last answered a heartbeat the centre ends by itself.
 *
 * The end of a centre. stopRunSystem asks it to end; it also ends by itself when its
 * connection fails, the server closes it or answers no heartbeat for 360 s (the
 * run-ended callback, code 29, tells of that, and requests waiting for a reply return 4
 * at once). A centre never reconnects: the host makes a new one. Once its run loop has
 * ended, its run thread frees it, and from then on every function answers its handle as
 * unknown (getSystemStauts gives -1); the host never frees a centre itself.
 *
 * What the host is not told. A refused login sets the login code to 6 and calls nothing;
 * the centre goes on logging in (see getLoginCode). A list that the server refuses
 * ("400 Error") calls no callback, and its getDataList gave 0.
 *
 * Standard output. The library writes to it in two places of its own: "LoadMP3Info
 * failed" and a line end when a client task's file stream opens a media file with no
 * MP3 frame where the open looks for one, and "(SIZE, SENT) " without a line end for
 * each unit of that stream that did not go out whole. */
#ifndef MANAGERCENTER_H
#define MANAGERCENTER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The calling convention of every host callback. */
#if defined(_WIN32) && !defined(_WIN64)
#define VQ_CALLBACK __stdcall
#else
#define VQ_CALLBACK
#endif

/* 64-bit members stand on 8-byte boundaries in every build, as the 32-bit Windows
 * compilers place them; 32-bit GCC needs to be told. */
#if defined(__GNUC__) && defined(__i386__)
#define VQ_ALIGN8 __attribute__((aligned(8)))
#else
#define VQ_ALIGN8
#endif

/* Layout checks of the records; `tag` names the check. */
#if defined(__cplusplus)
#define VQ_STATIC_ASSERT(cond, tag) static_assert(cond, #tag);
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define VQ_STATIC_ASSERT(cond, tag) _Static_assert(cond, #tag);
#else
#define VQ_STATIC_ASSERT(cond, tag) typedef char vq_layout_check_##tag[(cond) ? 1 : -1];
#endif

/* One user account of the broadcast server. Texts are NUL-terminated. Each id list is an
 * array of `...Count` ids owned by the library, or null when empty. */
typedef struct VQUser {
  int32_t id;          /* -1 in a new record */
  char name[20];       /* login name, at most 19 bytes */
  int32_t lv;          /* level, 1 to 100 */
  char fn[17];
  char pw[33];         /* password, at most 32 bytes */
  char m[258];
  int32_t ml;
  int32_t tl;
  int32_t* termIds;    /* terminals */
  int32_t termCount;
  int32_t* captureIds; /* capture devices */
  int32_t captureCount;
  int32_t* micIds;     /* microphones */
  int32_t micCount;
  int32_t* fireIds;    /* fire inputs */
  int32_t fireCount;
} VQUser;

VQ_STATIC_ASSERT(offsetof(VQUser, name) == 4, VQUser_name)
VQ_STATIC_ASSERT(offsetof(VQUser, lv) == 24, VQUser_lv)
VQ_STATIC_ASSERT(offsetof(VQUser, fn) == 28, VQUser_fn)
VQ_STATIC_ASSERT(offsetof(VQUser, pw) == 45, VQUser_pw)
VQ_STATIC_ASSERT(offsetof(VQUser, m) == 78, VQUser_m)
VQ_STATIC_ASSERT(offsetof(VQUser, ml) == 336, VQUser_ml)
VQ_STATIC_ASSERT(offsetof(VQUser, termIds) == 344, VQUser_termIds)
VQ_STATIC_ASSERT(offsetof(VQUser, fireCount) == (sizeof(void*) == 8 ? 400 : 372), VQUser_fireCount)
VQ_STATIC_ASSERT(sizeof(VQUser) == (sizeof(void*) == 8 ? 408 : 376), VQUser_size)

/* ---- Records of the terminal-like managers, and their callbacks ----------------------
 * A list callback receives the first of an array of records and their number: a null
 * array and 0 when the reply held no list, and also for an empty list of terminals,
 * regions, call strategies, map items and switch-power devices; an empty list of
 * captures or users comes as a non-null array and 0. The others receive one record.
 *
 * Caps on one reply or push: a list hands out at most 65,536 records, and a list inside a
 * record at most 65,536 entries (a user's id lists 65,535); the rows behind them are
 * dropped. The same caps hold for what a request writes, but nothing is cut there: a
 * record or id array that the host hands in with a longer list (a fire input with more
 * than VQ_MAX_FIRE_REGIONS regions), or with a null array and a positive count, gives -1
 * and sends nothing. A count of 0 (or below, for a signed count) is an empty list, with
 * or without an array. A body nested deeper than 256 elements, with an element of more than 64
 * attributes, with more than 524,288 elements, comments and texts or 1,048,576 attributes,
 * or with markup other than one leading XML declaration, elements, quoted attribute
 * values, text, references and comments, counts as holding no XML: it tells nothing. */

/* Told the id of a record that the server deleted, by every manager whose kind it is. */
typedef void(VQ_CALLBACK* VQDeletedItemCallback)(int id);

/* The common head of the terminal-like records. */
typedef struct VQBaseTerminal {
  int32_t id;
  char ip[33];    /* IP address text, at most 32 characters */
  char name[131]; /* at most 128 characters */
  int32_t status;
  int32_t type;   /* read and written by the terminal manager only; 0 elsewhere */
} VQBaseTerminal;

VQ_STATIC_ASSERT(offsetof(VQBaseTerminal, ip) == 4, VQBaseTerminal_ip)
VQ_STATIC_ASSERT(offsetof(VQBaseTerminal, name) == 37, VQBaseTerminal_name)
VQ_STATIC_ASSERT(offsetof(VQBaseTerminal, status) == 168, VQBaseTerminal_status)
VQ_STATIC_ASSERT(offsetof(VQBaseTerminal, type) == 172, VQBaseTerminal_type)
VQ_STATIC_ASSERT(sizeof(VQBaseTerminal) == 176, VQBaseTerminal_size)

/* An audio terminal. Volumes above 100 arrive as 100. */
typedef struct VQTerminal {
  VQBaseTerminal head;
  char context[256]; /* at most 255 characters */
  int32_t volume;
  uint8_t power;     /* 0 or 1 */
  int32_t last;
  int32_t defaultVolumn;
  uint8_t defaultPower; /* 0 or 1 */
  uint8_t isDefault;    /* 0 or 1 */
  int32_t taskType;
  int32_t taskID;
  char media[256];   /* at most 255 characters */
  int32_t strategy_id;
} VQTerminal;

VQ_STATIC_ASSERT(offsetof(VQTerminal, context) == 176, VQTerminal_context)
VQ_STATIC_ASSERT(offsetof(VQTerminal, volume) == 432, VQTerminal_volume)
VQ_STATIC_ASSERT(offsetof(VQTerminal, power) == 436, VQTerminal_power)
VQ_STATIC_ASSERT(offsetof(VQTerminal, last) == 440, VQTerminal_last)
VQ_STATIC_ASSERT(offsetof(VQTerminal, defaultVolumn) == 444, VQTerminal_defaultVolumn)
VQ_STATIC_ASSERT(offsetof(VQTerminal, defaultPower) == 448, VQTerminal_defaultPower)
VQ_STATIC_ASSERT(offsetof(VQTerminal, isDefault) == 449, VQTerminal_isDefault)
VQ_STATIC_ASSERT(offsetof(VQTerminal, taskType) == 452, VQTerminal_taskType)
VQ_STATIC_ASSERT(offsetof(VQTerminal, media) == 460, VQTerminal_media)
VQ_STATIC_ASSERT(offsetof(VQTerminal, strategy_id) == 716, VQTerminal_strategy_id)
VQ_STATIC_ASSERT(sizeof(VQTerminal) == 720, VQTerminal_size)

typedef void(VQ_CALLBACK* VQTerminalListCallback)(const VQTerminal* records, int count);
typedef void(VQ_CALLBACK* VQTerminalCallback)(const VQTerminal* record);

/* A capture device. */
typedef struct VQCap {
  VQBaseTerminal head; /* status 1, 2, 4 or 8, anything else 0 */
  int32_t level;
  int32_t quality;
} VQCap;

VQ_STATIC_ASSERT(offsetof(VQCap, level) == 176, VQCap_level)
VQ_STATIC_ASSERT(offsetof(VQCap, quality) == 180, VQCap_quality)
VQ_STATIC_ASSERT(sizeof(VQCap) == 184, VQCap_size)

/* An empty "CapList" gives a non-null array with count 0; a reply without one (null, 0). */
typedef void(VQ_CALLBACK* VQCapListCallback)(const VQCap* records, int count);
typedef void(VQ_CALLBACK* VQCapCallback)(const VQCap* record);

/* A switch-power device. */
typedef struct VQSwitchPower {
  VQBaseTerminal head; /* status 1, 2, 4 or 8, anything else 0 */
  char memo[256];      /* at most 255 characters; read, never written */
  int32_t reserved;    /* 0 */
  int32_t sw;          /* switch state */
} VQSwitchPower;

VQ_STATIC_ASSERT(offsetof(VQSwitchPower, memo) == 176, VQSwitchPower_memo)
VQ_STATIC_ASSERT(offsetof(VQSwitchPower, reserved) == 432, VQSwitchPower_reserved)
VQ_STATIC_ASSERT(offsetof(VQSwitchPower, sw) == 436, VQSwitchPower_sw)
VQ_STATIC_ASSERT(sizeof(VQSwitchPower) == 440, VQSwitchPower_size)

/* The list object that the switch-power list callback receives. */
typedef struct VQSwitchPowerList {
  const VQSwitchPower* records; /* `count` records in document order */
  int32_t count;
} VQSwitchPowerList;

typedef void(VQ_CALLBACK* VQSwitchPowerListCallback)(const VQSwitchPowerList* list);
typedef void(VQ_CALLBACK* VQSwitchPowerCallback)(const VQSwitchPower* record);

/* A broadcast region: a named set of terminals. */
typedef struct VQRegion {
  int32_t id;
  char name[129];  /* at most 128 bytes */
  char text2[259]; /* empty */
  int32_t count;   /* entries in ids */
  int32_t* ids;    /* terminal ids in document order, or null */
} VQRegion;

VQ_STATIC_ASSERT(offsetof(VQRegion, name) == 4, VQRegion_name)
VQ_STATIC_ASSERT(offsetof(VQRegion, text2) == 133, VQRegion_text2)
VQ_STATIC_ASSERT(offsetof(VQRegion, count) == 392, VQRegion_count)
VQ_STATIC_ASSERT(offsetof(VQRegion, ids) == (sizeof(void*) == 8 ? 400 : 396), VQRegion_ids)
VQ_STATIC_ASSERT(sizeof(VQRegion) == (sizeof(void*) == 8 ? 408 : 400), VQRegion_size)

typedef void(VQ_CALLBACK* VQRegionListCallback)(const VQRegion* records, int count);
typedef void(VQ_CALLBACK* VQRegionCallback)(const VQRegion* record);

typedef void(VQ_CALLBACK* VQUserListCallback)(const VQUser* records, int count);
typedef void(VQ_CALLBACK* VQUserCallback)(const VQUser* record);

/* A call strategy: a named set of terminals with the id of a user. */
typedef struct YVCallStrategy {
  int32_t id;
  char name[36];  /* at most 35 bytes */
  int32_t* ids;   /* terminal ids in document order, or null */
  int32_t count;  /* entries in ids */
  int32_t user_id;
} YVCallStrategy;

VQ_STATIC_ASSERT(offsetof(YVCallStrategy, name) == 4, YVCallStrategy_name)
VQ_STATIC_ASSERT(offsetof(YVCallStrategy, ids) == 40, YVCallStrategy_ids)
VQ_STATIC_ASSERT(offsetof(YVCallStrategy, count) == (sizeof(void*) == 8 ? 48 : 44), YVCallStrategy_count)
VQ_STATIC_ASSERT(offsetof(YVCallStrategy, user_id) == (sizeof(void*) == 8 ? 52 : 48), YVCallStrategy_user_id)
VQ_STATIC_ASSERT(sizeof(YVCallStrategy) == (sizeof(void*) == 8 ? 56 : 52), YVCallStrategy_size)

typedef void(VQ_CALLBACK* YVCallStrategyListCallback)(const YVCallStrategy* records, int count);
typedef void(VQ_CALLBACK* YVCallStrategyCallback)(const YVCallStrategy* record);

/* The place of a terminal on one of the server's map views. */
typedef struct YVTerminalMapsViewItem {
  uint16_t id;
  uint16_t tid;  /* the terminal */
  uint16_t type;
  int32_t x;
  int32_t y;
} YVTerminalMapsViewItem;

VQ_STATIC_ASSERT(offsetof(YVTerminalMapsViewItem, type) == 4, YVTerminalMapsViewItem_type)
VQ_STATIC_ASSERT(offsetof(YVTerminalMapsViewItem, x) == 8, YVTerminalMapsViewItem_x)
VQ_STATIC_ASSERT(offsetof(YVTerminalMapsViewItem, y) == 12, YVTerminalMapsViewItem_y)
VQ_STATIC_ASSERT(sizeof(YVTerminalMapsViewItem) == 16, YVTerminalMapsViewItem_size)

typedef void(VQ_CALLBACK* YVMapsItemListCallback)(const YVTerminalMapsViewItem* records, int count);
typedef void(VQ_CALLBACK* YVMapsItemCallback)(const YVTerminalMapsViewItem* record);

/* ---- End of the records of the terminal-like managers --------------------------------- */

/* ===== Tasks and schemes ===== */

/* One exec entry of a task. */
typedef struct QWLTaskExecEntry {
  int64_t i VQ_ALIGN8;  /* -1 in a new entry */
  int64_t et VQ_ALIGN8;
  char n[31];           /* at most 30 bytes */
  uint8_t rule;
} QWLTaskExecEntry;

VQ_STATIC_ASSERT(offsetof(QWLTaskExecEntry, et) == 8, QWLTaskExecEntry_et)
VQ_STATIC_ASSERT(offsetof(QWLTaskExecEntry, n) == 16, QWLTaskExecEntry_n)
VQ_STATIC_ASSERT(offsetof(QWLTaskExecEntry, rule) == 47, QWLTaskExecEntry_rule)
VQ_STATIC_ASSERT(sizeof(QWLTaskExecEntry) == 48, QWLTaskExecEntry_size)

/* One file of a task (also of a broadcast). */
typedef struct QWLFile {
  uint16_t i;      /* row index */
  uint8_t flag;
  char name[257];  /* the part of the path after its last "/", at most 256 bytes */
  int32_t rule;
  int32_t t;
  char path[260];  /* the whole path as the server gives it, at most 255 bytes */
} QWLFile;

VQ_STATIC_ASSERT(offsetof(QWLFile, name) == 3, QWLFile_name)
VQ_STATIC_ASSERT(offsetof(QWLFile, rule) == 260, QWLFile_rule)
VQ_STATIC_ASSERT(offsetof(QWLFile, t) == 264, QWLFile_t)
VQ_STATIC_ASSERT(offsetof(QWLFile, path) == 268, QWLFile_path)
VQ_STATIC_ASSERT(sizeof(QWLFile) == 528, QWLFile_size)

/* A task of the server. A new task has type 1, dur, bdate and edate -1, rule 2, ev, emv
 * and elv 100, and every other member 0, empty or null.
 *
 * The arrays and the context text of a task that the library hands to a callback belong
 * to the library and go when the callback returns. In a task that the host passes in,
 * each count must not exceed its array (the library reads that many entries) nor 65,536
 * (a longer list, or a null array with a positive count, gives -1: see the caps above) and
 * `context` must hold `context_len` bytes; the library never frees any of it. The 64-bit
 * members travel as 32-bit numbers: the server's value sign-extended in, the low 32 bits
 * out. Per-terminal volumes go out only while `vol` is not 255; terminals without one of
 * their own (k >= vol_count) go out with `vol`. */
typedef struct QWLTask {
  int32_t id;
  int32_t type;            /* the kind: set by the add and update requests */
  char name[32];           /* at most 31 bytes */
  uint8_t mode;
  int64_t dur VQ_ALIGN8;
  int64_t power VQ_ALIGN8;
  int32_t pn;              /* the add and update requests make 0 into 1 */
  int32_t lv;
  char spare_text[255];    /* empty */
  uint8_t rule;
  int64_t bdate VQ_ALIGN8;
  int64_t edate VQ_ALIGN8;
  uint8_t week;
  QWLTaskExecEntry* exec;  /* exec_count entries, or null */
  uint32_t exec_count;
  uint8_t src_type;
  int32_t esrc;            /* not carried */
  uint8_t em;
  uint8_t ev;
  uint8_t emm;
  uint8_t emv;
  uint8_t elm;
  uint8_t elv;
  uint16_t sample;         /* sample rate in Hz */
  uint8_t echannel;
  int32_t fsrc;
  int32_t spare_int;
  QWLFile* files;          /* file_count rows, or null */
  uint32_t file_count;
  uint16_t file_index;     /* the row to start with; read, never written */
  int32_t* terminal_ids;   /* terminal_count ids, or null; 0 for a row without one */
  uint32_t terminal_count;
  char* context;           /* context_len bytes and a NUL, or null */
  uint32_t context_len;
  uint16_t voice;          /* written only with a context */
  uint16_t instime;
  uint8_t isins;
  int32_t ei;
  int16_t ps;              /* read, never written */
  uint16_t mgr;            /* read, never written */
  uint8_t en;
  uint8_t exe;             /* the add request makes it 0 */
  int64_t btime VQ_ALIGN8; /* read, never written */
  uint8_t spare_dword[4];
  int32_t* vols;           /* vol_count volumes parallel to terminal_ids, or null; 0 for a
                              row without one */
  uint32_t vol_count;
  uint16_t vol;            /* the task's volume; 65535 read from terminals without one */
  uint8_t spare_word[2];
  uint16_t SchemeID;
  int32_t user;
} QWLTask;

VQ_STATIC_ASSERT(offsetof(QWLTask, name) == 8, QWLTask_name)
VQ_STATIC_ASSERT(offsetof(QWLTask, dur) == 48, QWLTask_dur)
VQ_STATIC_ASSERT(offsetof(QWLTask, spare_text) == 72, QWLTask_spare_text)
VQ_STATIC_ASSERT(offsetof(QWLTask, bdate) == 328, QWLTask_bdate)
VQ_STATIC_ASSERT(offsetof(QWLTask, week) == 344, QWLTask_week)
VQ_STATIC_ASSERT(offsetof(QWLTask, exec) == (sizeof(void*) == 8 ? 352 : 348), QWLTask_exec)
VQ_STATIC_ASSERT(offsetof(QWLTask, em) == (sizeof(void*) == 8 ? 372 : 364), QWLTask_em)
VQ_STATIC_ASSERT(offsetof(QWLTask, files) == (sizeof(void*) == 8 ? 392 : 384), QWLTask_files)
VQ_STATIC_ASSERT(offsetof(QWLTask, terminal_ids) == (sizeof(void*) == 8 ? 408 : 396), QWLTask_terminal_ids)
VQ_STATIC_ASSERT(offsetof(QWLTask, context) == (sizeof(void*) == 8 ? 424 : 404), QWLTask_context)
VQ_STATIC_ASSERT(offsetof(QWLTask, ps) == (sizeof(void*) == 8 ? 448 : 424), QWLTask_ps)
VQ_STATIC_ASSERT(offsetof(QWLTask, btime) == (sizeof(void*) == 8 ? 456 : 432), QWLTask_btime)
VQ_STATIC_ASSERT(offsetof(QWLTask, vols) == (sizeof(void*) == 8 ? 472 : 444), QWLTask_vols)
VQ_STATIC_ASSERT(offsetof(QWLTask, vol) == (sizeof(void*) == 8 ? 484 : 452), QWLTask_vol)
VQ_STATIC_ASSERT(offsetof(QWLTask, user) == (sizeof(void*) == 8 ? 492 : 460), QWLTask_user)
VQ_STATIC_ASSERT(sizeof(QWLTask) == (sizeof(void*) == 8 ? 496 : 464), QWLTask_size)

/* The task callbacks. A list callback receives (null, 0) for a reply without tasks. The
 * added and set callbacks may receive null: the reply or push held no task. The run and
 * end callbacks receive 1 for success. */
typedef void(VQ_CALLBACK* VQTaskListCallback)(const QWLTask* tasks, int count);
typedef void(VQ_CALLBACK* VQTaskCallback)(const QWLTask* task);
typedef void(VQ_CALLBACK* VQTaskResultCallback)(int ok);

/* The client task's callbacks. The state callback receives 0 when a stream start was
 * handled, 1 when a stream stopped, 2 when the player started, 3 when it stopped and 4
 * when a stream could not start (4 comes before the 0 of the same start). The media index
 * callback receives the index of the file that plays now, and 0 at the end of a file. The
 * seek callback receives 5 "Helped", 6 "HelpCancel", 7 "HelpDone" or 8 "HelpOk" with the
 * help request's id. The live audio callback receives 16-bit PCM and its length in bytes. */
typedef void(VQ_CALLBACK* VQClientTaskStateCallback)(int event);
typedef void(VQ_CALLBACK* VQClientMediaIndexCallback)(int index);
typedef void(VQ_CALLBACK* VQClientSeekCallback)(int event, int seekId);
typedef void(VQ_CALLBACK* VQClientLiveAudioCallback)(short* pcm, int bytes);

/* A scheme: a named record with a status, a level, a type and a remark. */
typedef struct VQScheme {
  int32_t Id;
  int32_t spare;           /* 0; not carried */
  int32_t level;
  int32_t Status;          /* the add request makes it 1 */
  int32_t type;            /* the kind: 0 scheme, 1 amplifier scheme, 2 power scheme */
  char SchemeName[128];    /* at most 127 bytes */
  char SchemeRemark[256];  /* at most 255 bytes */
} VQScheme;

VQ_STATIC_ASSERT(offsetof(VQScheme, type) == 16, VQScheme_type)
VQ_STATIC_ASSERT(offsetof(VQScheme, SchemeName) == 20, VQScheme_SchemeName)
VQ_STATIC_ASSERT(offsetof(VQScheme, SchemeRemark) == 148, VQScheme_SchemeRemark)
VQ_STATIC_ASSERT(sizeof(VQScheme) == 404, VQScheme_size)

/* An empty "SchemeList" gives (null, 0). */
typedef void(VQ_CALLBACK* VQSchemeListCallback)(const VQScheme* schemes, int count);
typedef void(VQ_CALLBACK* VQSchemeCallback)(const VQScheme* scheme);

/* ===== End of tasks and schemes ===== */
/* ---- Records of the configuration managers, and their callbacks ---------------------
 * Levels, the server's own settings, its service log and its cascade links and FTP
 * account. Texts are NUL-terminated and cut to their field; list callbacks receive the
 * first of an array of records and their number, null and 0 for none. */

/* One entry of the server's level table. */
typedef struct VQLevel {
  uint16_t id;   /* 65535 in a new record */
  char name[33]; /* at most 32 bytes */
  uint16_t lv;   /* 10 in a new record */
  uint16_t type; /* 1 in a new record */
} VQLevel;

VQ_STATIC_ASSERT(offsetof(VQLevel, name) == 2, VQLevel_name)
VQ_STATIC_ASSERT(offsetof(VQLevel, lv) == 36, VQLevel_lv)
VQ_STATIC_ASSERT(offsetof(VQLevel, type) == 38, VQLevel_type)
VQ_STATIC_ASSERT(sizeof(VQLevel) == 40, VQLevel_size)

typedef void(VQ_CALLBACK* VQLevelListCallback)(const VQLevel* records, int count);
typedef void(VQ_CALLBACK* VQLevelCallback)(const VQLevel* record);

/* The server's network settings. */
typedef struct VQNetworkSettings {
  char reserved;         /* 0 */
  char ip[16];           /* at most 15 characters */
  char mask[16];
  char gateway[16];
  char adaptername[260]; /* at most 259 characters */
  char description[132]; /* at most 131 characters */
} VQNetworkSettings;

VQ_STATIC_ASSERT(offsetof(VQNetworkSettings, ip) == 1, VQNetworkSettings_ip)
VQ_STATIC_ASSERT(offsetof(VQNetworkSettings, mask) == 17, VQNetworkSettings_mask)
VQ_STATIC_ASSERT(offsetof(VQNetworkSettings, gateway) == 33, VQNetworkSettings_gateway)
VQ_STATIC_ASSERT(offsetof(VQNetworkSettings, adaptername) == 49, VQNetworkSettings_adaptername)
VQ_STATIC_ASSERT(offsetof(VQNetworkSettings, description) == 309, VQNetworkSettings_description)
VQ_STATIC_ASSERT(sizeof(VQNetworkSettings) == 441, VQNetworkSettings_size)

/* One entry of a directory listing on the server. */
typedef struct VQFileInfo {
  int32_t number;    /* running number in the reply, from 1 */
  int32_t directory; /* 1 for a directory, else 0 */
  char name[260];    /* at most 259 bytes */
  int64_t size VQ_ALIGN8; /* bytes, as the server gives them (2 GiB and more too) */
  int32_t spare;     /* 0 */
  char path[260];    /* at most 259 bytes */
} VQFileInfo;

VQ_STATIC_ASSERT(offsetof(VQFileInfo, name) == 8, VQFileInfo_name)
VQ_STATIC_ASSERT(offsetof(VQFileInfo, size) == 272, VQFileInfo_size_field)
VQ_STATIC_ASSERT(offsetof(VQFileInfo, spare) == 280, VQFileInfo_spare)
VQ_STATIC_ASSERT(offsetof(VQFileInfo, path) == 284, VQFileInfo_path)
VQ_STATIC_ASSERT(sizeof(VQFileInfo) == 544, VQFileInfo_size)

/* One storage device of the server. */
typedef struct VQStorageInfo {
  char device[128];      /* at most 127 bytes */
  char mount_point[260]; /* at most 259 bytes */
  int64_t free_size VQ_ALIGN8; /* size less the used size, never more than size */
  int64_t size VQ_ALIGN8;
} VQStorageInfo;

VQ_STATIC_ASSERT(offsetof(VQStorageInfo, mount_point) == 128, VQStorageInfo_mount_point)
VQ_STATIC_ASSERT(offsetof(VQStorageInfo, free_size) == 392, VQStorageInfo_free_size)
VQ_STATIC_ASSERT(offsetof(VQStorageInfo, size) == 400, VQStorageInfo_size_field)
VQ_STATIC_ASSERT(sizeof(VQStorageInfo) == 408, VQStorageInfo_size)

typedef void(VQ_CALLBACK* VQNetworkSettingsCallback)(const VQNetworkSettings* settings);
/* The server's date and time, in the server's unit, passed through unchanged. */
typedef void(VQ_CALLBACK* VQDateTimeCallback)(int64_t time);
/* A directory or machine name of the server. */
typedef void(VQ_CALLBACK* VQServerTextCallback)(const char* text);
typedef void(VQ_CALLBACK* VQFileInfoListCallback)(const VQFileInfo* records, int count);
typedef void(VQ_CALLBACK* VQStorageInfoListCallback)(const VQStorageInfo* records, int count);

/* One line of the server's service log. */
typedef struct VQServiceLogDataField {
  int32_t time;        /* as the server gives it */
  char task_name[129]; /* each text at most 128 bytes */
  char task_type[129];
  char event[129];
  char user[129];
  char result[129];
} VQServiceLogDataField;

VQ_STATIC_ASSERT(offsetof(VQServiceLogDataField, task_name) == 4, VQServiceLogDataField_task_name)
VQ_STATIC_ASSERT(offsetof(VQServiceLogDataField, event) == 262, VQServiceLogDataField_event)
VQ_STATIC_ASSERT(offsetof(VQServiceLogDataField, result) == 520, VQServiceLogDataField_result)
VQ_STATIC_ASSERT(sizeof(VQServiceLogDataField) == 652, VQServiceLogDataField_size)

/* An error reply, or an answer without log lines, gives null and 0. */
typedef void(VQ_CALLBACK* VQServiceLogCallback)(const VQServiceLogDataField* records, int count);

/* A cascade link of the server: the cascade server or the upper server. */
typedef struct VQCascadeServer {
  int32_t id;
  int32_t upperId;
  uint16_t status;
  int64_t last VQ_ALIGN8; /* read, never written */
  char name[129]; /* at most 128 bytes; not written when empty */
  char ip[33];    /* at most 32 bytes; not written when empty */
  uint16_t port;
} VQCascadeServer;

VQ_STATIC_ASSERT(offsetof(VQCascadeServer, status) == 8, VQCascadeServer_status)
VQ_STATIC_ASSERT(offsetof(VQCascadeServer, last) == 16, VQCascadeServer_last)
VQ_STATIC_ASSERT(offsetof(VQCascadeServer, name) == 24, VQCascadeServer_name)
VQ_STATIC_ASSERT(offsetof(VQCascadeServer, ip) == 153, VQCascadeServer_ip)
VQ_STATIC_ASSERT(offsetof(VQCascadeServer, port) == 186, VQCascadeServer_port)
VQ_STATIC_ASSERT(sizeof(VQCascadeServer) == 192, VQCascadeServer_size)

typedef void(VQ_CALLBACK* VQCascadeServerCallback)(const VQCascadeServer* server);

/* The server's FTP account. The password is wiped when the record goes. */
typedef struct VQFtpUser {
  char user[33];   /* each text at most 32 bytes */
  char passwd[33];
  char ip[33];
  int32_t port;
} VQFtpUser;

VQ_STATIC_ASSERT(offsetof(VQFtpUser, passwd) == 33, VQFtpUser_passwd)
VQ_STATIC_ASSERT(offsetof(VQFtpUser, ip) == 66, VQFtpUser_ip)
VQ_STATIC_ASSERT(offsetof(VQFtpUser, port) == 100, VQFtpUser_port)
VQ_STATIC_ASSERT(sizeof(VQFtpUser) == 104, VQFtpUser_size)

typedef void(VQ_CALLBACK* VQFtpUserCallback)(const VQFtpUser* user);

/* ---- End of the records of the configuration managers --------------------------------- */

/* ===== Microphones, fire inputs and broadcasts ===== */

/* A region that a microphone or a broadcast addresses: its key and the region. Of the
 * region a microphone carries the id and the name, a broadcast the id only; the region's
 * other members are 0, empty or null. */
typedef struct VQMicMapRegion {
  int32_t key;
  VQRegion region;
} VQMicMapRegion;

VQ_STATIC_ASSERT(offsetof(VQMicMapRegion, region) == (sizeof(void*) == 8 ? 8 : 4), VQMicMapRegion_region)
VQ_STATIC_ASSERT(sizeof(VQMicMapRegion) == (sizeof(void*) == 8 ? 416 : 404), VQMicMapRegion_size)

/* The most regions a microphone or a fire input carries, and the most terminals a
 * microphone carries: the server's further ones are dropped. */
#define VQ_MAX_MIC_REGIONS 16
#define VQ_MAX_FIRE_REGIONS 16
#define VQ_MAX_MIC_TERMS 10002

/* A microphone (paging console). An update writes at most 65,536 terminal ids and
 * regions: updating a microphone with more, or with a null array and a positive count,
 * gives -1 and sends nothing. */
typedef struct VQMic {
  VQBaseTerminal head;     /* status 1, 2, 4 or 8, anything else 0; type 0 */
  int32_t code;
  int32_t level;
  int32_t Volumn;
  uint8_t isVol;           /* 0 or 1 */
  uint8_t hasRegion;       /* 1 when the server listed any region element */
  int32_t regionCount;     /* entries in regions, at most VQ_MAX_MIC_REGIONS */
  VQMicMapRegion* regions; /* the regions with a key and a name, or null */
  int32_t* terms;          /* terminal ids, each below 65536, or null */
  int32_t termCount;       /* at most VQ_MAX_MIC_TERMS */
  int32_t strategy_id;
} VQMic;

VQ_STATIC_ASSERT(offsetof(VQMic, code) == 176, VQMic_code)
VQ_STATIC_ASSERT(offsetof(VQMic, isVol) == 188, VQMic_isVol)
VQ_STATIC_ASSERT(offsetof(VQMic, hasRegion) == 189, VQMic_hasRegion)
VQ_STATIC_ASSERT(offsetof(VQMic, regionCount) == 192, VQMic_regionCount)
VQ_STATIC_ASSERT(offsetof(VQMic, regions) == (sizeof(void*) == 8 ? 200 : 196), VQMic_regions)
VQ_STATIC_ASSERT(offsetof(VQMic, terms) == (sizeof(void*) == 8 ? 208 : 200), VQMic_terms)
VQ_STATIC_ASSERT(offsetof(VQMic, termCount) == (sizeof(void*) == 8 ? 216 : 204), VQMic_termCount)
VQ_STATIC_ASSERT(offsetof(VQMic, strategy_id) == (sizeof(void*) == 8 ? 220 : 208), VQMic_strategy_id)
VQ_STATIC_ASSERT(sizeof(VQMic) == (sizeof(void*) == 8 ? 224 : 212), VQMic_size)

/* An alarm raised or cleared on microphones and terminals, as the host passes it in. The
 * library reads `micCount` and `termCount` ids and `msg` up to its NUL, never past its
 * array. Each id list holds at most 65,536 ids: updateData 20 with a longer one, or with
 * a null array and a positive count, gives -1 and sends nothing. */
typedef struct VQMicAlarm {
  uint8_t IsAlarm; /* 0 clears, anything else raises */
  int32_t* micIds;
  int32_t micCount;
  int32_t* termIds;
  int32_t termCount;
  char msg[256];
} VQMicAlarm;

VQ_STATIC_ASSERT(offsetof(VQMicAlarm, micIds) == (sizeof(void*) == 8 ? 8 : 4), VQMicAlarm_micIds)
VQ_STATIC_ASSERT(offsetof(VQMicAlarm, termIds) == (sizeof(void*) == 8 ? 24 : 12), VQMicAlarm_termIds)
VQ_STATIC_ASSERT(offsetof(VQMicAlarm, msg) == (sizeof(void*) == 8 ? 36 : 20), VQMicAlarm_msg)
VQ_STATIC_ASSERT(sizeof(VQMicAlarm) == (sizeof(void*) == 8 ? 296 : 276), VQMicAlarm_size)

/* An empty "MicList" gives a non-null array with count 0; a reply without one (null, 0). */
typedef void(VQ_CALLBACK* VQMicListCallback)(const VQMic* records, int count);
typedef void(VQ_CALLBACK* VQMicCallback)(const VQMic* record);

/* A fire region of a fire input: the terminals that belong to it are the task's
 * terminal_ids; the task's other members are those of a new task. */
typedef struct VQFireRegion {
  int32_t i;
  char m[260];  /* at most 259 characters */
  QWLTask task;
} VQFireRegion;

VQ_STATIC_ASSERT(offsetof(VQFireRegion, m) == 4, VQFireRegion_m)
VQ_STATIC_ASSERT(offsetof(VQFireRegion, task) == 264, VQFireRegion_task)
VQ_STATIC_ASSERT(sizeof(VQFireRegion) == (sizeof(void*) == 8 ? 760 : 728), VQFireRegion_size)

/* A fire-alarm input. */
typedef struct VQFire {
  VQBaseTerminal head;   /* status 1, 2, 4 or 8, anything else 0; type 0 */
  char memo[260];        /* at most 259 characters; read, never written */
  int32_t FireStatus;    /* read, never written */
  uint8_t hasRegion;     /* 1 when the server sent a "FireRegion" element */
  int32_t regionCount;   /* entries in regions, at most VQ_MAX_FIRE_REGIONS */
  VQFireRegion* regions; /* or null */
  int32_t fireType;      /* read, never written */
} VQFire;

VQ_STATIC_ASSERT(offsetof(VQFire, memo) == 176, VQFire_memo)
VQ_STATIC_ASSERT(offsetof(VQFire, FireStatus) == 436, VQFire_FireStatus)
VQ_STATIC_ASSERT(offsetof(VQFire, hasRegion) == 440, VQFire_hasRegion)
VQ_STATIC_ASSERT(offsetof(VQFire, regionCount) == 444, VQFire_regionCount)
VQ_STATIC_ASSERT(offsetof(VQFire, regions) == 448, VQFire_regions)
VQ_STATIC_ASSERT(offsetof(VQFire, fireType) == (sizeof(void*) == 8 ? 456 : 452), VQFire_fireType)
VQ_STATIC_ASSERT(sizeof(VQFire) == (sizeof(void*) == 8 ? 464 : 456), VQFire_size)

/* An empty "FireList" gives a non-null array with count 0; a reply without one (null, 0).
 * The reply to a request of one fire input reaches the pushed-record callback. */
typedef void(VQ_CALLBACK* VQFireListCallback)(const VQFire* records, int count);
typedef void(VQ_CALLBACK* VQFireCallback)(const VQFire* record);

/* A broadcast of the server. Each text is owned by the library: `..._len` bytes and a NUL,
 * or null with length 0 when the server gave none. */
typedef struct VQBroadcast {
  int32_t id;
  char* code;
  int32_t code_len;
  char* name;
  int32_t name_len;
  int32_t level;
  char* ip;
  int32_t ip_len;
  int32_t status;          /* as the server gives it */
  char* mdir;              /* media directory */
  int32_t mdir_len;
  int32_t esrc;            /* the source settings */
  uint8_t em;              /* 0 or 1 */
  int32_t ev;
  uint8_t emm;             /* 0 or 1 */
  int32_t emv;
  uint8_t elm;             /* 0 or 1 */
  int32_t elv;
  VQMicMapRegion* regions; /* regionCount regions with an id other than 0, or null */
  int32_t regionCount;
  int32_t* externals;      /* externalCount external ids, or null */
  int32_t externalCount;
  QWLFile* files;          /* fileCount files: i and path (name empty), or null */
  int32_t fileCount;
} VQBroadcast;

VQ_STATIC_ASSERT(offsetof(VQBroadcast, code) == (sizeof(void*) == 8 ? 8 : 4), VQBroadcast_code)
VQ_STATIC_ASSERT(offsetof(VQBroadcast, level) == (sizeof(void*) == 8 ? 36 : 20), VQBroadcast_level)
VQ_STATIC_ASSERT(offsetof(VQBroadcast, mdir) == (sizeof(void*) == 8 ? 56 : 36), VQBroadcast_mdir)
VQ_STATIC_ASSERT(offsetof(VQBroadcast, em) == (sizeof(void*) == 8 ? 72 : 48), VQBroadcast_em)
VQ_STATIC_ASSERT(offsetof(VQBroadcast, elv) == (sizeof(void*) == 8 ? 92 : 68), VQBroadcast_elv)
VQ_STATIC_ASSERT(offsetof(VQBroadcast, regions) == (sizeof(void*) == 8 ? 96 : 72), VQBroadcast_regions)
VQ_STATIC_ASSERT(offsetof(VQBroadcast, externals) == (sizeof(void*) == 8 ? 112 : 80), VQBroadcast_externals)
VQ_STATIC_ASSERT(offsetof(VQBroadcast, files) == (sizeof(void*) == 8 ? 128 : 88), VQBroadcast_files)
VQ_STATIC_ASSERT(sizeof(VQBroadcast) == (sizeof(void*) == 8 ? 144 : 96), VQBroadcast_size)

/* The list object of the broadcast list callback: the broadcasts by id, largest first,
 * equal ids in the server's order. */
typedef struct VQBroadcastList {
  const VQBroadcast* records;
  int32_t count;
} VQBroadcastList;

/* The list callback receives null for a reply without a "BroadcastList". */
typedef void(VQ_CALLBACK* VQBroadcastListCallback)(const VQBroadcastList* list);
typedef void(VQ_CALLBACK* VQBroadcastCallback)(const VQBroadcast* record);

/* ===== End of microphones, fire inputs and broadcasts ===== */

/* ===== Life cycle and connection settings of a manage centre ===== */

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* VQ_API marks the exported functions; a Windows build of the library itself defines
 * MC_BUILDING_LIBRARY. */
#if defined(_WIN32)
#ifdef MC_BUILDING_LIBRARY
#define VQ_API __declspec(dllexport)
#else
#define VQ_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VQ_API __attribute__((visibility("default")))
#else
#define VQ_API
#endif

/* A manage centre: one connection to one broadcast server. Made by initNetSystem; the
 * host never frees it. After runSystem, its run thread deletes it once the run loop has
 * ended (stopped by the host or by itself). Once the loop has ended (and the run-ended
 * callback has returned), every function answers the handle as one that is not
 * registered: getSystemStauts gives -1. Calls that were already inside the centre finish
 * first; then the run thread frees the centre and ends.
 *
 * Results of the functions that take a handle: -1 for a null handle, a handle that is
 * no live centre, or a null pointer where an answer is written or a text is read;
 * otherwise as each function says. Exceptions: getLoginCode gives 0 for a null handle,
 * IsLive gives false for a null handle and true for one that is no live centre. */
typedef void* VQCenterHandle;
/* The result of the functions that act on a centre (-1, or 0, 1, 2, 4 as each says). */
typedef int VQApiResult;

/* Process-wide set-up and clean-up of the sockets: 0, or -1 on failure. */
VQ_API int initWSAStartup(void);
VQ_API int uninitWSAStartup(void);

/* A new centre (status 0, login code 1), or null when it could not be made. */
VQ_API VQCenterHandle initNetSystem(void);
/* Starts the centre's run thread: it connects, logs in and stays online. 0; -1 when the
 * centre runs already or the thread could not start. */
VQ_API VQApiResult runSystem(VQCenterHandle h);
/* Both ask the run loop to end within one turn (about 70 ms); the run-ended callback is
 * not called after such a stop. 0. A centre that was never run stays registered. */
VQ_API VQApiResult stopRunSystem(VQCenterHandle h);
VQ_API VQApiResult uninitNetSystem(VQCenterHandle h);
/* Whether a stop was requested or the centre stopped by itself (true), or it goes on
 * (false). A true result does not mean the centre has ended: getSystemStauts gives -1
 * once it has. */
VQ_API bool IsLive(VQCenterHandle h);
/* 0 created, 1 connecting and logging in, 2 online, 5 stopped. */
VQ_API int getSystemStauts(VQCenterHandle h);
/* 1 no login answer yet, 6 the last login was refused, 7 accepted. After a refusal the
 * centre stays in status 1 and sends LOGIN again every 20 s, and no callback tells of
 * it; only when no login was accepted for more than 360 s from its start does it stop by
 * itself, and then the run-ended callback (29) runs. A host that does not wait for a
 * later login stops the centre (stopRunSystem) once this gives 6. */
VQ_API int getLoginCode(VQCenterHandle h);
/* Writes "1.0.9" with its NUL into the buffer (at least 6 bytes) that *out points to. */
VQ_API int getVersion(char** out);

/* The settings below are used by the centre's next connect and login.
 * The host is a dotted IPv4 address or a host name of 1 to 127 characters, the port 1 to
 * 65535: anything else gives -1 and changes nothing. The host is resolved at once, and a
 * host that cannot be resolved makes the connect fail. */
VQ_API VQApiResult setServerIpAndPort(VQCenterHandle h, const char* host, int port);
/* `host` receives the host text with its NUL (128 bytes always suffice). */
VQ_API VQApiResult getServerIpAndPort(VQCenterHandle h, char* host, int* port);
/* The user name is cut to 19 bytes and the password to 32. -1, and nothing changes,
 * when either holds a CR or LF. */
VQ_API VQApiResult setServerUserAndPassWord(VQCenterHandle h, const char* user, const char* password);
/* `user` receives up to 20 bytes and `password` up to 33, each with its NUL. */
VQ_API VQApiResult getServerUserAndPasswd(VQCenterHandle h, char* user, char* password);
/* With talkback set, the centre logs in as a talkback client with this identifier. */
VQ_API VQApiResult setIsTalkbackAndTalkbackID(VQCenterHandle h, bool talkback, int talkbackId);
/* Copies the whole current-user record into `out`, a VQUser: what
 * setServerUserAndPassWord set (id -1, level 1, the name and password), until a login is
 * accepted whose reply carries a user record of the same name ("<Login><User .../>
 * </Login>"); that record then replaces it whole, its password too (empty when the reply
 * carries none). A reply without one, or with another user's, leaves it. Its id-list
 * pointers point into the centre's own lists, which change with the next login reply
 * and go with the centre: copy what you keep. */
VQ_API VQApiResult getCurrentUser(VQCenterHandle h, void* out);

/* Convert `inLen` bytes of `in` from UTF-8 to GBK (u2g) or from GBK to UTF-8 (g2u) into
 * `out`, `outLen` bytes, with a terminating NUL. 0 on success; -1 for a missing
 * argument, a text that does not convert or an output too small for the result and its
 * NUL (then `out` holds no usable text). The library's other texts pass through it
 * unchanged. */
VQ_API int u2g(const char* in, int inLen, char* out, int outLen);
VQ_API int g2u(const char* in, int inLen, char* out, int outLen);

/* ===== Data access by code ===== */

/* The data types of getDataList, updateData, addData, delData and getDataById. Each
 * function accepts the types listed with it below and answers any other with -1. */
typedef enum VQDataType {
  VQ_DATA_TERMINAL = 0,            /* VQTerminal: list, update (whole record), delete */
  VQ_DATA_TERMINAL_NAME = 1,       /* VQTerminal: update sends id and name */
  VQ_DATA_TERMINAL_VOLUME = 2,     /* VQTerminal: update sends id and volume */
  VQ_DATA_TERMINAL_POWER = 3,      /* VQTerminal: update sends id and power */
  VQ_DATA_PLAY_TASK = 4,           /* QWLTask: list, update, add, delete */
  VQ_DATA_PLAY_TASK_RUN = 5,       /* QWLTask: update runs the task of that id */
  VQ_DATA_PLAY_TASK_END = 6,       /* QWLTask: update ends the task of that id */
  VQ_DATA_USER = 7,                /* VQUser: list, update, add, delete */
  VQ_DATA_REGION = 8,              /* VQRegion: list, update, add, delete */
  VQ_DATA_MEDIA_DIR = 9,           /* list only, waits; the directory reaches callback 17 */
  VQ_DATA_MIC = 10,                /* VQMic: list, update, delete, by id (callback 20) */
  VQ_DATA_NONE = 11,               /* accepted by no function */
  VQ_DATA_SWITCH_POWER = 12,       /* VQSwitchPower: update, delete */
  VQ_DATA_CAP = 13,                /* VQCap: list, update, delete */
  VQ_DATA_TERMINAL_KEEP_VOLUME = 14, /* VQTerminal: update keeps id and defaultVolumn */
  VQ_DATA_TERMINAL_KEEP_POWER = 15,  /* VQTerminal: update keeps id and defaultPower */
  VQ_DATA_FIRE = 16,               /* VQFire: list, update, delete, by id (callback 31 per input) */
  VQ_DATA_MAPS_ITEM = 17,          /* YVTerminalMapsViewItem: list (waits), update, add, delete */
  VQ_DATA_PLAY_TASK_PLAY = 18,     /* QWLTask: update plays the paused task */
  VQ_DATA_PLAY_TASK_PAUSE = 19,    /* QWLTask: update pauses the task */
  VQ_DATA_MIC_ALARM = 20,          /* VQMicAlarm: update raises or clears the alarm */
  VQ_DATA_CLIENT_TASK = 21,        /* QWLTask: update sets the client task (see below) */
  VQ_DATA_CLIENT_TASK_END = 22,    /* QWLTask: update stops its streams, ends the task */
  VQ_DATA_CALL_STRATEGY = 23,      /* YVCallStrategy: list, update, add, delete */
  VQ_DATA_SCHEME = 24              /* VQScheme (kind 0): list, update, add, delete */
} VQDataType;

/* Results of the data functions and getServerName: -1 a type the function does not
 * accept, a null record, a null or dead handle, or a record refused before sending (a
 * terminal name holding CR, LF or NUL; a list over its cap or a null array with a
 * positive count, see the caps on lists above; a request
 * that would be longer than 16 MiB, the most the library takes from the server); 0 done
 * (a list: the request left, and the list arrives through its list callback; the other
 * requests: the server answered "200 OK", and the callbacks of that reply have run);
 * 1 the server answered "400 Error"; 2 refused unsent, because an earlier request of this
 * centre still waits for its reply; 4 the centre is stopped, the send failed, or no reply
 * came within 20 s (also for a call made from inside a callback, which runs on the
 * thread that alone could deliver the reply).
 *
 * Every request but the lists of types 0, 4, 7, 8, 10, 13, 16, 23 and 24 blocks the
 * calling thread until its reply (at most 20 s). Text fields are read up to their width.
 * The record need only stay valid during the call; the library keeps no pointer to it.
 *
 * Callbacks, all on the run thread: a list arrives through its type's list callback
 * (type 0 code 0, 4 code 3, 7 code 11, 8 code 14, 9 code 17, 10 code 19, 13 code 26,
 * 16 code 30, 17 code 33, 23 code 40, 24 code 43); for a waiting request that callback
 * has run when the call returns, for a posted one it runs later. Some replies to updates
 * and adds reach a callback of their kind too, before the call returns (play tasks: the
 * add code 9, the run code 7, the end code 8, the update code 5, each with the task of
 * the reply). getDataById 10 gives the microphone to code 20,
 * getDataById 16 each fire input of the reply to code 31. Pushes and deletions of the
 * server reach the pushed and deleted callbacks at any time. */
VQ_API VQApiResult getDataList(VQCenterHandle h, int type);
VQ_API VQApiResult updateData(VQCenterHandle h, int type, void* record);
/* Types 4, 7, 8, 17, 23, 24. On 0 the id that the server gave the new record is written
 * into the record (Id of a VQScheme; the 16-bit id of a map item), as the reply to this
 * very call gave it, whatever other threads add meanwhile; a reply without the record
 * writes 0. On any other result the id stays as it was. The task add sets the
 * task's type to the play kind and its id to 0 before sending, whatever the result. */
VQ_API VQApiResult addData(VQCenterHandle h, int type, void* record);
/* Types 0, 4, 7, 8, 10, 12, 13, 16, 17, 23, 24. */
VQ_API VQApiResult delData(VQCenterHandle h, int type, int id);
/* Types 10 and 16. */
VQ_API VQApiResult getDataById(VQCenterHandle h, int type, int id);

/* The callback codes of setCallbackHandle and what each function receives. Every
 * callback runs on the centre's run thread, but the media index callback (37): the
 * thread of the running file stream calls it, and so do the playback functions on the
 * host's thread. The records a callback receives belong to the library and are valid
 * only during the call (copy what you keep). A list callback gets (records, count);
 * (null, 0) where the reply held no list. The client task's callbacks (36 to 39) are
 * cleared by a null callback. */
typedef enum VQCallbackCode {
  VQ_CB_TERMINAL_LIST = 0,      /* VQTerminalListCallback */
  VQ_CB_TERMINAL_PUSHED = 1,    /* VQTerminalCallback */
  VQ_CB_TERMINAL_DELETED = 2,   /* VQDeletedItemCallback */
  VQ_CB_TASK_LIST = 3,          /* VQTaskListCallback */
  VQ_CB_TASK_ONE = 4,           /* VQTaskCallback */
  VQ_CB_TASK_SET = 5,           /* VQTaskCallback */
  VQ_CB_TASK_DELETED = 6,       /* VQDeletedItemCallback */
  VQ_CB_TASK_RUN = 7,           /* VQTaskResultCallback */
  VQ_CB_TASK_END = 8,           /* VQTaskResultCallback */
  VQ_CB_TASK_ADDED = 9,         /* VQTaskCallback */
  VQ_CB_TASK_SECOND_LIST = 10,  /* VQTaskListCallback; no reply calls it */
  VQ_CB_USER_LIST = 11,         /* VQUserListCallback */
  VQ_CB_USER_ONE = 12,          /* VQUserCallback */
  VQ_CB_USER_DELETED = 13,      /* VQDeletedItemCallback */
  VQ_CB_REGION_LIST = 14,       /* VQRegionListCallback */
  VQ_CB_REGION_PUSHED = 15,     /* VQRegionCallback */
  VQ_CB_REGION_DELETED = 16,    /* VQDeletedItemCallback */
  VQ_CB_MEDIA_DIR = 17,         /* VQServerTextCallback */
  VQ_CB_SECOND_DIR = 18,        /* VQServerTextCallback; stored only, never called */
  VQ_CB_MIC_LIST = 19,          /* VQMicListCallback */
  VQ_CB_MIC_ONE = 20,           /* VQMicCallback */
  VQ_CB_MIC_PUSHED = 21,        /* VQMicCallback */
  VQ_CB_MIC_DELETED = 22,       /* VQDeletedItemCallback */
  VQ_CB_SWITCH_POWER_LIST = 23, /* VQSwitchPowerListCallback; no export asks for the list */
  VQ_CB_SWITCH_POWER_PUSHED = 24, /* VQSwitchPowerCallback */
  VQ_CB_SWITCH_POWER_DELETED = 25, /* VQDeletedItemCallback */
  VQ_CB_CAP_LIST = 26,          /* VQCapListCallback */
  VQ_CB_CAP_PUSHED = 27,        /* VQCapCallback */
  VQ_CB_CAP_DELETED = 28,       /* VQDeletedItemCallback */
  VQ_CB_RUN_ENDED = 29,         /* void (*)(void): the run loop ended by itself */
  VQ_CB_FIRE_LIST = 30,         /* VQFireListCallback */
  VQ_CB_FIRE_PUSHED = 31,       /* VQFireCallback; also each input of getDataById 16 */
  VQ_CB_FIRE_DELETED = 32,      /* VQDeletedItemCallback */
  VQ_CB_MAPS_ITEM_LIST = 33,    /* YVMapsItemListCallback */
  VQ_CB_MAPS_ITEM_ONE = 34,     /* YVMapsItemCallback */
  VQ_CB_MAPS_ITEM_DELETED = 35, /* VQDeletedItemCallback */
  VQ_CB_CLIENT_TASK_STATE = 36, /* VQClientTaskStateCallback: 0-4 (run thread) */
  VQ_CB_CLIENT_MEDIA_INDEX = 37, /* VQClientMediaIndexCallback (a stream's or a control's thread) */
  VQ_CB_CLIENT_SEEK = 38,       /* VQClientSeekCallback: 5-8 with the id (run thread) */
  VQ_CB_CLIENT_LIVE_AUDIO = 39, /* VQClientLiveAudioCallback; nothing calls it */
  VQ_CB_CALL_STRATEGY_LIST = 40, /* YVCallStrategyListCallback */
  VQ_CB_CALL_STRATEGY_ONE = 41, /* YVCallStrategyCallback */
  VQ_CB_CALL_STRATEGY_DELETED = 42, /* VQDeletedItemCallback */
  VQ_CB_SCHEME_LIST = 43,       /* VQSchemeListCallback */
  VQ_CB_SCHEME_ONE = 44,        /* VQSchemeCallback */
  VQ_CB_SCHEME_DELETED = 45     /* VQDeletedItemCallback */
} VQCallbackCode;

/* Registers `callback` (a function of the type listed with the code, cast to void*)
 * for `code`: 0, or -1 for a null or dead handle or a code outside 0 to 45. A null
 * callback leaves the one registered before in place, so a callback cannot be removed
 * once set, except those of the client task (36 to 39), which a null clears; each code
 * sets only its own callback. A callback registered while a
 * message is being handled takes effect from the next message at the latest. */
VQ_API VQApiResult setCallbackHandle(VQCenterHandle h, int code, void* callback);

/* Asks the server for its machine name and waits for the reply. On 0, *out receives a
 * new NUL-terminated text of at most 127 characters, the name in this call's own reply
 * (empty when that "200 OK" held no name), allocated with malloc: the host frees it with
 * free(). On any other result *out is not touched. -1 for a null out, with nothing sent.
 * The last argument is not used. */
VQ_API VQApiResult getServerName(VQCenterHandle h, char** out, int unused);

/* ===== The client task's media, help requests, microphones and volumes ===== */

/* The host's client task: updateData 21 hands it over (QWLTask; type 26 streams the
 * task's MP3 files, or with elm set the PC's sound output; type 27 the microphone, or
 * with elm set the sound output as ADPCM). The library copies the record, its file rows
 * included, so the host may free its own after the call; a task whose lists, its file
 * rows included, do not fit the caps on lists gives -1 and changes nothing. The server then starts and
 * stops the streams; the host hears of it through callback 36. updateData 22 stops the
 * streams at once and asks the server to end the task.
 *
 * The playback functions act on the running file stream of the client task: resume,
 * pause, the next and the previous file, the file of that index in the task's list, a
 * file at that path (opened as given; at most 255 characters: a longer path gives -1 and
 * changes nothing; a row of the task's list over 255 characters does not open either).
 * Only regular files play: a FIFO, a device or a directory gives -1 at once, as a file
 * that does not open (and event 4 for a task's file that a "ClientTask" start finds so).
 * So does a file whose first MP3 frame does not begin within 1 MiB after its ID3v2 tags
 * (at most 16 tags, each skipped by its stated size): no open reads further. The media index callback that a control raises runs on the calling
 * thread once the control has let go of the library's locks, so it may call any export.
 * Each gives the stream's result, and -1 when no file stream runs (before the server
 * started one, after it ended, or while the task is the microphone's). They send no
 * request. */
VQ_API VQApiResult PlayClientMedia(VQCenterHandle h);
VQ_API VQApiResult SuspendClientMedia(VQCenterHandle h);
VQ_API VQApiResult PlayClientMediaNext(VQCenterHandle h);
VQ_API VQApiResult PlayClientMediaPrev(VQCenterHandle h);
VQ_API VQApiResult PlayClientMediaFileID(VQCenterHandle h, int index);
VQ_API VQApiResult PlayClientMediaFile(VQCenterHandle h, const char* path);
/* Both send `len` bytes of the host's own media on the client task's file stream, one
 * unit as the stream frames it (over UDP 12 zero bytes in front). 0, also when no file
 * stream is open (then nothing is sent); -1 for null data, a len of 0 or less, or, on a
 * UDP stream, more than one datagram can carry (65,495 bytes). Over TCP a unit that
 * does not go whole within 3 s (the server stopped reading, or the connection broke)
 * gives -1 and ends the stream, so that no later unit starts inside it: the client
 * task's session ends and the task-state callback reports 1; later calls send nothing
 * and give 0 until the server starts the stream again. */
VQ_API VQApiResult SendClientCaptureData(VQCenterHandle h, const char* data, int len);
VQ_API VQApiResult sendClientBroadcastData(VQCenterHandle h, const char* data, int len);
/* The help requests ("seek"), which the server announces through callback 38: accept
 * one (SeekOk), cancel one (SeekCancel; after 0 the library forgets it), or call for
 * help under an id (Call). Each waits for the reply and gives the results of the data
 * functions (0, 1, 2, 4), or -1 with nothing sent when there is nothing to send: an id
 * the library does not know (SeekOk, SeekCancel, which also refuses an id of 0 or
 * less), or one already accepted (Call). The library keeps at most 65,536 open help
 * requests, by id; one for another id beyond them (a "Seek" push of the server, or
 * Call, which then gives -1 with nothing sent) is not kept, and the seek callback still
 * hears the push. */
VQ_API VQApiResult SeekOk(VQCenterHandle h, int seekId);
VQ_API VQApiResult SeekCancel(VQCenterHandle h, int seekId);
VQ_API VQApiResult Call(VQCenterHandle h, int seekId);
/* A microphone broadcast to `count` terminals, a microphone call to `calledId`, and one
 * volume for `count` terminals. Each waits for the reply: the results of the data
 * functions; -1, with nothing sent, for a null id array with a positive count and for
 * more than 65,536 ids (the cap of every id list the library writes); a null array with
 * a count of 0 is an empty list. */
VQ_API VQApiResult micBroadcast(VQCenterHandle h, int micId, int* terminalIds, int count);
VQ_API VQApiResult micCall(VQCenterHandle h, int micId, int calledId);
VQ_API VQApiResult setTaskTerminalVolumn(VQCenterHandle h, int* terminalIds, int count, int volume);

/* ===== End of the C interface ===== */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* MANAGERCENTER_H */

/* The exported C interface of the manage centre library: the records handed to the host
 * and the calling convention of its callbacks.
 *
 * Records that the library hands to a callback are owned by the library and valid only
 * during the call; the host copies what it wants to keep. */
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

/* Process-wide set-up and clean-up of the sockets: 0, or -1 on failure. */
VQ_API int initWSAStartup(void);
VQ_API int uninitWSAStartup(void);

/* A new centre (status 0, login code 1), or null when it could not be made. */
VQ_API VQCenterHandle initNetSystem(void);
/* Starts the centre's run thread: it connects, logs in and stays online. 0; -1 when the
 * centre runs already or the thread could not start. */
VQ_API int runSystem(VQCenterHandle h);
/* Both ask the run loop to end within one turn (about 70 ms); the run-ended callback is
 * not called after such a stop. 0. A centre that was never run stays registered. */
VQ_API int stopRunSystem(VQCenterHandle h);
VQ_API int uninitNetSystem(VQCenterHandle h);
/* Whether a stop was requested or the centre stopped by itself (true), or it goes on
 * (false). A true result does not mean the centre has ended: getSystemStauts gives -1
 * once it has. */
VQ_API bool IsLive(VQCenterHandle h);
/* 0 created, 1 connecting and logging in, 2 online, 5 stopped. */
VQ_API int getSystemStauts(VQCenterHandle h);
/* 1 no login answer yet, 6 the last login was refused, 7 accepted. */
VQ_API int getLoginCode(VQCenterHandle h);
/* Writes "1.0.9" with its NUL into the buffer (at least 6 bytes) that *out points to. */
VQ_API int getVersion(char** out);

/* The settings below are used by the centre's next connect and login.
 * The host is a dotted IPv4 address or a host name of at most 255 characters (-1 for a
 * longer one); it is resolved at once, and a host that cannot be resolved makes the
 * connect fail. */
VQ_API int setServerIpAndPort(VQCenterHandle h, const char* host, int port);
/* `host` receives the host text with its NUL (256 bytes always suffice). */
VQ_API int getServerIpAndPort(VQCenterHandle h, char* host, int* port);
/* The user name is cut to 19 bytes and the password to 32. -1, and nothing changes,
 * when either holds a CR or LF. */
VQ_API int setServerUserAndPassWord(VQCenterHandle h, const char* user, const char* password);
/* `user` receives up to 20 bytes and `password` up to 33, each with its NUL. */
VQ_API int getServerUserAndPasswd(VQCenterHandle h, char* user, char* password);
/* With talkback set, the centre logs in as a talkback client with this identifier. */
VQ_API int setIsTalkbackAndTalkbackID(VQCenterHandle h, bool talkback, int talkbackId);
/* Copies the whole current-user record into `out`, a VQUser: before a login what
 * setServerUserAndPassWord set, after an accepted login the server's record of that
 * user. Its id-list pointers point into the centre's own lists, which change with the
 * next login reply and go with the centre: copy what you keep. */
VQ_API int getCurrentUser(VQCenterHandle h, void* out);

/* Named for conversions between UTF-8 and GBK; texts pass through the library
 * unchanged, so both convert nothing, leave `out` as it was and return 0. */
VQ_API int u2g(const char* in, int inLen, char* out, int outLen);
VQ_API int g2u(const char* in, int inLen, char* out, int outLen);

/* ===== End of the life cycle and connection settings ===== */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* MANAGERCENTER_H */

// The manage centre: the object behind the handle of the C interface. It is the control
// connection to one broadcast server and adds what makes it a client of that server: the
// table of managers to which every reply, push and deletion is dispatched, the three
// connection-state handlers, and the payload cipher.
//
// A centre is made by initNetSystem, run on a run thread of its own (BeginRunThread) and
// deleted by that thread when its run loop has ended; nothing else deletes it. It never
// reconnects: a stopped centre is replaced by a new one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "center/manager_table.h"
#include "common/wipe.h"
#include "managers/scheme_manage.h"
#include "managers/task_record.h"
#include "managers/terminal_group_manage.h"
#include "managers/user_record.h"
#include "net/frame_format.h"
#include "net/login_handle.h"
#include "net/net_manage.h"
#include "net/net_state.h"
#include "net/online_handle.h"
#include "net/tea_cipher.h"

class VQManageCenter : public VQNetManage {
 public:
  // Length of the cipher's key text.
  static constexpr size_t kKeyLength = 16;

  // Registers the new centre; opens no socket and sends nothing.
  VQManageCenter();
  // Only the run thread deletes a centre that ran: managers in table order, then the
  // connect, login and online handlers, then the cipher, then the connection, which
  // leaves the registry last.
  ~VQManageCenter() override;

  // The steps of a centre's destruction, in their order.
  enum class TeardownStep { kManagersDeleted, kHandlersDeleted, kCipherDeleted };
  using TeardownWatcher = void (*)(const VQManageCenter& centre, TeardownStep step);
  // Tests only: `watcher` (null: none) hears of each step of every centre's destruction.
  static void SetTeardownWatcherForTest(TeardownWatcher watcher);

  // Starts the run thread, which runs the loop and then deletes this centre. -1 when a run
  // thread was started before or the thread could not start (the centre stays as it
  // was), else 0.
  int BeginRunThread();

  // A host text longer than this is refused: the media streams and the player are handed
  // the same host in fields of 128 bytes, where a longer one would be cut.
  static constexpr size_t kMaxHostLength = 127;

  // --- Settings (host threads), kept under the settings lock ---
  // Stores the host text and port and resolves the host at once; an unresolvable host is
  // recorded so that the next Connect fails. -1 for a null host or one longer than
  // kMaxHostLength (nothing changes), else 0.
  int SetServerAddress(const char* host, int port);
  // Copies the host text with its NUL into `host` (kMaxHostLength + 1 bytes always
  // suffice) and the port into `*port`; returns the port.
  int GetServerAddress(char* host, int* port) const;
  // The host text alone.
  std::string GetServerHost() const;
  // Copies the user name and the password into the current user, each cut to its field.
  // -1 for a null text or one holding CR or LF, which could not stand in the login's
  // header lines (nothing changes), else 0.
  int SetUserAndPassword(const char* user, const char* password);
  // Copies both fields out, NUL-terminated (at most sizeof VQUser::name and ::pw bytes).
  void GetUserAndPassword(char* user, char* password) const;
  void SetTalkback(bool on) { talkback_ = on; }
  void SetTalkbackId(int id) { talkbackId_ = id; }
  bool IsTalkback() const { return talkback_; }
  int GetTalkbackId() const { return talkbackId_; }
  // The current-user record itself.
  VQUser* GetCurrentUser() { return &currentUser_.Get(); }
  // Copies the whole current-user record into `out` under the settings lock, so that a
  // login reply taken over meanwhile never tears it. The id-list pointers are copied as
  // they are: they point into this centre's own lists.
  void CopyCurrentUser(VQUser* out) const;
  // -1 for null; else the current user becomes a copy of `user`, id lists included.
  int SetCurrentUser(const VQUser* user);
  // When `user` names the current user (the same name byte for byte), the current user
  // takes over its fields and id lists, which `user` gives up: 0. Otherwise -1 and
  // nothing changes.
  int UpdateCurrentUserIfSame(VQUser* user);

  // What the connection asks of its owner.
  bool GetServerEndpoint(uint32_t* address, uint16_t* port) const override;
  bool GetLoginSettings(VQLoginSettings* settings) const override;
  // The user of an accepted login's reply, taken over when it names the current user.
  void TakeLoginUser(const TiXmlNode* user, const char* password) override;

  // --- The run loop (run thread) ---
  void Run() override;
  // The loop's first step: status 1, the connect handler current, the login restarted. A
  // stop requested before it stays requested.
  void Start();
  // One turn of the loop (after Start): the current handler's Tick; then a wait for input,
  // a wake-up or the next time rule, at most `maxWaitMs` (negative: no more limit than
  // that); then the receive step, which dispatches every message that is complete.
  void Turn(int maxWaitMs = 0);
  // How long the loop may wait before the current handler has something to do.
  int MsUntilNextRule() const;
  // The loop's last step: status 5, socket closed.
  void Close();

  // --- Connection events ---
  // Connected: status 1, the login handler current.
  void OnConnected() override;
  // Accepted: status 2, the online handler restarted and current. Refused: nothing
  // changes, so the login handler goes on sending "LOGIN".
  void OnLoginResult(bool ok) override;
  int Reserved() override { return 0; }
  // The login handler's SendLogin.
  int SendLogin() override;
  // The payload cipher: the whole 8-byte blocks pass TEA, the last len mod 8 bytes stay
  // plain. Decode of nothing, or with a null pointer, is false.
  bool Encode(const char* src, char* dst, size_t len) override;
  bool Decode(const char* src, char* dst, size_t len) override;

  // The login handler's VQLoginCode.
  int GetLoginCode() const;

  // --- For maintainers; nothing in the library calls these ---
  // Take a text, a capture's id, or nothing, and do nothing with them: 0. They stand
  // beside the capture and the play-task request methods.
  int DiscardText(const char* text);
  int DiscardId(int id);
  int DiscardPlayTaskCall();
  // A local date and time written as "YYYYMMDDhhmmss" (each number of at most its
  // width of digits) in seconds since 1970-01-01, daylight saving decided by the system;
  // -1 for null or a text without all six numbers.
  static int64_t ParseCompactDateTime(const char* text);

  // --- Requests (host threads) ---
  // Each returns what the connection's send gave (0, 1, 2 or 4), or -1 when nothing was
  // drawn or sent: its manager is missing, an argument is refused, or the request text
  // came out empty (a host text bound for a header line holds CR, LF or NUL, or a record
  // is missing). A busy or stopped connection has still used up the CSeq it drew. An add
  // that returned 0 writes the id of its own reply's record into the host's record.
  //
  // Terminals: the type text is the Type header ("01" from the exports).
  int GetTerminalList();
  int SetTerminalVolume(int id, const char* type, int volume);
  int SetTaskTerminalVolume(const int* ids, int count, const char* type, int volume);
  int SetTerminalPower(int id, const char* type, unsigned char power);
  int RenameTerminal(int id, const char* type, const char* name);
  int DeleteTerminal(int id, const char* type);
  int KeepTerminalPower(int id, const char* type, unsigned char power);
  int KeepTerminalVolume(int id, const char* type, int volume);
  int UpdateTerminal(const VQTerminal* terminal);
  // Microphones; the alarm's message is read up to its field's width.
  int GetMicList();
  int GetMicById(int id);
  int RenameMic(int id, const char* name);
  int UpdateMic(const VQMic* mic);
  int SendMicAlarm(const VQMicAlarm* alarm);
  int DeleteMic(int id);
  int MicBroadcast(int micId, const int32_t* terminalIds, int count);
  int MicCall(int micId, int calledId);
  // Captures.
  int GetCapList();
  int RenameCap(int id, const char* name);
  int DeleteCap(int id);
  int UpdateCap(const VQCap* cap);
  // Fire inputs.
  int GetFireList();
  int GetFireById(int id);
  int DeleteFire(int id);
  int RenameFire(int id, const char* name);
  int UpdateFire(const VQFire* fire);
  // Regions.
  int GetRegionList();
  int AddRegion(VQRegion* region);
  int UpdateRegion(const VQRegion* region);
  int DeleteRegion(int id);
  // Switch-power devices.
  int GetSwitchPowerList();
  int DeleteSwitchPower(int id);
  int RenameSwitchPower(int id, const char* name);
  int UpdateSwitchPower(const VQSwitchPower* device);
  // Users.
  int GetUserList();
  int AddUser(VQUser* user);
  int UpdateUser(const VQUser* user);
  int DeleteUser(int id);
  // Schemes of one kind: the code is 76 + 4 x kind + the operation; a kind outside the
  // three gives -1 before anything is drawn.
  int GetSchemeList(VQSchemeType kind);
  int AddScheme(VQScheme* scheme, VQSchemeType kind);
  int UpdateScheme(const VQScheme* scheme, VQSchemeType kind);
  int DeleteScheme(const VQScheme* scheme, VQSchemeType kind);
  int ToggleSchemeStatus(VQScheme* scheme, VQSchemeType kind);
  // The server's own configuration; every request waits.
  int GetNetworkSettings();
  int SetNetworkSettings(const VQNetworkSettings* settings);
  int GetDateTime();
  int SetDateTime(int64_t time);
  int GetMediaDir();
  int SetMediaDir(const char* directory);
  int GetDirectory(const char* path);
  int GetStorageInfo();
  int FormatStorage(const char* target);
  int RestartServer();
  int GetMachineName();
  // The machine name into a buffer of kServerNameSize bytes made with malloc, which the
  // caller frees with free(); *out is set only when the request gave 0. -1 for null out.
  static constexpr size_t kServerNameSize = 128;
  int GetServerName(char** out, int unused);
  int SetMachineName(const char* name);
  // Map items; unlike the other lists, the list request waits.
  int GetMapsItemList();
  int UpdateMapsItem(const YVTerminalMapsViewItem* item);
  int DeleteMapsItem(int id);
  int AddMapsItem(YVTerminalMapsViewItem* item);
  // Call strategies.
  int GetCallStrategyList();
  int AddCallStrategy(YVCallStrategy* strategy);
  int UpdateCallStrategy(const YVCallStrategy* strategy);
  int DeleteCallStrategy(int id);

  // The task families, one per task manager class (VQPlayTaskManage, VQAmpTaskManage,
  // ...), each on its own table position and block of codes (the manager's row). The
  // builders change the host's task as they write it (type, and for an add its id). Only
  // the play tasks write the id of the add's reply back, and only they pause and play
  // (the others give -1). Defined in request_tasks.cpp for the seven classes.
  template <class TaskManager> int GetTaskList();
  template <class TaskManager> int GetTask(int id);  // the request carries no id
  template <class TaskManager> int AddTask(QWLTask* task);
  template <class TaskManager> int RunTask(const QWLTask* task);
  template <class TaskManager> int EndTask(const QWLTask* task);
  template <class TaskManager> int PauseTask(const QWLTask* task);
  template <class TaskManager> int PlayTask(const QWLTask* task);
  template <class TaskManager> int UpdateTask(QWLTask* task);
  template <class TaskManager> int SetTaskTerminals(const QWLTask* task);
  template <class TaskManager> int DeleteTask(int id);

  // The client task (the client task manager). UpdateClientTask hands the manager the
  // server host and the task, then sends the task without its file rows; the host's
  // record keeps its file count throughout, and takes the type and pn the update writes
  // and, on 0, the id of the reply's task. EndClientTask stops the client task's streams
  // first, whatever the request's fate. The seek requests give -1, with nothing sent,
  // when the manager has nothing to send for that id; a SeekCancel that returned 0 drops
  // the help request.
  int UpdateClientTask(QWLTask* task);
  int EndClientTask(const QWLTask* task);
  int SeekOk(int seekId);
  int SeekCancel(int seekId);
  int Call(int seekId);
  // The host's controls of the running file stream and its own media for the upload:
  // no request; the manager's result, -1 without the manager.
  int PlayClientMedia();
  int SuspendClientMedia();
  int PlayClientMediaNext();
  int PlayClientMediaPrev();
  int PlayClientMediaFileID(int index);
  int PlayClientMediaFile(const char* path);
  int SendClientCaptureData(const char* data, int len);
  int SendClientBroadcastData(const char* data, int len);

  // Requests that no export reaches.
  int GetBroadcastList();
  int GetBroadcastById(int id);
  int UpdateBroadcast(const VQBroadcast* broadcast);
  int DeleteBroadcast(int id);
  int GetLevelList();
  int SetLevelList(const VQLevel* levels, int count);
  int GetServiceLog();
  int CopyMediaFile(const char* source, const char* destination);
  int MoveMediaFile(const char* source, const char* destination);
  int GetCascadeServer();
  int SetCascadeServer(const VQCascadeServer* server);
  int GetUpperServer();
  int SetUpperServer(const VQCascadeServer* server);
  int BackupServer(const char* file);
  int RecoverServer(const char* file);
  int GetFtpUser();
  // The terminal groups: the get is sent without the busy test and not waited for.
  int GetTerminalGroups();
  int SetTerminalGroups(const VQTerminalGroup* tree);
  int ParseTerminalGroups(const char* text);

  // --- Callback setters (host threads) ---
  // "Keeps": a null argument leaves the stored callback. "Stores null": a null argument
  // clears it. A missing manager makes a setter do nothing.
  void SetTerminalCallbacks(VQTerminalListCallback list, VQDeletedItemCallback deleted, VQTerminalCallback pushed);
  void SetMicCallbacks(VQMicListCallback list, VQMicCallback one, VQDeletedItemCallback deleted,
                       VQMicCallback pushed);
  void SetCapCallbacks(VQCapListCallback list, VQDeletedItemCallback deleted, VQCapCallback pushed);
  void SetFireCallbacks(VQFireListCallback list, VQFireCallback one, VQDeletedItemCallback deleted,
                        VQFireCallback pushed);
  void SetRegionCallbacks(VQRegionListCallback list, VQDeletedItemCallback deleted, VQRegionCallback pushed);
  void SetSwitchPowerCallbacks(VQSwitchPowerListCallback list, VQDeletedItemCallback deleted,
                               VQSwitchPowerCallback pushed);
  void SetUserCallbacks(VQUserListCallback list, VQDeletedItemCallback deleted, VQUserCallback one);
  // The eight callbacks of one task family; keeps.
  template <class TaskManager>
  void SetTaskCallbacks(VQTaskListCallback list, VQDeletedItemCallback deleted, VQTaskResultCallback run,
                        VQTaskResultCallback end, VQTaskCallback set, VQTaskCallback added, VQTaskCallback one,
                        VQTaskListCallback secondList);
  void SetSchemeCallbacks(VQSchemeListCallback list, VQSchemeListCallback second, VQSchemeCallback one,
                          VQDeletedItemCallback deleted);
  void SetServerConfigCallbacks(VQNetworkSettingsCallback network, VQDateTimeCallback dateTime);  // stores null
  void SetDirectoryCallbacks(VQServerTextCallback mediaDir, VQServerTextCallback second,
                             VQFileInfoListCallback directoryList);
  void SetStorageCallback(VQStorageInfoListCallback storage);  // stores null
  void SetMachineNameCallback(VQServerTextCallback machineName);  // stores null
  void SetMapsItemCallbacks(YVMapsItemListCallback list, YVMapsItemCallback one, VQDeletedItemCallback deleted);
  void SetCallStrategyCallbacks(YVCallStrategyListCallback list, VQDeletedItemCallback deleted,
                                YVCallStrategyCallback one);
  // The client task's four callbacks; each stores null.
  void SetClientTaskStateCallback(VQClientTaskStateCallback callback);
  void SetClientMediaIndexCallback(VQClientMediaIndexCallback callback);
  void SetClientSeekCallback(VQClientSeekCallback callback);
  void SetClientLiveAudioCallback(VQClientLiveAudioCallback callback);
  // Setters that no export reaches.
  void SetBroadcastCallbacks(VQBroadcastListCallback list, VQBroadcastCallback one, VQDeletedItemCallback deleted,
                             VQBroadcastCallback pushed);
  // Stores null.
  void SetLevelCallbacks(VQLevelListCallback list, VQDeletedItemCallback deleted, VQLevelCallback pushed);
  void SetServiceLogCallback(VQServiceLogCallback log);  // stores null
  void SetCascadeCallbacks(VQCascadeServerCallback cascade, VQCascadeServerCallback upper);  // stores null
  void SetFtpUserCallback(VQFtpUserCallback ftp);  // stores null
  void SetTerminalGroupCallbacks(VQTerminalGroupsCallback groups, VQTerminalGroupsResultCallback result);

  // --- Dispatch (run thread) ---
  // One complete message: a reply is matched to its request, a push or deletion dispatched.
  void OnMessage(std::string_view message) override;
  // A matched reply: dispatched, then its outcome reported for the request that waits.
  void OnReplyForCode(int code, bool ok) override;
  // A matched reply goes to the current state handler first when it receives replies
  // (the login and online handlers do), then to the manager that owns its code; a push
  // to the managers that take its root or Data name; a deletion to those of its tag.
  // A body is parsed once for all its receivers.
  void DispatchResponse(int code);
  void DispatchError(int code);
  void DispatchPush(const std::string& data, const std::string& body);
  void DispatchDelete(const std::string& type, int id);

  // The table, for the request methods and callback setters that reach the managers.
  const VQManagerTable& Managers() const { return managers_; }
  // The task-parameter record, which keeps the task record's defaults.
  const QWLTask& TaskParameter() const { return taskParameter_.Get(); }
  // The terminal group manager, which only request methods reach.
  VQTerminalGroupManage& TerminalGroups() { return terminalGroups_; }
  VQNetState* CurrentHandler() const { return current_; }
  const TeaCipher* Cipher() const { return cipher_.get(); }
  VQInitNetHandle* InitHandler() const { return init_.get(); }
  VQLoginHandle* LoginHandler() const { return login_.get(); }
  VQOnlineHandle* OnlineHandler() const { return online_.get(); }

 private:
  static void RunThreadBody(void* centre);
  // OnMessage without its guard: parse, classify, hand on.
  void Dispatch(std::string_view message);
  // The current handler as a receiver of replies, null when it receives none.
  VQBaseMgr* CurrentReceiver() const;

  // How a request travels: posted (returns once sent), waits (for its reply), or sent
  // (without the stopped and busy tests, not waited for).
  enum class WaitMode { kPosted, kWaits, kSent };
  // What a request is sent as: its code, and the id of the record it names when the
  // receivers of its reply need it (a delete, whose reply may hold no record), which
  // travels with that request alone (VQMgrMsg::GetNamedId). A code alone names none.
  struct SentAs {
    SentAs(int code, int namedId = 0) : code(code), namedId(namedId) {}  // not explicit: a code alone
    int code;
    int namedId;
  };
  // The one road of every request: the manager (null: -1), a fresh CSeq, build(manager,
  // cseq) gives the text (empty: -1, nothing sent), the send of `mode` as `sent`; after
  // a result of 0, then(manager), or then(manager, carried) with what this request's own
  // reply carried back (a waited request's; empty for the others). Request takes the
  // manager of table position `index`.
  template <class Manager, class Build, class Then>
  int RequestOn(Manager* manager, SentAs sent, WaitMode mode, Build&& build, Then&& then);
  template <class Manager, class Build, class Then>
  int Request(int index, SentAs sent, WaitMode mode, Build&& build, Then&& then) {
    return RequestOn(managers_.Get<Manager>(index), sent, mode, std::forward<Build>(build), std::forward<Then>(then));
  }
  template <class Manager, class Build>
  int Request(int index, SentAs sent, WaitMode mode, Build&& build) {
    return Request<Manager>(index, sent, mode, std::forward<Build>(build), [](Manager&) {});
  }
  // The text, sent by `mode`; a waited request's reply fills `carried`.
  int SendBy(WaitMode mode, const std::string& text, SentAs sent, VQReplyCarried* carried);

  // Made with the task record's defaults; nothing reads or writes it afterwards.
  xml::OwnedRecord<QWLTask> taskParameter_{tasks::kTaskRecord};
  VQManagerTable managers_;
  VQTerminalGroupManage terminalGroups_;  // outside the table: no reply is routed to it
  std::unique_ptr<VQInitNetHandle> init_;
  std::unique_ptr<VQLoginHandle> login_;
  std::unique_ptr<VQOnlineHandle> online_;
  VQNetState* current_ = nullptr;  // one of the three; run thread only
  std::unique_ptr<TeaCipher> cipher_;
  char keyText_[32] = {};
  std::atomic<bool> runStarted_{false};

  mutable std::mutex settingsMutex_;  // guards the server address and the current user
  std::string host_;
  int port_ = 0;
  uint32_t address_ = 0;  // resolved IPv4 address in host order; 0 when unresolved
  VQUserRecord currentUser_;
  std::atomic<bool> talkback_{false};
  std::atomic<int> talkbackId_{0};
};

template <class Manager, class Build, class Then>
int VQManageCenter::RequestOn(Manager* manager, SentAs sent, WaitMode mode, Build&& build, Then&& then) {
  if (!manager) return kSendNoRequest;
  // Wiped when it goes: a user's add or update carries the password.
  const VQWipedText request{build(*manager, NextCSeq())};
  const std::string& text = request.text;
  // No request longer than what the library accepts from the server leaves.
  if (text.empty() || text.size() > vqframe::kMaxServerPayload) return kSendNoRequest;
  VQReplyCarried carried;
  const int result = SendBy(mode, text, sent, &carried);
  if (result != kSendOk) return result;
  if constexpr (std::is_invocable_v<Then&, Manager&, const VQReplyCarried&>) {
    then(*manager, carried);
  } else {
    then(*manager);
  }
  return result;
}

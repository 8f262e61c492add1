// The exported C functions: the centre's life cycle and connection settings, the data
// functions selected by data type or callback code, the server's name, and the client
// task's media, help requests, microphone requests and terminal volumes.
//
// Every function that takes a handle makes the same check: a null handle, then a handle
// that is not a live centre, each answered with the function's own result; otherwise the
// function holds the centre for the length of the call, so that its run thread cannot
// delete it meanwhile. No lock is held while the centre works.
#include <cstring>
#include <utility>

#include "center/data_access.h"
#include "center/manage_center.h"
#include "managercenter.h"
#include "net/handle_registry.h"
#include "platform/text_convert.h"

namespace {

constexpr char kVersion[] = MC_VERSION_TEXT;
constexpr char kTerminalType[] = "01";  // the Type of the terminal requests

// A hold on a live centre for the length of one exported call.
class CentreHold {
 public:
  explicit CentreHold(const void* handle) : held_(VQHandleRegistry::GetInstance()->Acquire(handle)) {
    centre_ = dynamic_cast<VQManageCenter*>(held_);
  }
  ~CentreHold() {
    if (held_) VQHandleRegistry::GetInstance()->Release(held_);
  }
  CentreHold(const CentreHold&) = delete;
  CentreHold& operator=(const CentreHold&) = delete;

  // Null when the handle is no live centre.
  VQManageCenter* Centre() const { return centre_; }

 private:
  VQNetManage* held_;
  VQManageCenter* centre_ = nullptr;
};

// The handle check, then call(centre). `nullResult` answers a null handle, `notLive` a
// handle that is no live centre, and a failure that would otherwise leave the call.
template <class Result, class Call>
Result WithCentre(VQCenterHandle handle, Result nullResult, Result notLive, Call&& call) {
  if (!handle) return nullResult;
  try {
    CentreHold hold(handle);
    if (!hold.Centre()) return notLive;
    return call(*hold.Centre());
  } catch (...) {
    return notLive;
  }
}

template <class Call>
int WithCentre(VQCenterHandle handle, Call&& call) {
  return WithCentre<int>(handle, -1, -1, std::forward<Call>(call));
}

}  // namespace

extern "C" {

// Sockets need no process-wide start-up on this platform.
VQ_API int initWSAStartup(void) { return 0; }

VQ_API int uninitWSAStartup(void) { return 0; }

VQ_API VQCenterHandle initNetSystem(void) {
  try {
    return new VQManageCenter();
  } catch (...) {
    return nullptr;
  }
}

VQ_API int runSystem(VQCenterHandle h) {
  return WithCentre(h, [](VQManageCenter& c) { return c.BeginRunThread(); });
}

VQ_API int stopRunSystem(VQCenterHandle h) {
  return WithCentre(h, [](VQManageCenter& c) {
    c.RequestStop();
    return 0;
  });
}

VQ_API int uninitNetSystem(VQCenterHandle h) { return stopRunSystem(h); }

VQ_API bool IsLive(VQCenterHandle h) {
  return WithCentre<bool>(h, false, true, [](VQManageCenter& c) { return c.IsStopped(); });
}

VQ_API int getSystemStauts(VQCenterHandle h) {
  return WithCentre(h, [](VQManageCenter& c) { return c.GetStatus(); });
}

VQ_API int getLoginCode(VQCenterHandle h) {
  return WithCentre<int>(h, 0, -1, [](VQManageCenter& c) { return c.GetLoginCode(); });
}

VQ_API int getVersion(char** out) {
  if (!out || !*out) return -1;
  std::memcpy(*out, kVersion, sizeof kVersion);
  return 0;
}

VQ_API int setServerIpAndPort(VQCenterHandle h, const char* host, int port) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.SetServerAddress(host, port); });
}

VQ_API int getServerIpAndPort(VQCenterHandle h, char* host, int* port) {
  return WithCentre(h, [&](VQManageCenter& c) {
    if (!host || !port) return -1;
    c.GetServerAddress(host, port);
    return 0;
  });
}

VQ_API int setServerUserAndPassWord(VQCenterHandle h, const char* user, const char* password) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.SetUserAndPassword(user, password); });
}

VQ_API int getServerUserAndPasswd(VQCenterHandle h, char* user, char* password) {
  return WithCentre(h, [&](VQManageCenter& c) {
    if (!user || !password) return -1;
    c.GetUserAndPassword(user, password);
    return 0;
  });
}

VQ_API int setIsTalkbackAndTalkbackID(VQCenterHandle h, bool talkback, int talkbackId) {
  return WithCentre(h, [&](VQManageCenter& c) {
    c.SetTalkback(talkback);
    c.SetTalkbackId(talkbackId);
    return 0;
  });
}

VQ_API int getCurrentUser(VQCenterHandle h, void* out) {
  return WithCentre(h, [&](VQManageCenter& c) {
    if (!out) return -1;
    c.CopyCurrentUser(static_cast<VQUser*>(out));
    return 0;
  });
}

VQ_API int u2g(const char* in, int inLen, char* out, int outLen) {
  return platform::ConvertText("UTF-8", "GBK", in, inLen, out, outLen);
}

VQ_API int g2u(const char* in, int inLen, char* out, int outLen) {
  return platform::ConvertText("GBK", "UTF-8", in, inLen, out, outLen);
}

VQ_API int getServerName(VQCenterHandle h, char** out, int unused) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.GetServerName(out, unused); });
}

// The five data functions: the type first, then the record, then the handle.
VQ_API int getDataList(VQCenterHandle h, int type) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->list) return -1;
  return WithCentre(h, [&](VQManageCenter& c) { return row->list(c); });
}

VQ_API int updateData(VQCenterHandle h, int type, void* record) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->update || !record) return -1;
  return WithCentre(h, [&](VQManageCenter& c) { return row->update(c, record); });
}

VQ_API int addData(VQCenterHandle h, int type, void* record) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->add || !record) return -1;
  return WithCentre(h, [&](VQManageCenter& c) { return row->add(c, record); });
}

VQ_API int delData(VQCenterHandle h, int type, int id) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->remove) return -1;
  return WithCentre(h, [&](VQManageCenter& c) { return row->remove(c, id); });
}

VQ_API int getDataById(VQCenterHandle h, int type, int id) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->byId) return -1;
  return WithCentre(h, [&](VQManageCenter& c) { return row->byId(c, id); });
}

// The handle first, then the code.
VQ_API int setCallbackHandle(VQCenterHandle h, int code, void* callback) {
  return WithCentre(h, [&](VQManageCenter& c) {
    const VQCallbackEntry set = CallbackEntryOf(code);
    if (!set) return -1;
    set(c, callback);
    return 0;
  });
}

// The client task's media, the help requests, and the microphone and volume requests.
VQ_API int PlayClientMedia(VQCenterHandle h) {
  return WithCentre(h, [](VQManageCenter& c) { return c.PlayClientMedia(); });
}

VQ_API int SuspendClientMedia(VQCenterHandle h) {
  return WithCentre(h, [](VQManageCenter& c) { return c.SuspendClientMedia(); });
}

VQ_API int PlayClientMediaNext(VQCenterHandle h) {
  return WithCentre(h, [](VQManageCenter& c) { return c.PlayClientMediaNext(); });
}

VQ_API int PlayClientMediaPrev(VQCenterHandle h) {
  return WithCentre(h, [](VQManageCenter& c) { return c.PlayClientMediaPrev(); });
}

VQ_API int PlayClientMediaFileID(VQCenterHandle h, int index) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.PlayClientMediaFileID(index); });
}

VQ_API int PlayClientMediaFile(VQCenterHandle h, const char* path) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.PlayClientMediaFile(path); });
}

VQ_API int SendClientCaptureData(VQCenterHandle h, const char* data, int len) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.SendClientCaptureData(data, len); });
}

VQ_API int sendClientBroadcastData(VQCenterHandle h, const char* data, int len) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.SendClientBroadcastData(data, len); });
}

VQ_API int SeekOk(VQCenterHandle h, int seekId) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.SeekOk(seekId); });
}

VQ_API int SeekCancel(VQCenterHandle h, int seekId) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.SeekCancel(seekId); });
}

VQ_API int Call(VQCenterHandle h, int seekId) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.Call(seekId); });
}

VQ_API int micBroadcast(VQCenterHandle h, int micId, int* terminalIds, int count) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.MicBroadcast(micId, terminalIds, count); });
}

VQ_API int micCall(VQCenterHandle h, int micId, int calledId) {
  return WithCentre(h, [&](VQManageCenter& c) { return c.MicCall(micId, calledId); });
}

VQ_API int setTaskTerminalVolumn(VQCenterHandle h, int* terminalIds, int count, int volume) {
  return WithCentre(h, [&](VQManageCenter& c) {
    return c.SetTaskTerminalVolume(terminalIds, count, kTerminalType, volume);
  });
}

}  // extern "C"

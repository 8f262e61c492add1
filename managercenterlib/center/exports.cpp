// The exported C functions: the centre's life cycle and connection settings, the data
// functions selected by data type or callback code, the server's name, and the client
// task's media, help requests, microphone requests and terminal volumes.
//
// Every function that takes a handle makes the same check: a null handle, then a handle
// that is not a live centre, each answered with the function's own result; otherwise the
// function holds the centre for the length of the call, so that its run thread cannot
// delete it meanwhile. No lock is held while the centre works.
#include <cstring>
#include <memory>
#include <utility>

#include "center/checked_entry.h"
#include "center/data_access.h"
#include "center/manage_center.h"
#include "managercenter.h"
#include "net/handle_registry.h"
#include "platform/text_convert.h"

namespace {

constexpr char kVersion[] = MC_VERSION_TEXT;
constexpr char kTerminalType[] = "01";  // the Type of the terminal requests

using C = VQManageCenter;

}  // namespace

extern "C" {

// Sockets need no process-wide start-up on this platform.
VQ_API int initWSAStartup(void) { return 0; }

VQ_API int uninitWSAStartup(void) { return 0; }

// The host gets the centre's handle in the registry, never its address.
VQ_API VQCenterHandle initNetSystem(void) {
  try {
    auto centre = std::make_unique<VQManageCenter>();
    VQCenterHandle handle = VQHandleRegistry::GetInstance()->HandleOf(centre.get());
    if (handle) centre.release();
    return handle;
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

VQ_API int getSystemStauts(VQCenterHandle h) { return CheckedEntry<&C::GetStatus>(h); }

VQ_API int getLoginCode(VQCenterHandle h) {
  return WithCentre<int>(h, 0, -1, [](VQManageCenter& c) { return c.GetLoginCode(); });
}

VQ_API int getVersion(char** out) {
  if (!out || !*out) return -1;
  std::memcpy(*out, kVersion, sizeof kVersion);
  return 0;
}

VQ_API int setServerIpAndPort(VQCenterHandle h, const char* host, int port) {
  return CheckedEntry<&C::SetServerAddress>(h, host, port);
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
  return CheckedEntry<&C::GetServerName>(h, out, unused);
}

// The five data functions: the type first, then the record; the entry of the type's row
// checks the handle.
VQ_API int getDataList(VQCenterHandle h, int type) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->list) return -1;
  return row->list(h);
}

VQ_API int updateData(VQCenterHandle h, int type, void* record) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->update || !record) return -1;
  return row->update(h, record);
}

VQ_API int addData(VQCenterHandle h, int type, void* record) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->add || !record) return -1;
  return row->add(h, record);
}

VQ_API int delData(VQCenterHandle h, int type, int id) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->remove) return -1;
  return row->remove(h, id);
}

VQ_API int getDataById(VQCenterHandle h, int type, int id) {
  const VQDataRow* row = DataRowOf(type);
  if (!row || !row->byId) return -1;
  return row->byId(h, id);
}

// The code first; the entry of its row checks the handle.
VQ_API int setCallbackHandle(VQCenterHandle h, int code, void* callback) {
  const VQCallbackEntry set = CallbackEntryOf(code);
  return set ? set(h, callback) : -1;
}

// The client task's media, the help requests, and the microphone and volume requests.
VQ_API int PlayClientMedia(VQCenterHandle h) { return CheckedEntry<&C::PlayClientMedia>(h); }

VQ_API int SuspendClientMedia(VQCenterHandle h) { return CheckedEntry<&C::SuspendClientMedia>(h); }

VQ_API int PlayClientMediaNext(VQCenterHandle h) { return CheckedEntry<&C::PlayClientMediaNext>(h); }

VQ_API int PlayClientMediaPrev(VQCenterHandle h) { return CheckedEntry<&C::PlayClientMediaPrev>(h); }

VQ_API int PlayClientMediaFileID(VQCenterHandle h, int index) {
  return CheckedEntry<&C::PlayClientMediaFileID>(h, index);
}

VQ_API int PlayClientMediaFile(VQCenterHandle h, const char* path) {
  return CheckedEntry<&C::PlayClientMediaFile>(h, path);
}

VQ_API int SendClientCaptureData(VQCenterHandle h, const char* data, int len) {
  return CheckedEntry<&C::SendClientCaptureData>(h, data, len);
}

VQ_API int sendClientBroadcastData(VQCenterHandle h, const char* data, int len) {
  return CheckedEntry<&C::SendClientBroadcastData>(h, data, len);
}

VQ_API int SeekOk(VQCenterHandle h, int seekId) { return CheckedEntry<&C::SeekOk>(h, seekId); }

VQ_API int SeekCancel(VQCenterHandle h, int seekId) { return CheckedEntry<&C::SeekCancel>(h, seekId); }

VQ_API int Call(VQCenterHandle h, int seekId) { return CheckedEntry<&C::Call>(h, seekId); }

VQ_API int micBroadcast(VQCenterHandle h, int micId, int* terminalIds, int count) {
  return CheckedEntry<&C::MicBroadcast>(h, micId, terminalIds, count);
}

VQ_API int micCall(VQCenterHandle h, int micId, int calledId) { return CheckedEntry<&C::MicCall>(h, micId, calledId); }

VQ_API int setTaskTerminalVolumn(VQCenterHandle h, int* terminalIds, int count, int volume) {
  return CheckedEntry<&C::SetTaskTerminalVolume>(h, terminalIds, count, kTerminalType, volume);
}

}  // extern "C"

// The client task manager carries out the server's client media tasks on this PC. The
// host describes its client task once (SetClientTask); the server then drives it with
// "SET" pushes: "ClientTask" and "CAPTURE" start or stop streaming audio to a port of
// the server, "BROADCAST" starts or stops the external player, "Seek" answers the help
// requests that the host starts with Call. The host hears of it through four callbacks.
//
// Threads: the push handlers run on the run thread; the controls, the seek requests and
// SetClientTask on host threads; the session threads send their frames and raise the
// media index, and take the manager lock only to end a TCP stream that a unit tore. The
// manager lock serialises the slots, the seek list and the controls; no host callback
// runs under it (each is raised once the lock is released). The manager's
// destruction stops every session and waits, without a time limit, until each session
// thread has left the library's code; a thread inside the host's media index callback
// is not waited for: it keeps what it uses alive (shared with the manager) and leaves
// once the host returns.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "managercenter.h"
#include "managers/task_base_manage.h"
#include "media/client_task_types.h"
#include "media/live_session.h"
#include "media/seek_actions.h"
#include "media/session_owner.h"

class VQClientTaskMgr : public VQTaskBaseManage, public VQSessionOwner, public VQLiveAudioSink {
 public:
  static constexpr int kTableIndex = 24;
  static const VQTaskRow kRow;

  // `serverHost` gives the control connection's server host text (name or address).
  explicit VQClientTaskMgr(std::function<std::string()> serverHost);
  ~VQClientTaskMgr() override;

  // Host side.
  void SetServerHost(const char* host);            // cut at 127 characters
  void SetClientTask(const QWLTask* task);         // a deep copy; the kind becomes its type
  void StopSessions();
  int PlayClientMedia();
  int PlayClientMediaFileID(int index);
  int PlayClientMediaFile(const char* path);      // at most 255 characters, else -1
  int SuspendClientMedia();
  int PlayClientMediaNext();
  int PlayClientMediaPrev();
  // The Seek request texts; empty when there is nothing to send for that id.
  std::string SeekOk(int cseq, int seekId);
  std::string SeekCancel(int cseq, int seekId);
  std::string Call(int cseq, int seekId);
  void DropSeekAction(int seekId);
  // The open help requests, kept by id: at most 65,536 of them; SetSeekAction gives false
  // for a new id beyond them (nothing is kept). FindSeekAction gives a copy.
  bool SetSeekAction(int seekId, const std::string& state);
  void RemoveSeekAction(int seekId);
  std::optional<VQClientSeekAction> FindSeekAction(int seekId) const;
  void SetTaskStateCallback(VQClientTaskStateCallback callback);
  void SetMediaIndexCallback(VQClientMediaIndexCallback callback);
  void SetSeekCallback(VQClientSeekCallback callback);
  void SetLiveAudioCallback(VQClientLiveAudioCallback callback);

  // Session side, and the host's own media (SendClientCaptureData).
  int SendMedia(const char* data, int len) override;
  int SendLiveMedia(const char* data, int len) override;
  void NotifyMediaIndex(int index) override;
  void ResetFecEncoder(uint16_t packetSize, uint32_t totalBytes) override;
  void OnLiveAudio(const char* data, int len) override;
  // One unit of at most 1,115 bytes through the FEC encoder: 1, or 0 when refused.
  int SendFec(const char* data, int len);
  // Waits until no session thread of this manager runs any more: true, or false when
  // `timeoutMs` passed first.
  bool WaitForSessionsToEnd(int timeoutMs);

  // The run thread.
  void OnPush(const VQReceived& push) override;
  bool OnTaskResult(int code, bool ok) override;

 protected:
  // The port of the last "ClientTask" or "CAPTURE" push; 0 once its stream stopped.
  int StreamTargetPort() const;
  // Points the file stream's address (where the FEC packets go) at (host, port).
  void SetFileStreamAddress(const char* host, int port);
  // The frames of this manager's own sessions are not sent; the file stream carries only
  // what the host hands to SendMedia.
  void RefuseSessionFrames();

 private:
  struct State;  // client_task_mgr.cpp
  std::shared_ptr<State> state_;
};

// The online state: sends the "ONLINE" heartbeat every 20 s and counts failed sends.
// Only a "QWL/1.0 200 OK" to a heartbeat proves the server alive; more than 360 s
// without one, or more than 50 failed heartbeat sends in a row, stop the connection.
#pragma once

#include <string>

#include "net/base_mgr.h"
#include "net/net_state.h"

class VQOnlineHandle : public VQNetState, public VQBaseMgr {
 public:
  static constexpr int kHeartbeatSeconds = 20;
  // More failed heartbeat sends in a row than this stop the connection.
  static constexpr int kMaxFailures = 50;

  explicit VQOnlineHandle(VQNetManage* owner);

  // Timers reset, failure count 0. The owner calls it when a login is accepted.
  void Restart();
  void Tick() override;
  // The next heartbeat or the idle limit, whichever comes first.
  int64_t NextDueSecond() const override;
  static std::string BuildOnlineRequest(int cseq);
  // Posts one heartbeat: 0 when sent or skipped because another request is pending, 4
  // when the send failed (counted), -1 without an owner.
  int SendHeartbeat();
  void ClearFailures() { failures_ = 0; }
  int GetFailureCount() const { return failures_; }

  void OnResponse(int code, const VQReceived& reply) override;
  // An error reply to a heartbeat is neither a sign of life nor a failure.
  void OnError(int /*code*/) override {}
  void OnPush(const VQReceived& /*push*/) override {}
  void OnDelete(int /*id*/) override {}
  void OnItemDeleted(int /*id*/) override {}

 private:
  int failures_ = 0;  // consecutive failed heartbeat sends
};

// The states of a running connection: connect, log in, stay online. The owner (the
// manage centre) keeps one handler of each and calls the current one's Tick once per turn
// of its run loop. A handler never switches states itself: it reports to its owner
// through the owner's virtual operations, and the owner makes the next one current.
//
// Times are whole seconds of the connection's clock (VQNetManage::Now). Every handler
// runs on the run thread.
#pragma once

#include <cstdint>

#include "net/net_types.h"

class VQNetManage;

class VQNetState {
 public:
  // A server silent for more than this many seconds stops the connection.
  static constexpr int kIdleLimitSeconds = 360;

  // `owner` is not owned and may be null.
  explicit VQNetState(VQNetManage* owner);
  virtual ~VQNetState() = default;
  VQNetState(const VQNetState&) = delete;
  VQNetState& operator=(const VQNetState&) = delete;

  // One step of the state.
  virtual void Tick() = 0;
  // The first whole second of the connection's clock at which Tick has something to do;
  // the run loop sleeps until then unless input or a wake-up comes first.
  virtual int64_t NextDueSecond() const = 0;

  void SetDeadline(int64_t t) { deadline_ = t; }
  // The deadline lies before now.
  bool DeadlinePassed() const;
  // The first second at which DeadlinePassed holds, and at which IdleTooLong holds.
  int64_t DeadlineSecond() const { return deadline_ + 1; }
  int64_t IdleLimitSecond() const { return lastActive_ + idleLimit_ + 1; }
  // Deadline and last activity := now.
  void ResetTimes();
  // More than the idle limit since the last activity.
  bool IdleTooLong() const;
  void SetLastActive(int64_t t) { lastActive_ = t; }
  // Stops the owner for `reason`, when there is an owner.
  void StopOwner(VQStopReason reason);

 protected:
  VQNetManage* Owner() const { return owner_; }

 private:
  VQNetManage* const owner_;
  int64_t deadline_;
  int64_t lastActive_;
  const int idleLimit_ = kIdleLimitSeconds;
};

// Opens the TCP connection. The first Tick decides: connected, the owner's OnConnected;
// not, the owner's Stop. There is no retry.
class VQInitNetHandle : public VQNetState {
 public:
  explicit VQInitNetHandle(VQNetManage* owner) : VQNetState(owner) {}
  void Tick() override;
  // The connect is due at once.
  int64_t NextDueSecond() const override { return 0; }
};

// A wake-up that a thread waits for beside a socket: any thread signals it, the waiting
// thread sees it at once in WaitForInput (socket.h) and clears it.
#pragma once

namespace platform {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // Wakes the waiter; signals before its wait are kept until Clear.
  void Signal();
  // Forgets every signal so far.
  void Clear();
  // What WaitForInput polls; -1 when the event could not be made (then waits only time out).
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

}  // namespace platform

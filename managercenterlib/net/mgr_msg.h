// The reply slot through which the receivers of a reply report its outcome.
//
// Managers call SetReply from inside the fan-out of a matched reply. What they report
// belongs to that reply alone: the connection opens a dispatch scope on the run thread
// around the fan-out, the slot's operations act on the innermost open scope of the
// calling thread, and the connection hands the outcome to the one request that waits for
// that reply. Outside a scope the operations change nothing and the queries say false,
// so no reply of one request, connection or centre can release the wait of another.
#pragma once

class VQMgrMsg {
 public:
  // The one slot of the process, made on first use and kept for its life.
  static VQMgrMsg* GetInstance();
  virtual ~VQMgrMsg() = default;

  void ResetReply();
  void SetReply(bool ok, bool arrived);
  bool IsReplyArrived() const;
  bool IsReplyOk() const;

  // The outcome of one reply's fan-out, collected on the thread that dispatches it.
  class DispatchScope {
   public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    bool Arrived() const { return arrived_; }
    bool Ok() const { return ok_; }

   private:
    friend class VQMgrMsg;
    DispatchScope* outer_;
    bool ok_ = false;
    bool arrived_ = false;
  };

 private:
  VQMgrMsg() = default;
};

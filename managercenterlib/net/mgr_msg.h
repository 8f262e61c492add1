// The reply slot through which the receivers of a reply report its outcome.
//
// Managers call SetReply from inside the fan-out of a matched reply. What they report
// belongs to that reply alone: the connection opens a dispatch scope on the run thread
// around the fan-out, the slot's operations act on the innermost open scope of the
// calling thread, and the connection hands the outcome to the one request that waits for
// that reply. Outside a scope the operations change nothing and the queries say false,
// so no reply of one request, connection or centre can release the wait of another.
//
// What a reply carries back to the call that waits for it (the id of the record an add
// made, a name the server gave) travels the same way: set in the scope of that reply's
// dispatch, it reaches that request's waiter alone, never a field of a manager that the
// next reply could change before the waiting thread reads it. What the request itself
// named when it was sent (the id of the record a delete names) comes the other way: the
// connection opens the scope with it, and the receivers of that reply alone read it,
// never a field of a manager that the next request's build could change.
#pragma once

#include <string>
#include <utility>

// What one reply carries back to the request that waits for it.
struct VQReplyCarried {
  int id = 0;        // the id of the record the reply holds; 0 when it holds none
  std::string text;  // a text the reply holds (the server's machine name); empty when none
};

class VQMgrMsg {
 public:
  // The one slot of the process, made on first use and kept for its life.
  static VQMgrMsg* GetInstance();
  virtual ~VQMgrMsg() = default;

  void ResetReply();
  void SetReply(bool ok, bool arrived);
  bool IsReplyArrived() const;
  bool IsReplyOk() const;
  // What the reply being dispatched carries back to its request.
  void SetReplyId(int id);
  void SetReplyText(std::string text);
  // The id of the record that the request being answered named when it was sent; 0
  // when it named none, and outside a dispatch.
  int GetNamedId() const;

  // The outcome of one reply's fan-out, collected on the thread that dispatches it.
  class DispatchScope {
   public:
    // `namedId`: the id of the record the request being answered named (0: none).
    explicit DispatchScope(int namedId = 0);
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    bool Arrived() const { return arrived_; }
    bool Ok() const { return ok_; }
    VQReplyCarried TakeCarried() { return std::move(carried_); }

   private:
    friend class VQMgrMsg;
    DispatchScope* outer_;
    const int namedId_;
    bool ok_ = false;
    bool arrived_ = false;
    VQReplyCarried carried_;
  };

 private:
  VQMgrMsg() = default;
};

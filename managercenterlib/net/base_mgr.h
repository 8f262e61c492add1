// The receiver interface through which the manage centre hands server events to the
// connection-state handlers and to the managers of its table.
//
// A receiver says once, in its constructor, what it takes; the centre builds its routes
// from that when it makes its table, and each event reaches only the receivers it is for:
//
//   what it takes                            declared with      handed to
//   replies to requests of its codes         SetOwnedCodes      OnResponse / OnError
//   SET pushes whose body has one of its     SetPushRoots       OnPush
//     root elements (with or without Data)
//   SET pushes whose Data header is one of   SetPushDataNames   OnPush
//     its names
//   DELETE messages whose Type is its tag    SetTag / SetTags   OnDelete
//     (or one of its tags)
//
// A code belongs to one manager only: one claimed twice stays with the first in table
// order, and VQManagerTable::SharedCodes lists it. The current state handler also sees
// every reply, ahead of the owner. The receivers of one event are called in table order,
// each once, also when it takes both a push's root and its Data name.
//
// A body is parsed once for all its receivers: each is handed a VQReceived, which holds
// the document (already bounded and parsed by xml::Parse), the index of its root element
// in the classifier's table (VQMsgCheckType of managers/msg_check.h, kVQMsgNone for a
// body of no known root), the push's Data header and the body's text. A receiver reads
// the document; the text is there only for what really needs the raw bytes.
//
// Every operation runs on the run thread, inside the dispatch of one message, with no
// library lock held.
#pragma once

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "managercenter.h"

// One received reply or push, as every receiver of it is handed it.
struct VQReceived {
  const TiXmlDocument& doc;  // the body parsed; empty when it holds no XML within bounds
  int root;                  // the body's VQMsgCheckType
  const std::string& data;   // the Data header of a push; empty for a reply
  const std::string& body;   // the body text, from its XML declaration on
};

class VQBaseMgr {
 public:
  VQBaseMgr() = default;
  virtual ~VQBaseMgr() = default;
  VQBaseMgr(const VQBaseMgr&) = delete;
  VQBaseMgr& operator=(const VQBaseMgr&) = delete;

  // A "QWL/1.0 200 OK" reply to a request of `code`, one of the owned codes (a state
  // handler sees every code).
  virtual void OnResponse(int code, const VQReceived& reply) = 0;
  // A "QWL/1.0 400 Error" reply to a request of `code`: for an owned code the reply slot
  // learns of the error; any other code leaves it alone.
  virtual void OnError(int code);
  // A "SET" push of one of the taken roots or Data names.
  virtual void OnPush(const VQReceived& /*push*/) {}
  // A "DELETE" message whose Type equals the tag byte for byte, with its Id (-1 without
  // one): OnItemDeleted, then the deleted-item callback when set.
  virtual void OnDelete(int id);
  // A deletion of this receiver's kind, before the host is told.
  virtual void OnItemDeleted(int id) = 0;

  // 0 when `code` is one of the owned codes, -1 otherwise. Note the sense.
  int IsMyId(int code) const;
  // The value of a status attribute: 1, 2, 4 or 8 as read, any other value 0.
  static int ParseStatus(const char* text);

  void SetDeletedItemCallback(VQDeletedItemCallback callback) { deletedItem_ = callback; }
  VQDeletedItemCallback GetDeletedItemCallback() const { return deletedItem_.load(); }

  // What this receiver takes, for the centre's routes.
  const std::vector<int>& OwnedCodes() const { return ownedCodes_; }
  const std::vector<int>& PushRoots() const { return pushRoots_; }
  const std::vector<std::string>& PushDataNames() const { return pushDataNames_; }
  // The first of its tags.
  const std::string& GetTag() const { return tags_.front(); }
  const std::vector<std::string>& Tags() const { return tags_; }

 protected:
  // Called by the derived class's constructor only. Without codes a receiver takes no
  // reply, without roots or names no push; with an empty tag it takes the deletions
  // without a Type.
  void SetOwnedCodes(std::initializer_list<int> codes) { ownedCodes_.assign(codes); }
  void SetOwnedCodes(const int* codes, int count);
  void SetPushRoots(std::vector<int> roots) { pushRoots_ = std::move(roots); }
  void SetPushDataNames(std::vector<std::string> names) { pushDataNames_ = std::move(names); }
  void SetTag(std::string tag) { tags_.assign(1, std::move(tag)); }
  // A receiver of several kinds' deletions; at least one tag.
  void SetTags(std::vector<std::string> tags) {
    if (!tags.empty()) tags_ = std::move(tags);
  }

 private:
  std::atomic<VQDeletedItemCallback> deletedItem_{nullptr};  // set by host threads
  std::vector<int> ownedCodes_;
  std::vector<int> pushRoots_;
  std::vector<std::string> pushDataNames_;
  std::vector<std::string> tags_{std::string()};
};

// The receiver interface through which the manage centre hands every server event to the
// connection-state handlers and to its managers. Every receiver sees every event and
// decides for itself whether it is its own: a reply by the request code it was sent with,
// a deletion by the tag, a push by its content.
//
// Every operation runs on the run thread, inside the dispatch of one message.
#pragma once

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

#include "managercenter.h"

class VQBaseMgr {
 public:
  VQBaseMgr() = default;
  virtual ~VQBaseMgr() = default;
  VQBaseMgr(const VQBaseMgr&) = delete;
  VQBaseMgr& operator=(const VQBaseMgr&) = delete;

  // A "QWL/1.0 200 OK" reply matched to a request of `code`; `body` is its XML body.
  virtual void OnResponse(int code, const std::string& body) = 0;
  // A "SET" push with a Data header; by default handled as one without.
  virtual void OnPush(const std::string& data, const std::string& body);
  // A "SET" push without a Data header.
  virtual void OnPushData(const std::string& body) = 0;
  // A "QWL/1.0 400 Error" reply matched to a request of `code`: when the code is owned,
  // the reply slot learns of the error.
  virtual void OnError(int code);
  // A "DELETE" message with its Type text and Id (-1 without one). When the type equals
  // the tag byte for byte: OnItemDeleted, then the deleted-item callback when set.
  virtual void OnDelete(const std::string& type, int id);
  // A deletion of this receiver's kind, before the host is told.
  virtual void OnItemDeleted(int id) = 0;

  // 0 when `code` is one of the owned codes, -1 otherwise. Note the sense.
  int IsMyId(int code) const;
  // The value of a status attribute: 1, 2, 4 or 8 as read, any other value 0.
  static int ParseStatus(const char* text);

  void SetDeletedItemCallback(VQDeletedItemCallback callback) { deletedItem_ = callback; }
  VQDeletedItemCallback GetDeletedItemCallback() const { return deletedItem_.load(); }
  const std::string& GetTag() const { return tag_; }

 protected:
  // The derived class's constructor names the codes whose replies it takes and the Type
  // text of the deletions it takes; with none it takes no reply, with an empty tag only
  // deletions without a Type.
  void SetOwnedCodes(std::initializer_list<int> codes) { ownedCodes_.assign(codes); }
  void SetOwnedCodes(const int* codes, int count);
  void SetTag(std::string tag) { tag_ = std::move(tag); }

 private:
  std::atomic<VQDeletedItemCallback> deletedItem_{nullptr};  // set by host threads
  std::vector<int> ownedCodes_;
  std::string tag_;
};

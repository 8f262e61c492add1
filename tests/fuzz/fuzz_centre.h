// A manage centre that is never run, fed the server's bytes as its run loop would feed
// them: the wire bytes arrive in receive steps, whole frames are cut and deciphered
// (UnpackFrames), their text is assembled into messages (OnData) and each message is
// dispatched (OnMessage) to the login handler and the managers of the table.
//
// Without a socket no request is pending, so a reply matches none. The centre therefore
// hands every reply to its receivers the way a matched one reaches them: inside a
// dispatch scope, with the code of the request that its CSeq picks from the owned codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_managers.h"
#include "net/mgr_msg.h"

namespace fuzz {

// A small deterministic sequence of piece sizes, seeded from the input.
class Sizes {
 public:
  explicit Sizes(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  size_t Next(size_t most) {
    state_ = state_ * 1664525u + 1013904223u;
    return 1 + (state_ >> 8) % most;
  }

 private:
  uint32_t state_;
};

class FuzzCentre : public VQManageCenter {
 public:
  // The centre's own user, so that a login reply naming it is taken over.
  static constexpr char kUser[] = "admin";

  FuzzCentre() : codes_(CodesOf(*this)) {
    SetTouchingCallbacks(Managers());
    SetUserAndPassword(kUser, "secret");
    OnConnected();  // the login handler receives replies until a login is accepted
  }

  void OnMessage(std::string_view message) override {
    messages_ += message;
    VQManageCenter::OnMessage(message);
    const VQMessageKind kind = GetMessageKind(message);
    if (kind != VQMessageKind::OkReply && kind != VQMessageKind::ErrorReply) return;
    const int code = codes_[static_cast<unsigned>(GetParser().GetCSeq()) % codes_.size()];
    VQMgrMsg::DispatchScope scope;
    OnReplyForCode(code, kind == VQMessageKind::OkReply);
  }

  // One receive step: the bytes join those held, whole frames are cut off and their text
  // goes to the assembler. False when the stream broke.
  bool Receive(const unsigned char* bytes, size_t len) {
    held_.append(reinterpret_cast<const char*>(bytes), len);
    VQSecureString text;
    size_t used = 0;
    if (UnpackFrames(reinterpret_cast<const unsigned char*>(held_.data()), held_.size(), &text, &used) != 0)
      return false;
    Require(used <= held_.size());
    held_.erase(0, used);
    text_.append(text.data(), text.size());
    if (!text.empty()) OnData(text);
    return !IsStopped();
  }

  // The wire bytes in receive steps of the sizes given; false when the stream broke.
  bool ReceiveAll(const std::string& wire, Sizes& sizes, size_t mostPerStep) {
    for (size_t at = 0; at < wire.size();) {
      const size_t n = std::min(sizes.Next(mostPerStep), wire.size() - at);
      if (!Receive(reinterpret_cast<const unsigned char*>(wire.data()) + at, n)) return false;
      at += n;
    }
    return true;
  }

  // All text deciphered so far, and all messages dispatched so far, each joined.
  const std::string& text() const { return text_; }
  const std::string& messages() const { return messages_; }

 private:
  // Every centre has the same table: its codes are looked up once.
  static const std::vector<int>& CodesOf(const VQManageCenter& centre) {
    static const std::vector<int> codes = OwnedCodes(centre);
    return codes;
  }

  const std::vector<int>& codes_;
  std::string held_;
  std::string text_;
  std::string messages_;
};

}  // namespace fuzz

// Assembles the text stream of the server into complete "QWL/1.0" messages: a header up
// to and with its blank line "\r\n\r\n", then, when the header holds "ContextLength: ",
// that many body bytes. A header without it ends the message at its blank line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/wipe.h"

class VQMessageAssembler {
 public:
  // A header (with its blank line) may be at most this long.
  static constexpr size_t kMaxHeader = size_t{64} << 10;
  // A ContextLength may be at most this large.
  static constexpr size_t kMaxBody = size_t{16} << 20;

  enum class Step {
    kMessage,     // a complete message was moved out
    kNeedHeader,  // the header of the next message is not complete
    kNeedBody,    // the body of the message being assembled is not complete
    kBroken,      // a header too long or a ContextLength out of bounds: the stream is lost
  };
  // Why the stream broke.
  enum class Broken { kNone, kHeaderTooLong, kBodyLengthOutOfBounds };

  void Append(std::string_view text) { input_.append(text.data(), text.size()); }

  // Moves the next complete message into `message`. After kBroken nothing more is read
  // until Clear.
  Step Next(VQSecureString* message);

  // The message being assembled is dropped: state "waiting for a header", body length 0.
  void ResetMessage();
  // Everything is dropped and the memory released.
  void Clear();

  // Bytes held: unread input and the message being assembled.
  size_t BufferedBytes() const { return input_.size() - read_ + message_.size(); }
  // Bytes of storage kept for them. What a burst grew beyond kKeptSlack more than is
  // held is given back once the burst is taken.
  static constexpr size_t kKeptSlack = size_t{16} << 10;
  size_t KeptBytes() const { return input_.capacity() + message_.capacity(); }
  // Gives back the storage of `text` beyond kKeptSlack more than it holds, but only once
  // it holds little (at most kKeptSlack): the storage of a large part that waits for the
  // rest stays, so a frame or message that comes in small pieces is copied a few times
  // in all, not once per piece.
  static void GiveBackStorageWhenLittleHeld(VQSecureString* text) {
    if (text->size() <= kKeptSlack && text->capacity() > text->size() + kKeptSlack) text->shrink_to_fit();
  }
  Broken WhyBroken() const { return broken_; }

 private:
  enum class State { kHeader, kBody, kBroken };

  void Compact();

  // Received text may carry a password: every buffer is wiped when it goes.
  VQSecureString input_;
  size_t read_ = 0;      // input_ before this offset was already taken
  size_t scanFrom_ = 0;  // where the search for the blank line resumes
  VQSecureString message_;
  State state_ = State::kHeader;
  size_t bodyLength_ = 0;
  Broken broken_ = Broken::kNone;
};

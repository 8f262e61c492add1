#include "net/message_assembler.h"

#include <algorithm>

#include "common/text_int.h"
#include "net/command_request.h"

namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";

}  // namespace

VQMessageAssembler::Step VQMessageAssembler::Next(VQSecureString* message) {
  for (;;) {
    switch (state_) {
      case State::kBroken:
        return Step::kBroken;

      case State::kHeader: {
        const std::string_view pending(input_.data() + read_, input_.size() - read_);
        const size_t from = std::min(scanFrom_ - std::min(scanFrom_, read_), pending.size());
        const size_t p = pending.find(kBlankLine, from);
        const size_t headerLength = p == std::string_view::npos ? pending.size() : p + kBlankLine.size();
        if (headerLength > kMaxHeader) {
          state_ = State::kBroken;
          broken_ = Broken::kHeaderTooLong;
          return Step::kBroken;
        }
        if (p == std::string_view::npos) {
          // The blank line may begin in the last three bytes seen so far.
          scanFrom_ = read_ + pending.size() - std::min(pending.size(), kBlankLine.size() - 1);
          Compact();
          return Step::kNeedHeader;
        }
        message_.assign(pending.data(), headerLength);
        read_ += headerLength;
        scanFrom_ = read_;
        const size_t at = message_.find(VQCommandRequest::kContextLengthHeader);
        if (at == std::string::npos) {
          bodyLength_ = 0;
        } else {
          const int length = TextToInt(std::string_view(message_).substr(
              at + sizeof VQCommandRequest::kContextLengthHeader - 1));
          if (length < 0 || static_cast<size_t>(length) > kMaxBody) {
            state_ = State::kBroken;
            broken_ = Broken::kBodyLengthOutOfBounds;
            return Step::kBroken;
          }
          bodyLength_ = static_cast<size_t>(length);
        }
        state_ = State::kBody;
        break;
      }

      case State::kBody: {
        if (input_.size() - read_ < bodyLength_) {
          Compact();
          return Step::kNeedBody;
        }
        message_.append(input_, read_, bodyLength_);
        read_ += bodyLength_;
        scanFrom_ = read_;
        message->swap(message_);
        ResetMessage();
        return Step::kMessage;
      }
    }
  }
}

void VQMessageAssembler::ResetMessage() {
  if (message_.capacity() > kKeptSlack) {
    VQSecureString().swap(message_);  // its allocator wipes what it frees
  } else {
    message_.clear();
  }
  bodyLength_ = 0;
  if (state_ != State::kBroken) state_ = State::kHeader;
}

void VQMessageAssembler::Clear() {
  VQSecureString().swap(input_);
  VQSecureString().swap(message_);
  read_ = 0;
  scanFrom_ = 0;
  bodyLength_ = 0;
  state_ = State::kHeader;
  broken_ = Broken::kNone;
}

void VQMessageAssembler::Compact() {
  // Drop what was taken once it is at least half of the buffer, so each byte moves
  // at most a few times.
  if (read_ == 0 || read_ < input_.size() / 2) return;
  input_.erase(0, read_);
  scanFrom_ -= std::min(scanFrom_, read_);
  read_ = 0;
  GiveBackStorageWhenLittleHeld(&input_);
}

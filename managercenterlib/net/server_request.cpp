/*
 * Classifies a received message by substring search and splits it into a few header fields and the
 * XML body. Parse resets the fields, takes the body from the whole message, then walks the header
 * line by line, and each line goes through FindHeader to the parser of its field. The body is
 * wiped whenever it is replaced or dropped, so changes to it should go through WipeBody.
 */
#include "net/server_request.h"

#include "common/text_int.h"
#include "common/wipe.h"
#include "net/command_request.h"

namespace {

// The order must match the Header enum, whose values index this table.
constexpr std::string_view kHeaderNames[VQServerRequest::kHeaderCount] = {
    VQCommandRequest::kCSeqHeader, VQCommandRequest::kTypeHeader, VQCommandRequest::kDataHeader,
    VQCommandRequest::kIdHeader, VQCommandRequest::kContextLengthHeader};

constexpr std::string_view kLineEnd = VQCommandRequest::kLineEnd;

}  // namespace

VQMessageKind GetMessageKind(std::string_view message) {
  static constexpr struct {
    std::string_view text;
    VQMessageKind kind;
  } kKinds[] = {
      {"QWL/1.0 200 OK", VQMessageKind::OkReply},
      {"QWL/1.0 400 Error", VQMessageKind::ErrorReply},
      {"SET", VQMessageKind::Set},
      {"DELETE", VQMessageKind::Delete},
  };
  // The table order decides, not the position in the message: an OK reply whose body holds
  // "DELETE" is still OkReply.
  for (const auto& k : kKinds)
    if (message.find(k.text) != std::string_view::npos) return k.kind;
  return VQMessageKind::None;
}

VQServerRequest::~VQServerRequest() { WipeBody(); }

void VQServerRequest::Reset() {
  cseq_ = -1;
  type_.clear();
  data_.clear();
  id_ = -1;
  contextLength_ = 0;
  WipeBody();
}

void VQServerRequest::WipeBody() {
  // What lies beyond the body's size was wiped before, so the body's own bytes suffice.
  WipeBytes(&body_[0], body_.size());
  body_.clear();
}

void VQServerRequest::Parse(std::string_view message) {
  Reset();
  ExtractBody(message);
  std::string_view rest = message;
  for (;;) {
    // Text after the last line end is not read as a header line.
    const size_t end = rest.find(kLineEnd);
    if (end == std::string_view::npos) break;
    ParseHeaderLine(rest.substr(0, end));
    rest.remove_prefix(end + kLineEnd.size());
    // The blank line ends the header.
    if (rest.size() > 2 && rest.substr(0, 2) == kLineEnd) break;
  }
}

void VQServerRequest::ExtractBody(std::string_view message) {
  const size_t at = message.find(VQCommandRequest::kXmlDeclaration);
  // The wipe comes before the assignment, which could otherwise free or shorten the old text with
  // its bytes intact.
  WipeBody();
  if (at != std::string_view::npos) body_.assign(message.substr(at));
}

int VQServerRequest::FindHeader(std::string_view line) {
  for (int i = 0; i < kHeaderCount; ++i)
    if (line.find(kHeaderNames[i]) != std::string_view::npos) return i;
  return -1;
}

std::string_view VQServerRequest::GetHeaderValue(int index, std::string_view line) {
  if (index < 0 || index >= kHeaderCount) return {};
  const std::string_view name = kHeaderNames[index];
  const size_t at = line.find(name);
  if (at == std::string_view::npos) return {};
  return line.substr(at + name.size());
}

void VQServerRequest::ParseHeaderLine(std::string_view line) {
  switch (FindHeader(line)) {
    case kCSeq: ParseCSeq(line); break;
    case kType: ParseType(line); break;
    case kData: data_.assign(GetHeaderValue(kData, line)); break;
    case kId: ParseId(line); break;
    case kContextLength: ParseContextLength(line); break;
    default: break;
  }
}

void VQServerRequest::ParseCSeq(std::string_view line) { cseq_ = TextToInt(GetHeaderValue(kCSeq, line)); }
void VQServerRequest::ParseType(std::string_view line) { type_.assign(GetHeaderValue(kType, line)); }
void VQServerRequest::ParseId(std::string_view line) { id_ = TextToInt(GetHeaderValue(kId, line)); }
void VQServerRequest::ParseContextLength(std::string_view line) {
  contextLength_ = TextToInt(GetHeaderValue(kContextLength, line));
}

#include "peer/qwl_wire.h"

#include <cstring>

#include "net/tea_cipher.h"

namespace qwlpeer {
namespace {

constexpr char kBlankLine[] = "\r\n\r\n";
constexpr char kContextLength[] = "ContextLength";

void PutLittleEndian32(std::string* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t LittleEndian32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string KeyOf16Bytes(const std::string& key) {
  std::string k = key.substr(0, 16);
  k.resize(16, '\0');
  return k;
}

// A decimal count: optional leading blanks, then digits only, at most `max`.
bool ParseCount(const std::string& text, size_t max, size_t* value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == text.size()) return false;
  size_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + static_cast<size_t>(text[i] - '0');
    if (v > max) return false;
  }
  *value = v;
  return true;
}

}  // namespace

std::string DefaultCipherKey() {
#ifdef MC_CIPHER_KEY
  return MC_CIPHER_KEY;
#else
  return "qor7395820461xkd";
#endif
}

// --- FrameCodec ---

FrameCodec::FrameCodec(const std::string& key)
    : cipher_(std::make_unique<TeaCipher>(KeyOf16Bytes(key).c_str(), 16, true)) {}

FrameCodec::~FrameCodec() = default;

std::string FrameCodec::Encipher(const std::string& payload) {
  std::string out = payload;
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  cipher_->EncodePayload(p, p, out.size());
  return out;
}

std::string FrameCodec::Decipher(const std::string& payload) {
  std::string out = payload;
  auto* p = reinterpret_cast<unsigned char*>(out.data());
  cipher_->DecodePayload(p, p, out.size());
  return out;
}

std::string FrameCodec::ClientFrame(const std::string& payload) {
  std::string frame;
  frame.reserve(4 + payload.size());
  PutLittleEndian32(&frame, static_cast<uint32_t>(payload.size()));
  frame += Encipher(payload);
  return frame;
}

std::string FrameCodec::ServerFrame(const std::string& payload, uint8_t lead0, uint8_t lead1) {
  std::string frame;
  frame.reserve(6 + payload.size());
  frame.push_back(static_cast<char>(lead0));
  frame.push_back(static_cast<char>(lead1));
  PutLittleEndian32(&frame, static_cast<uint32_t>(payload.size()));
  frame += Encipher(payload);
  return frame;
}

// --- FrameReader ---

FrameReader::FrameReader(Direction direction, const std::string& key, size_t maxPayload)
    : codec_(key),
      headerSize_(direction == Direction::kFromServer ? 6 : 4),
      maxPayload_(maxPayload) {}

bool FrameReader::Feed(const void* data, size_t len, std::vector<std::string>* payloads) {
  if (broken_) return false;
  buffer_.append(static_cast<const char*>(data), len);
  size_t pos = 0;
  while (buffer_.size() - pos >= headerSize_) {
    const size_t length = LittleEndian32(buffer_.data() + pos + headerSize_ - 4);
    if (length > maxPayload_) {
      broken_ = true;
      buffer_.clear();
      return false;
    }
    if (buffer_.size() - pos - headerSize_ < length) break;
    payloads->push_back(codec_.Decipher(buffer_.substr(pos + headerSize_, length)));
    pos += headerSize_ + length;
  }
  buffer_.erase(0, pos);
  return true;
}

// --- Message ---

const std::string* Message::Header(const std::string& name) const {
  for (const auto& h : headers)
    if (h.first == name) return &h.second;
  return nullptr;
}

int Message::CSeq() const {
  const std::string* value = Header("CSeq");
  if (!value) return -1;
  size_t n = 0;
  return ParseCount(*value, 0x7FFFFFFF, &n) ? static_cast<int>(n) : -1;
}

std::string Message::Method() const { return firstLine.substr(0, firstLine.find(' ')); }

Message ParseMessage(const std::string& raw) {
  Message m;
  m.raw = raw;
  const size_t headerEnd = raw.find(kBlankLine);
  const std::string header =
      raw.substr(0, headerEnd == std::string::npos ? raw.size() : headerEnd + 2);
  if (headerEnd != std::string::npos) m.body = raw.substr(headerEnd + 4);
  size_t pos = 0;
  bool first = true;
  while (pos < header.size()) {
    size_t end = header.find("\r\n", pos);
    if (end == std::string::npos) end = header.size();
    const std::string line = header.substr(pos, end - pos);
    pos = end + 2;
    if (first) {
      m.firstLine = line;
      first = false;
      continue;
    }
    const size_t colon = line.find(": ");
    if (colon == std::string::npos)
      m.headers.emplace_back(line, std::string());
    else
      m.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
  }
  return m;
}

// --- MessageAssembler ---

MessageAssembler::MessageAssembler(size_t maxHeader, size_t maxBody)
    : maxHeader_(maxHeader), maxBody_(maxBody) {}

bool MessageAssembler::Feed(const std::string& text, std::vector<Message>* out) {
  if (broken_) return false;
  input_ += text;
  for (;;) {
    if (headerEnd_ == 0) {
      const size_t p = input_.find(kBlankLine, scanFrom_);
      if (p == std::string::npos) {
        if (input_.size() > maxHeader_) {
          broken_ = true;
          input_.clear();
          return false;
        }
        scanFrom_ = input_.size() < 3 ? 0 : input_.size() - 3;
        return true;
      }
      headerEnd_ = p + 4;
      bodyLength_ = 0;
      const Message head = ParseMessage(input_.substr(0, headerEnd_));
      if (const std::string* length = head.Header(kContextLength)) {
        if (!ParseCount(*length, maxBody_, &bodyLength_)) {
          broken_ = true;
          input_.clear();
          return false;
        }
      }
    }
    if (input_.size() - headerEnd_ < bodyLength_) return true;
    out->push_back(ParseMessage(input_.substr(0, headerEnd_ + bodyLength_)));
    input_.erase(0, headerEnd_ + bodyLength_);
    headerEnd_ = 0;
    scanFrom_ = 0;
  }
}

// --- Builders ---

std::string BuildMessage(const std::string& firstLine, const Headers& headers,
                         const std::string& body) {
  std::string text = firstLine + "\r\n";
  for (const auto& h : headers) text += h.first + ": " + h.second + "\r\n";
  if (!body.empty())
    text += std::string(kContextLength) + ": " + std::to_string(body.size()) + "\r\n";
  text += "\r\n";
  text += body;
  return text;
}

namespace {

std::string BuildReply(const char* statusLine, int cseq, const Headers& extra,
                       const std::string& body) {
  Headers headers{{"CSeq", std::to_string(cseq)}};
  headers.insert(headers.end(), extra.begin(), extra.end());
  return BuildMessage(statusLine, headers, body);
}

}  // namespace

std::string BuildOkReply(int cseq, const Headers& extra, const std::string& body) {
  return BuildReply("QWL/1.0 200 OK", cseq, extra, body);
}

std::string BuildErrorReply(int cseq, const Headers& extra, const std::string& body) {
  return BuildReply("QWL/1.0 400 Error", cseq, extra, body);
}

std::string BuildPush(const std::string& verb, const Headers& headers, const std::string& body) {
  return BuildMessage(verb + " QWL/1.0", headers, body);
}

std::string XmlBody(const std::string& element) { return kXmlDeclaration + element; }

}  // namespace qwlpeer

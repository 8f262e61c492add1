// The QWL/1.0 control protocol as the broadcast server sees it: frames in both
// directions, the cipher of their payloads, the assembly of the text stream into
// messages and the texts of replies and pushes. It knows nothing of tests or sockets,
// so a simulated server can be built on it as well as the test peer.
//
// Frames from the client: 4-byte little-endian length n, then n payload bytes.
// Frames to the client:   2 leading bytes (the client skips them), 4-byte
//                         little-endian length L, then L payload bytes.
// In both, the whole 8-byte blocks of a payload are TEA-enciphered (16 rounds,
// big-endian words); the last L mod 8 bytes travel plain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TeaCipher;

namespace qwlpeer {

// The XML declaration that every body the client parses starts with.
constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

// The cipher key text the build gives the library (16 characters).
std::string DefaultCipherKey();

using Headers = std::vector<std::pair<std::string, std::string>>;

// The payload cipher and the frame writers of both directions.
class FrameCodec {
 public:
  // The key is cut or padded with zero bytes to 16 bytes.
  explicit FrameCodec(const std::string& key = DefaultCipherKey());
  ~FrameCodec();
  FrameCodec(const FrameCodec&) = delete;
  FrameCodec& operator=(const FrameCodec&) = delete;

  // The payload with its whole 8-byte blocks enciphered (or deciphered).
  std::string Encipher(const std::string& payload);
  std::string Decipher(const std::string& payload);
  // A frame from client to server: length, then the enciphered payload.
  std::string ClientFrame(const std::string& payload);
  // A frame from server to client: the two leading bytes, length, enciphered payload.
  std::string ServerFrame(const std::string& payload, uint8_t lead0, uint8_t lead1);

 private:
  std::unique_ptr<TeaCipher> cipher_;
};

// Cuts frames of one direction out of a byte stream and deciphers their payloads.
class FrameReader {
 public:
  enum class Direction { kFromClient, kFromServer };
  // A frame longer than maxPayload breaks the stream.
  FrameReader(Direction direction, const std::string& key = DefaultCipherKey(),
              size_t maxPayload = size_t{64} << 20);

  // Appends received bytes and moves every completed payload (deciphered, NULs
  // kept) to `payloads`. False once the stream is broken; it stays broken.
  bool Feed(const void* data, size_t len, std::vector<std::string>* payloads);
  bool Broken() const { return broken_; }
  // Bytes received that do not yet form a whole frame.
  size_t Buffered() const { return buffer_.size(); }

 private:
  FrameCodec codec_;
  size_t headerSize_;
  size_t maxPayload_;
  std::string buffer_;
  bool broken_ = false;
};

// One complete message of the text stream.
struct Message {
  std::string firstLine;  // request or status line, without its line end
  Headers headers;        // in the order received; a line "Name: value" gives {Name, value}
  std::string body;       // the ContextLength bytes behind the blank line
  std::string raw;        // the whole message text as received

  // The value of the first header of that name, or null.
  const std::string* Header(const std::string& name) const;
  // The CSeq header as a number; -1 when there is none or it holds no digits.
  int CSeq() const;
  // The first word of the first line ("LOGIN", "GET", "QWL/1.0").
  std::string Method() const;
};

// Splits one complete message text into its parts (the body is what follows the
// blank line).
Message ParseMessage(const std::string& raw);

// Assembles the text stream into messages: the header runs to "\r\n\r\n"; when it
// carries a "ContextLength" header, that many body bytes follow.
class MessageAssembler {
 public:
  explicit MessageAssembler(size_t maxHeader = size_t{1} << 20, size_t maxBody = size_t{64} << 20);

  // Appends text and moves every completed message to `out`, in order. False once the
  // stream is broken (a header longer than maxHeader without its blank line, or a
  // ContextLength that is not a number from 0 to maxBody); it stays broken.
  bool Feed(const std::string& text, std::vector<Message>* out);
  bool Broken() const { return broken_; }
  // Text received that is not yet part of a complete message.
  size_t Buffered() const { return input_.size(); }

 private:
  size_t maxHeader_;
  size_t maxBody_;
  std::string input_;
  size_t scanFrom_ = 0;   // where the search for the blank line resumes
  size_t headerEnd_ = 0;  // length of the header with its blank line, 0 while unknown
  size_t bodyLength_ = 0;
  bool broken_ = false;
};

// "<first line>\r\n", "Name: value\r\n" per header, then "ContextLength: <bytes>\r\n"
// when the body is not empty, the blank line and the body.
std::string BuildMessage(const std::string& firstLine, const Headers& headers,
                         const std::string& body = std::string());
// "QWL/1.0 200 OK\r\nCSeq: n\r\n" + extra headers (+ body) + blank line.
std::string BuildOkReply(int cseq, const Headers& extra = {},
                         const std::string& body = std::string());
// "QWL/1.0 400 Error\r\nCSeq: n\r\n" + extra headers (+ body) + blank line.
std::string BuildErrorReply(int cseq, const Headers& extra = {},
                            const std::string& body = std::string());
// A push: "SET QWL/1.0" or "DELETE QWL/1.0" (verb "SET" or "DELETE") with headers and body.
std::string BuildPush(const std::string& verb, const Headers& headers,
                      const std::string& body = std::string());
// The XML declaration followed by one element: a body the client parses.
std::string XmlBody(const std::string& element);

}  // namespace qwlpeer

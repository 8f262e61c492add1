// Reading of one received message (a reply or a server push): the few headers the
// library acts on and the XML body.
#pragma once

#include <string>
#include <string_view>

// The kind of a received message, decided by the first of these texts that occurs
// anywhere in it: "QWL/1.0 200 OK", "QWL/1.0 400 Error", "SET", "DELETE".
enum class VQMessageKind : int {
  None = -1,
  OkReply = 0,
  ErrorReply = 1,
  Set = 2,
  Delete = 3,
};

// A plain substring search over the whole message, body included, in the order above.
// A reply whose body holds "SET" is still a reply; a "DELETE QWL/1.0" message that holds
// the letters "SET" anywhere is a push of kind Set.
VQMessageKind GetMessageKind(std::string_view message);

class VQServerRequest {
 public:
  // Indexes of the header table, in search order.
  enum Header : int { kCSeq = 0, kType = 1, kData = 2, kId = 3, kContextLength = 4 };
  static constexpr int kHeaderCount = 5;

  VQServerRequest() { Reset(); }
  // The body may carry a password: it is wiped before it is replaced or freed.
  virtual ~VQServerRequest();

  // Reads one complete message. Every parse starts from Reset, so nothing of an earlier
  // message remains.
  void Parse(std::string_view message);
  // CSeq -1, Id -1, ContextLength 0, Type, Data and body empty.
  void Reset();

  // The body is the message from the first XML declaration on, empty without one.
  void ExtractBody(std::string_view message);
  // Reads one line (without its line end) into the field of the header it names.
  void ParseHeaderLine(std::string_view line);
  // The first header of the table whose name occurs anywhere in the line, -1 for none.
  static int FindHeader(std::string_view line);
  // What follows the first occurrence of the header's name, to the end of the line,
  // unchanged; empty when the name does not occur.
  static std::string_view GetHeaderValue(int index, std::string_view line);

  // Each sets one field from the value of its header in `line`. Applied to a whole request
  // text, ParseCSeq reads its CSeq (the number stops at the "\r"), or 0 without one.
  void ParseCSeq(std::string_view line);
  void ParseType(std::string_view line);
  void ParseId(std::string_view line);
  void ParseContextLength(std::string_view line);

  int GetCSeq() const { return cseq_; }
  const std::string& GetType() const { return type_; }
  const std::string& GetData() const { return data_; }
  int GetId() const { return id_; }
  const std::string& GetBody() const { return body_; }
  int GetContextLength() const { return contextLength_; }

 private:
  void WipeBody();

  int cseq_;
  std::string type_;
  std::string data_;
  int id_;
  int contextLength_;  // message assembly reads the body length itself
  std::string body_;
};

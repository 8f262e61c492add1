// The texts of the "QWL/1.0" control protocol and the builder of request texts.
//
// A message is a first line, header lines ("Name: value\r\n"), a blank line and, when a
// "ContextLength: " header is present, exactly that many body bytes. Values are written
// byte for byte: the builder neither quotes nor checks them. Callers that pass host text
// into a header test it with IsSafeHeaderValue first.
#pragma once

#include <string>
#include <string_view>

#include "xml/xml_declaration.h"

class VQCommandRequest {
 public:
  // First lines.
  static constexpr char kLoginLine[] = "LOGIN QWL/1.0\r\n";
  static constexpr char kOnlineLine[] = "ONLINE QWL/1.0\r\n";
  static constexpr char kSetLine[] = "SET QWL/1.0\r\n";
  static constexpr char kAddLine[] = "ADD QWL/1.0\r\n";
  static constexpr char kGetLine[] = "GET QWL/1.0\r\n";
  static constexpr char kRunLine[] = "RUN QWL/1.0\r\n";
  static constexpr char kEndLine[] = "END QWL/1.0\r\n";
  static constexpr char kKeepLine[] = "KEEP QWL/1.0\r\n";
  static constexpr char kDeleteLine[] = "DELETE QWL/1.0\r\n";
  static constexpr char kOkStatusLine[] = "QWL/1.0 200 OK\r\n";
  static constexpr char kErrorStatusLine[] = "QWL/1.0 400 Error\r\n";

  // Header names, each with its colon and one blank.
  static constexpr char kCSeqHeader[] = "CSeq: ";
  static constexpr char kDataHeader[] = "Data: ";
  static constexpr char kMissionHeader[] = "Mission: ";
  static constexpr char kContextLengthHeader[] = "ContextLength: ";
  static constexpr char kTypeHeader[] = "Type: ";
  static constexpr char kIdHeader[] = "Id: ";
  static constexpr char kNameHeader[] = "Name: ";
  static constexpr char kPowerHeader[] = "Power: ";
  static constexpr char kVolumeHeader[] = "Volume: ";
  static constexpr char kUserHeader[] = "User: ";
  static constexpr char kPasswdHeader[] = "Passwd: ";
  static constexpr char kOptionHeader[] = "Option: ";

  // Ends a line; alone it is the blank line that ends the header.
  static constexpr char kLineEnd[] = "\r\n";

  // Every XML body begins with exactly this text, and received bodies are found by it.
  static constexpr const auto& kXmlDeclaration = xml::kDeclaration;

  VQCommandRequest() = default;
  // A login text holds a password: the builder's text is wiped when the builder goes.
  virtual ~VQCommandRequest();

  // Starters: each replaces the whole output with one first line.
  void StartLogin();
  void StartOnline();
  void StartSet();
  void StartAdd();
  void StartGet();
  void StartRun();
  void StartEnd();
  void StartKeep();
  void StartDelete();
  void StartOkReply();
  void StartErrorReply();

  // Appenders: each appends one header line. A null text is written as empty.
  void AddCSeq(int cseq);
  void AddMissionNumber(int mission);
  void AddContextLength(int length);
  void AddId(int id);
  void AddVolume(int volume);
  void AddPower(unsigned char power);
  // "Option: " and the values joined by ","; nothing at all for a null array with count > 0.
  void AddOption(const int* values, int count);
  void AddData(const char* data);
  void AddMission(const char* mission);
  void AddName(const char* name);
  void AddPasswd(const char* passwd);
  void AddType(const char* type);
  void AddUser(const char* user);

  // Appends the blank line.
  void EndHeaders();
  // Appends the body unchanged: a C text up to its NUL, a std::string whole.
  void AddBody(const char* body);
  void AddBody(const std::string& body);

  // A copy of the output; the output stays until the next starter.
  std::string TakeRequest() const { return output_; }

  // Copies of constant texts, for code that assembles or searches messages itself.
  static std::string GetXmlDeclaration() { return kXmlDeclaration; }
  static std::string GetCSeqHeader() { return kCSeqHeader; }
  static std::string GetContextLengthHeader() { return kContextLengthHeader; }
  static std::string GetDataHeader() { return kDataHeader; }
  static std::string GetLineEnd() { return kLineEnd; }
  static std::string GetGetLine() { return kGetLine; }
  static std::string GetSetLine() { return kSetLine; }
  static std::string GetOnlineLine() { return kOnlineLine; }
  static std::string GetOkStatusLine() { return kOkStatusLine; }
  static std::string GetErrorStatusLine() { return kErrorStatusLine; }

  // Complete requests. Texts passed as const char* are taken up to their NUL (null is
  // empty); a body is framed as "ContextLength: " with its byte count, the blank line and
  // the body bytes.
  std::string BuildGet(int cseq, const char* data);
  std::string BuildGetById(int cseq, const char* data, int id);
  std::string BuildSetById(int cseq, const char* data, int id, const char* body);
  std::string BuildDeleteByType(int cseq, const char* type, int id);
  std::string BuildDeleteByData(int cseq, const char* data, int id);
  std::string BuildSetName(int cseq, const char* type, int id, const char* name);
  std::string BuildSetVolume(int cseq, const char* type, int id, int volume);
  std::string BuildKeepVolume(int cseq, const char* type, int id, int volume);
  std::string BuildSetPower(int cseq, const char* type, int id, unsigned char power);
  std::string BuildKeepPower(int cseq, const char* type, int id, unsigned char power);
  std::string BuildSetBody(int cseq, const char* data, const char* body);
  std::string BuildAddBody(int cseq, const char* data, const char* body);
  // A login's user, password and type may each be at most this long (the fields they come
  // from are shorter); a longer one gives an empty text.
  static constexpr size_t kMaxLoginField = 255;
  static constexpr size_t kLoginCapacity = 5 * kMaxLoginField;
  std::string BuildLogin(int cseq, const char* user, const char* passwd);
  // The Type and Id lines come before User and Passwd.
  std::string BuildTypedLogin(int cseq, const char* user, const char* passwd, const char* type, int id);
  std::string BuildOnline(int cseq);
  std::string BuildReplyOk(int cseq);
  std::string BuildReplyError(int cseq);
  // Data before CSeq; an empty body gives no "ContextLength" line, only the blank line.
  std::string BuildSetDataFirst(int cseq, std::string data, std::string body);
  std::string BuildGetDataFirst(int cseq, std::string data);
  std::string BuildGetDataFirstWithBody(int cseq, std::string data, std::string body);
  std::string BuildSetOption(const int* ids, int count, int cseq, const char* type, int volume);

 private:
  using Starter = void (VQCommandRequest::*)();

  void Start(const char* line) { output_.assign(line); }
  // The first line, then CSeq and Data; or CSeq, Type and Id.
  void StartWithData(Starter start, int cseq, const char* data);
  void StartWithTypeAndId(Starter start, int cseq, const char* type, int id);
  // The blank line, or the framed body; then the finished text.
  std::string Finish();
  std::string FinishWithBody(const char* body);
  // Data before CSeq; the body framed when it is not empty.
  std::string BuildDataFirst(Starter start, int cseq, const std::string& data, const std::string& body);
  void AddTextHeader(const char* name, std::string_view value);
  void AddIntHeader(const char* name, long long value);
  // "ContextLength", the blank line and the body.
  void AddFramedBody(const char* body, size_t length);

  std::string output_;
};

// Whether a text may stand in a header line: it holds no CR, LF or NUL. A null text is
// safe (it is written as empty).
bool IsSafeHeaderValue(const char* text);
bool IsSafeHeaderValue(const std::string& text);

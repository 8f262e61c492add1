// The request-building base of the managers: the request forms they send.
//
// Every request is built in a builder of its own, local to the call, so host threads that
// build requests on one manager at the same time never share one. An empty text means
// that the request is refused: a host text bound for a header holds CR, LF or NUL, or a
// record is missing; the centre then sends nothing and returns -1.
#pragma once

#include <string>

class VQTermBaseManage {
 public:
  virtual ~VQTermBaseManage() = default;

  // "GET": CSeq, Data.
  static std::string BuildGet(int cseq, const char* data);
  // "GET": CSeq, Data, Id.
  static std::string BuildGetById(int cseq, const char* data, int id);
  // "SET": CSeq, Data, Id, ContextLength and the body.
  static std::string BuildSetById(int cseq, const char* data, int id, const std::string& body);
  // "SET": CSeq, Data, ContextLength and the body.
  static std::string BuildSetBody(int cseq, const char* data, const std::string& body);
  // "ADD": CSeq, Data, ContextLength and the body.
  static std::string BuildAddBody(int cseq, const char* data, const std::string& body);
  // "DELETE": CSeq, Type, Id.
  static std::string BuildDeleteByType(int cseq, const char* type, int id);
  // "DELETE": CSeq, Data, Id.
  static std::string BuildDeleteByData(int cseq, const char* data, int id);
  // "SET": CSeq, Type, Id, Name.
  static std::string BuildSetName(int cseq, const char* type, int id, const char* name);
};

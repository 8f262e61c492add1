/*
 * Turns each request form into text through a temporary VQCommandRequest, so no state passes from
 * one request to the next. Refusals come first: an empty body, or a type or name unfit for a
 * header, returns an empty text before a builder is made.
 */
#include "managers/term_base_manage.h"

#include "net/command_request.h"

std::string VQTermBaseManage::BuildGet(int cseq, const char* data) {
  return VQCommandRequest().BuildGet(cseq, data);
}

std::string VQTermBaseManage::BuildGetById(int cseq, const char* data, int id) {
  return VQCommandRequest().BuildGetById(cseq, data, id);
}

std::string VQTermBaseManage::BuildSetById(int cseq, const char* data, int id, const std::string& body) {
  // A body builder gives an empty text for a record it refuses, such as a null task; that refusal
  // is passed on here instead of becoming a SET without a body.
  if (body.empty()) return {};
  return VQCommandRequest().BuildSetById(cseq, data, id, body.c_str());
}

std::string VQTermBaseManage::BuildSetBody(int cseq, const char* data, const std::string& body) {
  if (body.empty()) return {};
  return VQCommandRequest().BuildSetBody(cseq, data, body.c_str());
}

std::string VQTermBaseManage::BuildAddBody(int cseq, const char* data, const std::string& body) {
  if (body.empty()) return {};
  return VQCommandRequest().BuildAddBody(cseq, data, body.c_str());
}

std::string VQTermBaseManage::BuildDeleteByType(int cseq, const char* type, int id) {
  if (!IsSafeHeaderValue(type)) return {};
  return VQCommandRequest().BuildDeleteByType(cseq, type, id);
}

std::string VQTermBaseManage::BuildDeleteByData(int cseq, const char* data, int id) {
  return VQCommandRequest().BuildDeleteByData(cseq, data, id);
}

std::string VQTermBaseManage::BuildSetName(int cseq, const char* type, int id, const char* name) {
  if (!IsSafeHeaderValue(type) || !IsSafeHeaderValue(name)) return {};
  return VQCommandRequest().BuildSetName(cseq, type, id, name);
}

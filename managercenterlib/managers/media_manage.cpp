/*
 * Builds the copy and move requests as a "MediaMng" document wrapped in a SET message; the two
 * public builders differ only in the command word they pass to BuildMediaRequest.
 */
#include "managers/media_manage.h"

#include <tinyxml.h>

#include "net/command_request.h"
#include "xml/xml_util.h"

namespace {

constexpr char kMediaMng[] = "MediaMng";  // the Data name and the element

std::string BuildMediaRequest(const char* command, const char* src, const char* dst, int cseq) {
  // Checked before anything is allocated, so a null path costs nothing and never reaches TinyXML's
  // setters.
  if (!src || !dst) return {};
  TiXmlDocument doc;
  xml::StartDocument(doc);
  auto* media = new TiXmlElement(kMediaMng);
  media->SetAttribute("command", command);
  auto* info = new TiXmlElement("MediaInfo");
  info->SetAttribute("src", src);
  info->SetAttribute("dst", dst);
  // Linking hands each element to its parent, so the document frees both and no delete is needed
  // here.
  media->LinkEndChild(info);
  doc.LinkEndChild(media);
  return VQCommandRequest().BuildSetBody(cseq, kMediaMng, xml::Print(doc).c_str());
}

}  // namespace

VQMediaManage::VQMediaManage() { SetOwnedCodes({kMediaCode}); }

std::string VQMediaManage::BuildCopyRequest(const char* src, const char* dst, int cseq) {
  return BuildMediaRequest("copy", src, dst, cseq);
}

std::string VQMediaManage::BuildMoveRequest(const char* src, const char* dst, int cseq) {
  return BuildMediaRequest("move", src, dst, cseq);
}

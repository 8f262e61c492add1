#include "managers/ftp_info_mgr.h"

#include "xml/xml_util.h"
#include "xml/xml_wipe.h"

namespace {

constexpr xml::Field kFtpUserFields[] = {
    xml::Text("user", XML_FIELD(VQFtpUser, user)),
    xml::Text("passwd", XML_FIELD(VQFtpUser, passwd)).Secret(),
    xml::Text("ip", XML_FIELD(VQFtpUser, ip)),
    xml::Int("port", XML_FIELD(VQFtpUser, port)),
};
constexpr xml::RecordDesc kFtpUserRecord = xml::Describe<VQFtpUser>("FtpUser", kFtpUserFields);

}  // namespace

VQFtpInfoMgr::VQFtpInfoMgr() : kept_(kFtpUserRecord) { SetOwnedCodes({kGetFtpUserCode}); }

VQFtpInfoMgr::~VQFtpInfoMgr() = default;  // the kept record wipes its secret as it goes

std::string VQFtpInfoMgr::BuildGetFtpUserRequest(int cseq) { return BuildGet(cseq, kFtpUserRecord.element); }

void VQFtpInfoMgr::OnResponse(int code, const VQReceived& reply) {
  if (code != kGetFtpUserCode) return;
  const TiXmlNode* node = xml::TopLevel(reply.doc, kFtpUserRecord.element);
  const TiXmlElement* element = node ? node->ToElement() : nullptr;
  if (element) {
    xml::ReadRecord(kFtpUserRecord, element, &kept_.Get());  // merged into the kept record
    if (VQFtpUserCallback callback = callback_.load()) callback(&kept_.Get());
  }
  // The centre frees the reply after this, its owner, has read it: no copy of the
  // password is left in the freed document.
  xml::WipeTree(const_cast<TiXmlDocument*>(&reply.doc));
}

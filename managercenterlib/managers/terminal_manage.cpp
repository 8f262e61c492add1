#include "managers/terminal_manage.h"

#include <climits>

#include "common/text_int.h"
#include "managers/msg_check.h"
#include "net/command_request.h"

namespace {

constexpr int kMaxVolume = 100;

constexpr xml::Field kTerminalFields[] = {
    xml::Int("id", XML_FIELD(VQTerminal, head.id)),
    xml::Text("name", XML_FIELD(VQTerminal, head.name), 128),
    xml::Int("type", XML_FIELD(VQTerminal, head.type)),
    xml::Int("status", XML_FIELD(VQTerminal, head.status)),
    xml::Text("context", XML_FIELD(VQTerminal, context)),
    xml::Int("volume", XML_FIELD(VQTerminal, volume)).Clamp(INT_MIN, kMaxVolume),
    xml::Flag("power", XML_FIELD(VQTerminal, power)),
    xml::Text("ip", XML_FIELD(VQTerminal, head.ip), 32),
    xml::Int("last", XML_FIELD(VQTerminal, last)),
    xml::Flag("defaultPower", XML_FIELD(VQTerminal, defaultPower)),
    xml::Int("defaultVolumn", XML_FIELD(VQTerminal, defaultVolumn)).Clamp(INT_MIN, kMaxVolume),
    xml::Flag("isDefault", XML_FIELD(VQTerminal, isDefault)),
    xml::Int("taskType", XML_FIELD(VQTerminal, taskType)),
    xml::Int("taskID", XML_FIELD(VQTerminal, taskID)),
    xml::Text("media", XML_FIELD(VQTerminal, media)),
    xml::Int("strategy_id", XML_FIELD(VQTerminal, strategy_id)),
};
constexpr xml::RecordDesc kTerminalRecord = xml::Describe<VQTerminal>("Terminal", kTerminalFields);

// The first-child reader's power flags: only a 1 sets them.
int OneForExactlyOne(const char* text) { return TextToInt(text) == 1 ? 1 : 0; }

constexpr xml::Field kFirstTerminalFields[] = {
    xml::Int("id", XML_FIELD(VQTerminal, head.id)),
    xml::Text("name", XML_FIELD(VQTerminal, head.name), 128),
    xml::Int("status", XML_FIELD(VQTerminal, head.status)).ReadWith(&VQBaseMgr::ParseStatus),
    xml::Text("context", XML_FIELD(VQTerminal, context)),
    xml::Int("volume", XML_FIELD(VQTerminal, volume)),
    xml::Int("defaultVolumn", XML_FIELD(VQTerminal, defaultVolumn)),
    xml::Flag("power", XML_FIELD(VQTerminal, power)).ReadWith(&OneForExactlyOne),
    xml::Flag("defaultPower", XML_FIELD(VQTerminal, defaultPower)).ReadWith(&OneForExactlyOne),
    xml::Text("ip", XML_FIELD(VQTerminal, head.ip), 32),
    xml::Int("last", XML_FIELD(VQTerminal, last)),
    xml::Flag("isDefault", XML_FIELD(VQTerminal, isDefault)),
    xml::Int("taskType", XML_FIELD(VQTerminal, taskType)),
    xml::Int("taskID", XML_FIELD(VQTerminal, taskID)),
    xml::Text("media", XML_FIELD(VQTerminal, media)),
    xml::Int("strategy_id", XML_FIELD(VQTerminal, strategy_id)),
};
constexpr xml::RecordDesc kFirstTerminalRecord = xml::Describe<VQTerminal>("Terminal", kFirstTerminalFields);

bool SafeType(const char* type) { return IsSafeHeaderValue(type); }

}  // namespace

VQTerminalManage::VQTerminalManage() : VQRecordManage(kTerminalRecord) {
  SetOwnedCodes({kListCode, kVolumeCode, kPowerCode, kRenameCode, kDeleteCode, kKeepPowerCode, kKeepVolumeCode});
  SetPushRoots({kVQMsgTerminalList});
  SetTag(kType);
}

std::string VQTerminalManage::BuildGetListRequest(int cseq) { return BuildGet(cseq, "TerminalList"); }

std::string VQTerminalManage::BuildSetVolumeRequest(int cseq, const char* type, int id, int volume) {
  return SafeType(type) ? VQCommandRequest().BuildSetVolume(cseq, type, id, volume) : std::string();
}

std::string VQTerminalManage::BuildSetTerminalsVolumeRequest(int cseq, const char* type, const int* ids,
                                                             int count, int volume) {
  if (!SafeType(type) || !xml::FitsWrittenList(ids, count)) return {};
  return VQCommandRequest().BuildSetOption(ids, count, cseq, type, volume);
}

std::string VQTerminalManage::BuildSetPowerRequest(int cseq, const char* type, int id, unsigned char power) {
  return SafeType(type) ? VQCommandRequest().BuildSetPower(cseq, type, id, power) : std::string();
}

std::string VQTerminalManage::BuildKeepPowerRequest(int cseq, const char* type, int id, unsigned char power) {
  return SafeType(type) ? VQCommandRequest().BuildKeepPower(cseq, type, id, power) : std::string();
}

std::string VQTerminalManage::BuildKeepVolumeRequest(int cseq, const char* type, int id, int volume) {
  return SafeType(type) ? VQCommandRequest().BuildKeepVolume(cseq, type, id, volume) : std::string();
}

std::string VQTerminalManage::BuildUpdateRequest(int cseq, const VQTerminal* terminal) {
  if (!terminal) return {};
  return BuildSetById(cseq, "Terminal", terminal->head.id, BuildTerminalXml(terminal));
}

std::string VQTerminalManage::BuildTerminalXml(const VQTerminal* terminal) {
  return xml::BuildRecordDocument(kTerminalRecord, terminal);
}

std::unique_ptr<xml::OwnedRecord<VQTerminal>> VQTerminalManage::ParseFirstTerminal(const TiXmlDocument& doc) {
  return xml::ReadFirstRow<VQTerminal>(kFirstTerminalRecord, xml::TopLevel(doc, "TerminalList"));
}

void VQTerminalManage::OnResponse(int code, const VQReceived& reply) {
  if (code == kListCode)
    TellList(ReadList(reply.doc, "TerminalList"));
  else
    ReplyArrived();
}

void VQTerminalManage::OnPush(const VQReceived& push) { TellEachRow(push.doc, "TerminalList"); }

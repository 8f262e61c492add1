#include "managers/server_config_manage.h"

#include <cstring>
#include <vector>

#include "common/text_int.h"
#include "managers/text_int64.h"
#include "xml/xml_util.h"

namespace {

constexpr int kFirstCode = 144;
constexpr int kLastCode = 155;

constexpr xml::Field kNetworkFields[] = {
    xml::Text("ip", XML_FIELD(VQNetworkSettings, ip)),
    xml::Text("mask", XML_FIELD(VQNetworkSettings, mask)),
    xml::Text("gateway", XML_FIELD(VQNetworkSettings, gateway)),
    xml::Text("adaptername", XML_FIELD(VQNetworkSettings, adaptername)),
    xml::Text("description", XML_FIELD(VQNetworkSettings, description)),
};
constexpr xml::RecordDesc kNetworkRecord = xml::Describe<VQNetworkSettings>("Network", kNetworkFields);

int OneUnlessZero(const char* text) { return TextToInt(text) != 0 ? 1 : 0; }

// "directory" and "size" must both stand on an entry; the running number is the reader's.
constexpr xml::Field kFileInfoFields[] = {
    xml::Text("name", XML_FIELD(VQFileInfo, name)),
    xml::Text("path", XML_FIELD(VQFileInfo, path)),
    xml::Int("directory", XML_FIELD(VQFileInfo, directory)).ReadWith(&OneUnlessZero),
    xml::WideInt64("size", XML_FIELD(VQFileInfo, size)),
};
constexpr xml::RecordDesc kFileInfoRecord = xml::Describe<VQFileInfo>("FileInfo", kFileInfoFields);

// "size" and "used_size" must both stand on a device; the free size is the reader's.
constexpr xml::Field kStorageFields[] = {
    xml::Text("device", XML_FIELD(VQStorageInfo, device)),
    xml::Text("mount_point", XML_FIELD(VQStorageInfo, mount_point)),
    xml::WideInt64("size", XML_FIELD(VQStorageInfo, size)),
};
constexpr xml::RecordDesc kStorageRecord = xml::Describe<VQStorageInfo>("StorageInfo", kStorageFields);

// Size less used, in unsigned 64-bit arithmetic (no pair of values the server sends can
// overflow); a result above the size, compared as unsigned, is the size. So a used size
// above the size, or below 0, gives the whole size for a size of 0 or more.
int64_t FreeSize(int64_t size, int64_t used) {
  const uint64_t difference = static_cast<uint64_t>(size) - static_cast<uint64_t>(used);
  return difference > static_cast<uint64_t>(size) ? size : static_cast<int64_t>(difference);
}

const TiXmlElement* TopLevelElement(const TiXmlDocument& doc, const char* name) {
  const TiXmlNode* node = xml::TopLevel(doc, name);
  return node ? node->ToElement() : nullptr;
}

// The attribute `attribute` of the top-level element `element`; null without either.
const char* TopLevelAttribute(const TiXmlDocument& doc, const char* element, const char* attribute) {
  return xml::AttributeText(TopLevelElement(doc, element), attribute);
}

template <class Record>
Record NewRecord(const xml::RecordDesc& desc) {
  Record record;
  xml::InitRecord(desc, &record);
  return record;
}

template <class Record, class Callback>
void TellRecords(const std::atomic<Callback>& slot, const std::vector<Record>& records) {
  if (Callback callback = slot.load()) callback(records.empty() ? nullptr : records.data(), static_cast<int>(records.size()));
}

}  // namespace

const VQDataFirstShape VQServerConfigManage::kShapes[kRequestCount] = {
    {144, VQVerb::kGet, "Network", VQShapeBody::kNone, nullptr, nullptr},
    {144, VQVerb::kSet, "Network", VQShapeBody::kRecord, "Network", nullptr},
    {146, VQVerb::kGet, "DateTime", VQShapeBody::kNone, nullptr, nullptr},
    {147, VQVerb::kSet, "DateTime", VQShapeBody::kAttribute, "DateTime", "time"},
    {148, VQVerb::kGet, "MediaDir", VQShapeBody::kNone, nullptr, nullptr},
    {149, VQVerb::kSet, "MediaDir", VQShapeBody::kAttribute, "MediaDir", "directory"},
    {150, VQVerb::kGet, "Directory", VQShapeBody::kAttribute, "MediaDir", "directory"},
    {151, VQVerb::kGet, "StorageInfo", VQShapeBody::kNone, nullptr, nullptr},
    {151, VQVerb::kSet, "FormatStroage", VQShapeBody::kAttribute, "MediaDir", "directory"},
    {153, VQVerb::kSet, "RestartServer", VQShapeBody::kDeclaration, nullptr, nullptr},
    {154, VQVerb::kGet, "MachineName", VQShapeBody::kNone, nullptr, nullptr},
    {155, VQVerb::kSet, "MachineName", VQShapeBody::kAttribute, "MachineName", "name"},
};

VQServerConfigManage::VQServerConfigManage() {
  std::vector<int> codes;
  for (int code = kFirstCode; code <= kLastCode; ++code) codes.push_back(code);
  SetOwnedCodes(codes.data(), static_cast<int>(codes.size()));
  SetPushDataNames({"Network", "DateTime", "MediaDir", "MachineName"});
}

std::string VQServerConfigManage::BuildRequest(Request request, int cseq, const char* text) {
  if (request < 0 || request >= kRequestCount || kShapes[request].body == VQShapeBody::kRecord) return {};
  if (request == kSetDateTime) return {};
  return BuildDataFirstRequest(kShapes[request], cseq, text);
}

std::string VQServerConfigManage::BuildSetNetworkRequest(int cseq, const VQNetworkSettings* settings) {
  if (!settings) return {};
  return BuildDataFirstRequest(kShapes[kSetNetwork], cseq, xml::BuildRecordDocument(kNetworkRecord, settings).c_str());
}

std::string VQServerConfigManage::BuildSetDateTimeRequest(int cseq, int64_t time) {
  return BuildDataFirstRequest(kShapes[kSetDateTime], cseq, Int64ToText(time).c_str());
}

std::string VQServerConfigManage::BuildInt64Document(const char* element, const char* attribute, int64_t value) {
  if (!element || !*element || !attribute || !*attribute) return {};
  return OneAttributeDocument(element, attribute, Int64ToText(value).c_str());
}

std::string VQServerConfigManage::BuildGetMachineNameRequest(int cseq) {
  {
    std::lock_guard<std::mutex> hold(machineNameMutex_);
    machineNameText_.clear();
  }
  return BuildRequest(kGetMachineName, cseq);
}

void VQServerConfigManage::SetCallbacks(VQNetworkSettingsCallback network, VQDateTimeCallback dateTime) {
  network_ = network;
  dateTime_ = dateTime;
}

void VQServerConfigManage::SetDirectoryCallbacks(VQServerTextCallback mediaDir, VQServerTextCallback second,
                                                 VQFileInfoListCallback directoryList) {
  KeepUnlessNull(mediaDir_, mediaDir);
  KeepUnlessNull(secondDir_, second);
  KeepUnlessNull(directoryList_, directoryList);
}

std::string VQServerConfigManage::GetMachineName() const {
  std::lock_guard<std::mutex> hold(machineNameMutex_);
  return machineNameText_;
}

// A reply without the record it was asked for delivers nothing; the request still
// succeeds, as the server said "200 OK".
void VQServerConfigManage::OnResponse(int code, const VQReceived& reply) {
  switch (code) {
    case 144: case 145: TellNetwork(reply.doc); break;
    case 146: case 147: TellDateTime(reply.doc); break;
    case 148: case 149: TellMediaDir(reply.doc); break;
    case 150: TellDirectory(reply.doc); break;
    case 151: TellStorage(reply.doc); break;
    case 154: case 155: TellMachineName(reply.doc, true); break;
    default: break;  // 152, 153: nothing to read; others are not this manager's
  }
}

void VQServerConfigManage::OnPush(const VQReceived& push) {
  if (push.data == "Network") {
    TellNetwork(push.doc);
  } else if (push.data == "DateTime") {
    TellDateTime(push.doc);
  } else if (push.data == "MediaDir") {
    TellMediaDir(push.doc);
  } else if (push.data == "MachineName") {
    TellMachineName(push.doc, false);
  }
}

bool VQServerConfigManage::TellNetwork(const TiXmlDocument& doc) const {
  xml::OwnedRecord<VQNetworkSettings> settings(kNetworkRecord);
  if (!xml::ReadRecordDocument(doc, kNetworkRecord.element, settings)) return false;
  if (VQNetworkSettingsCallback callback = network_.load()) callback(&settings.Get());
  return true;
}

bool VQServerConfigManage::TellDateTime(const TiXmlDocument& doc) const {
  const TiXmlElement* element = TopLevelElement(doc, "DateTime");
  if (!element) return false;
  if (VQDateTimeCallback callback = dateTime_.load()) callback(TextToInt64(xml::AttributeText(element, "time")));
  return true;
}

bool VQServerConfigManage::TellMediaDir(const TiXmlDocument& doc) const {
  const char* directory = TopLevelAttribute(doc, "MediaDir", "directory");
  if (!directory) return false;
  if (VQServerTextCallback callback = mediaDir_.load()) callback(directory);
  return true;
}

bool VQServerConfigManage::TellDirectory(const TiXmlDocument& doc) const {
  const TiXmlNode* list = xml::TopLevel(doc, "DirectoryList");
  if (!list) return false;
  std::vector<VQFileInfo> entries;
  for (const TiXmlElement* e = xml::FirstChildElement(list); e && entries.size() < xml::kMaxRows;
       e = xml::NextSiblingElement(e)) {
    if (!e->Attribute("directory") || !e->Attribute("size")) continue;  // takes no number
    VQFileInfo entry = NewRecord<VQFileInfo>(kFileInfoRecord);
    xml::ReadRecord(kFileInfoRecord, e, &entry);
    entry.number = static_cast<int32_t>(entries.size()) + 1;
    entries.push_back(entry);
  }
  TellRecords(directoryList_, entries);
  return true;
}

bool VQServerConfigManage::TellStorage(const TiXmlDocument& doc) const {
  const TiXmlElement* first = TopLevelElement(doc, "StorageInfo");
  first = first ? first->FirstChildElement("StorageInfo") : nullptr;
  if (!first) return false;
  std::vector<VQStorageInfo> devices;
  // From the first inner "StorageInfo" on, its following elements of any name too.
  for (const TiXmlElement* e = first; e && devices.size() < xml::kMaxRows; e = xml::NextSiblingElement(e)) {
    const char* used = e->Attribute("used_size");
    if (!e->Attribute("size") || !used) continue;
    VQStorageInfo device = NewRecord<VQStorageInfo>(kStorageRecord);
    xml::ReadRecord(kStorageRecord, e, &device);
    device.free_size = FreeSize(device.size, TextToInt64(used));
    devices.push_back(device);
  }
  TellRecords(storage_, devices);
  return true;
}

bool VQServerConfigManage::TellMachineName(const TiXmlDocument& doc, bool keep) {
  const char* name = TopLevelAttribute(doc, "MachineName", "name");
  if (!name) return false;
  if (keep) {
    {
      std::lock_guard<std::mutex> hold(machineNameMutex_);
      machineNameText_ = name;
    }
    VQMgrMsg::GetInstance()->SetReplyText(name);
  }
  if (VQServerTextCallback callback = machineName_.load()) callback(name);
  return true;
}

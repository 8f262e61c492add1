#include "managers/user_manage.h"

#include <algorithm>

#include "managers/xml_util.h"

std::string VQUserManage::BuildUserXml(const VQUser& user) {
  TiXmlDocument doc;
  xml::StartDocument(doc);
  auto* element = new TiXmlElement("User");
  doc.LinkEndChild(element);
  element->SetAttribute("id", user.id);
  xml::SetTextAttribute(*element, "name", user.name);
  element->SetAttribute("lv", user.lv);
  xml::SetTextAttribute(*element, "fn", user.fn);
  xml::SetTextAttribute(*element, "pw", user.pw);
  xml::SetTextAttribute(*element, "m", user.m);
  element->SetAttribute("ml", user.ml);
  element->SetAttribute("tl", user.tl);
  for (const VQUserIdList& list : kUserIdLists) {
    auto* listElement = new TiXmlElement(list.element);
    element->LinkEndChild(listElement);
    const int32_t* ids = user.*list.ids;
    const int32_t count = ids ? std::min(user.*list.count, kMaxUserIds) : 0;
    for (int32_t i = 0; i < count; ++i) {
      auto* t = new TiXmlElement("t");
      t->SetAttribute("i", ids[i]);
      listElement->LinkEndChild(t);
    }
  }
  return xml::Print(doc);
}

std::unique_ptr<VQUserRecord> VQUserManage::ParseUser(const TiXmlNode* node) {
  const TiXmlElement* element = node ? node->ToElement() : nullptr;
  if (!element) return nullptr;
  auto record = std::make_unique<VQUserRecord>();
  VQUser& user = record->Get();
  xml::ReadInt(element, "id", user.id);
  xml::ReadText(element, "name", user.name);
  if (xml::ReadInt(element, "lv", user.lv)) user.lv = std::clamp(user.lv, 1, 100);
  xml::ReadText(element, "fn", user.fn);
  xml::ReadText(element, "pw", user.pw);
  xml::ReadText(element, "m", user.m);
  xml::ReadInt(element, "ml", user.ml);
  xml::ReadInt(element, "tl", user.tl);
  for (const VQUserIdList& list : kUserIdLists) {
    const TiXmlNode* listNode = xml::FirstChild(element, list.element);
    const int32_t count = std::min(xml::CountChildElements(listNode), kMaxUserIds);
    if (count == 0) continue;
    auto* ids = new int32_t[count]();
    user.*list.ids = ids;
    user.*list.count = count;
    const TiXmlElement* child = xml::FirstChildElement(listNode);
    for (int32_t i = 0; i < count; ++i, child = child->NextSiblingElement())
      xml::ReadInt(child, "i", ids[i]);
  }
  return record;
}

VQUserManage& VQUserManage::LoadTimeInstance() {
  // Never destroyed: run threads may still read login replies while the process exits.
  static VQUserManage* const instance = new VQUserManage;
  return *instance;
}

#include "peer/simulated_installation.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include <tinyxml.h>

#include "peer/fixture_installation.h"
#include "xml/xml_util.h"

namespace qwlpeer {

namespace {

constexpr char kTerminalType[] = "01";  // the Type of the requests on terminals by id

// A decimal id that fills the whole text; -1 for anything else.
int IdOf(const std::string* text) {
  if (!text || text->empty()) return -1;
  errno = 0;
  char* end = nullptr;
  const long id = std::strtol(text->c_str(), &end, 10);
  return *end == '\0' && errno == 0 && id >= 0 && id <= 0x7FFFFFFF ? static_cast<int>(id) : -1;
}

// The ids of "Option: 1,2,3"; empty when one of them is no id.
std::vector<int> IdsOf(const std::string& list) {
  std::vector<int> ids;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const int id = IdOf(&item);
    if (id < 0) return {};
    ids.push_back(id);
  }
  return ids;
}

std::unique_ptr<TiXmlElement> Copy(const TiXmlElement& element) {
  return std::unique_ptr<TiXmlElement>(element.Clone()->ToElement());
}

bool Is(const std::string* header, const char* text) { return header && *header == text; }

}  // namespace

struct SimulatedInstallation::Family {
  const char* list;     // Data of the list request, and the list's element
  const char* data;     // Data of its update, add and delete; null: it keeps no change
  const char* element;  // the element of one record
  const char* deleted;  // Type of the deletion push
  bool pushedInList;    // a changed record is pushed inside its list element
  bool adds;            // whether a client may add records
  std::map<int, std::unique_ptr<TiXmlElement>> records;
  int nextId = 1;
};

SimulatedInstallation::SimulatedInstallation(Contents contents, const std::string& user,
                                             const std::string& password)
    : user_(user), password_(password) {
  const Family families[] = {
      {"TerminalList", "Terminal", "Terminal", kTerminalType, true, false, {}},
      {"BroadcastRegions", "BroadcastRegions", "Region", "BroadcastRegions", false, true, {}},
      {"UserList", "User", "User", "User", false, true, {}},
      {"CallStrategys", "CallStrategys", "CallStrategy", "CallStrategys", false, true, {}},
      {"TaskList", nullptr, "Task", nullptr, false, false, {}},
  };
  for (const Family& f : families) {
    families_.push_back(std::make_unique<Family>(Family{f.list, f.data, f.element, f.deleted, f.pushedInList,
                                                        f.adds, {}}));
    if (contents == Contents::kEmpty) continue;
    Family& family = *families_.back();
    TiXmlDocument doc;
    xml::Parse(doc, FixtureInstallation::List(family.list));
    for (const TiXmlElement* e = xml::FirstChildElement(xml::TopLevel(doc, family.list)); e;
         e = xml::NextSiblingElement(e)) {
      int id = 0;
      e->QueryIntAttribute("id", &id);
      family.records[id] = Copy(*e);
      if (id >= family.nextId) family.nextId = id + 1;
    }
  }
}

SimulatedInstallation::~SimulatedInstallation() = default;

SimulatedInstallation::Family* SimulatedInstallation::FamilyOf(const std::string& data,
                                                               const char* Family::*name) const {
  for (auto& family : families_) {
    if ((*family).*name && data == (*family).*name) return family.get();
  }
  return nullptr;
}

SimulatedInstallation::Outcome SimulatedInstallation::Apply(const Message& request) {
  const std::string method = request.Method();
  const int cseq = request.CSeq();
  std::lock_guard<std::mutex> hold(mutex_);
  if (method == "LOGIN") {
    const bool known = Is(request.Header("User"), user_.c_str()) && Is(request.Header("Passwd"), password_.c_str());
    return {known ? LoginReply(cseq) : BuildErrorReply(cseq), {}};
  }
  const std::string* data = request.Header("Data");
  const std::string* type = request.Header("Type");
  Family* family = data ? FamilyOf(*data, method == "GET" ? &Family::list : &Family::data) : nullptr;
  if (family && method == "GET") return ListReply(*family, cseq);
  if (family && method == "ADD" && family->adds) return Add(*family, request);
  if (family && method == "SET") return Update(*family, request);
  if (family && method == "DELETE") return Delete(*family, cseq, IdOf(request.Header("Id")));
  if (Is(type, kTerminalType)) {
    if (method == "DELETE") return Delete(*families_.front(), cseq, IdOf(request.Header("Id")));
    if (method == "SET" || method == "KEEP") return SetTerminalFields(request);
  }
  return {BuildOkReply(cseq), {}};
}

std::string SimulatedInstallation::LoginReply(int cseq) const {
  for (const auto& record : FamilyOf("User", &Family::data)->records) {
    const char* name = record.second->Attribute("name");
    if (!name || user_ != name) continue;
    std::unique_ptr<TiXmlElement> user = Copy(*record.second);
    user->SetAttribute("pw", password_.c_str());
    return BuildOkReply(cseq, {}, XmlBody("<Login>" + xml::Print(*user) + "</Login>"));
  }
  return BuildOkReply(cseq);
}

SimulatedInstallation::Outcome SimulatedInstallation::ListReply(const Family& family, int cseq) const {
  std::string list = std::string("<") + family.list + ">";
  for (const auto& record : family.records) list += xml::Print(*record.second);
  list += std::string("</") + family.list + ">";
  return {BuildOkReply(cseq, {}, XmlBody(list)), {}};
}

SimulatedInstallation::Outcome SimulatedInstallation::Add(Family& family, const Message& request) {
  TiXmlDocument doc;
  xml::Parse(doc, request.body);
  const TiXmlNode* node = xml::TopLevel(doc, family.element);
  if (!node || !node->ToElement()) return {BuildErrorReply(request.CSeq()), {}};
  std::unique_ptr<TiXmlElement> record = Copy(*node->ToElement());
  const int id = family.nextId++;
  record->SetAttribute("id", id);
  const TiXmlElement& added = *(family.records[id] = std::move(record));
  return {BuildOkReply(request.CSeq(), {}, XmlBody(xml::Print(added))), {Pushed(family, added)}};
}

SimulatedInstallation::Outcome SimulatedInstallation::Update(Family& family, const Message& request) {
  const int id = IdOf(request.Header("Id"));
  TiXmlDocument doc;
  xml::Parse(doc, request.body);
  const TiXmlNode* node = xml::TopLevel(doc, family.element);
  auto known = family.records.find(id);
  if (!node || !node->ToElement() || known == family.records.end()) return {BuildErrorReply(request.CSeq()), {}};
  known->second = Copy(*node->ToElement());
  known->second->SetAttribute("id", id);
  return {BuildOkReply(request.CSeq()), {Pushed(family, *known->second)}};
}

SimulatedInstallation::Outcome SimulatedInstallation::Delete(Family& family, int cseq, int id) {
  if (family.records.erase(id) == 0) return {BuildErrorReply(cseq), {}};
  return {BuildOkReply(cseq), {BuildPush("DELETE", {{"Type", family.deleted}, {"Id", std::to_string(id)}})}};
}

// SET or KEEP with the terminal Type: a name, volume or power of one terminal (Id), or
// the volume of several (Option). SET changes the current volume and power, KEEP the
// defaults.
SimulatedInstallation::Outcome SimulatedInstallation::SetTerminalFields(const Message& request) {
  Family& terminals = *families_.front();
  const bool keep = request.Method() == "KEEP";
  const std::string* option = request.Header("Option");
  const std::vector<int> ids = option ? IdsOf(*option) : std::vector<int>{IdOf(request.Header("Id"))};
  const struct {
    const char* header;
    const char* attribute;
  } fields[] = {{"Name", keep ? nullptr : "name"},
                {"Volume", keep ? "defaultVolumn" : "volume"},
                {"Power", keep ? "defaultPower" : "power"}};
  bool valid = !ids.empty();
  for (int id : ids) valid = valid && terminals.records.count(id) != 0;
  if (!valid) return {BuildErrorReply(request.CSeq()), {}};
  std::string changed;
  for (int id : ids) {
    TiXmlElement& terminal = *terminals.records[id];
    for (const auto& field : fields) {
      const std::string* value = request.Header(field.header);
      if (value && field.attribute) terminal.SetAttribute(field.attribute, value->c_str());
    }
    changed += xml::Print(terminal);
  }
  return {BuildOkReply(request.CSeq()), {BuildPush("SET", {}, XmlBody("<TerminalList>" + changed + "</TerminalList>"))}};
}

std::string SimulatedInstallation::Pushed(const Family& family, const TiXmlElement& record) const {
  const std::string element = xml::Print(record);
  return BuildPush("SET", {},
                   XmlBody(family.pushedInList ? std::string("<") + family.list + ">" + element + "</" + family.list + ">"
                                               : element));
}

void SimulatedInstallation::Serve(TestPeer& peer) {
  peer.SetLoginMode(LoginMode::kByHandler);
  peer.SetRequestHandler([this, &peer](const Received& request) {
    std::lock_guard<std::mutex> order(serving_);
    const Outcome outcome = Apply(request.message);
    if (!outcome.reply.empty()) peer.Send(request.connection, outcome.reply);
    for (const std::string& push : outcome.pushes) {
      for (size_t c = 0; c < peer.ConnectionCount(); ++c) peer.Send(c, push);
    }
    return std::vector<std::string>();
  });
}

}  // namespace qwlpeer

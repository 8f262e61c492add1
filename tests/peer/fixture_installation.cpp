#include "peer/fixture_installation.h"

#include <string>

namespace qwlpeer {

namespace {

const char* const kPlaces[] = {"Lobby", "Hall", "Library", "Gym", "Canteen", "Office"};

std::string TerminalElement(int id, int volume) {
  return "<Terminal id=\"" + std::to_string(id) + "\" name=\"" + kPlaces[id % 6] + " " + std::to_string(id) +
         "\" ip=\"10.0.0." + std::to_string(id) + "\" status=\"" + std::to_string(id % 3 == 0 ? 0 : 1) +
         "\" volume=\"" + std::to_string(volume) + "\" power=\"1\" />";
}

std::string TerminalList() {
  std::string list = "<TerminalList>";
  for (int id = 1; id <= FixtureInstallation::kTerminals; ++id) list += TerminalElement(id, 30 + id);
  return list + "</TerminalList>";
}

std::string RegionElement(int id, const std::string& name) {
  std::string region = "<Region id=\"" + std::to_string(id) + "\" name=\"" + name + "\">";
  for (int t = id; t <= FixtureInstallation::kTerminals; t += FixtureInstallation::kRegions) {
    region += "<t id=\"" + std::to_string(t) + "\" />";
  }
  return region + "</Region>";
}

std::string RegionList() {
  std::string list = "<BroadcastRegions>";
  for (int id = 1; id <= FixtureInstallation::kRegions; ++id) list += RegionElement(id, kPlaces[id - 1]);
  return list + "</BroadcastRegions>";
}

std::string UserList() {
  const char* const names[] = {"admin", "operator", "teacher", "guard", "guest"};
  std::string list = "<UserList>";
  for (int id = 1; id <= FixtureInstallation::kUsers; ++id) {
    list += "<User id=\"" + std::to_string(id) + "\" name=\"" + names[id - 1] + "\" lv=\"" +
            std::to_string(100 - 20 * (id - 1)) + "\" />";
  }
  return list + "</UserList>";
}

std::string TaskList() {
  std::string list = "<TaskList>";
  for (int id = 1; id <= FixtureInstallation::kTasks; ++id) {
    list += "<Task id=\"" + std::to_string(id) + "\" name=\"Bell " + std::to_string(id) + "\" />";
  }
  return list + "</TaskList>";
}

// Two call strategies: the bells of the lobby and the hall, each of its own user.
std::string CallStrategyList() {
  std::string list = "<CallStrategys>";
  for (int id = 1; id <= FixtureInstallation::kCallStrategies; ++id) {
    list += "<CallStrategy id=\"" + std::to_string(id) + "\" name=\"" + kPlaces[id - 1] + " call\" user_id=\"" +
            std::to_string(id) + "\">";
    for (int t = id; t <= FixtureInstallation::kTerminals; t += FixtureInstallation::kRegions) {
      list += "<t id=\"" + std::to_string(t) + "\" />";
    }
    list += "</CallStrategy>";
  }
  return list + "</CallStrategys>";
}

}  // namespace

std::string FixtureInstallation::List(const std::string& data) {
  if (data == "TerminalList") return TerminalList();
  if (data == "BroadcastRegions") return RegionList();
  if (data == "UserList") return UserList();
  if (data == "TaskList") return TaskList();
  if (data == "CallStrategys") return CallStrategyList();
  return std::string();
}

std::vector<std::string> FixtureInstallation::Answer(const Message& request) {
  const std::string* data = request.Header("Data");
  const std::string body = data ? List(*data) : std::string();
  return {BuildOkReply(request.CSeq(), {}, body.empty() ? std::string() : XmlBody(body))};
}

void FixtureInstallation::Serve(TestPeer& peer) {
  peer.SetRequestHandler([](const Received& request) { return Answer(request.message); });
}

}  // namespace qwlpeer

// A small installation for a test peer to serve: a few dozen terminals, some regions,
// users, play tasks and call strategies, and the list replies a client asks for.
#pragma once

#include <string>
#include <vector>

#include "peer/test_peer.h"

namespace qwlpeer {

class FixtureInstallation {
 public:
  static constexpr int kTerminals = 36;
  static constexpr int kRegions = 6;
  static constexpr int kUsers = 5;
  static constexpr int kTasks = 8;
  static constexpr int kCallStrategies = 2;

  // The list element that a list request of that Data name ("TerminalList",
  // "BroadcastRegions", "UserList", "TaskList", "CallStrategys") is answered with; empty
  // for any other name.
  static std::string List(const std::string& data);
  // The reply to a list request (by its Data header), "200 OK" with the list; a bare
  // "200 OK" for every other request.
  static std::vector<std::string> Answer(const Message& request);

  // Serves the installation on `peer`.
  static void Serve(TestPeer& peer);
};

}  // namespace qwlpeer

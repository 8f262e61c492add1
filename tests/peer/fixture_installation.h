// A small installation for a test peer to serve: a few dozen terminals, some regions,
// users and play tasks, the list replies a client asks for, and a few changes that the
// server pushes while a client watches.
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

  // The reply to a list request (by its Data header), "200 OK" with the list; a bare
  // "200 OK" for every other request.
  static std::vector<std::string> Answer(const Message& request);
  // The pushes and deletions of a watched installation, in the order they are sent.
  static std::vector<std::string> Changes();

  // Serves the installation on `peer`.
  static void Serve(TestPeer& peer);
};

}  // namespace qwlpeer

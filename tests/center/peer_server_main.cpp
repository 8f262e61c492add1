// mc_test_peer_server: the test peer as a process of its own, for clients that are not
// C++ tests. Prints its port on the first line of its output, then accepts logins and
// heartbeats until its input ends. With an argument, every accepted login's reply carries
// it as its body.
//
// With "--installation SECONDS" it serves a small installation instead: it answers the
// list requests with its terminals, regions, users and tasks, and SECONDS after the first
// client connected it pushes a few changes to that client, half a second apart. It ends
// when its input ends.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "peer/fixture_installation.h"
#include "peer/test_peer.h"

namespace {

void PushChangesAfter(qwlpeer::TestPeer& peer, int seconds) {
  if (!peer.WaitForConnections(1, 60000)) return;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  for (const std::string& change : qwlpeer::FixtureInstallation::Changes()) {
    if (!peer.Send(0, change)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

}  // namespace

int main(int argc, char** argv) {
  qwlpeer::TestPeer peer;
  const bool installation = argc > 2 && std::string(argv[1]) == "--installation";
  if (installation) {
    qwlpeer::FixtureInstallation::Serve(peer);
  } else if (argc > 1) {
    peer.SetLoginMode(qwlpeer::LoginMode::kAcceptWithBody, argv[1]);
  }
  if (!peer.Listening()) {
    std::cerr << "mc_test_peer_server: cannot listen\n";
    return 1;
  }
  std::cout << peer.Port() << std::endl;
  std::thread pusher;
  if (installation) pusher = std::thread(PushChangesAfter, std::ref(peer), std::atoi(argv[2]));
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  if (pusher.joinable()) pusher.join();
  return 0;
}

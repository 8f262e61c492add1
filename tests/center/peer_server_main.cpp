// mc_test_peer_server: the test peer as a process of its own, for clients that are not
// C++ tests. Prints its port on the first line of its output, then accepts logins and
// heartbeats until its input ends. With an argument, every accepted login's reply carries
// it as its body.
#include <iostream>
#include <string>

#include "peer/test_peer.h"

int main(int argc, char** argv) {
  qwlpeer::TestPeer peer;
  if (argc > 1) peer.SetLoginMode(qwlpeer::LoginMode::kAcceptWithBody, argv[1]);
  if (!peer.Listening()) {
    std::cerr << "mc_test_peer_server: cannot listen\n";
    return 1;
  }
  std::cout << peer.Port() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}

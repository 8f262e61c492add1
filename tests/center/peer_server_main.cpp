// mc_test_peer_server: the test peer as a process of its own, for clients that are not
// C++ tests. Prints its port on the first line of its output, then accepts logins and
// heartbeats until its input ends.
#include <iostream>
#include <string>

#include "peer/test_peer.h"

int main() {
  qwlpeer::TestPeer peer;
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

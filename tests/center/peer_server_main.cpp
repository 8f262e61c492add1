// mc_test_peer_server: the test peer as a process of its own, a simulated broadcast
// server for hosts that are not C++ tests (scripts/demo, the examples, the C checks).
// See Usage() for what it does.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "peer/fixture_installation.h"
#include "peer/simulated_installation.h"
#include "peer/test_peer.h"

namespace {

constexpr int kUsageError = 2;

void Usage(std::ostream& out) {
  out << "Usage: mc_test_peer_server [OPTION]... [LOGIN-BODY]\n"
         "A simulated broadcast server on 127.0.0.1 for hosts of the manage centre library.\n"
         "It prints the port it listens on as its first line, then serves until its\n"
         "standard input ends or it gets SIGINT or SIGTERM, and closes its clients'\n"
         "connections as it ends.\n"
         "\n"
         "  --port N             listen on port N (default 0: any free port)\n"
         "  --installation NAME  what it serves (default fixture):\n"
         "                         fixture  36 terminals, 6 regions, 5 users, 8 play tasks and\n"
         "                                  "
      << qwlpeer::FixtureInstallation::kCallStrategies
      << " call strategies; it applies every update, add and delete\n"
         "                                  of the terminals, regions, users and call\n"
         "                                  strategies and pushes each change to every client\n"
         "                         empty    the same with no records at first\n"
         "                         none     no records: it accepts every login and answers\n"
         "                                  every request but the heartbeat with \"400 Error\"\n"
         "  --user NAME          the user a login must name (default admin)\n"
         "  --password TEXT      the password a login must give (default 123456); any other\n"
         "                       login is answered with \"400 Error\"; an accepted login's\n"
         "                       reply carries the user's record, with the password, while\n"
         "                       the installation holds a user of that name\n"
         "  --help               print this text and exit\n"
         "An option's value may also follow it after '=': --port=N.\n"
         "\n"
         "LOGIN-BODY, taken only with --installation none, is the body of every login reply:\n"
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?> and a Login element\n"
         "holding a User element, say.\n";
}

int UsageError(const std::string& why) {
  std::cerr << "mc_test_peer_server: " << why << "\nTry 'mc_test_peer_server --help'.\n";
  return kUsageError;
}

struct Options {
  long port = 0;
  std::string installation = "fixture";
  bool installationGiven = false;
  std::string user = "admin";
  std::string password = "123456";
  std::string loginBody;
  bool help = false;
};

// 0, or the exit status of a usage error (after its message).
int Parse(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      o->help = true;
      return 0;
    }
    // "--name=value" is "--name value".
    const size_t equals = arg.find('=');
    const bool valueInside = arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
    std::string value = valueInside ? arg.substr(equals + 1) : std::string();
    if (valueInside) arg.resize(equals);
    const bool takesValue = arg == "--port" || arg == "--installation" || arg == "--user" || arg == "--password";
    if (valueInside && !takesValue) return UsageError(std::string("unknown option ") + argv[i]);
    if (takesValue && !valueInside) {
      if (i + 1 == argc) return UsageError(arg + " needs a value");
      value = argv[++i];
    }
    if (arg == "--port") {
      char* end = nullptr;
      o->port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || o->port < 0 || o->port > 65535) return UsageError("no port: " + value);
    } else if (arg == "--installation") {
      o->installation = value;
      o->installationGiven = true;
      if (o->installation != "fixture" && o->installation != "empty" && o->installation != "none")
        return UsageError("no installation named " + o->installation);
    } else if (arg == "--user") {
      o->user = value;
    } else if (arg == "--password") {
      o->password = value;
    } else if (arg.compare(0, 1, "-") == 0) {
      return UsageError("unknown option " + arg);
    } else if (o->loginBody.empty() && !arg.empty()) {
      o->loginBody = arg;
    } else {
      return UsageError("one login body at most");
    }
  }
  // A login body makes the server accept every login: only when that is asked for.
  if (!o->loginBody.empty() && (!o->installationGiven || o->installation != "none"))
    return UsageError("a login body is taken only with --installation none, which accepts every login");
  return 0;
}

// Waits until standard input ends or SIGINT or SIGTERM arrives (both blocked by the
// caller before any thread started, so that only this wait receives them).
void WaitForTheEnd(const sigset_t& signals) {
  const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalFd, POLLIN, 0}};
  char buffer[4096];
  for (;;) {
    if (poll(fds, signalFd >= 0 ? 2 : 1, -1) < 0) continue;
    if (fds[1].revents != 0) break;
    if (fds[0].revents != 0 && read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
  }
  if (signalFd >= 0) close(signalFd);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (const int status = Parse(argc, argv, &options)) return status;
  if (options.help) {
    Usage(std::cout);
    return 0;
  }

  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // The installation outlives the peer, whose threads serve it until the peer is gone.
  std::unique_ptr<qwlpeer::SimulatedInstallation> installation;
  if (options.installation != "none") {
    installation = std::make_unique<qwlpeer::SimulatedInstallation>(
        options.installation == "empty" ? qwlpeer::SimulatedInstallation::Contents::kEmpty
                                        : qwlpeer::SimulatedInstallation::Contents::kFixture,
        options.user, options.password);
  }
  qwlpeer::TestPeer peer(qwlpeer::DefaultCipherKey(), static_cast<uint16_t>(options.port));
  if (installation) {
    installation->Serve(peer);
  } else if (!options.loginBody.empty()) {
    peer.SetLoginMode(qwlpeer::LoginMode::kAcceptWithBody, options.loginBody);
  }
  if (!peer.Listening()) {
    std::cerr << "mc_test_peer_server: cannot listen on 127.0.0.1:" << options.port << ": "
              << std::strerror(peer.ListenError()) << "\n";
    return 1;
  }
  std::cout << peer.Port() << std::endl;
  WaitForTheEnd(signals);
  return 0;
}

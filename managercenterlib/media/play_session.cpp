#include "media/play_session.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The player gets up to 1 s to go after it was killed.
constexpr int kEndWaitMs = 1000;
// The player's command line holds at most this many characters; what goes beyond is cut.
constexpr size_t kCommandLineMax = 127;

std::mutex test_directory_lock;
std::string& TestDirectory() {
  static std::string directory;
  return directory;
}

std::string PlayerDirectory() {
  {
    std::lock_guard<std::mutex> hold(test_directory_lock);
    if (!TestDirectory().empty()) return TestDirectory();
  }
  return platform::RunningProgramDirectory();
}

// The words of the command line "player <host> <port> 1 0 <rate>" cut at its length
// bound, split at its spaces: a host with spaces gives more words, and what the cut takes
// off the end is missing.
std::vector<std::string> PlayerArguments(const char* host, int port, int sampleRate) {
  // Room for the bound and the terminating zero: snprintf cuts what goes beyond.
  char line[kCommandLineMax + 1];
  if (std::snprintf(line, sizeof line, "player %.*s %d 1 0 %d", static_cast<int>(kCommandLineMax), host, port,
                    sampleRate) < 0)
    return {};
  const std::string text(line);
  std::vector<std::string> words;
  size_t at = text.find_first_not_of(' ');
  while (at != std::string::npos) {
    const size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = text.find_first_not_of(' ', end);
  }
  return words;
}

}  // namespace

VQPlayerLauncher::VQPlayerLauncher() = default;

// The player runs on; the launcher's process object lets it go, to be reaped once it ends.
VQPlayerLauncher::~VQPlayerLauncher() = default;

int VQPlayerLauncher::Launch(const char* host, int port, int sampleRate) {
  Stop();
  if (host == nullptr) return -1;
  const std::string directory = PlayerDirectory();
  if (directory.empty()) return -1;
  const std::string separator = directory.back() == '/' ? "" : "/";
  const std::string program = directory + separator + kBaseName + ".exe";
  player_ = platform::ChildProcess::Start(program, PlayerArguments(host, port, sampleRate));
  return player_.Started() ? 0 : -1;
}

void VQPlayerLauncher::Stop() { player_.End(kEndWaitMs); }

int VQPlayerLauncher::PlayerId() { return player_.HasEnded() ? -1 : player_.Id(); }

void VQPlayerLauncher::SetPlayerDirectoryForTest(const std::string& directory) {
  std::lock_guard<std::mutex> hold(test_directory_lock);
  TestDirectory() = directory;
}

int VQPlaySession::Start() { return launcher_.Launch(host_, port_, sample_rate_); }

int VQPlaySession::Stop() {
  launcher_.Stop();
  return 0;
}

// The fake player program (tests/media/fake_player.cpp) for tests that start the player:
// while a FakePlayerInUse lives, every player launcher starts the fake, which records its
// arguments for RecordedPlayerArguments.
#pragma once

#include <string>
#include <vector>

#include "media/play_session.h"
#include "support/process_probe.h"

class FakePlayerInUse {
 public:
  FakePlayerInUse() { VQPlayerLauncher::SetPlayerDirectoryForTest(Directory()); }
  ~FakePlayerInUse() { VQPlayerLauncher::SetPlayerDirectoryForTest(""); }
  FakePlayerInUse(const FakePlayerInUse&) = delete;
  FakePlayerInUse& operator=(const FakePlayerInUse&) = delete;

  static std::string Directory() { return MC_FAKE_PLAYER_DIR; }
  static std::string Program() { return Directory() + "/SoundPlayer.exe"; }
};

// The arguments that the fake player with process id `pid` was started with; empty when
// it recorded none within 5 s.
inline std::vector<std::string> RecordedPlayerArguments(int pid) {
  return process_probe::RecordedArguments(FakePlayerInUse::Directory(), pid);
}

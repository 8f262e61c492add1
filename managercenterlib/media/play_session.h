// Listening to a broadcast: the library starts the external player program with the
// server's host, the port and the sample rate on its command line, and ends it again.
// VQPlayerLauncher does the process work and ends only the players that it started;
// VQPlaySession is what the client task manager keeps for a "BROADCAST" push.
#pragma once

#include <string>

#include "media/live_session.h"
#include "platform/process.h"

class VQPlayerLauncher {
 public:
  static constexpr const char* kBaseName = "SoundPlayer";
  VQPlayerLauncher();
  ~VQPlayerLauncher();  // does not end the player
  VQPlayerLauncher(const VQPlayerLauncher&) = delete;
  VQPlayerLauncher& operator=(const VQPlayerLauncher&) = delete;

  // Ends the player it started, then starts "<dir>/SoundPlayer.exe" with the arguments
  // "player" host port "1" "0" sampleRate, where dir is the directory of the host
  // program; no shell, detached, output on /dev/null. 0, or -1 when it did not start.
  int Launch(const char* host, int port, int sampleRate);
  // Ends every player process that this launcher started (found by process id).
  void Stop();
  // The process id of the player it started, or -1 when none runs (one that ended by
  // itself is reaped here).
  int PlayerId();

  // Tests only: the directory to start the player from instead of the host program's.
  static void SetPlayerDirectoryForTest(const std::string& directory);

 private:
  platform::ChildProcess player_;
};

class VQPlaySession : public VQLiveSession {
 public:
  using VQLiveSession::VQLiveSession;
  // Starts the player with the stored target; the launcher's result.
  int Start() override;
  // Ends the player.
  int Stop() override;

 private:
  VQPlayerLauncher launcher_;
};

#include "media/play_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_test_util.h"
#include "platform/process.h"
#include "support/fake_player.h"
#include "support/process_probe.h"

using namespace process_probe;

namespace {

const char* const kPlayerName = "SoundPlayer.exe";

using Args = std::vector<std::string>;

// Every test starts the fake player from its own directory and leaves no player behind.
class PlayerLauncherThreads : public ::testing::Test {
 protected:
  void TearDown() override { launcher_.Stop(); }

  // Launches and hands back the arguments that the player received.
  Args LaunchAndRecord(const char* host, int port, int rate) {
    EXPECT_EQ(launcher_.Launch(host, port, rate), 0);
    if (launcher_.PlayerId() <= 0) return {};
    return RecordedPlayerArguments(launcher_.PlayerId());
  }

  FakePlayerInUse fake_;
  VQPlayerLauncher launcher_;
};

struct CommandLineCase {
  const char* name;
  std::string host;
  int port;
  int rate;
  Args expected;
};

// The command line "player <host> <port> 1 0 <rate>" holds at most 127 characters and
// reaches the player split at its spaces.
std::vector<CommandLineCase> CommandLineCases() {
  const std::string host109(109, 'h');
  const std::string host120(120, 'h');
  const std::string host200(200, 'h');
  return {
      {"plain", "127.0.0.1", 9000, 32000, {"player", "127.0.0.1", "9000", "1", "0", "32000"}},
      {"name", "broadcast.example", 1, 8000, {"player", "broadcast.example", "1", "1", "0", "8000"}},
      {"spaces split the host", "a  b", 9000, 32000, {"player", "a", "b", "9000", "1", "0", "32000"}},
      {"empty host", "", 9000, 32000, {"player", "9000", "1", "0", "32000"}},
      // "player " and the host take 116 characters, " 9000 1 0 " ten more: one is left.
      {"rate cut", host109, 9000, 32000, {"player", host109, "9000", "1", "0", "3"}},
      {"host fills the line", host120, 9000, 32000, {"player", host120}},
      {"host cut", host200, 9000, 32000, {"player", host200.substr(0, 120)}},
  };
}

TEST_F(PlayerLauncherThreads, StartsThePlayerWithTheWordsOfItsCommandLine) {
  for (const CommandLineCase& c : CommandLineCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LaunchAndRecord(c.host.c_str(), c.port, c.rate), c.expected);
  }
}

TEST_F(PlayerLauncherThreads, ThePlayerRunsDetachedWithItsOutputOnDevNull) {
  ASSERT_FALSE(LaunchAndRecord("127.0.0.1", 9000, 32000).empty());
  const int pid = launcher_.PlayerId();
  EXPECT_EQ(DescriptorTarget(pid, 1), "/dev/null");
  EXPECT_EQ(DescriptorTarget(pid, 2), "/dev/null");
  EXPECT_EQ(ReadStat(pid).session, pid);
}

TEST_F(PlayerLauncherThreads, ASecondLaunchEndsTheFirstPlayer) {
  ASSERT_FALSE(LaunchAndRecord("127.0.0.1", 9000, 32000).empty());
  const int first = launcher_.PlayerId();
  EXPECT_EQ(LaunchAndRecord("127.0.0.2", 9001, 16000), (Args{"player", "127.0.0.2", "9001", "1", "0", "16000"}));
  EXPECT_TRUE(IsGone(first));
  EXPECT_NE(launcher_.PlayerId(), first);
  EXPECT_EQ(ChildrenNamed(kPlayerName), std::vector<int>{launcher_.PlayerId()});
}

TEST_F(PlayerLauncherThreads, StopEndsThePlayerAndLeavesNoZombie) {
  ASSERT_FALSE(LaunchAndRecord("127.0.0.1", 9000, 32000).empty());
  const int pid = launcher_.PlayerId();
  launcher_.Stop();
  EXPECT_TRUE(IsGone(pid));
  EXPECT_EQ(launcher_.PlayerId(), -1);
  EXPECT_TRUE(ChildrenNamed(kPlayerName).empty());
  launcher_.Stop();  // nothing left to end
}

TEST_F(PlayerLauncherThreads, APlayerThatEndedByItselfIsNoLongerReportedAndIsReaped) {
  ASSERT_FALSE(LaunchAndRecord("127.0.0.1", 9000, 32000).empty());
  const int pid = launcher_.PlayerId();
  ASSERT_TRUE(KillAndWaitForExit(pid));
  EXPECT_EQ(launcher_.PlayerId(), -1);
  EXPECT_TRUE(IsGone(pid));
}

// Processes of the player's name that the launcher did not start are not its to end:
// another launcher's player, one started from the same file, and one whose name differs
// only in letter case.
TEST_F(PlayerLauncherThreads, PlayersThatTheLauncherDidNotStartSurvive) {
  VQPlayerLauncher otherLauncher;
  ASSERT_EQ(otherLauncher.Launch("127.0.0.1", 9100, 16000), 0);
  const int otherPlayer = otherLauncher.PlayerId();
  ASSERT_FALSE(RecordedPlayerArguments(otherPlayer).empty());
  audio_test::TempDir otherDir;
  const std::string lowerCase = otherDir.File("soundplayer.exe");
  std::filesystem::copy_file(FakePlayerInUse::Program(), lowerCase);
  platform::ChildProcess sameName = platform::ChildProcess::Start(FakePlayerInUse::Program(), {"player"});
  platform::ChildProcess otherCase = platform::ChildProcess::Start(lowerCase, {"player"});
  ASSERT_TRUE(sameName.Started());
  ASSERT_TRUE(otherCase.Started());
  ASSERT_FALSE(RecordedPlayerArguments(sameName.Id()).empty());

  ASSERT_FALSE(LaunchAndRecord("127.0.0.1", 9000, 32000).empty());
  ASSERT_FALSE(LaunchAndRecord("127.0.0.1", 9000, 32000).empty());
  launcher_.Stop();

  EXPECT_TRUE(IsRunning(otherPlayer));
  EXPECT_TRUE(IsRunning(sameName.Id()));
  EXPECT_TRUE(IsRunning(otherCase.Id()));
  EXPECT_TRUE(sameName.End(1000));
  EXPECT_TRUE(otherCase.End(1000));
  otherLauncher.Stop();
  EXPECT_TRUE(IsGone(otherPlayer));
}

TEST_F(PlayerLauncherThreads, WithoutAPlayerInTheDirectoryNothingRuns) {
  ASSERT_FALSE(LaunchAndRecord("127.0.0.1", 9000, 32000).empty());
  const int first = launcher_.PlayerId();
  audio_test::TempDir empty;
  VQPlayerLauncher::SetPlayerDirectoryForTest(empty.File(""));
  EXPECT_EQ(launcher_.Launch("127.0.0.1", 9000, 32000), -1);
  EXPECT_EQ(launcher_.PlayerId(), -1);
  EXPECT_TRUE(IsGone(first)) << "the launch ends the running player first";
  EXPECT_TRUE(ChildrenNamed(kPlayerName).empty());
}

TEST_F(PlayerLauncherThreads, ANullHostStartsNothing) {
  EXPECT_EQ(launcher_.Launch(nullptr, 9000, 32000), -1);
  EXPECT_EQ(launcher_.PlayerId(), -1);
  EXPECT_TRUE(ChildrenNamed(kPlayerName).empty());
}

// The player comes from the host program's directory: one in the current directory is
// never run.
TEST_F(PlayerLauncherThreads, APlayerInTheCurrentDirectoryIsNotRun) {
  VQPlayerLauncher::SetPlayerDirectoryForTest("");
  ASSERT_FALSE(std::filesystem::exists(std::string(MC_TEST_PROGRAM_DIR) + "/" + kPlayerName));
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(FakePlayerInUse::Directory());
  const int result = launcher_.Launch("127.0.0.1", 9000, 32000);
  std::filesystem::current_path(before);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(ChildrenNamed(kPlayerName).empty());
}

TEST_F(PlayerLauncherThreads, DestroyingTheLauncherLeavesThePlayerRunning) {
  int pid = -1;
  {
    VQPlayerLauncher other;
    ASSERT_EQ(other.Launch("127.0.0.1", 9000, 32000), 0);
    pid = other.PlayerId();
    ASSERT_FALSE(RecordedPlayerArguments(pid).empty());
  }
  EXPECT_TRUE(IsRunning(pid));
  // Once it ends, it is reaped like every child let go.
  ASSERT_TRUE(KillAndWaitForExit(pid));
  platform::ReapReleasedChildren();
  EXPECT_TRUE(IsGone(pid));
}

// Launchers on several threads at once, as several centres of one host have them: each
// ends its own players (by a second launch or by Stop) or lets them go when it is
// destroyed; every player ended is reaped, and so is every one let go once it ends.
TEST(PlayerLauncherConcurrent, LaunchersOnManyThreadsEndOnlyTheirOwnPlayers) {
  FakePlayerInUse fake;
  constexpr int kThreads = 4;
  constexpr int kRounds = 4;
  struct Outcome {
    std::vector<int> ended;
    std::vector<int> letGo;
  };
  std::vector<Outcome> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &outcomes] {
      for (int round = 0; round < kRounds; ++round) {
        VQPlayerLauncher launcher;
        for (int launch = 0; launch < 2; ++launch) {
          const int port = 10000 + t * 100 + round * 10 + launch;
          if (launcher.Launch("127.0.0.1", port, 16000) != 0) return;
          const int pid = launcher.PlayerId();
          const Args args = RecordedPlayerArguments(pid);
          if (args.size() != 6 || args[2] != std::to_string(port)) return;
          (launch == 0 || round % 2 == 0 ? outcomes[t].ended : outcomes[t].letGo).push_back(pid);
        }
        if (round % 2 == 0) launcher.Stop();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t));
    ASSERT_EQ(outcomes[t].ended.size() + outcomes[t].letGo.size(), 2u * kRounds);
    for (int pid : outcomes[t].ended) EXPECT_TRUE(IsGone(pid)) << "player " << pid;
    for (int pid : outcomes[t].letGo) {
      EXPECT_TRUE(IsRunning(pid)) << "player " << pid;
      EXPECT_TRUE(KillAndWaitForExit(pid));
    }
  }
  platform::ReapReleasedChildren();
  EXPECT_TRUE(ChildrenNamed(kPlayerName).empty());
}

TEST(PlaySessionThreads, StartRunsThePlayerForTheTargetAndStopEndsIt) {
  FakePlayerInUse fake;
  VQPlaySession session(nullptr);
  session.SetTarget("127.0.0.1", 9000, 32000);
  EXPECT_EQ(session.Start(), 0);
  const std::vector<int> players = ChildrenNamed(kPlayerName);
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(RecordedPlayerArguments(players[0]), (Args{"player", "127.0.0.1", "9000", "1", "0", "32000"}));
  EXPECT_EQ(session.Stop(), 0);
  EXPECT_TRUE(IsGone(players[0]));
}

}  // namespace

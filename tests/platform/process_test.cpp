#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process_probe.h"

using platform::ChildProcess;
using namespace process_probe;

namespace {

const std::string kPlayerDir = MC_FAKE_PLAYER_DIR;
const std::string kPlayer = kPlayerDir + "/SoundPlayer.exe";

TEST(ProgramDirectory, IsTheDirectoryOfTheRunningProgramFile) {
  EXPECT_EQ(platform::RunningProgramDirectory(), std::filesystem::canonical(MC_TEST_PROGRAM_DIR).string());
}

// No shell sees the arguments: each arrives as it was given, spaces and signs included.
TEST(ChildProcessThreads, StartsTheProgramWithExactlyItsArguments) {
  const std::vector<std::string> args = {"player", "two words", "$HOME", "a;b", "*", ""};
  ChildProcess child = ChildProcess::Start(kPlayer, args);
  ASSERT_TRUE(child.Started());
  EXPECT_EQ(RecordedArguments(kPlayerDir, child.Id()), args);
  EXPECT_TRUE(child.End(1000));
}

TEST(ChildProcessThreads, RunsDetachedWithTheCallersEnvironmentAndNoOtherDescriptor) {
  // A descriptor of the host that is not close-on-exec.
  const int hostFd = ::open("/dev/zero", O_RDONLY);
  ASSERT_GE(hostFd, 3);
  ASSERT_EQ(::setenv("MC_PROCESS_TEST_MARK", "present", 1), 0);
  ChildProcess child = ChildProcess::Start(kPlayer, {"player"});
  ::unsetenv("MC_PROCESS_TEST_MARK");
  ::close(hostFd);
  ASSERT_TRUE(child.Started());
  const int pid = child.Id();
  ASSERT_FALSE(RecordedArguments(kPlayerDir, pid).empty());

  EXPECT_EQ(OpenDescriptors(pid), (std::set<int>{0, 1, 2}));
  for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(DescriptorTarget(pid, fd), "/dev/null") << "descriptor " << fd;
  EXPECT_EQ(ReadStat(pid).session, pid) << "the child leads a session of its own";
  const std::vector<std::string> env = Environment(pid);
  EXPECT_NE(std::find(env.begin(), env.end(), "MC_PROCESS_TEST_MARK=present"), env.end());
  EXPECT_TRUE(child.End(1000));
}

TEST(ChildProcessThreads, AMissingProgramDoesNotStart) {
  ChildProcess child = ChildProcess::Start("/nonexistent/SoundPlayer.exe", {"player"});
  EXPECT_FALSE(child.Started());
  EXPECT_EQ(child.Id(), -1);
  EXPECT_TRUE(ChildrenNamed("SoundPlayer.exe").empty());
}

TEST(ChildProcessThreads, EndKillsAndReapsTheChild) {
  ChildProcess child = ChildProcess::Start(kPlayer, {"player"});
  ASSERT_TRUE(child.Started());
  const int pid = child.Id();
  ASSERT_FALSE(RecordedArguments(kPlayerDir, pid).empty());
  EXPECT_TRUE(child.End(1000));
  EXPECT_TRUE(IsGone(pid)) << "no zombie is left";
  EXPECT_FALSE(child.Started());
  EXPECT_TRUE(child.End(1000)) << "ending it twice is harmless";
}

TEST(ChildProcessThreads, AChildThatEndedByItselfIsReaped) {
  ChildProcess child = ChildProcess::Start("/bin/true", {"true"});
  ASSERT_TRUE(child.Started());
  const int pid = child.Id();
  EXPECT_TRUE(WaitUntil([&] { return child.HasEnded(); }));
  EXPECT_TRUE(IsGone(pid));
}

// A host that ignores SIGCHLD has its children reaped by the system: such a child counts
// as ended once it is gone, and ending it kills nothing else.
TEST(ChildProcessThreads, AChildReapedByTheSystemCountsAsEnded) {
  struct sigaction ignore = {};
  struct sigaction before = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &before), 0);
  ChildProcess ended = ChildProcess::Start("/bin/true", {"true"});
  ChildProcess gone = ChildProcess::Start("/bin/true", {"true"});
  ASSERT_TRUE(ended.Started());
  ASSERT_TRUE(gone.Started());
  const int pid = gone.Id();
  EXPECT_TRUE(WaitUntil([&] { return ended.HasEnded(); }));
  EXPECT_TRUE(WaitUntil([&] { return IsGone(pid); }));
  EXPECT_TRUE(gone.End(1000));
  EXPECT_FALSE(gone.Started());
  ::sigaction(SIGCHLD, &before, nullptr);
}

TEST(ChildProcessThreads, AChildLetGoRunsOnAndIsReapedOnceItEnds) {
  int pid = -1;
  {
    ChildProcess child = ChildProcess::Start(kPlayer, {"player"});
    ASSERT_TRUE(child.Started());
    pid = child.Id();
    ASSERT_FALSE(RecordedArguments(kPlayerDir, pid).empty());
  }
  EXPECT_TRUE(IsRunning(pid));
  ASSERT_TRUE(KillAndWaitForExit(pid));
  // The next start reaps it.
  ChildProcess other = ChildProcess::Start("/bin/true", {"true"});
  EXPECT_TRUE(IsGone(pid));
  EXPECT_TRUE(WaitUntil([&] { return other.HasEnded(); }));
}

TEST(ChildProcessThreads, MovingAChildKeepsOneOwner) {
  ChildProcess first = ChildProcess::Start(kPlayer, {"player"});
  ASSERT_TRUE(first.Started());
  const int pid = first.Id();
  ChildProcess second = std::move(first);
  EXPECT_FALSE(first.Started());
  EXPECT_EQ(second.Id(), pid);
  ASSERT_FALSE(RecordedArguments(kPlayerDir, pid).empty());
  EXPECT_TRUE(second.End(1000));
  EXPECT_TRUE(IsGone(pid));
}

}  // namespace

#include "media/session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/capture_test_util.h"
#include "audio/pacing_clock.h"
#include "audio/wave_in_source.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

using audio_test::Bytes;
using audio_test::TempDir;
using namespace std::chrono_literals;

constexpr uint32_t kMp3Header = 0xFFFB90C4;  // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono
constexpr int kMp3FrameBytes = 417;
constexpr int kMp3FrameUs = 26122;

Bytes Mp3Frames(int count, int firstSerial = 0) {
  Bytes b;
  for (int i = 0; i < count; ++i) audio_test::Append(b, audio_test::Frame(kMp3Header, kMp3FrameBytes, firstSerial + i));
  return b;
}

// A fake clock that counts the readings of every thread but the test's, so that a test
// can tell when the session thread has looked at a moved clock.
std::atomic<int64_t> g_nowUs{0};
std::atomic<int> g_otherReads{0};
std::thread::id g_testThread;
std::mutex g_readMutex;
std::condition_variable g_read;

int64_t CountingClock() {
  if (std::this_thread::get_id() != g_testThread) {
    std::lock_guard<std::mutex> hold(g_readMutex);
    ++g_otherReads;
    g_read.notify_all();
  }
  return g_nowUs.load();
}

struct SentFrame {
  Bytes bytes;
  bool live;
  int64_t atMs;        // the fake clock when the frame reached the owner
  int readsBefore;     // clock readings of other threads by then
};

// The client task manager's side of a session: what it was sent and told.
class FakeOwner : public VQSessionOwner {
 public:
  int SendMedia(const char* data, int len) override { return Keep(data, len, false); }
  int SendLiveMedia(const char* data, int len) override { return Keep(data, len, true); }
  void NotifyMediaIndex(int index) override {
    std::lock_guard<std::mutex> hold(mutex_);
    indexes_.push_back(index);
    changed_.notify_all();
  }
  void ResetFecEncoder(uint16_t packetSize, uint32_t totalBytes) override {
    std::lock_guard<std::mutex> hold(mutex_);
    fec_resets_.push_back({packetSize, totalBytes});
  }

  bool WaitForFrames(size_t n, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, timeout, [&] { return frames_.size() >= n; });
  }
  bool WaitForIndexes(size_t n) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, 10s, [&] { return indexes_.size() >= n; });
  }
  std::vector<SentFrame> Frames() {
    std::lock_guard<std::mutex> hold(mutex_);
    return frames_;
  }
  std::vector<int> Indexes() {
    std::lock_guard<std::mutex> hold(mutex_);
    return indexes_;
  }
  std::vector<std::pair<uint16_t, uint32_t>> FecResets() {
    std::lock_guard<std::mutex> hold(mutex_);
    return fec_resets_;
  }

 private:
  int Keep(const char* data, int len, bool live) {
    std::lock_guard<std::mutex> hold(mutex_);
    frames_.push_back({Bytes(data, data + len), live, g_nowUs.load() / 1000, g_otherReads.load()});
    changed_.notify_all();
    return 0;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SentFrame> frames_;
  std::vector<int> indexes_;
  std::vector<std::pair<uint16_t, uint32_t>> fec_resets_;
};

QWLTask FileTask(std::vector<QWLFile>* rows, const std::vector<std::string>& paths, uint16_t fileIndex = 0) {
  rows->assign(paths.size(), QWLFile{});
  for (size_t i = 0; i < paths.size(); ++i) std::strncpy((*rows)[i].path, paths[i].c_str(), sizeof((*rows)[i].path) - 1);
  QWLTask task{};
  task.type = 26;
  task.files = rows->data();
  task.file_count = static_cast<uint32_t>(rows->size());
  task.file_index = fileIndex;
  return task;
}

// ---- The pacing rule ---------------------------------------------------------------

// While a test runs, every clock of the library reads the counting fake clock.
class OnTheFakeClock : public ::testing::Test {
 protected:
  void SetUp() override {
    g_testThread = std::this_thread::get_id();
    g_nowUs = 1000000000000;
    platform::SetClockSourceForTest(&CountingClock);
  }
  void TearDown() override { platform::SetClockSourceForTest(nullptr); }
  static void AdvanceUs(int64_t us) {
    g_nowUs += us;
    platform::NotifyClockMovedForTest();
  }
};

using PacingClockTest = OnTheFakeClock;

TEST_F(PacingClockTest, CarriesTheFractionsOfAMillisecondSoTheNinthMp3FrameWaits27) {
  VQPacingClock pacing;
  std::vector<int64_t> waits;
  for (int i = 0; i < 9; ++i) waits.push_back(pacing.NextDelay(kMp3FrameUs));
  EXPECT_EQ(waits, (std::vector<int64_t>{26, 26, 26, 26, 26, 26, 26, 26, 27}));
  EXPECT_EQ(pacing.CarriedRestUs(), 98);
}

TEST_F(PacingClockTest, AFortyMillisecondHoldUpShortensTheNextWaitToAtLeastOne) {
  struct Case {
    uint32_t durationUs;
    int64_t wait;
  };
  for (const Case& c : {Case{26122, 1}, Case{63125, 23}, Case{100000, 60}, Case{40999, 1}}) {
    SCOPED_TRACE(c.durationUs);
    VQPacingClock pacing;
    pacing.NextDelay(c.durationUs);
    // The next frame was expected one duration later; the sender comes 40 ms after it
    // (the clock reads whole milliseconds).
    AdvanceUs((c.durationUs + 999) / 1000 * 1000 + 40000);
    EXPECT_EQ(pacing.NextDelay(c.durationUs), c.wait);
  }
}

TEST_F(PacingClockTest, TheDueTimeStartsAtTheFirstLookAndMovesByEachWait) {
  VQPacingClock pacing;
  EXPECT_EQ(pacing.DueMs(5000), 5000);
  EXPECT_EQ(pacing.DueMs(7000), 5000);
  pacing.Advance(kMp3FrameUs, 5000);
  EXPECT_EQ(pacing.DueTimeMs(), 5026);
  pacing.Reset();
  EXPECT_EQ(pacing.ExpectedTimeUs(), 0);
  EXPECT_EQ(pacing.CarriedRestUs(), 0);
  EXPECT_EQ(pacing.DueMs(9000), 9000);
}

// A sender held up once makes the time up and then keeps to the media clock: no frame
// leaves more than a millisecond before its media time, however long the hold-up was.
TEST_F(PacingClockTest, AfterAHoldUpTheFramesReturnToTheirMediaTimeAndNeverRunAhead) {
  for (int64_t holdUpMs : {5, 40, 200}) {
    SCOPED_TRACE(holdUpMs);
    VQPacingClock pacing;
    const int64_t startMs = g_nowUs / 1000;
    int64_t mediaUs = 0;  // the media time of the next frame since the start
    for (int frame = 0; frame < 60; ++frame) {
      int64_t nowMs = std::max<int64_t>(g_nowUs / 1000, pacing.DueMs(g_nowUs / 1000));
      if (frame == 20) nowMs += holdUpMs;
      AdvanceUs(nowMs * 1000 - g_nowUs);
      EXPECT_GE((nowMs - startMs) * 1000, mediaUs - 1000) << "frame " << frame << " left early";
      if (frame >= 30 + holdUpMs / 26) {
        EXPECT_LE((nowMs - startMs) * 1000, mediaUs + 1000) << "frame " << frame;
      }
      pacing.Advance(kMp3FrameUs, nowMs);
      mediaUs += kMp3FrameUs;
    }
  }
}

// ---- Starting and the controls, on a session without its thread ------------------------

class SessionFiles : public ::testing::Test {
 protected:
  // File i holds 5 frames numbered from 10 x i; paths without a file do not open.
  std::string GoodFile(int i) {
    const std::string path = dir_.File("f" + std::to_string(i) + ".mp3");
    audio_test::WriteFile(path, Mp3Frames(5, 10 * i));
    return path;
  }
  std::string MissingFile(int i) { return dir_.File("missing" + std::to_string(i) + ".mp3"); }
  // A started session (no thread) over `paths`, or null when Start failed.
  std::unique_ptr<YVFileSession> Started(const std::vector<std::string>& paths, uint16_t fileIndex = 0) {
    task_ = FileTask(&rows_, paths, fileIndex);
    auto session = std::make_unique<YVFileSession>(&owner_, nullptr);
    if (session->Start(&task_) != 0) return nullptr;
    return session;
  }
  TempDir dir_;
  FakeOwner owner_;
  std::vector<QWLFile> rows_;
  QWLTask task_{};
};

TEST_F(SessionFiles, StartClampsTheFileIndexToTheLastFileAndWritesItBack) {
  QWLTask task = FileTask(&rows_, {GoodFile(0), GoodFile(1), GoodFile(2)}, 5);
  YVFileSession session(&owner_, nullptr);
  ASSERT_EQ(session.Start(&task), 0);
  EXPECT_EQ(session.CurrentIndex(), 2);
  EXPECT_EQ(task.file_index, 2);
  EXPECT_FALSE(session.IsLive());
  ASSERT_EQ(owner_.FecResets().size(), 1u);
  EXPECT_EQ(owner_.FecResets()[0], (std::pair<uint16_t, uint32_t>{1120, 5 * kMp3FrameBytes}));
}

TEST_F(SessionFiles, GetTaskGivesTheSessionsOwnCopyOfTheTaskItStarted) {
  YVFileSession session(&owner_, nullptr);
  EXPECT_EQ(session.GetTask(), nullptr);
  QWLTask task = FileTask(&rows_, {GoodFile(0), GoodFile(1)}, 9);
  task.id = 41;
  ASSERT_EQ(session.Start(&task), 0);
  const std::string second = rows_[1].path;
  std::memset(rows_.data(), 0, rows_.size() * sizeof(QWLFile));  // the caller's record goes
  task.id = 0;
  const QWLTask* own = session.GetTask();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->id, 41);
  EXPECT_EQ(own->type, kVQClientTaskFiles);
  EXPECT_EQ(own->file_index, 1) << "with the index that Start wrote back";
  ASSERT_EQ(own->file_count, 2u);
  EXPECT_EQ(std::string(own->files[1].path), second);
}

TEST_F(SessionFiles, StartFailsForTasksItCannotPlay) {
  struct Case {
    const char* what;
    int32_t type;
    uint8_t elm;
    bool rows;
    bool nullFiles;
    bool fileExists;
  };
  const Case cases[] = {
      {"a type that has no source", 25, 0, true, false, true},
      {"an MP3 task without files", kVQClientTaskFiles, 0, false, false, true},
      {"file rows counted but not given", kVQClientTaskFiles, 0, true, true, true},
      {"a file that does not open", kVQClientTaskFiles, 0, true, false, false},
      {"an MP3 loopback task without files", kVQClientTaskFiles, 1, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWLTask task = FileTask(&rows_, c.rows ? std::vector<std::string>{c.fileExists ? GoodFile(0) : MissingFile(0)}
                                           : std::vector<std::string>{});
    task.type = c.type;
    task.elm = c.elm;
    if (c.nullFiles) task.files = nullptr;
    YVFileSession session(&owner_, nullptr);
    EXPECT_EQ(session.Start(&task), -1);
    EXPECT_EQ(session.GetTask(), nullptr);
  }
  YVFileSession session(&owner_, nullptr);
  EXPECT_EQ(session.Start(nullptr), -1);
}

// A row longer than 255 characters is a file that does not open: cut, it would name
// another file (the one of its first 255 characters, which is there). Up to the row's
// 260 characters, without a terminator.
TEST_F(SessionFiles, ARowLongerThan255CharactersIsRefusedNotCut) {
  const std::string base = dir_.File("");
  const std::string path = base + std::string(255 - base.size() - 4, 'n') + ".mp3";
  ASSERT_EQ(path.size(), 255u);
  audio_test::WriteFile(path, Mp3Frames(2));
  for (size_t extra : {0, 1, 4, 5}) {
    SCOPED_TRACE(extra);
    QWLTask task = FileTask(&rows_, {GoodFile(0), path});
    std::memset(rows_[1].path + 255, 'x', extra);
    task.file_index = 1;
    YVFileSession session(&owner_, nullptr);
    ASSERT_EQ(session.Start(&task), extra == 0 ? 0 : -1);
    if (extra == 0) continue;
    // Among the task's files the long row is passed over as one that does not open.
    task.file_index = 0;
    ASSERT_EQ(session.Start(&task), 0);
    EXPECT_EQ(session.PlayIndex(1), 0);
    EXPECT_EQ(session.CurrentIndex(), 0);
  }
}

TEST_F(SessionFiles, PlayIndexTriesTheGivenFileThenTheOnesAfterItRound) {
  struct Case {
    const char* what;
    std::vector<bool> opens;
    int index;
    int result;
    int current;
  };
  const Case cases[] = {
      {"the file itself", {true, true, true}, 1, 0, 1},
      {"past the last file to the first", {true, true, false}, 2, 0, 0},
      {"on from the first to the second", {false, true, false}, 2, 0, 1},
      {"an index past the files", {true, true, true}, 3, -1, 0},
      {"a negative index", {true, true, true}, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> paths;
    for (size_t i = 0; i < c.opens.size(); ++i) paths.push_back(c.opens[i] ? GoodFile(int(i)) : MissingFile(int(i)));
    const uint16_t start = c.opens[0] ? 0 : 1;
    QWLTask task = FileTask(&rows_, paths, start);
    YVFileSession session(&owner_, nullptr);
    ASSERT_EQ(session.Start(&task), 0);
    EXPECT_EQ(session.PlayIndex(c.index), c.result);
    EXPECT_EQ(session.CurrentIndex(), c.result == 0 ? c.current : start);
  }
  EXPECT_TRUE(owner_.Indexes().empty()) << "PlayIndex tells the host nothing";
}

TEST_F(SessionFiles, PlayIndexWhenNoFileOpensFails) {
  auto session = Started({GoodFile(0), MissingFile(1)});
  ASSERT_NE(session, nullptr);
  std::remove(rows_[0].path);
  EXPECT_EQ(session->PlayIndex(1), -1);
}

TEST_F(SessionFiles, PlayPreviousAtTheFirstFileOpensTheLastAndReportsIt) {
  auto session = Started({GoodFile(0), GoodFile(1), GoodFile(2)});
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->PlayPrevious(), 0);
  EXPECT_EQ(session->CurrentIndex(), 2);
  EXPECT_EQ(owner_.Indexes(), std::vector<int>{2});
  EXPECT_EQ(owner_.FecResets().size(), 1u) << "only the start's";
}

TEST_F(SessionFiles, PlayNextSkipsFilesThatDoNotOpenAndStartsTheFecEncoderAgain) {
  auto session = Started({GoodFile(0), MissingFile(1), GoodFile(2)});
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->PlayNext(), 0);
  EXPECT_EQ(session->CurrentIndex(), 2);
  EXPECT_EQ(session->PlayNext(), 0);
  EXPECT_EQ(session->CurrentIndex(), 0) << "round to the first";
  EXPECT_EQ(owner_.Indexes(), (std::vector<int>{2, 0}));
  EXPECT_EQ(owner_.FecResets().size(), 3u);
}

TEST_F(SessionFiles, PlayFileOpensAnyPathAndKeepsTheIndex) {
  const std::string other = dir_.File("other.mp3");
  audio_test::WriteFile(other, Mp3Frames(1, 77));
  auto session = Started({GoodFile(0), GoodFile(1)}, 1);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->PlayFile(nullptr), -1);
  EXPECT_EQ(session->PlayFile(MissingFile(5).c_str()), -1);
  EXPECT_EQ(session->PlayFile(other.c_str()), 0);
  EXPECT_EQ(session->CurrentIndex(), 1);
  EXPECT_EQ(session->ReadFrame(), kMp3FrameUs);
  EXPECT_EQ(session->ReadFrame(), -1) << "the one frame of the other file";
}

TEST_F(SessionFiles, ControlsWithoutASourceFail) {
  YVFileSession session(&owner_, nullptr);
  EXPECT_EQ(session.Resume(), -1);
  EXPECT_EQ(session.Pause(), -1);
  EXPECT_EQ(session.PlayNext(), -1);
  EXPECT_EQ(session.PlayPrevious(), -1);
  EXPECT_EQ(session.PlayIndex(0), -1);
  EXPECT_EQ(session.ReadFrame(), -1);
}

// ---- The session thread on the fake clock --------------------------------------------

class SessionThreads : public OnTheFakeClock {
 protected:
  void TearDown() override {
    for (VQSession* s : running_) s->Stop();
    EXPECT_TRUE(tracker_.WaitUntilIdle(10000));
    OnTheFakeClock::TearDown();
  }

  // A running file session over `frames` frames of one file; the thread owns it.
  VQSession* StartFrames(int frames) {
    const std::string path = dir_.File("f" + std::to_string(files_++) + ".mp3");
    audio_test::WriteFile(path, Mp3Frames(frames));
    task_ = FileTask(&rows_, {path});
    auto session = std::make_unique<YVFileSession>(&owner_, &tracker_);
    if (session->Start(&task_) != 0 || !session->StartThread()) return nullptr;
    running_.push_back(session.get());
    return session.release();
  }
  static void Move(int64_t ms) { AdvanceUs(ms * 1000); }
  static int Reads() { return g_otherReads.load(); }
  // True once the session thread read the clock twice after `reads`: a turn that found
  // no frame due and waits again (a frame due reads it a third time before it is sent).
  static bool WaitQuiet(int reads) {
    std::unique_lock<std::mutex> hold(g_readMutex);
    return g_read.wait_for(hold, 10s, [reads] { return g_otherReads.load() >= reads + 2; });
  }
  // Moves the clock and returns once the thread has looked at it without sending.
  void MoveQuietly(int64_t ms) {
    const int reads = Reads();
    Move(ms);
    ASSERT_TRUE(WaitQuiet(reads));
  }
  void WaitQuietAfterLastFrame() { ASSERT_TRUE(WaitQuiet(owner_.Frames().back().readsBefore)); }

  TempDir dir_;
  FakeOwner owner_;
  VQSessionTracker tracker_;
  std::vector<QWLFile> rows_;
  QWLTask task_{};
  std::vector<VQSession*> running_;
  int files_ = 0;
};

TEST_F(SessionThreads, Mp3FramesReachTheOwnerEight26MillisecondsApartAndThen27) {
  ASSERT_NE(StartFrames(12), nullptr);
  ASSERT_TRUE(owner_.WaitForFrames(1));
  const std::vector<int64_t> waits = {26, 26, 26, 26, 26, 26, 26, 26, 27};
  for (size_t i = 0; i < waits.size(); ++i) {
    WaitQuietAfterLastFrame();
    MoveQuietly(waits[i] - 1);
    ASSERT_EQ(owner_.Frames().size(), i + 1) << "frame " << i + 2 << " left early";
    Move(1);
    ASSERT_TRUE(owner_.WaitForFrames(i + 2));
  }
  const std::vector<SentFrame> frames = owner_.Frames();
  std::vector<int64_t> gaps;
  for (size_t i = 1; i < frames.size(); ++i) gaps.push_back(frames[i].atMs - frames[i - 1].atMs);
  EXPECT_EQ(gaps, waits);
  EXPECT_EQ(frames[3].bytes, audio_test::Frame(kMp3Header, kMp3FrameBytes, 3));
  EXPECT_FALSE(frames[3].live);
}

TEST_F(SessionThreads, StopEndsTheThreadAtOnceWhereverItWaits) {
  enum Where { kBetweenFrames, kPaused, kAtTheEnd };
  for (Where where : {kBetweenFrames, kPaused, kAtTheEnd}) {
    SCOPED_TRACE(where);
    FakeOwner owner;
    VQSessionTracker tracker;
    const std::string path = dir_.File("stop" + std::to_string(where) + ".mp3");
    audio_test::WriteFile(path, Mp3Frames(where == kAtTheEnd ? 1 : 5));
    QWLTask task = FileTask(&rows_, {path});
    auto session = std::make_unique<YVFileSession>(&owner, &tracker);
    ASSERT_EQ(session->Start(&task), 0);
    ASSERT_TRUE(session->StartThread());
    VQSession* running = session.release();
    ASSERT_TRUE(owner.WaitForFrames(1));
    if (where == kPaused) running->Pause();
    if (where == kAtTheEnd) {
      Move(30);
      ASSERT_TRUE(owner.WaitForIndexes(1));
    }
    // Time for the thread to settle into its wait; the clock never reaches another
    // frame, and a paused or ended session waits without a deadline: only the stop
    // can end it.
    std::this_thread::sleep_for(20ms);
    running->Stop();
    EXPECT_TRUE(tracker.WaitUntilIdle(10000));
    EXPECT_EQ(owner.Frames().size(), 1u);
  }
}

TEST_F(SessionThreads, ResumeAfterAPauseStartsTheScheduleAgainWithoutABurst) {
  VQSession* session = StartFrames(20);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(owner_.WaitForFrames(1));
  WaitQuietAfterLastFrame();
  ASSERT_EQ(session->Pause(), 0);
  EXPECT_TRUE(session->IsPaused());
  Move(5000);
  Move(5000);
  ASSERT_EQ(session->Resume(), 0);
  ASSERT_TRUE(owner_.WaitForFrames(2));
  WaitQuietAfterLastFrame();
  const std::vector<SentFrame> frames = owner_.Frames();
  ASSERT_EQ(frames.size(), 2u) << "the paused time is not made up";
  EXPECT_EQ(frames[1].atMs - frames[0].atMs, 10000);
  MoveQuietly(25);
  EXPECT_EQ(owner_.Frames().size(), 2u);
  Move(1);
  EXPECT_TRUE(owner_.WaitForFrames(3));
}

TEST_F(SessionThreads, AtTheEndOfAFileTheHostHearsZeroOnceAndAReopenSendsNoBurst) {
  VQSession* session = StartFrames(3);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(owner_.WaitForFrames(1));
  while (owner_.Indexes().empty()) {
    WaitQuietAfterLastFrame();
    const size_t sent = owner_.Frames().size();
    Move(30);
    std::unique_lock<std::mutex> hold(g_readMutex);
    g_read.wait_for(hold, 10s, [&] { return owner_.Frames().size() > sent || !owner_.Indexes().empty(); });
  }
  ASSERT_EQ(owner_.Frames().size(), 3u);
  for (int i = 0; i < 20; ++i) Move(250);  // the end is the host's to act on, however long
  ASSERT_EQ(session->PlayIndex(0), 0);
  ASSERT_TRUE(owner_.WaitForFrames(4));
  WaitQuietAfterLastFrame();
  EXPECT_EQ(owner_.Frames().size(), 4u) << "the frames of the new file keep their pace";
  EXPECT_EQ(owner_.Indexes(), std::vector<int>{0});
  MoveQuietly(25);
  EXPECT_EQ(owner_.Frames().size(), 4u);
}

TEST_F(SessionThreads, WaitUntilIdleReturnsOnceEveryStoppedSessionsThreadIsGone) {
  for (int i = 0; i < 3; ++i) ASSERT_NE(StartFrames(50), nullptr);
  EXPECT_EQ(tracker_.Running(), 3);
  EXPECT_FALSE(tracker_.WaitUntilIdle(0));
  for (VQSession* s : running_) s->Stop();
  running_.clear();
  EXPECT_TRUE(tracker_.WaitUntilIdle(10000));
  EXPECT_EQ(tracker_.Running(), 0);
}

TEST_F(SessionThreads, ASessionWhoseThreadCannotStartStaysTheCallers) {
  platform::SetThreadStartFailureHookForTest([] { return true; });
  const std::string path = dir_.File("a.mp3");
  audio_test::WriteFile(path, Mp3Frames(2));
  QWLTask task = FileTask(&rows_, {path});
  YVFileSession session(&owner_, &tracker_);
  ASSERT_EQ(session.Start(&task), 0);
  EXPECT_FALSE(session.StartThread());
  platform::SetThreadStartFailureHookForTest(nullptr);
  EXPECT_EQ(tracker_.Running(), 0);
}

// The base session's end-of-item step moves on to the next file that opens; when none
// does it gives false, and the thread ends by itself and deletes the session.
TEST_F(SessionThreads, TheBaseEndOfItemStepMovesOnOrEndsTheThreadWhenNoFileOpens) {
  struct Case {
    const char* name;
    int files;
    bool removeFiles;  // after Start: no file opens again
    size_t frames;
    std::vector<int> indexes;
    bool endsByItself;
  };
  for (const Case& c : {Case{"the next file opens", 2, false, 2, {1}, false},
                        Case{"no file opens", 1, true, 1, {}, true}}) {
    SCOPED_TRACE(c.name);
    FakeOwner owner;
    VQSessionTracker tracker;
    std::vector<std::string> paths;
    for (int i = 0; i < c.files; ++i) {
      paths.push_back(dir_.File(std::string(c.name) + std::to_string(i) + ".mp3"));
      audio_test::WriteFile(paths.back(), Mp3Frames(1, 10 * i));
    }
    QWLTask task = FileTask(&rows_, paths);
    auto session = std::make_unique<VQSession>(&owner, &tracker);
    ASSERT_EQ(session->Start(&task), 0);
    if (c.removeFiles)
      for (const std::string& p : paths) ASSERT_EQ(std::remove(p.c_str()), 0);
    ASSERT_TRUE(session->StartThread());
    VQSession* running = session.release();
    ASSERT_TRUE(owner.WaitForFrames(1));
    Move(30);
    if (c.endsByItself) {
      EXPECT_TRUE(tracker.WaitUntilIdle(10000)) << "no stop was needed";
    } else {
      ASSERT_TRUE(owner.WaitForFrames(c.frames));
      EXPECT_EQ(owner.Frames().back().bytes, audio_test::Frame(kMp3Header, kMp3FrameBytes, 10));
      ASSERT_TRUE(owner.WaitForIndexes(c.indexes.size()));
      EXPECT_FALSE(tracker.WaitUntilIdle(0));
    }
    if (tracker.Running() > 0) running->Stop();
    EXPECT_TRUE(tracker.WaitUntilIdle(10000));
    EXPECT_EQ(owner.Frames().size(), c.frames);
    EXPECT_EQ(owner.Indexes(), c.indexes);
  }
}

// A file session whose end-of-item step is the variant that reports 1.
class ReportingOneSession : public YVFileSession {
 public:
  using YVFileSession::YVFileSession;

 protected:
  bool OnEndOfItem() override { return OnEndOfItemReportingOne(); }
};

TEST_F(SessionThreads, TheFileSessionsOtherEndOfItemStepTellsTheHostOneAndStaysOnTheFile) {
  const std::string path = dir_.File("one.mp3");
  audio_test::WriteFile(path, Mp3Frames(1));
  task_ = FileTask(&rows_, {path});
  auto session = std::make_unique<ReportingOneSession>(&owner_, &tracker_);
  ASSERT_EQ(session->Start(&task_), 0);
  ASSERT_TRUE(session->StartThread());
  running_.push_back(session.release());
  ASSERT_TRUE(owner_.WaitForFrames(1));
  Move(30);
  ASSERT_TRUE(owner_.WaitForIndexes(1));
  for (int i = 0; i < 4; ++i) Move(250);
  EXPECT_EQ(owner_.Indexes(), std::vector<int>{1});
  EXPECT_EQ(owner_.Frames().size(), 1u);
  EXPECT_EQ(tracker_.Running(), 1) << "the thread waits for the host";
}

// ---- Capture sessions -----------------------------------------------------------------

class SessionCaptureThreads : public ::testing::Test {
 protected:
  QWLTask CaptureTask(uint8_t elm, int32_t type = 27) {
    QWLTask task{};
    task.type = type;
    task.elm = elm;
    task.sample = 16000;
    return task;
  }
  capture_test::FakeDevices devices_;
  FakeOwner owner_;
  VQSessionTracker tracker_;
};

TEST_F(SessionCaptureThreads, TheMicrophoneSendsTheBlockCoderOverItsPcmOnTheLiveStream) {
  const std::vector<int16_t> pcm = audio_test::Sine(6 * 505 + 200, 1000, 8000, 16000);
  platform::FakeCaptureScript script;
  script.pcm = pcm;
  devices_.UseMicrophone(script);
  QWLTask task = CaptureTask(0);
  auto session = std::make_unique<YVFileSession>(&owner_, &tracker_);
  ASSERT_EQ(session->Start(&task), 0);
  EXPECT_TRUE(session->IsLive());
  ASSERT_TRUE(session->StartThread());
  VQSession* running = session.release();
  ASSERT_TRUE(owner_.WaitForFrames(6));
  ASSERT_TRUE(devices_.log->WaitDrained(10s));
  running->Stop();
  ASSERT_TRUE(tracker_.WaitUntilIdle(10000));
  Bytes sent;
  for (const SentFrame& f : owner_.Frames()) {
    EXPECT_TRUE(f.live);
    EXPECT_EQ(f.bytes.size(), 256u);
    audio_test::Append(sent, f.bytes);
  }
  EXPECT_EQ(sent, capture_test::ExpectedAdpcm(pcm));
}

TEST_F(SessionCaptureThreads, AStoppedMicrophoneSessionEndsItsDeviceBeforeItIsTakenApart) {
  // A device that delivers far faster than real time calls into the session all the
  // time, also while the session's thread ends it.
  platform::FakeCaptureScript script;
  script.pcm = audio_test::Sine(2000 * 505, 1000, 8000, 16000);
  script.pace = 1e6;
  devices_.UseMicrophone(script);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    QWLTask task = CaptureTask(0);
    auto session = std::make_unique<YVFileSession>(&owner_, &tracker_);
    ASSERT_EQ(session->Start(&task), 0);
    ASSERT_TRUE(session->StartThread());
    VQSession* running = session.release();
    ASSERT_TRUE(owner_.WaitForFrames(static_cast<size_t>(round) + 1));
    running->Stop();
    ASSERT_TRUE(tracker_.WaitUntilIdle(10000));
    EXPECT_EQ(devices_.log->running.load(), 0);
  }
}

TEST_F(SessionCaptureThreads, ACaptureSessionIgnoresTheFileControls) {
  platform::FakeCaptureScript script;
  script.deliver = false;
  devices_.UseMicrophone(script);
  QWLTask task = CaptureTask(0);
  YVFileSession session(&owner_, nullptr);
  ASSERT_EQ(session.Start(&task), 0);
  EXPECT_EQ(session.Resume(), -1);
  EXPECT_EQ(session.Pause(), -1);
  EXPECT_EQ(session.PlayNext(), -1);
  EXPECT_EQ(session.PlayPrevious(), -1);
  EXPECT_EQ(session.PlayIndex(0), 0);
  EXPECT_EQ(session.PlayIndex(9), 0);
  EXPECT_EQ(session.PlayFile("anything"), 0);
  EXPECT_EQ(session.PlayFile(nullptr), 0);
  EXPECT_FALSE(session.IsPaused());
  EXPECT_TRUE(owner_.Indexes().empty());
  EXPECT_EQ(devices_.log->opened.load(), 1) << "nothing was opened again";
}

TEST_F(SessionCaptureThreads, LoopbackTasksRunAt44100HzOnTheFileStream) {
  for (int32_t type : {27, 26}) {
    SCOPED_TRACE(type);
    devices_.UseLoopback(platform::FakeLoopbackScript{});
    QWLTask task = CaptureTask(1, type);
    QWLFile row{};
    task.files = &row;
    task.file_count = 1;
    YVFileSession session(&owner_, nullptr);
    ASSERT_EQ(session.Start(&task), 0);
    EXPECT_EQ(task.sample, 44100);
    EXPECT_FALSE(session.IsLive());
  }
}

// The microphone tells its session of each whole block it buffers, so that the session
// need not ask for one again and again.
class FrameReadyCounter : public VQMediaFrameSink {
 public:
  explicit FrameReadyCounter(VQWaveInSource** source) : source_(source) {}
  int OnData(const char*, int) override { return 0; }
  void OnFrameReady() override {
    if ((*source_)->BufferedBytes() >= 1010) ++whole_;
    ++signals_;
  }
  std::atomic<int> signals_{0};
  std::atomic<int> whole_{0};

 private:
  VQWaveInSource** source_;
};

TEST_F(SessionCaptureThreads, TheMicrophoneSignalsOnlyWhenAWholeBlockIsBuffered) {
  platform::FakeCaptureScript script;
  script.pcm = audio_test::Sine(3 * 505, 1000, 8000, 16000);
  devices_.UseMicrophone(script);
  VQWaveInSource* source = nullptr;
  FrameReadyCounter counter(&source);
  VQWaveInSource mic(&counter);
  source = &mic;
  char** data = nullptr;
  int* length = nullptr;
  ASSERT_EQ(mic.Open(nullptr, 0, &data, &length), 0);
  ASSERT_TRUE(devices_.log->WaitDrained(10s));
  EXPECT_GT(counter.signals_.load(), 0);
  EXPECT_EQ(counter.whole_.load(), counter.signals_.load());
}

}  // namespace

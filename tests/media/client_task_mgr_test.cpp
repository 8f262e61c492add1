// The client task manager driven as the run thread drives it: pushes handed to OnPush
// as parsed bodies, host calls made directly, streams received by sinks on 127.0.0.1.
#include "media/client_task_mgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/ima_adpcm.h"
#include "audio/audio_test_util.h"
#include "audio/capture_test_util.h"
#include "managers/msg_check.h"
#include "managers/task_record.h"
#include "media/client_fec.h"
#include "media/media_socket.h"
#include "media/session.h"
#include "net/command_request.h"
#include "platform/fake_audio_devices.h"
#include "media/mp3_task_fixture.h"
#include "support/media_sinks.h"
#include "support/fake_player.h"
#include "support/fifo_file.h"
#include "support/process_probe.h"

namespace {

using audio_test::Bytes;
using namespace media_test;

std::string XmlBody(const std::string& element) { return std::string(VQCommandRequest::kXmlDeclaration) + element; }

// What the manager's callbacks received, from any thread.
struct ClientLog {
  static void VQ_CALLBACK State(int event) {
    std::lock_guard<std::mutex> hold(mutex);
    states.push_back(event);
  }
  static void VQ_CALLBACK Seek(int event, int id) {
    std::lock_guard<std::mutex> hold(mutex);
    seeks.push_back({event, id});
  }
  static void VQ_CALLBACK LiveAudio(short* pcm, int bytes) {
    std::lock_guard<std::mutex> hold(mutex);
    audio.emplace_back(pcm, pcm + bytes / 2);
  }
  static void VQ_CALLBACK MediaIndex(int index) {
    std::lock_guard<std::mutex> hold(mutex);
    indexes.push_back(index);
    indexed.notify_all();
  }
  // True once the media index callback was called, false when `timeoutMs` passed first.
  static bool WaitForIndex(int timeoutMs) {
    std::unique_lock<std::mutex> hold(mutex);
    return indexed.wait_for(hold, std::chrono::milliseconds(timeoutMs), [] { return !indexes.empty(); });
  }
  static void Reset() {
    std::lock_guard<std::mutex> hold(mutex);
    states.clear();
    seeks.clear();
    audio.clear();
    indexes.clear();
  }
  static std::vector<int> States() {
    std::lock_guard<std::mutex> hold(mutex);
    return states;
  }
  static std::vector<std::pair<int, int>> Seeks() {
    std::lock_guard<std::mutex> hold(mutex);
    return seeks;
  }

  static inline std::mutex mutex;
  static inline std::condition_variable indexed;
  static inline std::vector<int> states;
  static inline std::vector<std::pair<int, int>> seeks;
  static inline std::vector<std::vector<int16_t>> audio;
  static inline std::vector<int> indexes;
};

class ClientTaskMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClientLog::Reset();
    mgr_.SetTaskStateCallback(&ClientLog::State);
    mgr_.SetSeekCallback(&ClientLog::Seek);
    mgr_.SetLiveAudioCallback(&ClientLog::LiveAudio);
    mgr_.SetMediaIndexCallback(&ClientLog::MediaIndex);
  }

  void Push(const std::string& data, const std::string& element) {
    const std::string body = XmlBody(element);
    const VQParsedBody parsed(body, data);
    mgr_.OnPush(parsed);
  }

  VQClientTaskMgr mgr_{[] { return std::string("127.0.0.1"); }};
};

// --- the seek exchange ---

const std::string kCallSevenText =
    "SET QWL/1.0\r\nData: Seek\r\nCSeq: 12\r\nContextLength: 83\r\n\r\n"
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><Seek Data=\"Help\" Id=\"7\" />";

TEST_F(ClientTaskMgrTest, CallSendsHelpEachTimeAndKeepsOneAction) {
  EXPECT_EQ(mgr_.Call(12, 7), kCallSevenText);
  EXPECT_EQ(mgr_.Call(12, 7), kCallSevenText);
  // One cancellation removes the one action: nothing is left to accept.
  Push("Seek", R"(<Seek Data="HelpCancel" Id="7" />)");
  EXPECT_EQ(mgr_.SeekOk(12, 7), "");
}

TEST_F(ClientTaskMgrTest, AnAcceptedHelpRequestIsNotCalledAgainButCanBeAccepted) {
  mgr_.Call(11, 7);
  Push("Seek", R"(<Seek Data="HelpOk" Id="7" />)");
  EXPECT_EQ(mgr_.Call(12, 7), "");
  EXPECT_EQ(mgr_.SeekOk(12, 7),
            "SET QWL/1.0\r\nData: Seek\r\nCSeq: 12\r\nContextLength: 85\r\n\r\n"
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><Seek Data=\"HelpOk\" Id=\"7\" />");
  // Accepting does not change the action's state.
  EXPECT_EQ(mgr_.Call(13, 7), "");
  EXPECT_EQ(ClientLog::Seeks(), (std::vector<std::pair<int, int>>{{8, 7}}));
}

TEST_F(ClientTaskMgrTest, SeekPushesTellTheirEventsAndChangeTheActions) {
  struct Case {
    const char* state;
    int event;
    bool actionAfter;  // whether SeekOk finds an action afterwards
  };
  const Case cases[] = {
      {"Helped", 5, true}, {"HelpCancel", 6, false}, {"HelpDone", 7, false}, {"HelpOk", 8, true}};
  int id = 20;
  for (const Case& c : cases) {
    ++id;
    ClientLog::Reset();
    mgr_.Call(1, id);
    Push("Seek", std::string("<Seek Data=\"") + c.state + "\" Id=\"" + std::to_string(id) + "\" />");
    EXPECT_EQ(ClientLog::Seeks(), (std::vector<std::pair<int, int>>{{c.event, id}})) << c.state;
    EXPECT_EQ(!mgr_.SeekOk(2, id).empty(), c.actionAfter) << c.state;
  }
}

TEST_F(ClientTaskMgrTest, SeekPushWithIdZeroChangesTheActionsButCallsNoCallback) {
  Push("Seek", R"(<Seek Data="Helped" Id="0" />)");
  Push("Seek", R"(<Seek Data="HelpOk" />)");
  EXPECT_TRUE(ClientLog::Seeks().empty());
  EXPECT_NE(mgr_.SeekOk(3, 0), "");
  // A seek cancel for id 0 sends nothing, although the action exists.
  EXPECT_EQ(mgr_.SeekCancel(3, 0), "");
}

TEST_F(ClientTaskMgrTest, SeekCancelNeedsAnAction) {
  EXPECT_EQ(mgr_.SeekCancel(4, 9), "");
  Push("Seek", R"(<Seek Data="Helped" Id="9" />)");
  EXPECT_EQ(mgr_.SeekCancel(4, 9),
            "SET QWL/1.0\r\nData: Seek\r\nCSeq: 4\r\nContextLength: 89\r\n\r\n"
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><Seek Data=\"HelpCancel\" Id=\"9\" />");
  mgr_.DropSeekAction(9);
  EXPECT_EQ(mgr_.SeekCancel(4, 9), "");
}

TEST_F(ClientTaskMgrTest, SeekActionsAreKeptByIdOneEach) {
  struct Step {
    const char* what;  // "set", "remove"
    int id;
    const char* state;
    const char* foundState;  // what FindSeekAction(id) gives afterwards; null: nothing
  };
  const Step steps[] = {
      {"set", 7, "Help", "Help"},         {"set", 7, "HelpOk", "HelpOk"},  // one action, its state changed
      {"set", -3, "Helped", "Helped"},    {"remove", 8, nullptr, nullptr},  // another id is untouched
      {"remove", 7, nullptr, nullptr},    {"remove", 7, nullptr, nullptr},
      {"set", 0, "Helped", "Helped"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.what) + " " + std::to_string(step.id));
    if (std::string(step.what) == "set")
      EXPECT_TRUE(mgr_.SetSeekAction(step.id, step.state));
    else
      mgr_.RemoveSeekAction(step.id);
    const std::optional<VQClientSeekAction> found = mgr_.FindSeekAction(step.id);
    ASSERT_EQ(found.has_value(), step.foundState != nullptr);
    if (!found) continue;
    EXPECT_EQ(found->state, step.foundState);
    EXPECT_EQ(found->id, step.id);
  }
  EXPECT_EQ(mgr_.FindSeekAction(-3)->state, "Helped");
}

TEST_F(ClientTaskMgrTest, AtMost65536HelpRequestsAreKept) {
  constexpr int kCap = 65536;
  for (int id = 1; id <= kCap; ++id) ASSERT_TRUE(mgr_.SetSeekAction(id, "Helped")) << id;
  const int extra = kCap + 1;
  EXPECT_FALSE(mgr_.SetSeekAction(extra, "Helped"));
  EXPECT_FALSE(mgr_.FindSeekAction(extra));
  // A push for another id still reaches the host but is not kept; a call for one is not sent.
  Push("Seek", "<Seek Data=\"Helped\" Id=\"" + std::to_string(extra) + "\" />");
  EXPECT_EQ(ClientLog::Seeks(), (std::vector<std::pair<int, int>>{{5, extra}}));
  EXPECT_EQ(mgr_.SeekOk(1, extra), "");
  EXPECT_EQ(mgr_.Call(1, extra), "");
  // The kept ones go on as before, and a place that comes free takes the next.
  EXPECT_TRUE(mgr_.SetSeekAction(kCap, "HelpOk"));
  EXPECT_NE(mgr_.SeekOk(1, 1), "");
  mgr_.RemoveSeekAction(1);
  EXPECT_NE(mgr_.Call(1, extra), "");
  EXPECT_EQ(mgr_.FindSeekAction(extra)->state, "Help");
}

TEST_F(ClientTaskMgrTest, PushesWithoutTheirElementOrOfOtherNamesDoNothing) {
  Push("ClientTask", R"(<Seek Data="Helped" Id="3" />)");
  Push("Seek", R"(<ClientTask Server="0" />)");
  Push("capture", R"(<CAPTURE Server="0" />)");
  Push("BROADCAST", R"(<Broadcast Server="0" />)");
  EXPECT_TRUE(ClientLog::States().empty());
  EXPECT_TRUE(ClientLog::Seeks().empty());
}

// --- stops, failures and controls without a stream ---

// Each push reaches the host as its named event, with the number that the host reads.
TEST_F(ClientTaskMgrTest, PushesReachTheHostAsTheirEvents) {
  struct Case {
    const char* data;
    const char* element;
    VQClientTaskEvent event;
    int number;
    bool seek;  // the seek callback, with id 4
  };
  const Case cases[] = {
      {"ClientTask", R"(<ClientTask Server="0" />)", kVQClientTaskStopped, 1, false},
      {"CAPTURE", R"(<CAPTURE Server="0" />)", kVQClientTaskStopped, 1, false},
      {"BROADCAST", R"(<BROADCAST Server="0" />)", kVQClientTaskPlayerStopped, 3, false},
      {"Seek", R"(<Seek Data="Helped" Id="4" />)", kVQClientSeekHelped, 5, true},
      {"Seek", R"(<Seek Data="HelpOk" Id="4" />)", kVQClientSeekHelpOk, 8, true},
      {"Seek", R"(<Seek Data="HelpDone" Id="4" />)", kVQClientSeekHelpDone, 7, true},
      {"Seek", R"(<Seek Data="HelpCancel" Id="4" />)", kVQClientSeekHelpCancel, 6, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    ClientLog::Reset();
    Push(c.data, c.element);
    EXPECT_EQ(static_cast<int>(c.event), c.number);
    if (c.seek)
      EXPECT_EQ(ClientLog::Seeks(), (std::vector<std::pair<int, int>>{{c.event, 4}}));
    else
      EXPECT_EQ(ClientLog::States(), std::vector<int>{c.event});
  }
}

TEST_F(ClientTaskMgrTest, StopPushesReportTheirEventsWithNothingRunning) {
  Push("ClientTask", R"(<ClientTask Server="0" />)");
  Push("CAPTURE", R"(<CAPTURE Server="0" SocketMode="TCP" />)");
  Push("BROADCAST", R"(<BROADCAST Server="0" />)");
  EXPECT_EQ(ClientLog::States(), (std::vector<int>{1, 1, 3}));
}

TEST_F(ClientTaskMgrTest, ATaskOfAnotherTypeFailsToStartAndStillReportsTheStart) {
  QWLTask task;
  tasks::InitTask(task);
  task.type = 25;
  mgr_.SetClientTask(&task);
  Push("ClientTask", R"(<ClientTask Server="9" />)");
  EXPECT_EQ(ClientLog::States(), (std::vector<int>{kVQClientTaskStartFailed, kVQClientTaskStarted}));
  EXPECT_EQ(mgr_.SuspendClientMedia(), -1);  // the failed session is gone
}

TEST_F(ClientTaskMgrTest, ControlsWithoutAFileSessionGiveMinusOne) {
  EXPECT_EQ(mgr_.PlayClientMedia(), -1);
  EXPECT_EQ(mgr_.PlayClientMediaFileID(0), -1);
  EXPECT_EQ(mgr_.PlayClientMediaFile("/tmp/a.mp3"), -1);
  EXPECT_EQ(mgr_.SuspendClientMedia(), -1);
  EXPECT_EQ(mgr_.PlayClientMediaNext(), -1);
  EXPECT_EQ(mgr_.PlayClientMediaPrev(), -1);
}

TEST_F(ClientTaskMgrTest, SendsRefuseNoDataAndSendNothingWithoutAStream) {
  const char frame[4] = {1, 2, 3, 4};
  EXPECT_EQ(mgr_.SendMedia(nullptr, 4), -1);
  EXPECT_EQ(mgr_.SendMedia(frame, 0), -1);
  EXPECT_EQ(mgr_.SendLiveMedia(frame, -1), -1);
  EXPECT_EQ(mgr_.SendMedia(frame, 4), 0);
  EXPECT_EQ(mgr_.SendLiveMedia(frame, 4), 0);
}

TEST_F(ClientTaskMgrTest, TheKindFollowsTheClientTasksType) {
  QWLTask task;
  tasks::InitTask(task);
  EXPECT_EQ(mgr_.Kind(), 27);
  task.type = 26;
  mgr_.SetClientTask(&task);
  QWLTask update;
  tasks::InitTask(update);
  mgr_.BuildUpdateTaskRequest(&update, 5);
  EXPECT_EQ(update.type, 26);
}

TEST_F(ClientTaskMgrTest, RepliesOfTheClientTasksCodesReachIt) {
  for (int code = 167; code <= 173; ++code) EXPECT_TRUE(mgr_.IsMyMessage(code)) << code;
  EXPECT_FALSE(mgr_.IsMyMessage(166));
  EXPECT_FALSE(mgr_.IsMyMessage(174));
  const std::vector<int>& owned = mgr_.OwnedCodes();
  for (int code = 167; code <= 173; ++code)
    EXPECT_NE(std::find(owned.begin(), owned.end(), code), owned.end()) << code;
  EXPECT_EQ(VQClientTaskMgr::kRow.codes.update, 168);
  EXPECT_EQ(VQClientTaskMgr::kRow.codes.end, 169);
}

TEST_F(ClientTaskMgrTest, LongHostTextsAreCutToTheirFields) {
  const std::string longHost(5000, 'h');
  VQClientTaskMgr mgr([&] { return longHost; });
  mgr.SetTaskStateCallback(&ClientLog::State);
  mgr.SetServerHost(longHost.c_str());
  const std::string stop = XmlBody(R"(<ClientTask Server="0" />)"), data = "ClientTask";
  mgr.OnPush(VQParsedBody(stop, data));
  const std::string capture = XmlBody(R"(<CAPTURE Server="0" />)"), captureData = "CAPTURE";
  mgr.OnPush(VQParsedBody(capture, captureData));
  EXPECT_EQ(ClientLog::States(), (std::vector<int>{1, 1}));
}

// --- live audio ---

// `count` blocks of distinct noise-like codes, each with its own first sample.
Bytes AdpcmBlocks(int count) {
  Bytes blocks;
  for (int b = 0; b < count; ++b) {
    ImaAdpcmBlock block{};
    block.bytes[0] = static_cast<uint8_t>(b * 40);
    block.bytes[2] = static_cast<uint8_t>(b * 7 % 89);
    for (int i = 4; i < kImaAdpcmBlockBytes; ++i) block.bytes[i] = static_cast<uint8_t>(i * 13 + b);
    blocks.insert(blocks.end(), block.bytes, block.bytes + kImaAdpcmBlockBytes);
  }
  return blocks;
}

std::vector<int16_t> Decoded(const Bytes& blocks, int first, int count) {
  return capture_test::DecodeAdpcm(audio_test::Slice(blocks, first * kImaAdpcmBlockBytes, count * kImaAdpcmBlockBytes));
}

TEST_F(ClientTaskMgrTest, LiveAudioIsDecodedAndHandedOnFourBlocksAtATime) {
  const Bytes blocks = AdpcmBlocks(9);
  Bytes data = blocks;
  data.resize(data.size() + 100, 0x55);  // a partial block is not decoded
  mgr_.OnLiveAudio(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
  ASSERT_EQ(ClientLog::audio.size(), 3u);
  EXPECT_EQ(ClientLog::audio[0], Decoded(blocks, 0, 4));
  EXPECT_EQ(ClientLog::audio[1], Decoded(blocks, 4, 4));
  EXPECT_EQ(ClientLog::audio[2], Decoded(blocks, 8, 1));
}

TEST_F(ClientTaskMgrTest, LiveAudioOfLessThanABlockOrWithoutCallbackCallsNothing) {
  const Bytes blocks = AdpcmBlocks(1);
  mgr_.OnLiveAudio(reinterpret_cast<const char*>(blocks.data()), kImaAdpcmBlockBytes - 1);
  EXPECT_TRUE(ClientLog::audio.empty());
  mgr_.SetLiveAudioCallback(nullptr);
  mgr_.OnLiveAudio(reinterpret_cast<const char*>(blocks.data()), kImaAdpcmBlockBytes);
  EXPECT_TRUE(ClientLog::audio.empty());
}

// --- FEC ---

TEST_F(ClientTaskMgrTest, FecUnitsAreRefusedBeforeAStartAndAboveTheirSize) {
  const std::vector<char> unit(1116, 'u');
  EXPECT_EQ(mgr_.SendFec(unit.data(), 10), 0);
  mgr_.ResetFecEncoder(1120, 0);
  EXPECT_EQ(mgr_.SendFec(unit.data(), 1116), 0);
  EXPECT_EQ(mgr_.SendFec(unit.data(), 1115), 1);
}

// --- streams (session threads; UDP and TCP sinks on 127.0.0.1) ---

// A port that nothing listens on any more.
// Nothing listens on port 1. (A port freed by a sink of this process could be taken at
// once by a listener of another test run beside it.)
uint16_t ClosedPort() { return 1; }

std::string UploadUnit(const Bytes& frame) {
  return std::string(12, '\0') + std::string(frame.begin(), frame.end());
}

class ClientTaskMgrThreadsTest : public ClientTaskMgrTest {
 protected:
  void PushClientTask(int port, const char* socketMode = nullptr) {
    std::string element = "<ClientTask Server=\"" + std::to_string(port) + "\"";
    if (socketMode) element += std::string(" SocketMode=\"") + socketMode + "\"";
    Push("ClientTask", element + " />");
  }

  Mp3Task mp3_;
};

TEST_F(ClientTaskMgrThreadsTest, AnMp3TaskStreamsEveryFrameBehindTheUploadHeaderOverUdp) {
  for (const char* mode : {static_cast<const char*>(nullptr), "tcp", "UDP"}) {
    SCOPED_TRACE(mode ? mode : "no SocketMode");
    UdpSink sink;
    ASSERT_NE(sink.Port(), 0);
    ClientLog::Reset();
    mgr_.SetClientTask(&mp3_.Task());
    PushClientTask(sink.Port(), mode);
    EXPECT_EQ(ClientLog::States(), std::vector<int>{0});
    ASSERT_TRUE(ClientLog::WaitForIndex(5000));  // the end of the file: every frame went
    EXPECT_EQ(mgr_.SendMedia("end", 3), 0);     // marks the end of the stream
    ASSERT_TRUE(sink.WaitForDatagrams(kMp3Frames + 1));
    const std::vector<std::string> got = sink.Datagrams();
    ASSERT_EQ(got.size(), static_cast<size_t>(kMp3Frames + 1));
    for (int i = 0; i < kMp3Frames; ++i) EXPECT_EQ(got[i], UploadUnit(mp3_.Frames()[i])) << "frame " << i;
    EXPECT_EQ(got.back(), std::string(12, '\0') + "end");
    PushClientTask(0);
    EXPECT_EQ(ClientLog::States(), (std::vector<int>{0, 1}));
    ASSERT_TRUE(mgr_.WaitForSessionsToEnd(5000));  // nothing of this round reaches the next
  }
}

TEST_F(ClientTaskMgrThreadsTest, AnMp3TaskOverTcpSendsTheFramesBytesAsTheyAre) {
  TcpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port(), "TCP");
  EXPECT_EQ(ClientLog::States(), std::vector<int>{0});
  ASSERT_TRUE(ClientLog::WaitForIndex(5000));  // the end of the file: every frame went
  EXPECT_EQ(mgr_.SendMedia("end", 3), 0);     // marks the end of the stream
  const std::string expected = mp3_.FrameBytes() + "end";
  ASSERT_TRUE(sink.WaitForBytes(expected.size()));
  EXPECT_EQ(sink.Bytes(), expected);
}

TEST_F(ClientTaskMgrThreadsTest, AServerHostNameServesTheStreamToo) {
  VQClientTaskMgr byName([] { return std::string("localhost"); });
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  byName.SetClientTask(&mp3_.Task());
  const std::string body = XmlBody("<ClientTask Server=\"" + std::to_string(sink.Port()) + "\" />");
  const std::string data = "ClientTask";
  byName.OnPush(VQParsedBody(body, data));
  ASSERT_TRUE(sink.WaitForDatagrams(1));
  EXPECT_EQ(sink.Datagrams()[0], UploadUnit(mp3_.Frames()[0]));
}

TEST_F(ClientTaskMgrThreadsTest, TheHostMayFreeItsFileRowsOnceTheTaskIsSet) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  std::memset(&mp3_.Row(), 0x7A, sizeof(QWLFile));  // the host reuses its rows
  PushClientTask(sink.Port());
  EXPECT_EQ(ClientLog::States(), std::vector<int>{0});
  ASSERT_TRUE(sink.WaitForDatagrams(1));
  EXPECT_EQ(sink.Datagrams()[0], UploadUnit(mp3_.Frames()[0]));
}

constexpr int kMicBlocks = 5;

// `blocks` blocks' worth of a tone well inside full scale.
std::vector<int16_t> MicPcm(int blocks) {
  return audio_test::Sine(blocks * kImaAdpcmBlockSamples, 1000.0, 8000.0, 16000);
}

std::string Payloads(const std::vector<std::string>& datagrams, size_t count) {
  std::string joined;
  for (size_t i = 0; i < count && i < datagrams.size(); ++i) joined += datagrams[i].substr(12);
  return joined;
}

class ClientTaskMgrMicThreadsTest : public ClientTaskMgrThreadsTest {
 protected:
  void SetUp() override {
    ClientTaskMgrThreadsTest::SetUp();
    platform::FakeCaptureScript script;
    script.pcm = pcm_;
    devices_.UseMicrophone(script);
    tasks::InitTask(liveTask_);
    liveTask_.type = 27;
    liveTask_.sample = 16000;
  }
  void PushCapture(int port, const char* extra = "") {
    Push("CAPTURE", "<CAPTURE Server=\"" + std::to_string(port) + "\" Samplerate=\"16000\" " + extra + "/>");
  }

  const std::vector<int16_t> pcm_ = MicPcm(kMicBlocks);
  capture_test::FakeDevices devices_;
  QWLTask liveTask_;
};

TEST_F(ClientTaskMgrMicThreadsTest, CaptureStreamsTheMicrophonesBlocksOverUdp) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  PushCapture(sink.Port());
  EXPECT_EQ(ClientLog::States(), std::vector<int>{0});
  ASSERT_TRUE(sink.WaitForDatagrams(kMicBlocks));
  const std::vector<std::string> got = sink.Datagrams();
  for (int i = 0; i < kMicBlocks; ++i) {
    EXPECT_EQ(got[i].size(), 268u);
    EXPECT_EQ(got[i].substr(0, 12), std::string(12, '\0'));
  }
  const Bytes expected = capture_test::ExpectedAdpcm(pcm_);
  EXPECT_EQ(Payloads(got, kMicBlocks), std::string(expected.begin(), expected.end()));
  EXPECT_EQ(devices_.log->LastFormat().samplesPerSec, 16000u);
  PushCapture(0);
  EXPECT_EQ(ClientLog::States(), (std::vector<int>{0, 1}));
  EXPECT_TRUE(mgr_.WaitForSessionsToEnd(5000));
}

TEST_F(ClientTaskMgrMicThreadsTest, LiveFramesThatDidNotGoAreNotReported) {
  testing::internal::CaptureStdout();
  PushCapture(ClosedPort(), "SocketMode=\"TCP\" ");
  EXPECT_TRUE(devices_.log->WaitDrained(std::chrono::seconds(5)));
  PushCapture(0);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ClientTaskMgrMicThreadsTest, ALiveTaskUsesTheLiveStreamAndLeavesTheFileStreamEmpty) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&liveTask_);
  PushClientTask(sink.Port());
  EXPECT_EQ(ClientLog::States(), std::vector<int>{0});
  const char mark[3] = {'x', 'y', 'z'};
  EXPECT_EQ(mgr_.SendMedia(mark, 3), 0);      // no file stream: nothing goes
  EXPECT_EQ(mgr_.SendLiveMedia(mark, 3), 0);  // the live stream's socket
  EXPECT_EQ(mgr_.SuspendClientMedia(), -1);   // and no file session
  ASSERT_TRUE(sink.WaitForDatagrams(kMicBlocks + 1));
  int marks = 0, blocks = 0;
  for (const std::string& d : sink.Datagrams()) {
    if (d == std::string(12, '\0') + "xyz") ++marks;
    if (d.size() == 268u) ++blocks;
  }
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(blocks, kMicBlocks);
}

// Each case starts live sessions with its pushes, then stops what the last push names;
// afterwards no session thread may run.
TEST_F(ClientTaskMgrMicThreadsTest, NoPushLeavesALiveSessionRunning) {
  struct Case {
    const char* name;
    std::vector<std::string> pushes;  // "task" (a live ClientTask), "capture", "stop task", "stop capture"
  };
  const Case cases[] = {
      {"a live task, then a stop", {"task", "stop task"}},
      {"a live task, then another", {"task", "task", "stop task"}},
      {"a capture, then a live task", {"capture", "task", "stop capture"}},
      {"a capture, then another", {"capture", "capture", "stop capture"}},
  };
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&liveTask_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& push : c.pushes) {
      if (push == "task") PushClientTask(sink.Port());
      if (push == "capture") PushCapture(sink.Port());
      if (push == "stop task") PushClientTask(0);
      if (push == "stop capture") PushCapture(0);
    }
    EXPECT_TRUE(mgr_.WaitForSessionsToEnd(3000));
  }
}

// A "ClientTask" push ends the live slot's session only while a client task started it.
TEST_F(ClientTaskMgrMicThreadsTest, ATaskStopEndsOnlyTheLiveSessionThatATaskStarted) {
  struct Case {
    const char* name;
    std::vector<std::string> pushes;  // as above
    bool streamsOn;                   // the live stream still sends after the last push
  };
  const Case cases[] = {
      {"a live task, then a capture, then a task stop: the capture goes on", {"task", "capture", "stop task"}, true},
      {"a live task, then a task stop: the live session ends", {"task", "stop task"}, false},
  };
  platform::FakeCaptureScript script;
  script.pcm = MicPcm(400);  // a stream of about 12 s
  devices_.UseMicrophone(script);
  mgr_.SetClientTask(&liveTask_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UdpSink sink;
    ASSERT_NE(sink.Port(), 0);
    for (const std::string& push : c.pushes) {
      if (push == "task") PushClientTask(sink.Port());
      if (push == "capture") PushCapture(sink.Port());
      if (push == "stop task") PushClientTask(0);
    }
    if (c.streamsOn) {
      // Far more blocks than a stopped stream could still have on the way.
      const size_t sent = sink.Datagrams().size();
      EXPECT_TRUE(sink.WaitForDatagrams(sent + 10));
      PushCapture(0);
    }
    EXPECT_TRUE(mgr_.WaitForSessionsToEnd(5000));
  }
}

TEST_F(ClientTaskMgrMicThreadsTest, DestroyingTheManagerWhileItStreamsEndsEverySession) {
  UdpSink fileSink, liveSink;
  ASSERT_NE(fileSink.Port(), 0);
  ASSERT_NE(liveSink.Port(), 0);
  auto mgr = std::make_unique<VQClientTaskMgr>([] { return std::string("127.0.0.1"); });
  mgr->SetMediaIndexCallback(&ClientLog::MediaIndex);
  mgr->SetClientTask(&mp3_.Task());
  const std::string task = XmlBody("<ClientTask Server=\"" + std::to_string(fileSink.Port()) + "\" />");
  const std::string capture = XmlBody("<CAPTURE Server=\"" + std::to_string(liveSink.Port()) + "\" Samplerate=\"16000\" />");
  const std::string taskData = "ClientTask", captureData = "CAPTURE";
  mgr->OnPush(VQParsedBody(task, taskData));
  mgr->OnPush(VQParsedBody(capture, captureData));
  ASSERT_TRUE(fileSink.WaitForDatagrams(1));
  ASSERT_TRUE(liveSink.WaitForDatagrams(1));
  mgr.reset();  // the sessions still send; under the sanitizers nothing may touch freed memory
  // Every session had ended when the manager went: the microphone is closed.
  EXPECT_EQ(devices_.log->running.load(), 0);
  EXPECT_EQ(devices_.log->closed.load(), devices_.log->opened.load());
}

// A media index callback that holds the session thread until the test lets it go.
struct HeldIndex {
  static void VQ_CALLBACK Callback(int) {
    std::unique_lock<std::mutex> hold(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(hold, [] { return released; });
  }
  static bool WaitEntered() {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::seconds(10), [] { return entered; });
  }
  static void Reset() {
    std::lock_guard<std::mutex> hold(mutex);
    entered = released = false;
  }
  static void Release() {
    std::lock_guard<std::mutex> hold(mutex);
    released = true;
    changed.notify_all();
  }
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline bool entered = false;
  static inline bool released = false;
};

// Counts the session threads that have ended, each once it has let go of everything.
struct SessionThreadEnds {
  static void Hook() {
    std::lock_guard<std::mutex> hold(mutex);
    ++count;
    changed.notify_all();
  }
  static bool WaitFor(int n) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::seconds(10), [n] { return count >= n; });
  }
  static int Count() {
    std::lock_guard<std::mutex> hold(mutex);
    return count;
  }
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline int count = 0;
};

TEST_F(ClientTaskMgrThreadsTest, AMediaIndexCallbackThatOutlastsTheManagerKeepsWhatItsThreadUses) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  HeldIndex::Reset();
  VQSession::SetThreadEndHookForTest(&SessionThreadEnds::Hook);
  const int endedBefore = SessionThreadEnds::Count();
  auto mgr = std::make_unique<VQClientTaskMgr>([] { return std::string("127.0.0.1"); });
  mgr->SetMediaIndexCallback(&HeldIndex::Callback);
  mgr->SetClientTask(&mp3_.Task());
  const std::string task = XmlBody("<ClientTask Server=\"" + std::to_string(sink.Port()) + "\" />");
  const std::string data = "ClientTask";
  mgr->OnPush(VQParsedBody(task, data));
  ASSERT_TRUE(HeldIndex::WaitEntered());  // the end of the file: the host's callback holds the thread
  // The manager goes while the callback runs on; no time limit decides it.
  auto destroyed = std::async(std::launch::async, [&] { mgr.reset(); });
  EXPECT_EQ(destroyed.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the destruction waits for the host's callback";
  HeldIndex::Release();
  destroyed.wait();
  // The thread returns from the host and leaves; under the sanitizers it touches nothing freed.
  EXPECT_TRUE(SessionThreadEnds::WaitFor(endedBefore + 1));
  VQSession::SetThreadEndHookForTest(nullptr);
}

TEST_F(ClientTaskMgrThreadsTest, AThreadInsideTheHostsCallbackHasNotEndedYet) {
  // The manager's destruction does not wait for it, but it still runs library code once
  // the host returns: a wait for every session to end waits for it too.
  HeldIndex::Reset();
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetMediaIndexCallback(&HeldIndex::Callback);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  ASSERT_TRUE(HeldIndex::WaitEntered());  // the end of the file
  PushClientTask(0);
  EXPECT_FALSE(mgr_.WaitForSessionsToEnd(0)) << "a thread in the host's callback counted as ended";
  HeldIndex::Release();
  EXPECT_TRUE(mgr_.WaitForSessionsToEnd(10000));
}

TEST_F(ClientTaskMgrThreadsTest, AFifoIsRefusedAtOnceOnTheHostsRoadAndOnTheServers) {
  audio_test::TempDir dir;
  FifoFile fifo(dir.File("fifo.mp3"));
  ASSERT_TRUE(fifo.made());
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  int played = 0;
  EXPECT_TRUE(fifo.ReturnsWithin([&] { played = mgr_.PlayClientMediaFile(fifo.path().c_str()); }))
      << "the open waited with the manager's lock held";
  EXPECT_EQ(played, -1);

  QWLTask task = mp3_.Task();
  QWLFile row = mp3_.Row();
  std::snprintf(row.path, sizeof row.path, "%s", fifo.path().c_str());
  task.files = &row;
  mgr_.SetClientTask(&task);
  ClientLog::Reset();
  EXPECT_TRUE(fifo.ReturnsWithin([&] { PushClientTask(sink.Port()); })) << "the push waited on the open";
  EXPECT_EQ(ClientLog::States(), (std::vector<int>{4, 0}));
}

TEST_F(ClientTaskMgrThreadsTest, APathLongerThanItsFieldIsRefusedNotCut) {
  audio_test::TempDir dir;
  std::string path = dir.File("");
  path += std::string(255 - path.size() - 4, 'n') + ".mp3";
  ASSERT_EQ(path.size(), 255u);
  audio_test::WriteFile(path, mp3_.FileBytes());
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  EXPECT_EQ(mgr_.PlayClientMediaFile((path + "x").c_str()), -1) << "its first 255 characters name a file";
  EXPECT_EQ(mgr_.PlayClientMediaFile(path.c_str()), 0);

  // The same as the task's row: a file that does not open.
  QWLTask task = mp3_.Task();
  QWLFile row = mp3_.Row();
  std::snprintf(row.path, sizeof row.path, "%sx", path.c_str());
  task.files = &row;
  mgr_.SetClientTask(&task);
  ClientLog::Reset();
  PushClientTask(sink.Port());
  EXPECT_EQ(ClientLog::States(), (std::vector<int>{kVQClientTaskStartFailed, kVQClientTaskStarted}));
  EXPECT_EQ(mgr_.PlayClientMedia(), -1) << "no file stream";
}

// A media index callback that asks, from another thread, for the manager's lock (as a
// waited request that it sends would): whether it got the lock while the callback ran.
struct LockProbe {
  static void VQ_CALLBACK Index(int) {
    if (std::this_thread::get_id() != host) return;  // the session thread's own index
    others.push_back(std::async(std::launch::async, [] { return mgr->SeekOk(1, 99); }));
    if (others.back().wait_for(std::chrono::seconds(10)) == std::future_status::ready)
      ++free;
    else
      ++held;
  }
  static inline VQClientTaskMgr* mgr = nullptr;
  static inline std::thread::id host;
  static inline std::vector<std::future<std::string>> others;
  static inline std::atomic<int> free{0};
  static inline std::atomic<int> held{0};
};

TEST_F(ClientTaskMgrThreadsTest, AMediaIndexThatAControlRaisesReachesTheHostWithoutTheManagersLock) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  LockProbe::mgr = &mgr_;
  LockProbe::host = std::this_thread::get_id();
  LockProbe::others.clear();
  LockProbe::free = 0;
  LockProbe::held = 0;
  mgr_.SetMediaIndexCallback(&LockProbe::Index);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  EXPECT_EQ(mgr_.PlayClientMediaPrev(), 0);  // opens the one file again and reports index 0
  EXPECT_EQ(mgr_.PlayClientMediaNext(), 0);  // the same forwards
  for (std::future<std::string>& other : LockProbe::others) other.wait();
  EXPECT_EQ(LockProbe::free.load(), 2);
  EXPECT_EQ(LockProbe::held.load(), 0);
}

// A callback that has another thread pause the file stream and waits for it, at most
// 10 s: whether the control returned while the callback still ran, and what it gave.
struct ControlProbe {
  static void Probe() {
    others.push_back(std::async(std::launch::async, [] { return mgr->SuspendClientMedia(); }));
    if (others.back().wait_for(std::chrono::seconds(10)) == std::future_status::ready)
      ++returned;
    else
      ++held;
  }
  static void VQ_CALLBACK State(int event) {
    if (event == kVQClientTaskStartFailed) Probe();
  }
  static void VQ_CALLBACK Seek(int, int) { Probe(); }
  static void Reset(VQClientTaskMgr* manager) {
    mgr = manager;
    others.clear();
    returned = 0;
    held = 0;
  }
  static inline VQClientTaskMgr* mgr = nullptr;
  static inline std::vector<std::future<int>> others;
  static inline std::atomic<int> returned{0};
  static inline std::atomic<int> held{0};
};

// No host callback runs under the manager's lock: from inside the seek callback and the
// task-state callback's start failure, a control on another thread returns at once.
TEST_F(ClientTaskMgrThreadsTest, AControlFromAnotherThreadReturnsWhileACallbackWaitsForIt) {
  QWLTask other;
  tasks::InitTask(other);
  other.type = 25;  // cannot start
  struct Case {
    const char* what;
    const QWLTask* task;  // the client task that the "ClientTask" push starts
    const char* seek;     // a "Seek" push after it, or none
    int control;          // what the pause gives
  };
  const Case cases[] = {
      {"the seek callback beside a running stream", &mp3_.Task(), R"(<Seek Data="Helped" Id="4" />)", 0},
      {"event 4 of a start that failed", &other, nullptr, -1},
  };
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetTaskStateCallback(&ControlProbe::State);
  mgr_.SetSeekCallback(&ControlProbe::Seek);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlProbe::Reset(&mgr_);
    mgr_.SetClientTask(c.task);
    PushClientTask(sink.Port());
    if (c.seek) Push("Seek", c.seek);
    ASSERT_EQ(ControlProbe::others.size(), 1u);
    EXPECT_EQ(ControlProbe::returned.load(), 1);
    EXPECT_EQ(ControlProbe::held.load(), 0) << "the callback ran with the manager's lock held";
    EXPECT_EQ(ControlProbe::others.back().get(), c.control);
  }
}

TEST_F(ClientTaskMgrThreadsTest, TheFileControlsReachTheRunningFileSession) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  EXPECT_EQ(mgr_.SuspendClientMedia(), 0);
  EXPECT_EQ(mgr_.PlayClientMedia(), 0);
  EXPECT_EQ(mgr_.PlayClientMediaFileID(1), -1);  // one file only
  EXPECT_EQ(mgr_.PlayClientMediaFile(nullptr), -1);
  const std::string longPath = "/" + std::string(5000, 'p');
  EXPECT_EQ(mgr_.PlayClientMediaFile(longPath.c_str()), -1);
  EXPECT_EQ(mgr_.PlayClientMediaFileID(0), 0);
  ASSERT_TRUE(sink.WaitForDatagrams(1));
}

TEST_F(ClientTaskMgrThreadsTest, AFileFrameThatDidNotAllGoIsReportedOnTheStandardOutput) {
  mgr_.SetClientTask(&mp3_.Task());
  testing::internal::CaptureStdout();
  PushClientTask(ClosedPort(), "TCP");  // the connect fails; the session runs regardless
  EXPECT_TRUE(ClientLog::WaitForIndex(5000));  // the end of the file: every frame was tried
  PushClientTask(0);
  std::fflush(stdout);
  std::string expected;
  for (int i = 0; i < kMp3Frames; ++i) expected += "(417, -1) ";
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

// --- sizes on the stream sockets ---

TEST_F(ClientTaskMgrThreadsTest, UdpStreamsRefuseWhatOneDatagramCannotCarry) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  ASSERT_TRUE(sink.WaitForDatagrams(kMp3Frames));
  const std::vector<char> big(kMaxUdpFrameBytes + 1, 'b');
  EXPECT_EQ(mgr_.SendMedia(big.data(), kMaxUdpFrameBytes + 1), -1);
  EXPECT_EQ(mgr_.SendMedia(big.data(), std::numeric_limits<int>::max()), -1);
  EXPECT_EQ(mgr_.SendMedia(big.data(), 1000), 0);
  ASSERT_TRUE(sink.WaitForDatagrams(kMp3Frames + 1));
  const std::vector<std::string> got = sink.Datagrams();
  EXPECT_EQ(got.size(), static_cast<size_t>(kMp3Frames + 1));  // the refused units never went
  EXPECT_EQ(got.back(), std::string(12, '\0') + std::string(1000, 'b'));
}

TEST_F(ClientTaskMgrThreadsTest, TcpStreamsTakeAnyPositiveLength) {
  TcpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port(), "TCP");
  const std::string frames = mp3_.FrameBytes();
  ASSERT_TRUE(sink.WaitForBytes(frames.size()));
  const std::string big(kMaxUdpFrameBytes + 100, 'b');
  EXPECT_EQ(mgr_.SendMedia(big.data(), static_cast<int>(big.size())), 0);
  ASSERT_TRUE(sink.WaitForBytes(frames.size() + big.size()));
  EXPECT_EQ(sink.Bytes(), frames + big);
}

// --- FEC through the manager ---

TEST_F(ClientTaskMgrThreadsTest, FecPacketsGoFromTheirOwnSocketToTheFileStream) {
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  ASSERT_TRUE(sink.WaitForDatagrams(kMp3Frames));
  const uint16_t mediaPort = sink.LastSenderPort();
  EXPECT_EQ(mgr_.SendFec("unit", 4), 1);
  ASSERT_TRUE(sink.WaitForDatagrams(kMp3Frames + 1));
  const std::string packet = sink.Datagrams().back();
  ASSERT_EQ(packet.size(), 4u + 12u + 1120u);
  int32_t counter = 0;
  std::memcpy(&counter, packet.data(), 4);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(packet.substr(4, 4), std::string("\x10\x50\x00\x0F", 4));  // k 15, w 40, g 4
  EXPECT_EQ(packet.substr(16, 8), std::string("\x04\x00\x00\x00unit", 8));
  EXPECT_NE(sink.LastSenderPort(), mediaPort);
}

// --- the FEC channel on its own ---

// A packet as the coder puts it on the wire: the header of (k 15, w 40, g 4, m 20) with
// sequence number `seq`, then a unit of 1,120 bytes that claims `length` bytes.
Bytes FecSourcePacket(uint32_t seq, int32_t length, uint8_t fill) {
  Bytes packet;
  for (uint32_t word : {15u | 40u << 17 | 4u << 26, seq, 20u})
    for (int shift = 24; shift >= 0; shift -= 8) packet.push_back(static_cast<uint8_t>(word >> shift));
  Bytes unit(VQClientFec::kUnitBytes, fill);
  std::memcpy(unit.data(), &length, sizeof length);
  audio_test::Append(packet, unit);
  return packet;
}

class ClientFecThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(sink_.Port(), 0);
    fec_.SetDestination({0x7F000001, sink_.Port()});
  }
  UdpSink sink_;
  VQClientFec fec_;
};

TEST_F(ClientFecThreadsTest, AGroupOfUnitsGoesOutWithItsRepairsAndRunningNumbers) {
  EXPECT_EQ(fec_.Send("x", 1), 0);  // no encoder yet
  fec_.Reset(1000);
  EXPECT_EQ(fec_.Send("x", 1), 0);  // an encoder, but not for 1,120-byte units
  fec_.Reset(VQClientFec::kUnitBytes);
  EXPECT_EQ(fec_.PacketSize(), 1120);
  EXPECT_EQ(fec_.RepairCount(), 15);
  const std::string data(VQClientFec::kMaxUnitData, 'd');
  EXPECT_EQ(fec_.Send(data.data(), VQClientFec::kMaxUnitData + 1), 0);
  EXPECT_EQ(fec_.Send(data.data(), -1), 0);
  for (int i = 0; i < 21; ++i) EXPECT_EQ(fec_.Send(data.data(), i), 1);
  ASSERT_TRUE(sink_.WaitForDatagrams(36));
  const std::vector<std::string> got = sink_.Datagrams();
  for (int i = 0; i < 36; ++i) {
    ASSERT_EQ(got[i].size(), 1136u) << i;
    int32_t counter = 0;
    std::memcpy(&counter, got[i].data(), 4);
    EXPECT_EQ(counter, i + 1);
  }
  // The 21st unit opens a new group: sequence number 0 again, its length and bytes.
  EXPECT_EQ(got[35].substr(8, 4), std::string(4, '\0'));
  EXPECT_EQ(got[35].substr(16, 4 + 20), std::string("\x14\x00\x00\x00", 4) + std::string(20, 'd'));
}

TEST_F(ClientFecThreadsTest, ADeliveredUnitSendsOnlyTheBytesItsLengthNamesInsideIt) {
  struct Case {
    int32_t length;
    bool sent;
  };
  const Case cases[] = {{5, true}, {0, true}, {1116, true}, {1117, false}, {-1, false}, {1120, false}};
  size_t expected = 0;
  uint32_t seq = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes packet = FecSourcePacket(seq++, c.length, 'p');
    EXPECT_EQ(fec_.Receive(packet.data(), static_cast<int>(packet.size())), static_cast<int>(packet.size()));
    if (!c.sent) continue;
    ++expected;
    ASSERT_TRUE(sink_.WaitForDatagrams(expected));
    EXPECT_EQ(sink_.Datagrams().back(), std::string(static_cast<size_t>(c.length), 'p'));
  }
  // A refused unit sends nothing: a marker sent last is the next datagram.
  const Bytes marker = FecSourcePacket(seq, 1, 'm');
  fec_.Receive(marker.data(), static_cast<int>(marker.size()));
  ASSERT_TRUE(sink_.WaitForDatagrams(expected + 1));
  EXPECT_EQ(sink_.Datagrams().size(), expected + 1);
  EXPECT_EQ(sink_.Datagrams().back(), "m");
}

// --- the player ---

class ClientTaskMgrPlayerThreadsTest : public ClientTaskMgrTest {
 protected:
  FakePlayerInUse player_;
};

TEST_F(ClientTaskMgrPlayerThreadsTest, ABroadcastStartsThePlayerForItsTargetAndAStopEndsIt) {
  Push("BROADCAST", R"(<BROADCAST Server="9000" Samplerate="16000" />)");
  EXPECT_EQ(ClientLog::States(), std::vector<int>{2});
  const std::vector<int> players = process_probe::ChildrenNamed("SoundPlayer.exe");
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(RecordedPlayerArguments(players[0]),
            (std::vector<std::string>{"player", "127.0.0.1", "9000", "1", "0", "16000"}));
  Push("BROADCAST", R"(<BROADCAST Server="0" />)");
  EXPECT_EQ(ClientLog::States(), (std::vector<int>{2, 3}));
  EXPECT_TRUE(process_probe::WaitUntil([&] { return process_probe::IsGone(players[0]); }));
}

}  // namespace

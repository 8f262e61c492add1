// The client task end to end, through the exports on a centre online against the test
// peer on the real clock: the server's pushes start MP3 file streams over UDP and TCP,
// the microphone over UDP, and the player; the sinks on 127.0.0.1 check every byte; the
// host's controls, sends and requests run while a stream runs; the centre goes while one
// runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../audio/audio_test_util.h"
#include "../audio/capture_test_util.h"
#include "audio/file_window.h"
#include "center/centre_test_util.h"
#include "managercenter.h"
#include "media/media_socket.h"
#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "support/fake_player.h"
#include "support/fifo_file.h"
#include "support/ima_adpcm_wav.h"
#include "support/media_sinks.h"
#include "support/process_probe.h"

namespace {

using audio_test::Bytes;
using centretest::EventLog;
using centretest::WaitFor;

constexpr uint32_t k128kFrame = 0xFFFB90C4;  // 417 bytes, 26,122 us
constexpr uint32_t k320kFrame = 0xFFFBE2C4;  // with padding: 1,045 bytes
constexpr int kBusy = 2;  // a request refused while another waits for its reply

// What the host's callbacks saw, in order.
EventLog& StateLog() {
  static EventLog log;
  return log;
}
std::atomic<int> g_indexCalls{0};
std::atomic<int> g_lastIndex{-1};

void VQ_CALLBACK OnState(int event) { StateLog().Add(std::to_string(event)); }
void VQ_CALLBACK OnIndex(int index) {
  g_lastIndex = index;
  ++g_indexCalls;
}

// An MP3 file of `count` frames between an ID3v2 tag and a closing ID3v1 tag; `frames`
// receives the frames, `audio` the bytes from the first frame to the end of the last.
struct Mp3File {
  std::vector<Bytes> frames;
  Bytes audio;
  std::string path;

  Mp3File(const audio_test::TempDir& dir, int count) : path(dir.File("task.mp3")) {
    Bytes file = audio_test::Id3v2Tag(300);
    for (int k = 0; k < count; ++k) {
      frames.push_back(k % 3 == 2 ? audio_test::Frame(k320kFrame, 1045, k) : audio_test::Frame(k128kFrame, 417, k));
      audio_test::Append(audio, frames.back());
    }
    audio_test::Append(file, audio);
    audio_test::Append(file, audio_test::Id3v1Tag());
    audio_test::WriteFile(path, file);
  }
};

// A client task of type 26 playing one file.
struct FileTask {
  QWLFile file = {};
  QWLTask task = {};
  explicit FileTask(const std::string& path) {
    task.type = 26;
    task.id = 3;
    std::snprintf(file.path, sizeof file.path, "%s", path.c_str());
    task.files = &file;
    task.file_count = 1;
  }
};

std::string StreamPush(const std::string& command, int port, const std::string& extra = std::string()) {
  return qwlpeer::BuildPush(
      "SET", {{"Data", command}},
      qwlpeer::XmlBody("<" + command + " Server=\"" + std::to_string(port) + "\" Format=\"0\"" + extra + " />"));
}

// A look at /proc: reading the entry of a process that ends meanwhile may throw, which
// counts as "not yet" for a test that waits.
template <class Look>
bool ProcSays(Look look) {
  try {
    return look();
  } catch (const std::exception&) {
    return false;
  }
}

std::string WithUploadHeader(const Bytes& frame) { return std::string(12, '\0') + std::string(frame.begin(), frame.end()); }

// A centre online against the peer, on the real clock. The peer answers every request
// "200 OK", and the END of a client task "400 Error".
class OnlineCentre {
 public:
  OnlineCentre() {
    peer.SetRequestHandler([](const qwlpeer::Received& r) {
      const int cseq = r.message.CSeq();
      return std::vector<std::string>{r.message.Method() == "END" ? qwlpeer::BuildErrorReply(cseq)
                                                                  : qwlpeer::BuildOkReply(cseq)};
    });
    h = centretest::NewCentreFor(peer);
  }
  ~OnlineCentre() {
    if (!h) return;
    stopRunSystem(h);
    EXPECT_TRUE(centretest::WaitUntilGone(h));
  }
  OnlineCentre(const OnlineCentre&) = delete;
  OnlineCentre& operator=(const OnlineCentre&) = delete;

  // Runs it (its callbacks registered first) and waits until it is online and its first
  // heartbeat has been answered, so that no request of a test finds it busy (the next
  // heartbeat comes 20 s later).
  bool Run() {
    return h && runSystem(h) == 0 && WaitFor([&] { return getSystemStauts(h) == 2; }) &&
           peer.WaitForMethod("ONLINE", 5000) &&
           WaitFor([&] { return getDataList(h, VQ_DATA_MEDIA_DIR) != kBusy; });
  }
  bool Push(const std::string& text) { return peer.Send(0, text); }

  qwlpeer::TestPeer peer;
  VQCenterHandle h = nullptr;
};

class CentreClientMediaThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    StateLog().Clear();
    g_indexCalls = 0;
    g_lastIndex = -1;
    ASSERT_NE(h_, nullptr);
    ASSERT_EQ(setCallbackHandle(h_, VQ_CB_CLIENT_TASK_STATE, reinterpret_cast<void*>(&OnState)), 0);
    ASSERT_EQ(setCallbackHandle(h_, VQ_CB_CLIENT_MEDIA_INDEX, reinterpret_cast<void*>(&OnIndex)), 0);
    ASSERT_TRUE(centre_.Run());
  }

  // The state events so far, once `count` of them came.
  std::vector<std::string> States(size_t count) {
    WaitFor([&] { return StateLog().Events().size() >= count; });
    return StateLog().Events();
  }
  void Push(const std::string& text) { ASSERT_TRUE(centre_.Push(text)); }

  // The host hands its client task over and the server starts it on `port`.
  void StartFileTask(FileTask& task, int port, const std::string& extra = std::string()) {
    ASSERT_EQ(updateData(h_, VQ_DATA_CLIENT_TASK, &task.task), 0);
    Push(StreamPush("ClientTask", port, extra));
    ASSERT_EQ(States(1), std::vector<std::string>{"0"});
  }

  // A task of about ten seconds, streaming to its sink once StartLongStream returned.
  struct LongStream {
    explicit LongStream(const audio_test::TempDir& dir) : mp3(dir, 400), task(mp3.path) {}
    Mp3File mp3;
    FileTask task;
    UdpSink sink;
  };
  void StartLongStream(LongStream& stream) {
    StartFileTask(stream.task, stream.sink.Port());
    ASSERT_TRUE(stream.sink.WaitForDatagrams(1));
  }

  audio_test::TempDir dir_;
  OnlineCentre centre_;
  VQCenterHandle& h_ = centre_.h;
};

TEST_F(CentreClientMediaThreads, AFileTaskStreamsEachFrameAsOneDatagramBehindTwelveZeroBytes) {
  const Mp3File mp3(dir_, 7);
  FileTask task(mp3.path);
  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  StartFileTask(task, sink.Port());

  ASSERT_TRUE(sink.WaitForDatagrams(mp3.frames.size()));
  const std::vector<std::string> got = sink.Datagrams();
  for (size_t k = 0; k < mp3.frames.size(); ++k) EXPECT_EQ(got[k], WithUploadHeader(mp3.frames[k])) << "frame " << k;
  // At the end of the file the host hears media index 0, and the stream stays on it.
  EXPECT_TRUE(WaitFor([] { return g_indexCalls > 0; }));
  EXPECT_EQ(g_lastIndex, 0);

  // The host's own media goes the same way.
  const char own[] = "host media";
  ASSERT_EQ(SendClientCaptureData(h_, own, 10), 0);
  ASSERT_TRUE(sink.WaitForDatagrams(mp3.frames.size() + 1));
  EXPECT_EQ(sink.Datagrams().back(), std::string(12, '\0') + "host media");
  // More than one datagram can carry is refused.
  const std::string tooLong(kMaxUdpFrameBytes + 1, 'x');
  EXPECT_EQ(SendClientCaptureData(h_, tooLong.data(), static_cast<int>(tooLong.size())), -1);

  // The server stops it.
  Push(StreamPush("ClientTask", 0));
  EXPECT_EQ(States(2), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(PlayClientMedia(h_), -1);
}

TEST_F(CentreClientMediaThreads, TheHostMayFreeItsFileRowsOnceItHandedTheTaskOver) {
  const Mp3File mp3(dir_, 4);
  auto rows = std::make_unique<QWLFile[]>(1);
  std::snprintf(rows[0].path, sizeof rows[0].path, "%s", mp3.path.c_str());
  QWLTask task = {};
  task.type = 26;
  task.files = rows.get();
  task.file_count = 1;
  ASSERT_EQ(updateData(h_, VQ_DATA_CLIENT_TASK, &task), 0);
  rows.reset();
  task.files = nullptr;

  UdpSink sink;
  Push(StreamPush("ClientTask", sink.Port()));
  ASSERT_TRUE(sink.WaitForDatagrams(mp3.frames.size()));
  EXPECT_EQ(sink.Datagrams().back(), WithUploadHeader(mp3.frames.back()));
}

TEST_F(CentreClientMediaThreads, OverTcpTheStreamIsTheFilesBytesFromTheFirstFrameToTheLastWholeOne) {
  const Mp3File mp3(dir_, 8);
  FileTask task(mp3.path);
  TcpSink sink;
  ASSERT_NE(sink.Port(), 0);
  StartFileTask(task, sink.Port(), " SocketMode=\"TCP\"");
  ASSERT_TRUE(sink.WaitForBytes(mp3.audio.size()));
  EXPECT_EQ(sink.Bytes(), std::string(mp3.audio.begin(), mp3.audio.end()));
  EXPECT_EQ(sink.Connections(), 1);
}

TEST_F(CentreClientMediaThreads, TheHostsControlsActOnTheRunningFileStream) {
  LongStream stream(dir_);
  StartLongStream(stream);
  EXPECT_EQ(SuspendClientMedia(h_), 0);
  EXPECT_EQ(PlayClientMedia(h_), 0);
  EXPECT_EQ(PlayClientMediaFileID(h_, 0), 0);
  EXPECT_EQ(PlayClientMediaFileID(h_, 1), -1);  // one file only
  EXPECT_EQ(PlayClientMediaFile(h_, stream.mp3.path.c_str()), 0);
  EXPECT_EQ(PlayClientMediaFile(h_, dir_.File("missing.mp3").c_str()), -1);
}

TEST_F(CentreClientMediaThreads, EndingTheTaskStopsItsStreamAlthoughTheServerRefusesTheEnd) {
  LongStream stream(dir_);
  StartLongStream(stream);
  ASSERT_EQ(PlayClientMedia(h_), 0);  // a file stream runs

  EXPECT_EQ(updateData(h_, VQ_DATA_CLIENT_TASK_END, &stream.task.task), 1);
  EXPECT_EQ(PlayClientMedia(h_), -1);
  EXPECT_EQ(SuspendClientMedia(h_), -1);
}

TEST_F(CentreClientMediaThreads, ACapturePushStreamsTheMicrophoneAsAdpcmBlocks) {
  REQUIRE_COMMAND("sox");
  constexpr int kBlocks = 12;
  // A tone well inside full scale, so that no decoder's clamp comes into play.
  const std::vector<int16_t> pcm = audio_test::Sine(kBlocks * kImaAdpcmBlockSamples, 440, 12000, 16000);
  capture_test::FakeDevices devices;
  platform::FakeCaptureScript script;
  script.pcm.assign(pcm.begin(), pcm.end());
  devices.UseMicrophone(script);

  UdpSink sink;
  Push(StreamPush("CAPTURE", sink.Port(), " Samplerate=\"16000\""));
  ASSERT_TRUE(sink.WaitForDatagrams(kBlocks));
  Bytes payloads;
  for (const std::string& datagram : sink.Datagrams()) {
    ASSERT_EQ(datagram.size(), 268u);
    EXPECT_EQ(datagram.substr(0, 12), std::string(12, '\0'));
    payloads.insert(payloads.end(), datagram.begin() + 12, datagram.end());
  }
  EXPECT_TRUE(payloads == capture_test::ExpectedAdpcm(pcm));
  EXPECT_EQ(States(1), std::vector<std::string>{"0"});

  // sox decodes the stream to the samples of the library's decoder.
  const std::vector<int16_t> ours = capture_test::DecodeAdpcm(payloads);
  ASSERT_GT(*std::min_element(ours.begin(), ours.end()), -32768);
  audio_test::WriteFile(dir_.File("stream.wav"), ImaAdpcmWavFile(payloads, 16000));
  ASSERT_EQ(audio_test::Run("sox " + audio_test::Quoted(dir_.File("stream.wav")) + " -t raw -e signed -b 16 -L " +
                            audio_test::Quoted(dir_.File("stream.raw"))),
            0);
  Bytes expected;
  for (int16_t s : ours) audio_test::PutLe16(expected, static_cast<uint16_t>(s));
  EXPECT_TRUE(audio_test::ReadFile(dir_.File("stream.raw")) == expected);

  Push(StreamPush("CAPTURE", 0, " Samplerate=\"16000\""));
  EXPECT_EQ(States(2), (std::vector<std::string>{"0", "1"}));
}

TEST_F(CentreClientMediaThreads, ABroadcastStartsThePlayerWithItsArgumentsAndASecondEndsTheFirst) {
  FakePlayerInUse fake;
  const std::string player = "SoundPlayer.exe";

  Push(StreamPush("BROADCAST", 9000, " Samplerate=\"32000\""));
  ASSERT_EQ(States(1), std::vector<std::string>{"2"});
  std::vector<int> first;
  ASSERT_TRUE(WaitFor([&] { return ProcSays([&] { return (first = process_probe::ChildrenNamed(player)).size() == 1; }); }));
  EXPECT_EQ(RecordedPlayerArguments(first[0]),
            (std::vector<std::string>{"player", "127.0.0.1", "9000", "1", "0", "32000"}));

  Push(StreamPush("BROADCAST", 9002, " Samplerate=\"16000\""));
  ASSERT_EQ(States(2), (std::vector<std::string>{"2", "2"}));
  EXPECT_TRUE(WaitFor([&] { return ProcSays([&] { return process_probe::IsGone(first[0]); }); }));
  std::vector<int> second;
  ASSERT_TRUE(WaitFor([&] { return ProcSays([&] { return (second = process_probe::ChildrenNamed(player)).size() == 1; }); }));
  EXPECT_NE(second[0], first[0]);
  EXPECT_EQ(RecordedPlayerArguments(second[0]),
            (std::vector<std::string>{"player", "127.0.0.1", "9002", "1", "0", "16000"}));

  Push(StreamPush("BROADCAST", 0));
  EXPECT_EQ(States(3), (std::vector<std::string>{"2", "2", "3"}));
  EXPECT_TRUE(WaitFor([&] { return ProcSays([&] { return process_probe::IsGone(second[0]); }); }));
}

TEST_F(CentreClientMediaThreads, TheStateCallbackSeesStartStopPlayerStartPlayerStopInOrder) {
  FakePlayerInUse fake;
  const Mp3File mp3(dir_, 5);
  FileTask task(mp3.path);
  UdpSink sink;
  StartFileTask(task, sink.Port());
  Push(StreamPush("ClientTask", 0));
  Push(StreamPush("BROADCAST", 9000, " Samplerate=\"32000\""));
  Push(StreamPush("BROADCAST", 0));
  EXPECT_EQ(States(4), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST_F(CentreClientMediaThreads, AFifoAsAMediaFileStallsNeitherTheHostNorTheRunThreadNorTheStop) {
  FifoFile fifo(dir_.File("fifo.mp3"));
  ASSERT_TRUE(fifo.made());
  LongStream stream(dir_);
  StartLongStream(stream);
  // The host's road: a file stream asked to play the FIFO.
  int played = 0;
  EXPECT_TRUE(fifo.ReturnsWithin([&] { played = PlayClientMediaFile(h_, fifo.path().c_str()); }));
  EXPECT_EQ(played, -1);
  // The server's road: a task whose file is the FIFO, started on the run thread.
  FileTask task(fifo.path());
  ASSERT_EQ(updateData(h_, VQ_DATA_CLIENT_TASK, &task.task), 0);
  Push(StreamPush("ClientTask", stream.sink.Port()));
  EXPECT_EQ(States(3), (std::vector<std::string>{"0", "4", "0"}));
  EXPECT_NE(getDataList(h_, VQ_DATA_MEDIA_DIR), 4) << "the run thread answers (4: no reply in time)";
  ASSERT_EQ(stopRunSystem(h_), 0);
  EXPECT_TRUE(centretest::WaitUntilGone(h_));
  h_ = nullptr;
}

// A file of 64 GiB of zeros that costs no disk: a regular file with no frame in it.
std::string HugeFileOfZeros(const audio_test::TempDir& dir) {
  const std::string path = dir.File("zeros.mp3");
  std::ofstream(path).close();
  std::filesystem::resize_file(path, uint64_t{64} << 30);
  return path;
}

// The server answers getServerName with a name from now on.
void AnswerMachineName(qwlpeer::TestPeer& peer) {
  peer.SetRequestHandler([](const qwlpeer::Received& r) {
    const int cseq = r.message.CSeq();
    return std::vector<std::string>{r.message.Method() == "END"
                                        ? qwlpeer::BuildErrorReply(cseq)
                                        : qwlpeer::BuildOkReply(cseq, {}, qwlpeer::XmlBody("<MachineName name=\"srv\" />"))};
  });
}

// getServerName from this thread: 0 when the run thread dispatched the answer in time.
int AskServerName(VQCenterHandle h) {
  char* name = nullptr;
  const int result = getServerName(h, &name, 0);
  std::free(name);
  return result;
}

// However long the file, the search for its first frame is bounded: the host's call ends
// at once, the run thread dispatches a push for the manager and another request's answer
// meanwhile, and the stop ends the centre within its bound.
TEST_F(CentreClientMediaThreads, AHugeFileWithoutAFrameHoldsNeitherTheHostNorTheRunThreadNorTheStop) {
  const std::string zeros = HugeFileOfZeros(dir_);
  AnswerMachineName(centre_.peer);
  const Mp3File mp3(dir_, 400);
  FileTask task(mp3.path);
  TcpSink sink;
  ASSERT_NE(sink.Port(), 0);
  StartFileTask(task, sink.Port(), " SocketMode=\"TCP\"");
  ASSERT_TRUE(sink.WaitForBytes(1));

  std::future<int> played = std::async(std::launch::async, [&] { return PlayClientMediaFile(h_, zeros.c_str()); });
  // The manager's own push needs its lock on the run thread.
  Push(qwlpeer::BuildPush("SET", {{"Data", "Seek"}}, qwlpeer::XmlBody("<Seek Data=\"Helped\" Id=\"5\" />")));
  EXPECT_EQ(AskServerName(h_), 0);
  ASSERT_EQ(played.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(played.get(), -1);
  EXPECT_EQ(PlayClientMedia(h_), 0) << "the stream runs on";
  ASSERT_EQ(stopRunSystem(h_), 0);
  EXPECT_TRUE(centretest::WaitUntilGone(h_));
  h_ = nullptr;
}

// The same file as the task's row, started by the server's push on the run thread.
TEST_F(CentreClientMediaThreads, AHugeFileWithoutAFrameAsTheTasksRowHoldsNeitherTheRunThreadNorTheStop) {
  const std::string zeros = HugeFileOfZeros(dir_);
  AnswerMachineName(centre_.peer);
  FileTask task(zeros);
  ASSERT_EQ(updateData(h_, VQ_DATA_CLIENT_TASK, &task.task), 0);
  TcpSink sink;
  ASSERT_NE(sink.Port(), 0);
  Push(StreamPush("ClientTask", sink.Port(), " SocketMode=\"TCP\""));
  EXPECT_EQ(AskServerName(h_), 0);
  EXPECT_EQ(States(2), (std::vector<std::string>{"4", "0"}));
  EXPECT_EQ(PlayClientMedia(h_), -1) << "no file stream";
  ASSERT_EQ(stopRunSystem(h_), 0);
  EXPECT_TRUE(centretest::WaitUntilGone(h_));
  h_ = nullptr;
}

// A task of 65,536 rows: a long MP3 file first, then 65,535 rows naming one file of
// 1 MiB of zeros, which holds no frame: a step to the next file tries every row.
struct ManyRowsTask {
  static constexpr size_t kRows = 65536;
  ManyRowsTask(const audio_test::TempDir& dir, const std::string& mp3) : rows(kRows) {
    const std::string zeros = dir.File("zeros.mp3");
    std::ofstream(zeros).close();
    std::filesystem::resize_file(zeros, uint64_t{1} << 20);
    for (size_t i = 0; i < kRows; ++i)
      std::snprintf(rows[i].path, sizeof rows[i].path, "%s", (i == 0 ? mp3 : zeros).c_str());
    task.type = 26;
    task.files = rows.data();
    task.file_count = kRows;
  }
  std::vector<QWLFile> rows;
  QWLTask task = {};
};

// While a host thread's step walks the rows, the run thread dispatches a push for the
// manager and another request's answer, and the stop ends the walk and the centre within
// their bounds.
TEST_F(CentreClientMediaThreads, AStepThroughManyRowsWithoutAFrameHoldsNeitherTheRunThreadNorTheStop) {
  AnswerMachineName(centre_.peer);
  LongStream stream(dir_);
  ManyRowsTask rows(dir_, stream.mp3.path);
  ASSERT_EQ(updateData(h_, VQ_DATA_CLIENT_TASK, &rows.task), 0);
  Push(StreamPush("ClientTask", stream.sink.Port()));
  ASSERT_EQ(States(1), std::vector<std::string>{"0"});
  ASSERT_TRUE(stream.sink.WaitForDatagrams(1));

  // What the step read, on its own thread: at most 1 MiB for each row it tried.
  std::future<uint64_t> next = std::async(std::launch::async, [&] {
    const uint64_t before = FileWindow::BytesReadOnThisThread();
    PlayClientMediaNext(h_);
    return FileWindow::BytesReadOnThisThread() - before;
  });
  ASSERT_EQ(next.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "the walk is under way";
  // The manager's own push needs its lock on the run thread, before the answer.
  Push(qwlpeer::BuildPush("SET", {{"Data", "Seek"}}, qwlpeer::XmlBody("<Seek Data=\"Helped\" Id=\"5\" />")));
  EXPECT_EQ(AskServerName(h_), 0);
  EXPECT_EQ(next.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "answered during the walk";
  ASSERT_EQ(stopRunSystem(h_), 0);
  EXPECT_TRUE(centretest::WaitUntilGone(h_));
  h_ = nullptr;
  EXPECT_LT(next.get(), (ManyRowsTask::kRows - 1) << 20) << "the stop ended the walk before it tried every row";
}

TEST_F(CentreClientMediaThreads, TheCentreGoesWhileAStreamRunsAndNoSessionThreadOutlivesIt) {
  LongStream stream(dir_);
  StartLongStream(stream);

  ASSERT_EQ(uninitNetSystem(h_), 0);
  ASSERT_TRUE(centretest::WaitUntilGone(h_));
  h_ = nullptr;
  // The deletion waited for the session's thread: nothing is sent any more.
  const size_t sent = stream.sink.Datagrams().size();
  EXPECT_FALSE(stream.sink.WaitForDatagrams(sent + 1, 200));
}

// Tests of host threads beside the centre's own, on a centre online from the start.
class CentreClientMediaConcurrent : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(centre_.Run()); }
  audio_test::TempDir dir_;
  OnlineCentre centre_;
};

// The fourteen exports from several host threads while a file stream runs and the server
// pushes help requests: nothing races, and every result is one the export may give.
TEST_F(CentreClientMediaConcurrent, EveryExportWhileAStreamRuns) {
  const Mp3File mp3(dir_, 200);
  FileTask task(mp3.path);
  const VQCenterHandle h = centre_.h;
  ASSERT_EQ(updateData(h, VQ_DATA_CLIENT_TASK, &task.task), 0);
  UdpSink sink;
  ASSERT_TRUE(centre_.Push(StreamPush("ClientTask", sink.Port())));
  ASSERT_TRUE(sink.WaitForDatagrams(1));

  std::atomic<bool> stop{false};
  std::atomic<int> unexpected{0};
  auto expect = [&](int result, std::initializer_list<int> allowed) {
    if (std::find(allowed.begin(), allowed.end(), result) == allowed.end()) ++unexpected;
  };
  auto host = [&](int seekId) {
    int ids[] = {3, 5, 9};
    const char data[] = "0123456789";
    while (!stop) {
      expect(PlayClientMedia(h), {0});
      expect(SuspendClientMedia(h), {0});
      expect(PlayClientMedia(h), {0});
      expect(PlayClientMediaNext(h), {0});
      expect(PlayClientMediaPrev(h), {0});
      expect(PlayClientMediaFileID(h, 0), {0});
      expect(PlayClientMediaFile(h, mp3.path.c_str()), {0});
      expect(SendClientCaptureData(h, data, 10), {0});
      expect(sendClientBroadcastData(h, data, 10), {0});
      expect(Call(h, seekId), {0, 2});
      expect(SeekOk(h, seekId), {0, 2, -1});
      expect(SeekCancel(h, seekId), {0, 2, -1});
      expect(micBroadcast(h, 2, ids, 3), {0, 2});
      expect(micCall(h, 2, 8), {0, 2});
      expect(setTaskTerminalVolumn(h, ids, 3, 40), {0, 2});
    }
  };
  std::thread a(host, 7), b(host, 8);
  for (int i = 0; i < 20; ++i) {
    const std::string element = "<Seek Data=\"Helped\" Id=\"" + std::to_string(20 + i) + "\" />";
    ASSERT_TRUE(centre_.Push(qwlpeer::BuildPush("SET", {{"Data", "Seek"}}, qwlpeer::XmlBody(element))));
  }
  // Until the stream has sent its frames of half a second meanwhile.
  EXPECT_TRUE(sink.WaitForDatagrams(40, 10000));
  stop = true;
  a.join();
  b.join();
  EXPECT_EQ(unexpected, 0);
}

// A host thread that reads its client task while another hands it over never sees the
// file count change (a write there would also be a race for the thread sanitizer).
TEST_F(CentreClientMediaConcurrent, TheHostsFileCountNeverChangesDuringTheUpdate) {
  const Mp3File mp3(dir_, 3);
  FileTask task(mp3.path);

  std::atomic<bool> done{false};
  std::atomic<int> changed{0};
  std::thread reader([&] {
    const volatile uint32_t* count = &task.task.file_count;
    const QWLFile* const volatile* files = &task.task.files;
    while (!done) {
      if (*count != 1 || *files != &task.file) ++changed;
    }
  });
  for (int i = 0; i < 50; ++i) EXPECT_EQ(updateData(centre_.h, VQ_DATA_CLIENT_TASK, &task.task), 0);
  done = true;
  reader.join();
  EXPECT_EQ(changed, 0);
}

}  // namespace

// The client task manager driven as the centre drives it: the server's "ClientTask",
// "Seek", "BROADCAST" and "CAPTURE" pushes (and pushes of other names) handed to OnPush
// as parsed bodies, between the host's calls (the client task, the play controls, the
// seek requests, its own media). The streams run on their session threads against the
// fake microphone and sound output, into a UDP and a TCP sink; "BROADCAST" starts a
// stand-in player. Everything runs in a network namespace of the process's own, so no
// port that an input names can reach another program.
//
// Input: lines. A line "<Data> <body>" is a push (the body after its XML declaration);
// a line of a lower-case word is a host call:
//   task TYPE ELM SAMPLE INDEX ROWS IDS FILE   the client task, ROWS file rows naming FILE
//   call|ok|cancel|drop ID                      the seek requests
//   play|pause|next|prev|stop, index N          the controls of the file session
//   file FILE [N]                               play FILE, with N characters more on its path
//   send|live|fec N                             N bytes of the host's own media
//   server TEXT, host TEXT                      the connection's and the set server host
//   wait                                        up to 20 ms for a media index
//   repeat N LINE                               LINE N times, "#" in it the count (1..N)
// Only the seek steps may come by the ten thousand; the others take a bounded share of
// work each (more for a task of many rows), so that no input runs for long.
// "$udp" and "$tcp" in a line stand for the ports of the sinks. FILE is one of the files
// of the harness (a.mp3, long: an MP3 at a path of 255 characters and one at that path
// with an "x" more, empty, dir, missing, fifo, full: a path field of 260 bytes without
// its end) or a path as it is.
//
// Checked besides the sanitizers: each push reports exactly the events that its name
// allows, on the thread that handled it; the seek requests are whole requests for their
// id; media indexes name a file row; a path longer than 255 characters plays nothing;
// once the manager is gone no device is open and no session runs.
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz_check.h"
#include "managers/msg_check.h"
#include "managers/task_record.h"
#include "media/client_task_mgr.h"
#include "media/play_session.h"
#include "net/command_request.h"
#include "platform/fake_audio_devices.h"
#include "support/media_sinks.h"

namespace {

using fuzz::Require;

// Beyond every cap of the library's lists (65,536), within the fuzzer's memory limit.
constexpr long kMostRows = 100000;
constexpr long kMostRepeats = 100000;
constexpr long kMostRepeatedBytes = 8000000;  // of one repeat's lines together
// Seek pushes and requests go up to kMostRepeats. Every other step starts threads or
// processes or walks the client task's rows: each costs kStepWork and one more for
// every kRowsPerWork rows of the task, from kWorkPerInput; and an input waits at most
// kMostWaits times.
constexpr long kWorkPerInput = 3000;
constexpr long kStepWork = 10;
constexpr long kRowsPerWork = 100;
constexpr int kMostWaits = 10;
constexpr long kMostBytes = 70000;  // beyond what one datagram carries
constexpr size_t kMostText = 5000;

// --- the network of the process ---

bool WriteText(const char* path, const std::string& text) {
  std::ofstream out(path);
  return static_cast<bool>(out << text);
}

// A network namespace with only the loopback, up. False when none can be had.
bool PrivateNetwork() {
  if (unshare(CLONE_NEWNET) != 0) {
    const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    WriteText("/proc/self/setgroups", "deny");
    if (!WriteText("/proc/self/uid_map", "0 " + uid + " 1") || !WriteText("/proc/self/gid_map", "0 " + gid + " 1"))
      return false;
  }
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  ifreq request{};
  std::strcpy(request.ifr_name, "lo");
  bool up = ioctl(s, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP;
  up = up && ioctl(s, SIOCSIFFLAGS, &request) == 0;
  close(s);
  return up;
}

// --- the files that the tasks and the controls name ---

std::vector<uint8_t> Mp3File() {
  constexpr uint32_t kHeader = 0xFFFB90C4;  // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 417 bytes
  std::vector<uint8_t> file;
  for (int frame = 0; frame < 4; ++frame) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(kHeader >> shift));
    for (int i = 4; i < 417; ++i) file.push_back(static_cast<uint8_t>(frame * 31 + i));
  }
  return file;
}

class MediaFiles {
 public:
  MediaFiles() {
    char pattern[] = "/tmp/fuzz_client_pushesXXXXXX";
    Require(mkdtemp(pattern) != nullptr);
    dir_ = pattern;
    Write(dir_ + "/a.mp3", Mp3File());
    const std::string head = dir_ + "/";
    long_ = head + std::string(255 - head.size() - 4, 'n') + ".mp3";
    Require(long_.size() == 255);
    Write(long_, Mp3File());
    // Also an MP3 at one character more, so that only the length refuses that path.
    Write(long_ + "x", Mp3File());
    Write(dir_ + "/empty", {});
    std::filesystem::create_directory(dir_ + "/dir");
    Require(mkfifo((dir_ + "/fifo").c_str(), 0600) == 0);
  }
  ~MediaFiles() { std::filesystem::remove_all(dir_); }

  // The path that a FILE word names.
  std::string Path(const std::string& name) const {
    if (name == "long") return long_;
    if (name == "a.mp3" || name == "empty" || name == "dir" || name == "missing" || name == "fifo")
      return dir_ + "/" + name;
    return name;
  }

 private:
  static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out));
  }

  std::string dir_;
  std::string long_;
};

// --- what the host's callbacks saw ---

struct Seen {
  static void VQ_CALLBACK State(int event) {
    Require(event >= 0 && event <= 4);
    if (std::this_thread::get_id() != runThread) return;
    std::lock_guard<std::mutex> hold(mutex);
    states.push_back(event);
  }
  static void VQ_CALLBACK Seek(int event, int id) {
    // Only a "Seek" push, handled on the run thread, tells of a seek.
    Require(std::this_thread::get_id() == runThread && event >= 5 && event <= 8 && id > 0);
    std::lock_guard<std::mutex> hold(mutex);
    seeks.push_back(event);
  }
  static void VQ_CALLBACK MediaIndex(int index) {
    Require(index >= 0 && index < std::max(1L, mostRows.load()));
    std::lock_guard<std::mutex> hold(mutex);
    ++indexes;
    indexed.notify_all();
  }
  static void VQ_CALLBACK LiveAudio(short* pcm, int bytes) {
    Require(pcm != nullptr && bytes > 0 && bytes <= 4096);
    fuzz::Touch(pcm, static_cast<size_t>(bytes));
  }
  static void Clear() {
    std::lock_guard<std::mutex> hold(mutex);
    states.clear();
    seeks.clear();
  }
  static void WaitForIndex() {
    std::unique_lock<std::mutex> hold(mutex);
    const int before = indexes;
    indexed.wait_for(hold, std::chrono::milliseconds(20), [&] { return indexes != before; });
  }

  static inline std::thread::id runThread;
  static inline std::atomic<long> mostRows{0};  // of every client task set so far
  static inline std::mutex mutex;
  static inline std::condition_variable indexed;
  static inline std::vector<int> states;  // of the run thread
  static inline std::vector<int> seeks;
  static inline int indexes = 0;
};

// The events that one push may report on the run thread.
void CheckEvents(const std::string& data) {
  std::lock_guard<std::mutex> hold(Seen::mutex);
  const std::vector<int>& states = Seen::states;
  if (data == "ClientTask" || data == "CAPTURE") {
    // Nothing (no such element), a stop, a start, or a failed start and then the start.
    const bool stop = states == std::vector<int>{1}, start = states == std::vector<int>{0};
    Require(states.empty() || stop || start || states == std::vector<int>{4, 0});
  } else if (data == "BROADCAST") {
    Require(states.size() <= 1 && (states.empty() || states[0] == 2 || states[0] == 3));
  } else {
    Require(states.empty());
  }
  Require(Seen::seeks.size() <= (data == "Seek" ? 1u : 0u));
}

// A seek request: empty, or "SET" with Data "Seek", this CSeq and a ContextLength that
// counts the body, which names the state and the id.
void CheckSeekRequest(const std::string& text, int cseq, const char* state, int id) {
  if (text.empty()) return;
  const std::string head = "SET QWL/1.0\r\nData: Seek\r\nCSeq: " + std::to_string(cseq) + "\r\nContextLength: ";
  Require(text.compare(0, head.size(), head) == 0);
  const size_t blank = text.find("\r\n\r\n");
  Require(blank != std::string::npos);
  const std::string body = text.substr(blank + 4);
  Require(text.substr(head.size(), blank - head.size()) == std::to_string(body.size()));
  Require(body == std::string(VQCommandRequest::kXmlDeclaration) + "<Seek Data=\"" + state + "\" Id=\"" +
                      std::to_string(id) + "\" />");
}

// --- one input ---

long Number(const std::string& word, long low, long high) {
  const long n = std::strtol(word.c_str(), nullptr, 10);
  return std::clamp(n, low, high);
}

std::string Replace(std::string text, std::string_view what, const std::string& with) {
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
  return text;
}

class Run {
 public:
  Run(const MediaFiles& files, bool ownNetwork)
      : files_(files),
        own_network_(ownNetwork),
        mgr_(std::make_unique<VQClientTaskMgr>([this] { return server_; })) {
    mgr_->SetTaskStateCallback(&Seen::State);
    mgr_->SetSeekCallback(&Seen::Seek);
    mgr_->SetMediaIndexCallback(&Seen::MediaIndex);
    mgr_->SetLiveAudioCallback(&Seen::LiveAudio);
  }

  // False when the line was left out: no work was left for it.
  bool Line(std::string line, bool repeated) {
    line = Replace(Replace(line, "$udp", std::to_string(udp_.Port())), "$tcp", std::to_string(tcp_.Port()));
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word.empty()) return true;
    if (!std::islower(static_cast<unsigned char>(word[0]))) {
      if (word != "Seek" && !Spend(rows_)) return false;
      Push(word, rest);
      return true;
    }
    std::vector<std::string> args;
    for (size_t at = 0; at < rest.size();) {
      const size_t end = std::min(rest.find(' ', at), rest.size());
      if (end > at) args.push_back(rest.substr(at, end - at));
      at = end + 1;
    }
    args.resize(std::max<size_t>(args.size(), 8));
    const bool seekRequest = word == "call" || word == "ok" || word == "cancel" || word == "drop";
    const long rows = word == "task" ? Number(args[4], 0, kMostRows) : rows_;
    if (word != "repeat" && !seekRequest && !Spend(rows)) return false;
    if (word == "wait" && ++waits_ > kMostWaits) return false;
    const int id = static_cast<int>(Number(args[0], INT32_MIN, INT32_MAX));
    ++cseq_;
    if (word == "task") SetTask(args);
    if (word == "call") CheckSeekRequest(mgr_->Call(cseq_, id), cseq_, "Help", id);
    if (word == "ok") CheckSeekRequest(mgr_->SeekOk(cseq_, id), cseq_, "HelpOk", id);
    if (word == "cancel") CheckSeekRequest(mgr_->SeekCancel(cseq_, id), cseq_, "HelpCancel", id);
    if (word == "drop") mgr_->DropSeekAction(id);
    if (word == "play") mgr_->PlayClientMedia();
    if (word == "pause") mgr_->SuspendClientMedia();
    if (word == "next") mgr_->PlayClientMediaNext();
    if (word == "prev") mgr_->PlayClientMediaPrev();
    if (word == "stop") mgr_->StopSessions();
    if (word == "index") mgr_->PlayClientMediaFileID(id);
    if (word == "file") {
      const std::string path = files_.Path(args[0]) + std::string(Number(args[1], 0, kMostText), 'x');
      // A path that does not fit plays nothing.
      const int played = mgr_->PlayClientMediaFile(path.c_str());
      Require(path.size() <= 255 || played == -1);
    }
    if (word == "send" || word == "live" || word == "fec") Send(word, Number(args[0], -1, kMostBytes));
    // Without a network of its own the streams go nowhere: no host is named.
    if (word == "server" && own_network_) server_ = rest.substr(0, kMostText);
    if (word == "host" && own_network_) mgr_->SetServerHost(rest.substr(0, kMostText).c_str());
    if (word == "wait") Seen::WaitForIndex();
    if (word == "repeat" && !repeated) {
      const std::string repeatedLine = rest.substr(std::min(rest.size(), args[0].size() + 1));
      const long lineBytes = static_cast<long>(repeatedLine.size()) + 1;
      const long times = std::min(Number(args[0], 0, kMostRepeats), kMostRepeatedBytes / lineBytes);
      for (long i = 1; i <= times; ++i)
        if (!Line(Replace(repeatedLine, "#", std::to_string(i)), true)) break;
    }
    return true;
  }

  // The manager goes first: afterwards no session may run and no device stay open.
  void End(platform::FakeDeviceLog& devices) {
    mgr_.reset();
    Require(devices.running.load() == 0 && devices.closed.load() == devices.opened.load());
  }

 private:
  void Push(const std::string& data, const std::string& element) {
    const std::string body = VQCommandRequest::kXmlDeclaration + element;
    Seen::Clear();
    const VQParsedBody push(body, data);
    mgr_->OnPush(push);
    CheckEvents(data);
  }

  // The host's client task; its rows and ids go as soon as it is set.
  void SetTask(const std::vector<std::string>& args) {
    QWLTask task;
    tasks::InitTask(task);
    task.type = static_cast<int32_t>(Number(args[0], INT32_MIN, INT32_MAX));
    task.elm = static_cast<uint8_t>(Number(args[1], 0, 255));
    task.sample = static_cast<uint16_t>(Number(args[2], 0, 65535));
    task.file_index = static_cast<uint16_t>(Number(args[3], 0, 65535));
    const long rows = Number(args[4], 0, kMostRows), ids = Number(args[5], 0, kMostRows);
    std::vector<QWLFile> files(static_cast<size_t>(rows));
    const std::string path = files_.Path(args[6]);
    for (QWLFile& row : files) {
      if (args[6] == "full") {
        std::memset(row.path, 'p', sizeof row.path);
        std::memset(row.name, 'n', sizeof row.name);
      } else {
        std::snprintf(row.path, sizeof row.path, "%s", path.c_str());
        std::snprintf(row.name, sizeof row.name, "%s", path.substr(path.rfind('/') + 1).c_str());
      }
    }
    std::vector<int32_t> terminals(static_cast<size_t>(ids), 1);
    task.files = files.empty() ? nullptr : files.data();
    task.file_count = static_cast<uint32_t>(rows);
    task.terminal_ids = terminals.empty() ? nullptr : terminals.data();
    task.terminal_count = static_cast<uint32_t>(ids);
    Seen::mostRows = std::max(Seen::mostRows.load(), rows);
    rows_ = rows;
    mgr_->SetClientTask(&task);
  }

  // Takes the work of a step over `rows` rows from what is left: false when too little is.
  bool Spend(long rows) {
    const long work = kStepWork + rows / kRowsPerWork;
    if (work > work_) return false;
    work_ -= work;
    return true;
  }

  void Send(const std::string& word, long bytes) {
    const std::vector<char> data(static_cast<size_t>(std::max(bytes, 1L)), 'm');
    const int len = static_cast<int>(bytes);
    if (word == "send") mgr_->SendMedia(data.data(), len);
    if (word == "live") mgr_->SendLiveMedia(data.data(), len);
    if (word == "fec") mgr_->SendFec(data.data(), len);
  }

  const MediaFiles& files_;
  const bool own_network_;
  std::string server_ = own_network_ ? "127.0.0.1" : "";
  UdpSink udp_;
  TcpSink tcp_;
  int cseq_ = 0;
  long work_ = kWorkPerInput;
  long rows_ = 0;  // of the last client task
  int waits_ = 0;
  std::unique_ptr<VQClientTaskMgr> mgr_;  // goes before the sinks
};

std::vector<short> Tone(int samples) {
  std::vector<short> pcm(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) pcm[static_cast<size_t>(i)] = static_cast<short>((i * 997) % 16000 - 8000);
  return pcm;
}

struct Harness {
  Harness() : ownNetwork(PrivateNetwork()), devices(std::make_shared<platform::FakeDeviceLog>()) {
    if (!ownNetwork) std::fprintf(stderr, "fuzz_client_pushes: no network namespace; the streams go nowhere\n");
    VQPlayerLauncher::SetPlayerDirectoryForTest(MC_FUZZ_PLAYER_DIR);
    platform::FakeCaptureScript microphone;
    microphone.pcm = Tone(8 * 505);
    microphone.pace = 20;
    platform::FakeLoopbackScript output;
    output.frames.assign(20 * 1920, 0x21);
    output.pace = 20;
    auto log = devices;
    platform::SetCaptureDeviceFactoryForTest(
        [microphone, log] { return std::make_unique<platform::FakeCaptureDevice>(microphone, log); });
    platform::SetLoopbackDeviceFactoryForTest(
        [output, log] { return std::make_unique<platform::FakeLoopbackDevice>(output, log); });
  }
  const bool ownNetwork;
  std::shared_ptr<platform::FakeDeviceLog> devices;
  MediaFiles files;
};

Harness& TheHarness() {
  static Harness harness;
  return harness;
}

}  // namespace

// The namespace is made here, before any thread of the process starts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Harness& harness = TheHarness();
  Seen::runThread = std::this_thread::get_id();
  Seen::mostRows = 0;
  Run run(harness.files, harness.ownNetwork);
  const std::string input(reinterpret_cast<const char*>(data), size);
  for (size_t at = 0; at <= input.size();) {
    const size_t end = std::min(input.find('\n', at), input.size());
    run.Line(input.substr(at, end - at), false);
    at = end + 1;
  }
  run.End(*harness.devices);
  return 0;
}

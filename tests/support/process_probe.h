// What the tests of started programs look at from outside: a process's state, its open
// descriptors, session and environment in /proc, the children of the test process, and
// the arguments that the fake player recorded.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace process_probe {

// The fields of /proc/<pid>/stat behind the name: state, parent, group, session.
struct ProcStat {
  bool exists = false;
  char state = 0;
  int parent = 0;
  int session = 0;
};

// The whole of /proc/<pid>/<name>; empty when the process is gone. A process reaped
// between the open and the read fails the read with ESRCH, which a file stream would
// throw for.
inline std::string ReadProcFile(int pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) {
      if (got < 0) text.clear();
      break;
    }
    text.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return text;
}

inline ProcStat ReadStat(int pid) {
  ProcStat stat;
  const std::string text = ReadProcFile(pid, "stat");
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return stat;
  std::istringstream fields(text.substr(close + 1));
  int group = 0;
  fields >> stat.state >> stat.parent >> group >> stat.session;
  stat.exists = static_cast<bool>(fields);
  return stat;
}

// Gone entirely: no process and no zombie holds the id.
inline bool IsGone(int pid) { return !ReadStat(pid).exists; }

inline bool IsRunning(int pid) {
  const ProcStat stat = ReadStat(pid);
  return stat.exists && stat.state != 'Z' && stat.state != 'X';
}

inline std::string Comm(int pid) {
  const std::string text = ReadProcFile(pid, "comm");
  return text.substr(0, text.find('\n'));
}

// The children of this test process (running or zombie) whose name is `name`.
inline std::vector<int> ChildrenNamed(const std::string& name) {
  std::vector<int> found;
  // Processes come and go while /proc is read: an entry that vanished is skipped.
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string id = it->path().filename().string();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(id);
    if (ReadStat(pid).parent == getpid() && Comm(pid) == name) found.push_back(pid);
  }
  return found;
}

inline std::string DescriptorTarget(int pid, int fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), error)
      .string();
}

inline std::set<int> OpenDescriptors(int pid) {
  std::set<int> fds;
  std::error_code error;  // a process that ended meanwhile has no descriptors
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end;
       !error && it != end; it.increment(error))
    fds.insert(std::stoi(it->path().filename().string()));
  return fds;
}

inline std::vector<std::string> Environment(int pid) {
  std::istringstream in(ReadProcFile(pid, "environ"));
  std::vector<std::string> vars;
  std::string var;
  while (std::getline(in, var, '\0')) vars.push_back(var);
  return vars;
}

// Waits up to `timeoutMs` for `done` to hold; true when it did.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The arguments that the fake player with id `pid` in `directory` recorded, one a line;
// the record is removed. Empty when none came within the deadline.
inline std::vector<std::string> RecordedArguments(const std::string& directory, int pid) {
  const std::string record = directory + "/argv." + std::to_string(pid);
  if (!WaitUntil([&] { return std::filesystem::exists(record); })) return {};
  std::vector<std::string> args;
  {
    std::ifstream in(record);
    std::string line;
    while (std::getline(in, line)) args.push_back(line);
  }
  std::remove(record.c_str());
  return args;
}

// Ends a process that the test started behind the library's back, and waits until it is
// a zombie or gone, so that a reap is due.
inline bool KillAndWaitForExit(int pid) {
  ::kill(pid, SIGKILL);
  return WaitUntil([&] { return !IsRunning(pid); });
}

}  // namespace process_probe

#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>

extern char** environ;

namespace platform {
namespace {

// Process descriptors through the system calls themselves: not every C library wraps them.
int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// False only when the system has no such call; a child that is gone already counts as
// killed (its id may name another process by now, so it must not be killed by id).
bool KillThroughDescriptor(int pidFd) {
#ifdef SYS_pidfd_send_signal
  return ::syscall(SYS_pidfd_send_signal, pidFd, SIGKILL, nullptr, 0) == 0 || errno != ENOSYS;
#else
  (void)pidFd;
  return false;
#endif
}

// Children let go while they ran; each is reaped as soon as a look finds it ended.
std::mutex released_lock;
std::vector<pid_t> released_children;

// True when the child is gone: reaped now, or already reaped by someone else (a host that
// ignores SIGCHLD, say).
bool ReapIfEnded(pid_t pid) {
  for (;;) {
    const pid_t got = ::waitpid(pid, nullptr, WNOHANG);
    if (got == pid) return true;
    if (got == 0) return false;
    if (errno != EINTR) return true;
  }
}

void ReapReleasedLocked() {
  released_children.erase(std::remove_if(released_children.begin(), released_children.end(), ReapIfEnded),
                          released_children.end());
}

void Release(pid_t pid) {
  std::lock_guard<std::mutex> hold(released_lock);
  released_children.push_back(pid);
  ReapReleasedLocked();
}

// Waits until the descriptor shows that the child ended, at most `timeoutMs` of real time
// (never the clock that tests may fake).
bool WaitForExit(int pidFd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd wait = {pidFd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, left > 0 ? static_cast<int>(left) : 0);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

void ReapEnded(pid_t pid) {
  // The child is known to have ended, so this returns at once.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The attributes and file actions of one start.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  bool have_actions = false;
  bool have_attributes = false;
  bool ready = false;

  SpawnSetup() {
    have_actions = posix_spawn_file_actions_init(&actions) == 0;
    have_attributes = posix_spawnattr_init(&attributes) == 0;
    ready = have_actions && have_attributes && Configure();
  }
  ~SpawnSetup() {
    if (have_attributes) posix_spawnattr_destroy(&attributes);
    if (have_actions) posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  bool Configure() {
    // The child starts with no signal blocked and every signal at its default, whatever
    // the host set for its own threads.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return posix_spawnattr_setflags(&attributes, flags) == 0 &&
           posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
           posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
           posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
           posix_spawn_file_actions_adddup2(&actions, 1, 2) == 0 && CloseTheRest();
  }

  // Descriptors of the host that are not close-on-exec stay out of the child too; where
  // the C library cannot do that, only the library's own (all close-on-exec) are sure to.
  bool CloseTheRest() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    return posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
#else
    return true;
#endif
  }
};

}  // namespace

ChildProcess ChildProcess::Start(const std::string& path, const std::vector<std::string>& args) {
  ReapReleasedChildren();
  if (path.empty() || args.empty()) return ChildProcess();
  SpawnSetup setup;
  if (!setup.ready) return ChildProcess();
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0)
    return ChildProcess();
  // -1 on a kernel without process descriptors; the id alone still names the child.
  return ChildProcess(pid, OpenProcessDescriptor(pid));
}

ChildProcess::~ChildProcess() { LetGo(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), pid_fd_(other.pid_fd_) {
  other.pid_ = -1;
  other.pid_fd_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    LetGo();
    pid_ = other.pid_;
    pid_fd_ = other.pid_fd_;
    other.pid_ = -1;
    other.pid_fd_ = -1;
  }
  return *this;
}

bool ChildProcess::End(int timeoutMs) {
  if (!Started()) return true;
  ReapReleasedChildren();
  if (pid_fd_ >= 0 && KillThroughDescriptor(pid_fd_)) {
    if (!WaitForExit(pid_fd_, timeoutMs)) {
      LetGo();
      return false;
    }
    ReapEnded(pid_);
    Forget();
    return true;
  }
  // Without process descriptors the id is all there is: it names the child only while
  // the child is unreaped, which a host that reaps every child may have undone.
  if (HasEnded()) return true;
  ::kill(pid_, SIGKILL);
  if (HasEnded()) return true;
  LetGo();  // reaped once it has gone
  return false;
}

bool ChildProcess::HasEnded() {
  if (!Started()) return true;
  if (!ReapIfEnded(pid_)) return false;
  Forget();
  return true;
}

void ChildProcess::Forget() {
  if (pid_fd_ >= 0) ::close(pid_fd_);
  pid_ = -1;
  pid_fd_ = -1;
}

void ChildProcess::LetGo() {
  if (!Started()) return;
  const pid_t pid = pid_;
  Forget();
  Release(pid);
}

void ReapReleasedChildren() {
  std::lock_guard<std::mutex> hold(released_lock);
  ReapReleasedLocked();
}

std::string RunningProgramDirectory() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t len = ::readlink("/proc/self/exe", &path[0], path.size());
    if (len <= 0) return std::string();
    if (static_cast<size_t>(len) < path.size()) {
      path.resize(static_cast<size_t>(len));
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace platform

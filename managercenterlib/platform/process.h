// Programs that the library starts and ends again. A started child stays unreaped until
// it is ended or seen gone, so its process id cannot pass to another process meanwhile:
// ending a child by its id never hits a process that the library did not start.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ChildProcess {
 public:
  // Starts the program file `path` (no shell, no search of PATH) with `args` as its whole
  // argument vector (args[0] first), detached in a session of its own, stdin, stdout and
  // stderr on /dev/null, no other descriptor of this process open in it, with this
  // process's environment. Started() tells whether it runs.
  static ChildProcess Start(const std::string& path, const std::vector<std::string>& args);

  ChildProcess() = default;
  // A child still running is let go: it runs on, and is reaped once it ends (see
  // ReapReleasedChildren).
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  int Id() const { return pid_; }

  // Kills the child and waits up to `timeoutMs` for it to end, then reaps it. True when it
  // ended (or was gone already); false when it outlasted the wait (it is let go then).
  // Afterwards the object holds no child.
  bool End(int timeoutMs);
  // True when the child has ended by itself (it is reaped then, and the object holds no
  // child any more); false while it runs.
  bool HasEnded();

 private:
  ChildProcess(int pid, int pidFd) : pid_(pid), pid_fd_(pidFd) {}
  void Forget();
  void LetGo();

  int pid_ = -1;
  int pid_fd_ = -1;  // refers to the child itself, whatever its id later names
};

// Reaps every child that was let go and has ended since. Every Start and End does this
// too, so a child let go leaves no zombie behind for longer than until the next one.
void ReapReleasedChildren();

// The directory of the running program's file ("/usr/bin" for "/usr/bin/host"), without
// a trailing slash except for the root; empty when it cannot be told.
std::string RunningProgramDirectory();

}  // namespace platform

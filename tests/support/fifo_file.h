// A FIFO for the tests of the paths that must never wait on one: the library is to
// refuse it at once. Should a reader wait on its open all the same, ReturnsWithin lets
// it go (a writer comes and goes, the reader sees no bytes), so that such a test fails
// instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

class FifoFile {
 public:
  explicit FifoFile(std::string path) : path_(std::move(path)) { made_ = ::mkfifo(path_.c_str(), 0600) == 0; }
  ~FifoFile() {
    LetReadersGo();
    ::unlink(path_.c_str());
  }
  FifoFile(const FifoFile&) = delete;
  FifoFile& operator=(const FifoFile&) = delete;

  const std::string& path() const { return path_; }
  bool made() const { return made_; }

  // Runs `call` on a thread of its own; true when it returned within `bound`. When it
  // did not, readers blocked on the FIFO are let go until it returns.
  template <class Call>
  bool ReturnsWithin(Call call, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    std::future<void> done = std::async(std::launch::async, std::move(call));
    if (done.wait_for(bound) == std::future_status::ready) return true;
    do LetReadersGo();
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready);
    return false;
  }

 private:
  // Opens and closes the writing end; without a blocked reader the open fails at once.
  void LetReadersGo() const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }

  std::string path_;
  bool made_ = false;
};

// Stands in for the player program in the tests: it writes its arguments, one a line,
// to "argv.<pid>" in its own directory, then waits until it is killed. Should a failed test
// leave it running, it ends by itself after three minutes.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  char self[PATH_MAX];
  const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) return 1;
  std::string directory(self, static_cast<size_t>(len));
  directory.erase(directory.rfind('/'));

  // Written under another name first, so that whoever sees the file sees all of it.
  const std::string name = directory + "/argv." + std::to_string(getpid());
  {
    std::ofstream out(name + ".part");
    for (int i = 0; i < argc; ++i) out << argv[i] << '\n';
    if (!out) return 1;
  }
  if (std::rename((name + ".part").c_str(), name.c_str()) != 0) return 1;

  alarm(180);
  for (;;) pause();
}

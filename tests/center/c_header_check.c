/* Compiled as C: the exported header is usable from C, and a C host logs in with it.
 * Usage: mc_c_header_check <port of a peer on 127.0.0.1>. Exit status 0 on success. */
#include "managercenter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <threads.h>
#include <time.h>

static void SleepMs(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  thrd_sleep(&pause, NULL);
}

/* Polls until getter(h) gives `want`, for at most about `ms` milliseconds. */
static bool WaitFor(int (*getter)(VQCenterHandle), VQCenterHandle h, int want, long ms) {
  for (long waited = 0; waited <= ms; waited += 10) {
    if (getter(h) == want) return true;
    SleepMs(10);
  }
  return false;
}

static int Fail(const char* what) {
  fprintf(stderr, "c_header_check: %s\n", what);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: mc_c_header_check <port>");
  const int port = atoi(argv[1]);

  char version[8] = "";
  char* out = version;
  if (getVersion(&out) != 0 || strcmp(version, "1.0.9") != 0) return Fail("getVersion");
  if (initWSAStartup() != 0) return Fail("initWSAStartup");

  VQCenterHandle h = initNetSystem();
  if (!h) return Fail("initNetSystem");
  if (getSystemStauts(h) != 0 || getLoginCode(h) != 1 || IsLive(h)) return Fail("a new centre");
  if (setServerIpAndPort(h, "127.0.0.1", port) != 0) return Fail("setServerIpAndPort");
  if (setServerUserAndPassWord(h, "admin", "123456") != 0) return Fail("setServerUserAndPassWord");
  if (setIsTalkbackAndTalkbackID(h, false, 0) != 0) return Fail("setIsTalkbackAndTalkbackID");
  if (runSystem(h) != 0) return Fail("runSystem");

  if (!WaitFor(getLoginCode, h, 7, 10000)) return Fail("no accepted login");
  if (getSystemStauts(h) != 2) return Fail("not online");
  VQUser user;
  if (getCurrentUser(h, &user) != 0 || strcmp(user.name, "admin") != 0) return Fail("getCurrentUser");

  if (stopRunSystem(h) != 0) return Fail("stopRunSystem");
  if (!IsLive(h)) return Fail("IsLive after the stop");
  if (!WaitFor(getSystemStauts, h, -1, 5000)) return Fail("the centre did not go");
  if (uninitWSAStartup() != 0) return Fail("uninitWSAStartup");
  printf("c_header_check: logged in and stopped\n");
  return 0;
}

/* What the example hosts share: their arguments, Ctrl-C, starting a centre and waiting
 * until it is online, printing the pushes of the server, and stopping the centre.
 * Plain C11 on managercenter.h alone. */
#ifndef EXAMPLE_HOST_H
#define EXAMPLE_HOST_H

#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "managercenter.h"

/* HOST PORT [SECONDS [USER [PASSWORD]]] */
typedef struct HostArguments {
  const char* host;
  int port;
  int seconds;
  const char* user;
  const char* password;
} HostArguments;

static atomic_int g_stop; /* set by Ctrl-C */

static void OnSignal(int signal) {
  (void)signal;
  atomic_store(&g_stop, 1);
}

static void SleepMs(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, NULL);
}

/* Makes a request, and makes it again while it is refused with 2: the centre's one
 * connection carries one request at a time, and another one (a heartbeat of the centre,
 * say) still waited for its reply, so nothing was sent. Up to about 5 s. */
#define REQUEST(result, call)                                                     \
  do {                                                                            \
    for (int tries_ = 0; ((result) = (call)) == 2 && tries_ < 250; ++tries_) SleepMs(20); \
  } while (0)

/* A whole decimal number from low to high; -1 for anything else. */
static long NumberIn(const char* text, long low, long high) {
  char* end = NULL;
  const long n = strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && n >= low && n <= high ? n : -1;
}

/* Reads the arguments; on --help prints `usage` and exits 0, on wrong ones prints it to
 * the error output and exits 2. `usage` is a format with the program's name as %s. */
static HostArguments ReadArguments(int argc, char** argv, const char* name, const char* usage, int seconds) {
  HostArguments a = {NULL, -1, seconds, "admin", "123456"};
  const int help = argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0);
  if (!help && argc >= 3 && argc <= 6) {
    a.host = argv[1];
    a.port = (int)NumberIn(argv[2], 1, 65535);
    if (argc > 3) a.seconds = (int)NumberIn(argv[3], 0, 86400);
    if (argc > 4) a.user = argv[4];
    if (argc > 5) a.password = argv[5];
    if (a.port > 0 && a.seconds >= 0) return a;
  }
  fprintf(help ? stdout : stderr, usage, name);
  exit(help ? 0 : 2);
}

/* The usage text's lines on the arguments that every example takes. */
#define HOST_ARGUMENTS_USAGE                                                              \
  "HOST and PORT are the broadcast server's address (a dotted IPv4 address or a host\n" \
  "name). USER and PASSWORD are those of the login: admin and 123456 unless given.\n"   \
  "Ctrl-C stops it at any time.\n"

/* Asks the centre to stop and waits until its run thread has freed it: from then on the
 * handle is no longer known. */
static void StopCentre(VQCenterHandle h) {
  stopRunSystem(h);
  for (int waited = 0; waited < 5000 && getSystemStauts(h) != -1; waited += 10) SleepMs(10);
}

/* Starts a centre for the server and waits up to 10 s until it is online: the handle,
 * or null (after a message) when it did not get there. `registerCallbacks` sets the
 * callbacks before the centre runs. */
static VQCenterHandle StartCentre(const char* name, const HostArguments* a, int (*registerCallbacks)(VQCenterHandle)) {
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  VQCenterHandle h = initNetSystem();
  if (!h || setServerIpAndPort(h, a->host, a->port) != 0 || setServerUserAndPassWord(h, a->user, a->password) != 0 ||
      registerCallbacks(h) != 0 || runSystem(h) != 0) {
    fprintf(stderr, "%s: cannot start a centre for %s:%d\n", name, a->host, a->port);
    return NULL;
  }
  int loginCode = getLoginCode(h);
  for (long waited = 0; waited < 10000 && !atomic_load(&g_stop) && !IsLive(h) && loginCode != 6; waited += 20) {
    if (getSystemStauts(h) == 2) {
      printf("online at %s:%d as %s\n", a->host, a->port, a->user);
      return h;
    }
    SleepMs(20);
    loginCode = getLoginCode(h);
  }
  fprintf(stderr, "%s: no login at %s:%d: %s\n", name, a->host, a->port,
          loginCode == 6 ? "the server refused it" : "no connection or no answer");
  StopCentre(h);
  return NULL;
}

/* Waits `seconds` (or until Ctrl-C, or the centre stopped by itself). */
static void Watch(VQCenterHandle h, int seconds) {
  for (long waited = 0; waited < seconds * 1000L && !atomic_load(&g_stop) && !IsLive(h); waited += 50) SleepMs(50);
}

/* The whole run of an example host: a centre for the server, `work` once it is online
 * (0 when all went), then the watch for the pushes, and the stop. The exit status. */
static int RunHost(const char* name, const HostArguments* a, int (*registerCallbacks)(VQCenterHandle),
                   int (*work)(VQCenterHandle)) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  initWSAStartup();
  VQCenterHandle h = StartCentre(name, a, registerCallbacks);
  int status = 1;
  if (h) {
    status = work(h) == 0 ? 0 : 1;
    printf("watching for %d s (Ctrl-C ends)\n", a->seconds);
    Watch(h, a->seconds);
    StopCentre(h);
    printf("stopped\n");
  }
  uninitWSAStartup();
  return status;
}

/* ---- The pushes of the server: they run on the centre's run thread ---- */

static void VQ_CALLBACK TerminalPushed(const VQTerminal* t) {
  printf("set      terminal %d \"%s\" volume %d\n", t->head.id, t->head.name, t->volume);
}
static void VQ_CALLBACK TerminalDeleted(int id) { printf("deleted  terminal %d\n", id); }
static void VQ_CALLBACK RegionPushed(const VQRegion* r) {
  printf("set      region %d \"%s\" with %d terminals\n", r->id, r->name, r->count);
}
static void VQ_CALLBACK RegionDeleted(int id) { printf("deleted  region %d\n", id); }
static void VQ_CALLBACK UserPushed(const VQUser* u) { printf("set      user %d \"%s\"\n", u->id, u->name); }
static void VQ_CALLBACK UserDeleted(int id) { printf("deleted  user %d\n", id); }
static void VQ_CALLBACK CallStrategyPushed(const YVCallStrategy* s) {
  printf("set      call strategy %d \"%s\" with %d terminals\n", s->id, s->name, s->count);
}
static void VQ_CALLBACK CallStrategyDeleted(int id) { printf("deleted  call strategy %d\n", id); }

typedef struct CallbackEntry {
  int code;
  void* callback;
} CallbackEntry;

static int SetCallbacks(VQCenterHandle h, const CallbackEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (setCallbackHandle(h, entries[i].code, entries[i].callback) != 0) return -1;
  }
  return 0;
}

/* The pushed and deleted callbacks of terminals, regions, users and call strategies. */
static int SetPushCallbacks(VQCenterHandle h) {
  static const CallbackEntry pushes[] = {
      {VQ_CB_TERMINAL_PUSHED, (void*)TerminalPushed}, {VQ_CB_TERMINAL_DELETED, (void*)TerminalDeleted},
      {VQ_CB_REGION_PUSHED, (void*)RegionPushed},     {VQ_CB_REGION_DELETED, (void*)RegionDeleted},
      {VQ_CB_USER_ONE, (void*)UserPushed},            {VQ_CB_USER_DELETED, (void*)UserDeleted},
      {VQ_CB_CALL_STRATEGY_ONE, (void*)CallStrategyPushed},
      {VQ_CB_CALL_STRATEGY_DELETED, (void*)CallStrategyDeleted},
  };
  return SetCallbacks(h, pushes, sizeof pushes / sizeof pushes[0]);
}

#endif

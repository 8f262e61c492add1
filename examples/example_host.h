/* What the example hosts share: their arguments, Ctrl-C, starting a centre and waiting
 * until it is online, printing the pushes of the server, and stopping the centre.
 * Plain C11 (with its threads) on managercenter.h alone, and POSIX signals. */
#ifndef EXAMPLE_HOST_H
#define EXAMPLE_HOST_H

#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <threads.h>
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

/* ---- Waiting, and Ctrl-C ----
 * Every wait of the host ends at once when Ctrl-C (SIGINT) or SIGTERM comes. The signals
 * are blocked in every thread and taken by a thread of the host's own: a signal handler
 * may not call stopRunSystem, which that thread calls, so that a request waiting for its
 * reply returns (4) at once too. A second signal ends the process at once. */

static atomic_int g_stop;                  /* the signal that asked the host to end; 0 */
static atomic_int g_ended;                 /* the centre ended by itself */
static _Atomic(VQCenterHandle) g_centre;   /* the centre that a signal stops, or null */
static atomic_int g_never;                 /* stays 0: a wait for nothing but the time */
static mtx_t g_lock;                       /* with g_changed, wakes the waits below */
static cnd_t g_changed;

/* Wakes every wait, once the flag it waits for has been set. */
static void Tell(void) {
  mtx_lock(&g_lock);
  cnd_broadcast(&g_changed);
  mtx_unlock(&g_lock);
}

/* Whether a signal asked the host to end, or its centre ended by itself. */
static int Ending(void) { return atomic_load(&g_stop) != 0 || atomic_load(&g_ended) != 0; }
static int Stopped(void) { return atomic_load(&g_stop) != 0; }

/* Waits until *flag is not 0, the host is Ending, or `ms` have passed: whether *flag is
 * not 0. */
static int WaitFor(const atomic_int* flag, long ms) {
  struct timespec deadline;
  timespec_get(&deadline, TIME_UTC);
  deadline.tv_sec += ms / 1000;
  deadline.tv_nsec += (ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  mtx_lock(&g_lock);
  while (!atomic_load(flag) && !Ending() &&
         cnd_timedwait(&g_changed, &g_lock, &deadline) != thrd_timedout) {
  }
  mtx_unlock(&g_lock);
  return atomic_load(flag) != 0;
}

static void Pause(long ms) { WaitFor(&g_never, ms); }

static int TakeSignals(void* signals) {
  for (;;) {
    int signal = 0;
    if (sigwait((const sigset_t*)signals, &signal) != 0) continue;
    if (atomic_exchange(&g_stop, signal) != 0) _Exit(128 + signal);
    const VQCenterHandle h = atomic_load(&g_centre);
    if (h) stopRunSystem(h);
    Tell();
  }
  return 0;
}

/* Blocks SIGINT and SIGTERM and starts the thread that takes them; before any other
 * thread starts, so that every thread has them blocked. Without that thread the signals
 * keep their default: they end the process. */
static void HandleSignals(void) {
  static sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  mtx_init(&g_lock, mtx_plain);
  cnd_init(&g_changed);
  sigprocmask(SIG_BLOCK, &signals, NULL);
  thrd_t taker;
  if (thrd_create(&taker, TakeSignals, &signals) == thrd_success) {
    thrd_detach(taker);
  } else {
    sigprocmask(SIG_UNBLOCK, &signals, NULL);
  }
}

/* Makes a request, and makes it again while it is refused with 2: the centre's one
 * connection carries one request at a time, and another one (a heartbeat of the centre,
 * say) still waited for its reply, so nothing was sent. Up to about 5 s. */
#define REQUEST(result, call)                                                                 \
  do {                                                                                        \
    for (int tries_ = 0; ((result) = (call)) == 2 && tries_ < 250 && !Ending(); ++tries_) Pause(20); \
  } while (0)

/* The results of the data functions (managercenter.h). */
static const char* ResultText(int result) {
  switch (result) {
    case 0: return "done";
    case 1: return "refused by the server";
    case 2: return "busy: another request waits";
    case 4: return "no answer, or the centre stopped";
    default: return "not accepted";
  }
}

/* ---- Arguments ---- */

/* A whole decimal number from low to high; -1 for anything else. */
static long NumberIn(const char* text, long low, long high) {
  char* end = NULL;
  const long n = strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && n >= low && n <= high ? n : -1;
}

/* The argument `what` as a whole number from low to high; otherwise says which argument
 * is wrong and exits 2. */
static int ArgumentNumber(const char* name, const char* what, const char* text, long low, long high) {
  const long n = NumberIn(text, low, high);
  if (n >= 0) return (int)n;
  fprintf(stderr, "%s: %s must be a whole number from %ld to %ld, not \"%s\"\nTry '%s --help'.\n", name, what, low,
          high, text, name);
  exit(2);
}

/* Reads the arguments; on --help prints `usage` and exits 0, on a wrong number of them
 * prints it to the error output and exits 2. `usage` is a format with the program's name
 * as %s. */
static HostArguments ReadArguments(int argc, char** argv, const char* name, const char* usage, int seconds) {
  HostArguments a = {NULL, -1, seconds, "admin", "123456"};
  const int help = argc > 1 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0);
  if (help || argc < 3 || argc > 6) {
    fprintf(help ? stdout : stderr, usage, name);
    exit(help ? 0 : 2);
  }
  a.host = argv[1];
  a.port = ArgumentNumber(name, "PORT", argv[2], 1, 65535);
  if (argc > 3) a.seconds = ArgumentNumber(name, "SECONDS", argv[3], 0, 86400);
  if (argc > 4) a.user = argv[4];
  if (argc > 5) a.password = argv[5];
  return a;
}

/* The usage text's lines on the arguments that every example takes. */
#define HOST_ARGUMENTS_USAGE                                                              \
  "HOST and PORT are the broadcast server's address (a dotted IPv4 address or a host\n" \
  "name). USER and PASSWORD are those of the login: admin and 123456 unless given.\n"   \
  "Ctrl-C stops it at any time.\n"

/* ---- The centre ---- */

static void VQ_CALLBACK RunEnded(void) {
  atomic_store(&g_ended, 1);
  Tell();
}

/* Asks the centre to stop and waits until its run thread has freed it: from then on the
 * handle is no longer known. */
static void StopCentre(VQCenterHandle h) {
  stopRunSystem(h);
  for (int waited = 0; waited < 5000 && getSystemStauts(h) != -1; waited += 10) Pause(10);
  atomic_store(&g_centre, NULL);
}

/* Starts a centre for the server and waits up to 10 s until it is online: the handle,
 * or null (after a message) when it did not get there. `registerCallbacks` sets the
 * callbacks before the centre runs. A refused login (login code 6) tells nothing else:
 * the centre would go on logging in every 20 s, so it is stopped. */
static VQCenterHandle StartCentre(const char* name, const HostArguments* a, int (*registerCallbacks)(VQCenterHandle)) {
  VQCenterHandle h = initNetSystem();
  atomic_store(&g_centre, h);
  if (Stopped()) return NULL; /* before the signal's thread could see the centre */
  if (!h || setServerIpAndPort(h, a->host, a->port) != 0 || setServerUserAndPassWord(h, a->user, a->password) != 0 ||
      setCallbackHandle(h, VQ_CB_RUN_ENDED, (void*)RunEnded) != 0 || registerCallbacks(h) != 0 ||
      runSystem(h) != 0) {
    fprintf(stderr, "%s: cannot start a centre for %s:%d\n", name, a->host, a->port);
    return NULL;
  }
  int loginCode = getLoginCode(h);
  for (long waited = 0; waited < 10000 && !Stopped() && !IsLive(h) && loginCode != 6; waited += 20) {
    if (getSystemStauts(h) == 2) {
      VQUser user; /* the server's record of the user when its login reply carried one */
      getCurrentUser(h, &user);
      printf("online at %s:%d as %s (user id %d, level %d)\n", a->host, a->port, user.name, user.id, user.lv);
      return h;
    }
    Pause(20);
    loginCode = getLoginCode(h);
  }
  if (!Stopped()) {
    fprintf(stderr, "%s: no login at %s:%d: %s\n", name, a->host, a->port,
            loginCode == 6 ? "the server refused it" : "no connection or no answer");
  }
  StopCentre(h);
  return NULL;
}

/* The whole run of an example host: a centre for the server, `work` once it is online
 * (0 when all went), then the watch for the pushes for `seconds` (until Ctrl-C, or the
 * centre ends by itself: the run-ended callback tells), and the stop. The exit status: 128 + the signal after Ctrl-C
 * or SIGTERM. */
static int RunHost(const char* name, const HostArguments* a, int (*registerCallbacks)(VQCenterHandle),
                   int (*work)(VQCenterHandle)) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  HandleSignals();
  initWSAStartup();
  VQCenterHandle h = StartCentre(name, a, registerCallbacks);
  int status = 1;
  if (h) {
    status = work(h) == 0 ? 0 : 1;
    if (!Ending()) {
      printf("watching for %d s (Ctrl-C ends)\n", a->seconds);
      Pause(a->seconds * 1000L);
    }
    if (!Stopped() && atomic_load(&g_ended)) {
      fprintf(stderr, "%s: the centre ended by itself: the connection failed or the server closed it\n", name);
      status = 1;
    }
    StopCentre(h);
    printf("stopped\n");
  }
  uninitWSAStartup();
  return Stopped() ? 128 + atomic_load(&g_stop) : status;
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

/* list_and_watch: a host of the manage centre library, written against managercenter.h
 * alone. It connects to a broadcast server, logs in, prints the terminals, regions and
 * users it is sent as tables, then prints every change the server pushes (records set
 * and records deleted) for a given number of seconds, or until Ctrl-C.
 *
 * Usage: list_and_watch [host [port [seconds [user [password]]]]]
 * Defaults: 127.0.0.1, port 6010, 30 seconds, user admin, password 123456. */
#define _POSIX_C_SOURCE 200809L
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "managercenter.h"

static atomic_int g_stop;         /* set by Ctrl-C */
static atomic_int g_listsArrived; /* the list callbacks that have run */

static void OnSignal(int signal) {
  (void)signal;
  atomic_store(&g_stop, 1);
}

static void SleepMs(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, NULL);
}

/* ---- The callbacks: they run on the library's run thread ---- */

static void VQ_CALLBACK TerminalList(const VQTerminal* terminals, int count) {
  printf("\nTerminals (%d)\n%6s  %-24s %-16s %6s %6s\n", count, "id", "name", "ip", "status", "volume");
  for (int i = 0; i < count; ++i) {
    const VQTerminal* t = &terminals[i];
    printf("%6d  %-24s %-16s %6d %6d\n", t->head.id, t->head.name, t->head.ip, t->head.status, t->volume);
  }
  atomic_fetch_add(&g_listsArrived, 1);
}

static void VQ_CALLBACK RegionList(const VQRegion* regions, int count) {
  printf("\nRegions (%d)\n%6s  %-24s %9s\n", count, "id", "name", "terminals");
  for (int i = 0; i < count; ++i) printf("%6d  %-24s %9d\n", regions[i].id, regions[i].name, regions[i].count);
  atomic_fetch_add(&g_listsArrived, 1);
}

static void VQ_CALLBACK UserList(const VQUser* users, int count) {
  printf("\nUsers (%d)\n%6s  %-20s %5s\n", count, "id", "name", "level");
  for (int i = 0; i < count; ++i) printf("%6d  %-20s %5d\n", users[i].id, users[i].name, users[i].lv);
  atomic_fetch_add(&g_listsArrived, 1);
}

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

/* ---- The host ---- */

static int Register(VQCenterHandle h) {
  static const struct {
    int code;
    void* callback;
  } callbacks[] = {
      {VQ_CB_TERMINAL_LIST, (void*)TerminalList},   {VQ_CB_TERMINAL_PUSHED, (void*)TerminalPushed},
      {VQ_CB_TERMINAL_DELETED, (void*)TerminalDeleted}, {VQ_CB_REGION_LIST, (void*)RegionList},
      {VQ_CB_REGION_PUSHED, (void*)RegionPushed},   {VQ_CB_REGION_DELETED, (void*)RegionDeleted},
      {VQ_CB_USER_LIST, (void*)UserList},           {VQ_CB_USER_ONE, (void*)UserPushed},
      {VQ_CB_USER_DELETED, (void*)UserDeleted},
  };
  for (size_t i = 0; i < sizeof callbacks / sizeof callbacks[0]; ++i) {
    if (setCallbackHandle(h, callbacks[i].code, callbacks[i].callback) != 0) return -1;
  }
  return 0;
}

/* Waits up to `ms` for the centre to be online; 0 when it is. */
static int WaitOnline(VQCenterHandle h, long ms) {
  for (long waited = 0; waited < ms && !atomic_load(&g_stop); waited += 20) {
    if (getSystemStauts(h) == 2) return 0;
    if (IsLive(h)) return -1; /* it stopped by itself */
    SleepMs(20);
  }
  return -1;
}

/* Asks for one list and waits until its callback has run: the connection takes one
 * request at a time, so the next list is asked for only after this one arrived. */
static int FetchList(VQCenterHandle h, int type) {
  const int before = atomic_load(&g_listsArrived);
  const int result = getDataList(h, type);
  if (result != 0) return result;
  for (int waited = 0; waited < 20000 && atomic_load(&g_listsArrived) == before; waited += 5) SleepMs(5);
  return atomic_load(&g_listsArrived) > before ? 0 : 4;
}

int main(int argc, char** argv) {
  const char* host = argc > 1 ? argv[1] : "127.0.0.1";
  const int port = argc > 2 ? atoi(argv[2]) : 6010;
  const int seconds = argc > 3 ? atoi(argv[3]) : 30;
  const char* user = argc > 4 ? argv[4] : "admin";
  const char* password = argc > 5 ? argv[5] : "123456";
  setvbuf(stdout, NULL, _IOLBF, 0);
  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);

  initWSAStartup();
  VQCenterHandle h = initNetSystem();
  if (!h || setServerIpAndPort(h, host, port) != 0 || setServerUserAndPassWord(h, user, password) != 0 ||
      Register(h) != 0 || runSystem(h) != 0) {
    fprintf(stderr, "list_and_watch: cannot start a centre for %s:%d\n", host, port);
    return 1;
  }
  int status = 0;
  if (WaitOnline(h, 10000) != 0) {
    fprintf(stderr, "list_and_watch: no login at %s:%d (login code %d)\n", host, port, getLoginCode(h));
    status = 1;
  } else {
    printf("online at %s:%d as %s\n", host, port, user);
    const int types[] = {VQ_DATA_TERMINAL, VQ_DATA_REGION, VQ_DATA_USER};
    for (size_t i = 0; i < sizeof types / sizeof types[0] && !atomic_load(&g_stop); ++i) {
      const int result = FetchList(h, types[i]);
      if (result != 0) fprintf(stderr, "list_and_watch: list of type %d gave %d\n", types[i], result);
    }
    printf("\nwatching for %d s (Ctrl-C ends)\n", seconds);
    for (long waited = 0; waited < seconds * 1000L && !atomic_load(&g_stop) && !IsLive(h); waited += 50) SleepMs(50);
  }

  stopRunSystem(h);
  /* The run thread frees the centre; once it has, the handle is no longer known. */
  for (int waited = 0; waited < 5000 && getSystemStauts(h) != -1; waited += 10) SleepMs(10);
  uninitWSAStartup();
  printf("stopped\n");
  return status;
}

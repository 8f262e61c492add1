/* list_and_watch: a host of the manage centre library, written against managercenter.h
 * alone. It connects to a broadcast server, logs in, prints the terminals, regions and
 * users it is sent as tables, then prints every change the server pushes (records set
 * and records deleted) for a given number of seconds, or until Ctrl-C. */
#include "example_host.h"

static const char kUsage[] =
    "Usage: %s HOST PORT [SECONDS [USER [PASSWORD]]]\n"
    "Logs in to the broadcast server at HOST:PORT, prints its terminals, regions and\n"
    "users, then every change the server pushes for SECONDS (default 30).\n" HOST_ARGUMENTS_USAGE;

static atomic_int g_listArrived; /* the list asked for last has come */

/* ---- The lists: they run on the library's run thread ---- */

static void VQ_CALLBACK TerminalList(const VQTerminal* terminals, int count) {
  printf("\nTerminals (%d)\n%6s  %-24s %-16s %6s %6s\n", count, "id", "name", "ip", "status", "volume");
  for (int i = 0; i < count; ++i) {
    const VQTerminal* t = &terminals[i];
    printf("%6d  %-24s %-16s %6d %6d\n", t->head.id, t->head.name, t->head.ip, t->head.status, t->volume);
  }
  atomic_store(&g_listArrived, 1);
  Tell();
}

static void VQ_CALLBACK RegionList(const VQRegion* regions, int count) {
  printf("\nRegions (%d)\n%6s  %-24s %9s\n", count, "id", "name", "terminals");
  for (int i = 0; i < count; ++i) printf("%6d  %-24s %9d\n", regions[i].id, regions[i].name, regions[i].count);
  atomic_store(&g_listArrived, 1);
  Tell();
}

static void VQ_CALLBACK UserList(const VQUser* users, int count) {
  printf("\nUsers (%d)\n%6s  %-20s %5s\n", count, "id", "name", "level");
  for (int i = 0; i < count; ++i) printf("%6d  %-20s %5d\n", users[i].id, users[i].name, users[i].lv);
  atomic_store(&g_listArrived, 1);
  Tell();
}

static int Register(VQCenterHandle h) {
  static const CallbackEntry lists[] = {
      {VQ_CB_TERMINAL_LIST, (void*)TerminalList},
      {VQ_CB_REGION_LIST, (void*)RegionList},
      {VQ_CB_USER_LIST, (void*)UserList},
  };
  return SetCallbacks(h, lists, sizeof lists / sizeof lists[0]) == 0 ? SetPushCallbacks(h) : -1;
}

/* How long a list may take: as long as a request that waits for its reply. */
enum { kListWaitSeconds = 20 };

/* Asks for one list and waits until its callback has run: the connection takes one
 * request at a time, so the next list is asked for only after this one arrived. A list
 * that the server refuses calls no callback: then none comes within the wait. 0 when it
 * came. */
static int FetchList(VQCenterHandle h, int type, const char* what) {
  atomic_store(&g_listArrived, 0);
  int result;
  REQUEST(result, getDataList(h, type));
  if (result != 0) {
    if (!Ending()) fprintf(stderr, "list_and_watch: the %s list was not asked for: %s\n", what, ResultText(result));
    return -1;
  }
  if (WaitFor(&g_listArrived, kListWaitSeconds * 1000L)) return 0;
  if (!Ending()) fprintf(stderr, "list_and_watch: no %s list came within %d s\n", what, kListWaitSeconds);
  return -1;
}

/* The three lists, one after the other: 0 when each came. */
static int ListAll(VQCenterHandle h) {
  static const struct {
    int type;
    const char* what;
  } lists[] = {{VQ_DATA_TERMINAL, "terminal"}, {VQ_DATA_REGION, "region"}, {VQ_DATA_USER, "user"}};
  int status = 0;
  for (size_t i = 0; i < sizeof lists / sizeof lists[0] && !Ending(); ++i) {
    if (FetchList(h, lists[i].type, lists[i].what) != 0) status = -1;
  }
  if (!Ending()) printf("\n");
  return status;
}

int main(int argc, char** argv) {
  const HostArguments args = ReadArguments(argc, argv, "list_and_watch", kUsage, 30);
  return RunHost("list_and_watch", &args, Register, ListAll);
}

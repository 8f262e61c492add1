/* change_and_watch: a host of the manage centre library, written against managercenter.h
 * alone, that changes records. It logs in, sets the volume of the server's first
 * terminal with updateData, adds a region with addData (and prints the id the server
 * gave it), deletes that region again, and prints every change the server pushes, its
 * own changes among them, for a given number of seconds. */
#include "example_host.h"

static const char kUsage[] =
    "Usage: %s HOST PORT [SECONDS [USER [PASSWORD]]]\n"
    "Logs in to the broadcast server at HOST:PORT, sets the volume of its first terminal\n"
    "to 80, adds a region \"Demo region\" holding that terminal, deletes the region, and\n"
    "prints every change the server pushes until SECONDS (default 2) have passed after\n"
    "the last change.\n" HOST_ARGUMENTS_USAGE;

static atomic_int g_listed;   /* the terminal list has arrived: 1, or -1 when empty */
static VQTerminal g_terminal; /* its first terminal; written on the run thread before g_listed */

static void VQ_CALLBACK TerminalList(const VQTerminal* terminals, int count) {
  if (count > 0) g_terminal = terminals[0];
  atomic_store(&g_listed, count > 0 ? 1 : -1);
  Tell();
}

static int Register(VQCenterHandle h) {
  static const CallbackEntry list[] = {{VQ_CB_TERMINAL_LIST, (void*)TerminalList}};
  return SetCallbacks(h, list, 1) == 0 ? SetPushCallbacks(h) : -1;
}

/* Sets the first terminal's volume, adds a region and deletes it: 0 when all went. */
static int Change(VQCenterHandle h) {
  int result;
  REQUEST(result, getDataList(h, VQ_DATA_TERMINAL));
  if (result != 0) {
    if (!Ending()) fprintf(stderr, "change_and_watch: the terminal list was not asked for: %s\n", ResultText(result));
    return -1;
  }
  if (!WaitFor(&g_listed, 20000)) {
    if (!Ending()) fprintf(stderr, "change_and_watch: no terminal list came within 20 s\n");
    return -1;
  }
  if (atomic_load(&g_listed) != 1) {
    fprintf(stderr, "change_and_watch: the server lists no terminal\n");
    return -1;
  }
  VQTerminal terminal = g_terminal;
  terminal.volume = 80;
  REQUEST(result, updateData(h, VQ_DATA_TERMINAL_VOLUME, &terminal));
  if (Ending()) return -1;
  printf("volume of terminal %d set to %d: %s\n", terminal.head.id, terminal.volume, ResultText(result));
  if (result != 0) return -1;

  VQRegion region;
  memset(&region, 0, sizeof region);
  snprintf(region.name, sizeof region.name, "Demo region");
  int32_t ids[] = {terminal.head.id};
  region.ids = ids;
  region.count = 1;
  REQUEST(result, addData(h, VQ_DATA_REGION, &region));
  if (Ending()) return -1;
  printf("region \"%s\" added: %s, the server gave it id %d\n", region.name, ResultText(result), region.id);
  if (result != 0) return -1;

  REQUEST(result, delData(h, VQ_DATA_REGION, region.id));
  if (Ending()) return -1;
  printf("region %d deleted: %s\n", region.id, ResultText(result));
  return result == 0 ? 0 : -1;
}

int main(int argc, char** argv) {
  const HostArguments args = ReadArguments(argc, argv, "change_and_watch", kUsage, 2);
  return RunHost("change_and_watch", &args, Register, Change);
}

// The player program of the fuzz tree: it waits until it is killed. Should a run break
// off and leave it behind, it ends by itself after three minutes.
#include <unistd.h>

int main() {
  alarm(180);
  for (;;) pause();
}

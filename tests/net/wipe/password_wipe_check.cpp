// No block that the library frees holds a password: a centre logs in against the test
// peer (a process of its own, so that its buffers do not count), with a reply that carries
// the user's password back, adds and updates a user with a password of its own, and is
// stopped and deleted. Every freed block is scanned for either password.
//
// Usage: password_wipe_check <port>; prints the blocks found and exits non-zero on any.
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "managercenter.h"

namespace {

// The longest password the user record holds; the peer is started with a login body
// that carries it (see password_wipe_check.sh).
constexpr char kPassword[] = "Wq3vX9zLp2Rt7YbN4mKc8Hd6Fs1Gj5Ae";
static_assert(sizeof kPassword == sizeof VQUser::pw, "a password as long as the field takes");
// The password of the user that the centre adds and updates.
constexpr char kUserPassword[] = "Tg7Mn2Qx5Vb8Lk3Zr6Hw9Pd4Sy1Fc0Ju";
static_assert(sizeof kUserPassword == sizeof VQUser::pw, "a password as long as the field takes");

std::atomic<bool> g_armed{false};
std::atomic<int> g_found{0};
std::atomic<int> g_foundUser{0};

// Any eight bytes in a row of the password count: a growing copy that held only part of
// it gives most of it away.
constexpr size_t kWindow = 8;

bool Holds(const void* block, size_t size, const char (&password)[sizeof kPassword]) {
  for (size_t at = 0; at + kWindow < sizeof password; ++at)
    if (memmem(block, size, password + at, kWindow)) return true;
  return false;
}

void Scan(void* p) {
  if (!p || !g_armed.load(std::memory_order_relaxed)) return;
  const size_t size = malloc_usable_size(p);
  if (Holds(p, size, kPassword)) ++g_found;
  if (Holds(p, size, kUserPassword)) ++g_foundUser;
}

bool WaitFor(bool (*done)(VQCenterHandle), VQCenterHandle h) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done(h)) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

void operator delete(void* p) noexcept {
  Scan(p);
  std::free(p);
}
void operator delete[](void* p) noexcept {
  Scan(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete[](p); }

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  g_armed = true;
  VQCenterHandle h = initNetSystem();
  if (!h || setServerIpAndPort(h, "127.0.0.1", std::atoi(argv[1])) != 0 ||
      setServerUserAndPassWord(h, "admin", kPassword) != 0 || runSystem(h) != 0) {
    std::puts("could not start a centre");
    return 1;
  }
  const bool online = WaitFor([](VQCenterHandle c) { return getSystemStauts(c) == 2; }, h);
  // The peer answers both with an error (1): what counts is that each request went out.
  VQUser user{};
  user.id = 5;
  user.lv = 1;
  std::strcpy(user.name, "guest");
  std::memcpy(user.pw, kUserPassword, sizeof kUserPassword);
  const int added = addData(h, VQ_DATA_USER, &user);
  const int updated = updateData(h, VQ_DATA_USER, &user);
  stopRunSystem(h);
  const bool gone = WaitFor([](VQCenterHandle c) { return getSystemStauts(c) == -1; }, h);
  // The run thread frees the centre just after it leaves the registry.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  g_armed = false;
  std::printf("online %d, gone %d, add %d, update %d; freed blocks holding the login password: %d, "
              "the added user's: %d\n",
              online, gone, added, updated, g_found.load(), g_foundUser.load());
  const bool answered = added == 1 && updated == 1;
  const bool passed = online && gone && answered && g_found.load() == 0 && g_foundUser.load() == 0;
  std::printf("%d passed, %d failed\n", passed ? 1 : 0, passed ? 0 : 1);
  return passed ? 0 : 1;
}

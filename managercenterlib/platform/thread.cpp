#include "platform/thread.h"

#include <pthread.h>

#include <atomic>
#include <new>

namespace platform {
namespace {

std::atomic<ThreadStartFailureHook> g_startFailureHook{nullptr};

struct Start {
  ThreadBody body;
  void* arg;
};

void* Trampoline(void* raw) {
  const Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  start.body(start.arg);
  return nullptr;
}

}  // namespace

bool StartDetachedThread(ThreadBody body, void* arg) {
  if (!body) return false;
  if (ThreadStartFailureHook hook = g_startFailureHook.load(); hook && hook()) return false;
  auto* start = new (std::nothrow) Start{body, arg};
  if (!start) return false;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) {
    delete start;
    return false;
  }
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &Trampoline, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    return false;
  }
  return true;
}

void SetThreadStartFailureHookForTest(ThreadStartFailureHook hook) { g_startFailureHook.store(hook); }

}  // namespace platform

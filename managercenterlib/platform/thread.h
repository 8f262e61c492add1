// Threads that the library starts for itself and never joins.
#pragma once

namespace platform {

using ThreadBody = void (*)(void* arg);

// Starts a detached thread with the default stack size that runs body(arg). False when
// the system could not start it (then body never runs).
bool StartDetachedThread(ThreadBody body, void* arg);

// Tests only: while the hook is set and returns true, StartDetachedThread fails.
using ThreadStartFailureHook = bool (*)();
void SetThreadStartFailureHookForTest(ThreadStartFailureHook hook);

}  // namespace platform

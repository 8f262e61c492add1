// A crash-dump filter that the library carries but never installs: a host that wants
// dumps of its crashes calls InstallCrashDumpFilter itself.
//
// On a fatal signal the filter writes "dump_Y-M-D_h_m_s.DMP" (the time of the UTC+8 zone,
// no zero padding) in the current directory, readable by the owner only. The dump holds
// the signal, the faulting address, the time, the return addresses of the crashing
// thread's stack and the process's memory map; it holds no memory contents and no
// registers, so no password or key reaches it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The dump's file name for `unixSeconds` into `out` (260 bytes suffice): false when it
// does not fit. Safe to call in a signal handler.
bool FormatCrashDumpName(int64_t unixSeconds, char* out, size_t size);

// Writes the dump of signal `signal` at `faultAddress` now: true when it was written,
// false when the file could not be created or written. Safe to call in a signal handler.
bool WriteCrashDump(int signal, const void* faultAddress);

// Installs the filter for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. After writing the
// dump it restores the handler that was there before and raises the signal again, so
// the crash goes on as it would have. False when a handler could not be installed.
bool InstallCrashDumpFilter();

}  // namespace platform

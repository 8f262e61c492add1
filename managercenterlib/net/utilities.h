// The clocks that pace audio frames, and small utilities beside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A millisecond clock; callers use only differences between readings. It counts from an
// arbitrary start (since 1970-01-01 after InitClock) and does not wrap.
uint64_t GetClockMs();
// Microseconds since the clock's base, in steps of one millisecond.
int64_t GetElapsedUs();

// Makes GetClockMs count milliseconds since 1970-01-01 and sets the base of
// GetElapsedUs to now. Returns the low 32 bits of the calendar milliseconds at that
// moment; a second call changes nothing and returns 1.
int InitClock();

// The value with its eight bytes in reverse order (ByteSwap64 does the same).
uint64_t SwapBytes64(uint64_t value);
uint64_t ByteSwap64(uint64_t value);

// The NTP 32.32 fixed-point form of a millisecond count: whole seconds in the upper 32
// bits, the fraction of a second in the lower. No epoch offset is added.
uint64_t MsToNtpTime(int64_t ms);

// The local time zone's offset east of UTC in whole hours; 0 when unknown.
int GetTimeZoneHours();

// Creates every directory along `path` (separators "/" or "\\"), rewriting each "\\"
// into "/" in place. Returns the result of MakeDir for the whole path; -1 for null.
int MakeDirs(char* path);
// 0 when `path` is a directory now (made or already there); -1 otherwise.
int MakeDir(const char* path);

int GetCpuCount();
int AlwaysOne();

// The character of v (0 to 15) in "0123456789ABCDEF".
char HexDigit(int v);
// A digit gives its value, a letter of either case its place from A = 10 to Z = 35,
// anything else 0.
int HexValue(int c);
// Each byte as two upper-case hex digits, the pairs separated by one blank.
std::string BytesToHex(const unsigned char* data, unsigned len);
// Reads blank-separated hex pairs: a token gives HexValue(first) * 16 + HexValue(second),
// a missing character counting as 0; two blanks in a row give an empty token (0), and
// the text after the last blank counts only when it is not empty. At most `capacity`
// bytes are written; the number of tokens is returned, so a result above `capacity`
// means the output was cut.
int HexToBytes(std::string_view hex, unsigned char* out, size_t capacity);

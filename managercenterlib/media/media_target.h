// Where a media stream goes or comes from: the server's host text and a port, resolved
// the same way for the UDP and the TCP sockets and for the live session.
#pragma once

#include <cstdint>

struct MediaTarget {
  uint32_t address = 0;  // IPv4, host byte order
  uint16_t port = 0;
};

// Resolves a dotted address or a host name (first IPv4 address) with a port of 1 to
// 65535. False for a null or unresolvable host, the zero address or a port out of range.
bool ResolveMediaTarget(const char* host, int port, MediaTarget* target);

#include "media/media_target.h"

#include "platform/socket.h"

bool ResolveMediaTarget(const char* host, int port, MediaTarget* target) {
  if (!target || port <= 0 || port > 65535) return false;
  uint32_t address = 0;
  if (!platform::ResolveIpv4(host, &address) || address == 0) return false;
  target->address = address;
  target->port = static_cast<uint16_t>(port);
  return true;
}

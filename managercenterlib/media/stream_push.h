// What the server's client-task pushes ("ClientTask", "CAPTURE", "BROADCAST") say: the
// port of the server to stream to or listen at (below 1: stop), a format that is kept but
// never used, the sample rate, and whether the stream goes over TCP.
#pragma once

#include <tinyxml.h>

#include "net/base_mgr.h"

struct VQStreamTarget {
  int port = 0;
  int format = 0;
  int sampleRate = 32000;
};

// The first top-level element `name` of the push's body; null without one.
const TiXmlElement* PushElement(const VQReceived& push, const char* name);
// "Server", "Format" and "Samplerate" into the target; an absent one leaves its member.
void ReadStreamTarget(const TiXmlElement* element, VQStreamTarget& target);
// Whether "SocketMode" is exactly "TCP" (any other text, "tcp" too, means UDP).
bool WantsTcp(const TiXmlElement* element);

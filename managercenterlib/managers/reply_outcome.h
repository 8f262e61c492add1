// How a manager reports what it found in an owned reply to the request that waits for it.
#pragma once

#include "net/mgr_msg.h"

// The waiting request succeeds only when the reply held what was asked for: a "200 OK"
// whose body lacks its element, or does not parse, fails it as an error reply would.
inline void ReportReplyRead(bool held) { VQMgrMsg::GetInstance()->SetReply(held, true); }

// The send step shared by every request method of the centre.
#include "center/manage_center.h"

int VQManageCenter::SendBy(WaitMode mode, const std::string& text, int code, VQReplyCarried* carried) {
  switch (mode) {
    case WaitMode::kPosted:
      return PostRequest(text, code);
    case WaitMode::kWaits:
      return SendAndWait(text, code, carried);
    case WaitMode::kSent:
      return SendRequest(text, code);
  }
  return kSendNoRequest;
}

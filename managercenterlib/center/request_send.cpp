// The send step shared by every request method of the centre.
#include "center/manage_center.h"

int VQManageCenter::SendBy(WaitMode mode, const std::string& text, SentAs sent, VQReplyCarried* carried) {
  switch (mode) {
    case WaitMode::kPosted:
      return PostRequest(text, sent.code, sent.namedId);
    case WaitMode::kWaits:
      return SendAndWait(text, sent.code, carried, sent.namedId);
    case WaitMode::kSent:
      return SendRequest(text, sent.code, sent.namedId);
  }
  return kSendNoRequest;
}

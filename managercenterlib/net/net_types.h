// The small shared types of the control connection.
#pragma once

#include <cstdint>

// The kind of a request, chosen by its sender and handed back with its reply so that the
// receivers recognise it. The managers own the codes from 3 on.
using VQRequestCode = int;
constexpr VQRequestCode kLoginRequestCode = 1;
constexpr VQRequestCode kOnlineRequestCode = 2;

// What every request path returns.
enum VQSendResult : int {
  kSendOk = 0,        // posted: sent and recorded; waited: the reply was "QWL/1.0 200 OK"
  kSendErrorReply = 1,  // waited: the reply was "QWL/1.0 400 Error"
  kSendBusy = 2,      // refused unsent: an earlier request still waits for its reply
  kSendFailed = 4,    // stopped, the send failed, or no reply came within the wait
  kSendNoRequest = -1,  // the request text was empty: nothing was sent
};

// The status word of a connection.
enum VQConnectionStatus : int {
  kStatusCreated = 0,
  kStatusConnecting = 1,  // connecting and logging in
  kStatusOnline = 2,      // login accepted
  kStatusStopped = 5,
};

// One request that was sent and is not yet answered.
struct VQCSeq {
  int cseq = 0;
  VQRequestCode code = 0;
  int64_t sent = 0;  // whole seconds of the connection's clock
  // The id of the record the request names (a delete's), which the receivers of its
  // reply read while that reply is dispatched (VQMgrMsg::GetNamedId); 0 for none.
  int namedId = 0;
};

// Why a connection stopped. Only the first reason counts.
enum class VQStopReason : int {
  kNone = 0,
  kHost,                   // the host (or the centre's owner) asked for the stop
  kConnectFailed,          // the TCP connect failed
  kLoginLimit,             // no login accepted within the idle limit
  kHeartbeatLimit,         // no heartbeat answered within the idle limit
  kSendFailures,           // too many failed heartbeat sends in a row
  kSocketError,            // the socket reported an error (a reset among them)
  kClosedByServer,         // the server closed the connection
  kFrameTooLong,           // a frame longer than the library accepts
  kHeaderTooLong,          // a message header without its blank line within its bound
  kBodyLengthOutOfBounds,  // a ContextLength below 0 or above its bound
  kLoginRefused,           // a refused login, where that ends the connection
};

// The values of a client task that the media code acts on: the task types that choose
// the audio source, and the events that the host hears of its client task.
#pragma once

#include <cstdint>

// A client task's `type`; with the task's `elm` flag it chooses the source: 26 plays
// the task's MP3 files (with `elm` the PC's sound output, MP3-coded) on the file stream,
// 27 the microphone on the live stream (with `elm` the sound output as ADPCM blocks, on
// the file stream). Any other type has no source.
enum VQClientTaskType : int32_t {
  kVQClientTaskFiles = 26,
  kVQClientTaskLive = 27,
};

// The events of the task-state callback (0-4) and of the seek callback (5-8, with the
// help request's id).
enum VQClientTaskEvent : int {
  kVQClientTaskStarted = 0,        // a "ClientTask" or "CAPTURE" start was handled
  kVQClientTaskStopped = 1,        // a "ClientTask" or "CAPTURE" stop was handled
  kVQClientTaskPlayerStarted = 2,  // "BROADCAST" with a port
  kVQClientTaskPlayerStopped = 3,  // "BROADCAST" without one
  kVQClientTaskStartFailed = 4,    // a stream could not start (before the 0 of its push)
  kVQClientSeekHelped = 5,
  kVQClientSeekHelpCancel = 6,
  kVQClientSeekHelpDone = 7,
  kVQClientSeekHelpOk = 8,
};

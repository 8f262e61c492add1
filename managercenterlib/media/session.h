// A media session plays the audio of one client task to the server on a thread of its
// own: it creates the source that the task's type asks for, opens it, and hands each
// timed frame to its owner, waiting between frames so that they leave at the rate at
// which they play. The host can pause, resume and step through the task's files.
//
// Lifetime: a session that started its thread belongs to that thread; Stop asks it to
// end, and the thread deletes the session when it leaves its loop. A session whose
// Start failed has no thread and is deleted by its creator. Every session thread is
// counted by the tracker that the owner passes in, so that the owner can wait for the
// last one before it goes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/file_source_if.h"
#include "audio/media_frame_sink.h"
#include "managercenter.h"
#include "media/session_owner.h"

// Counts running session threads; the owner waits on it before it is destroyed.
class VQSessionTracker {
 public:
  void Enter();
  void Leave();
  // True when no session thread runs any more, false when `timeoutMs` passed first.
  bool WaitUntilIdle(int timeoutMs);
  int Running() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable idle_;
  int running_ = 0;
};

class VQSession : public VQMediaFrameSink {
 public:
  VQSession(VQSessionOwner* owner, VQSessionTracker* tracker);
  virtual ~VQSession();
  VQSession(const VQSession&) = delete;
  VQSession& operator=(const VQSession&) = delete;

  // Takes what it needs of the task (type, elm, sample rate, file names, start index;
  // the record may change or go once Start returns), writes the clamped file_index and
  // a forced sample rate back into it, creates and opens the source. 0, or -1.
  int Start(QWLTask* task);
  // Starts the thread; false when it cannot start (the session is still the caller's).
  bool StartThread();
  // Asks the thread to end; it ends at once, without waiting out a frame's time.
  void Stop();
  // Between frames the thread waits for the next frame's due time on the library's
  // millisecond clock; every control, Pause, Resume and Stop wakes it at once. Paused,
  // or at the end of a file, it waits without a deadline; with nothing ready it waits
  // for the source's OnFrameReady.

  // The host's controls.
  int Resume();
  int Pause();
  int PlayNext();
  int PlayPrevious();
  int PlayIndex(int index);
  int PlayFile(const char* path);

  // One frame to the owner (also the push path of the loopback sources); 0.
  int OnData(const char* data, int len) override;
  // Tells the session that its source has a frame ready (the push of a capture device).
  void OnFrameReady() override;

  int ReadFrame();
  void ReportIndex();
  void SetLive(bool live) { live_ = live; }
  bool IsLive() const { return live_; }
  bool IsPaused() const { return paused_.load(); }
  int CurrentIndex() const { return current_index_.load(); }
  int TaskType() const { return type_; }
  void SetSourceRate(int rate);

 protected:
  virtual bool OnEndOfItem();
  virtual bool OpenCurrent();
  bool PlayPreviousItem();
  // With the session lock held (as the two steps above run): the owner hears of the
  // index once the lock is released, so that a host callback may call the controls.
  void TellOwnerIndex(int index);

  VQSessionOwner* owner_;

 private:
  struct Impl;
  static void ThreadBody(void* session);
  void RunLoop();
  bool CreateSource(QWLTask* task);
  bool OpenSource(const char* path);
  bool OpenFirstFrom(int first, int direction);
  void TellOwnerFecReset();
  void FlushOwnerCalls();
  void AfterHostOpen(uint64_t opensBefore);
  void WakeForHost();
  int HostStep(int direction);

  std::unique_ptr<Impl> impl_;
  std::atomic<bool> paused_{false};
  std::atomic<bool> live_{false};
  std::atomic<int> current_index_{0};
  int type_ = 0;
};

// The session that the client task manager creates: at the end of a file it tells the
// host once (media index 0) and stays on that file, sending nothing, until the host acts
// (a control, a pause or a stop).
class YVFileSession : public VQSession {
 public:
  using VQSession::VQSession;

 protected:
  bool OnEndOfItem() override;
};

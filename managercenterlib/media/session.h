// A media session plays the audio of one client task to the server on a thread of its
// own: it creates the source that the task's type asks for, opens it, and hands each
// timed frame to its owner, waiting between frames so that they leave at the rate at
// which they play. The host can pause, resume and step through the task's files.
//
// Lifetime: a session that started its thread belongs to that thread; Stop asks it to
// end, and the thread closes the source (its device thread ends first) and deletes the
// session when it leaves its loop. A session whose Start failed has no thread and is
// deleted by its creator. Every session thread is counted by the tracker that the owner
// passes in, and holds the owner's keep-alive reference until it has left the tracker,
// so that what the thread calls outlives it whenever the owner goes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/file_source_if.h"
#include "audio/media_frame_sink.h"
#include "managercenter.h"
#include "media/client_task_types.h"
#include "media/session_owner.h"

// Counts the session threads inside the library's code; the owner waits on it before it
// is destroyed. A thread is not counted while it runs the host's media index callback.
class VQSessionTracker {
 public:
  void Enter();
  void Leave();
  // A thread that runs the host's callback, which may take any time, is marked for as
  // long as it does.
  void EnterHostCallback();
  void LeaveHostCallback();
  // True when no session thread runs any more, false when `timeoutMs` passed first.
  bool WaitUntilIdle(int timeoutMs);
  // Until every session thread that still runs is inside a host callback (such a thread
  // holds what it uses alive itself).
  void WaitUntilOnlyHostCallbacksRun();
  int Running() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable idle_;
  int running_ = 0;
  int in_host_callback_ = 0;  // of running_
};

class VQSession : public VQMediaFrameSink {
 public:
  // The longest path of a media file, in characters.
  static constexpr size_t kMaxPathChars = 255;

  // `keepAlive` holds what `owner` and `tracker` live in (may be null when they outlive
  // the session anyway); the session's thread lets it go last.
  VQSession(VQSessionOwner* owner, VQSessionTracker* tracker, std::shared_ptr<void> keepAlive = nullptr);
  virtual ~VQSession();
  VQSession(const VQSession&) = delete;
  VQSession& operator=(const VQSession&) = delete;

  // Takes what it needs of the task (type, elm, sample rate, file names, start index;
  // the record may change or go once Start returns), writes the clamped file_index and
  // a forced sample rate back into it, creates and opens the source. 0, or -1.
  int Start(QWLTask* task);
  // Starts the thread; false when it cannot start (the session is still the caller's,
  // its source closed).
  bool StartThread();
  // Asks the thread to end; it ends at once, without waiting out a frame's time.
  void Stop();
  // Between frames the thread waits for the next frame's due time on the library's
  // millisecond clock; every control, Pause, Resume and Stop wakes it at once. Paused,
  // or at the end of a file, it waits without a deadline; with nothing ready it waits
  // for the source's OnFrameReady.

  // A host control that runs without its owner's lock holds the session from the moment
  // it finds it in the owner's slot (under that lock, so before the owner's Stop) until
  // it returns; the thread deletes a stopped session only once no hold is left. A stop
  // ends a control's walk through the files before the next file.
  void HoldForHost();
  void ReleaseForHost();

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
  // The session's own copy of the task that Start was given, with Start's write-backs
  // (file_index, a forced sample rate); null before a Start.
  const QWLTask* GetTask() const;
  void SetSourceRate(int rate);

  // Tests only: called as the last step of every session thread, once it has let go of
  // everything of its owner's.
  using ThreadEndHook = void (*)();
  static void SetThreadEndHookForTest(ThreadEndHook hook);

 protected:
  // At the end of a file: moves on to the next file that opens and tells the host its
  // index. False (no file opens) ends the thread, which then deletes the session.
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
  // Deletes the source outside the session lock; once it returns no device thread of the
  // source runs, so nothing calls this session from one any more.
  void CloseSource();
  bool OpenSource(const char* path);
  bool OpenFirstFrom(int first, int direction);
  void TellOwnerFecReset();
  // The owner calls that the last steps queued; `ownThread` on the session's thread.
  void FlushOwnerCalls(bool ownThread);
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
  // The same step telling the host 1 instead of 0; nothing in the library uses it.
  bool OnEndOfItemReportingOne();

 private:
  bool TellEndOfItem(int index);
};

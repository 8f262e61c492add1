#include "media/session.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "audio/loopback_recording_source.h"
#include "audio/mp3_loopback_recording_source.h"
#include "audio/pacing_clock.h"
#include "audio/qwl_file_source.h"
#include "audio/wave_in_source.h"
#include "managers/task_record.h"
#include "net/utilities.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace {

constexpr int kLoopbackSampleRate = 44100;
constexpr uint16_t kFecPacketBytes = 1120;
// A source with nothing ready that tells of its frames (the microphone) is asked again
// when it does; this bound only covers a device that falls silent.
constexpr int64_t kNothingReadyRecheckUs = 100000;

int Wrap(int index, int count) { return ((index % count) + count) % count; }

std::atomic<VQSession::ThreadEndHook> g_threadEndHook{nullptr};

}  // namespace

// ---- VQSessionTracker ----------------------------------------------------------------

void VQSessionTracker::Enter() {
  std::lock_guard<std::mutex> hold(lock_);
  ++running_;
}

void VQSessionTracker::Leave() {
  // Notified under the lock: a waiter cannot return, and destroy the tracker, before
  // this thread is done with it.
  std::lock_guard<std::mutex> hold(lock_);
  --running_;
  idle_.notify_all();
}

bool VQSessionTracker::WaitUntilIdle(int timeoutMs) {
  std::unique_lock<std::mutex> hold(lock_);
  return idle_.wait_for(hold, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                        [this] { return running_ == 0; });
}

void VQSessionTracker::EnterHostCallback() {
  std::lock_guard<std::mutex> hold(lock_);
  ++in_host_callback_;
  idle_.notify_all();
}

void VQSessionTracker::LeaveHostCallback() {
  std::lock_guard<std::mutex> hold(lock_);
  --in_host_callback_;
}

void VQSessionTracker::WaitUntilOnlyHostCallbacksRun() {
  std::unique_lock<std::mutex> hold(lock_);
  idle_.wait(hold, [this] { return running_ == in_host_callback_; });
}

int VQSessionTracker::Running() const {
  std::lock_guard<std::mutex> hold(lock_);
  return running_;
}

// ---- The session's state -------------------------------------------------------------

struct VQSession::Impl {
  struct OwnerCall {
    bool fecReset;  // else a media index
    int index;
    uint32_t totalBytes;
  };

  Impl(VQSessionTracker* t, std::shared_ptr<void> keep) : tracker(t), keep_alive(std::move(keep)) {
    tasks::InitTask(task);
  }
  ~Impl() { tasks::FreeTaskMembers(&task); }

  VQSessionTracker* tracker;
  std::shared_ptr<void> keep_alive;  // what the owner and the tracker live in
  bool elm = false;
  bool started = false;  // `task` holds the copy of a started task
  QWLTask task;

  // The session lock: the source, the names, the pacing clocks and the state below.
  std::mutex lock;
  std::unique_ptr<QWLFileSourceIf> source;
  char** frame_data = nullptr;
  int* frame_length = nullptr;
  std::vector<std::string> names;
  VQPacingClock pacing;
  bool at_end = false;     // the source's last read gave its end
  uint64_t opens = 0;      // successful opens of the source so far
  std::vector<OwnerCall> owner_calls;
  std::vector<char> outgoing;  // the frame being sent, copied out of the source

  // What the thread waits on. A host act (a control, pause, resume, stop) also counts
  // in host_acts, which is all that ends the wait at the end of a file.
  std::mutex wake_mutex;
  std::condition_variable wake;
  bool woken = false;
  bool frame_ready = false;
  uint64_t host_acts = 0;
  int host_holds = 0;  // host controls inside the session
  std::atomic<bool> stop{false};

  void Wake(bool byHost) {
    std::lock_guard<std::mutex> hold(wake_mutex);
    woken = true;
    if (byHost) ++host_acts;
    wake.notify_all();
  }

  // Starts a turn of the thread: forgets earlier wakes; the host acts so far.
  uint64_t BeginTurn() {
    std::lock_guard<std::mutex> hold(wake_mutex);
    woken = false;
    frame_ready = false;
    return host_acts;
  }

  // Until anything wakes the thread, or `us` microseconds passed (forever when < 0).
  void WaitForWake(int64_t us) {
    std::unique_lock<std::mutex> hold(wake_mutex);
    auto woke = [this] { return woken || stop.load(); };
    if (us < 0)
      wake.wait(hold, woke);
    else
      wake.wait_for(hold, std::chrono::microseconds(us), woke);
  }

  // Until the source has a frame, anything wakes the thread, or `us` passed.
  void WaitForFrame(int64_t us) {
    std::unique_lock<std::mutex> hold(wake_mutex);
    wake.wait_for(hold, std::chrono::microseconds(us), [this] { return frame_ready || woken || stop.load(); });
  }

  // Until the host acts after `actsSeen`, or the session stops; moved clocks do not count.
  void WaitForHost(uint64_t actsSeen) {
    std::unique_lock<std::mutex> hold(wake_mutex);
    wake.wait(hold, [&] { return host_acts != actsSeen || stop.load(); });
  }

  // Until the millisecond clock reaches `dueMs` or anything wakes the thread; `nowMs`
  // and `subMs` were read together (the sub-millisecond part first, so that a tick
  // between the two readings ends the wait early and the thread looks again, never
  // late). The wait ends at the start of the due millisecond.
  void WaitUntilDue(int64_t dueMs, int64_t nowMs, int64_t subMs) {
    if (nowMs < dueMs) WaitForWake((dueMs - nowMs) * 1000 - subMs);
  }
};

// ---- Construction, start and end -----------------------------------------------------

VQSession::VQSession(VQSessionOwner* owner, VQSessionTracker* tracker, std::shared_ptr<void> keepAlive)
    : owner_(owner), impl_(std::make_unique<Impl>(tracker, std::move(keepAlive))) {}

VQSession::~VQSession() { CloseSource(); }

void VQSession::CloseSource() {
  std::unique_ptr<QWLFileSourceIf> closing;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    closing = std::move(impl_->source);
  }
  // Outside the session lock: deleting a capture source waits for its device thread,
  // which may be on its way into OnFrameReady.
  closing.reset();
}

const QWLTask* VQSession::GetTask() const { return impl_->started ? &impl_->task : nullptr; }

int VQSession::Start(QWLTask* task) {
  if (!task) return -1;
  impl_->started = false;
  try {
    type_ = task->type;
    impl_->elm = task->elm != 0;
    impl_->pacing.Reset();
    impl_->at_end = false;
    current_index_ = 0;
    impl_->names.clear();
    const uint32_t count = task->files ? task->file_count : 0;
    for (uint32_t i = 0; i < count; ++i) {
      const char* path = task->files[i].path;
      impl_->names.emplace_back(path, strnlen(path, sizeof task->files[i].path));
    }
    if (count > 0 && task->file_index > count - 1) task->file_index = static_cast<uint16_t>(count - 1);
    current_index_ = task->file_index;
    if (!CreateSource(task)) return -1;
    impl_->source->SetSampleRate(task->sample);
    if (!OpenCurrent()) return -1;
    if (owner_) owner_->ResetFecEncoder(kFecPacketBytes, static_cast<uint32_t>(impl_->source->GetTotalBytes()));
    tasks::CopyTask(&impl_->task, task);
    impl_->started = true;
    return 0;
  } catch (...) {
    return -1;
  }
}

bool VQSession::CreateSource(QWLTask* task) {
  live_ = false;
  impl_->source.reset();
  if (type_ == kVQClientTaskLive && impl_->elm) {
    task->sample = kLoopbackSampleRate;
    impl_->source = std::make_unique<VQLoopbackRecordingSource>(this);
  } else if (type_ == kVQClientTaskLive) {
    live_ = true;
    impl_->source = std::make_unique<VQWaveInSource>(this);
  } else if (type_ == kVQClientTaskFiles && impl_->elm) {
    task->sample = kLoopbackSampleRate;
    impl_->source = std::make_unique<VQMp3LoopbackRecordingSource>(this);
  } else if (type_ == kVQClientTaskFiles) {
    impl_->source = std::make_unique<QWLFileSource>();
  }
  return impl_->source != nullptr;
}

bool VQSession::StartThread() {
  impl_->stop = false;
  if (impl_->tracker) impl_->tracker->Enter();
  if (platform::StartDetachedThread(&VQSession::ThreadBody, this)) return true;
  if (impl_->tracker) impl_->tracker->Leave();
  CloseSource();
  return false;
}

void VQSession::Stop() {
  // Under the wake mutex: the thread, once it sees the flag, takes that mutex before it
  // deletes the session, so this call is done with the session by then.
  std::lock_guard<std::mutex> hold(impl_->wake_mutex);
  impl_->stop = true;
  ++impl_->host_acts;
  impl_->wake.notify_all();
}

void VQSession::ThreadBody(void* raw) {
  auto* session = static_cast<VQSession*>(raw);
  {
    Impl* impl = session->impl_.get();
    platform::ClockMoveSubscription clockMoved([impl] { impl->Wake(false); });
    session->RunLoop();
  }
  {
    // Also the last waker's mutex: a Stop, or a control's release, is done with the
    // session once this thread has it.
    Impl& s = *session->impl_;
    std::unique_lock<std::mutex> hold(s.wake_mutex);
    s.wake.wait(hold, [&s] { return s.host_holds == 0; });
  }
  // Before the destructors run: a device thread calling into the session would race
  // with them (they rewrite the object's dispatch table as they go).
  session->CloseSource();
  VQSessionTracker* tracker = session->impl_->tracker;
  std::shared_ptr<void> keepAlive = std::move(session->impl_->keep_alive);
  delete session;
  // The last thing this thread does with anything of the owner's; what it used goes
  // with `keepAlive` when this was the last reference.
  if (tracker) tracker->Leave();
  keepAlive.reset();
  if (ThreadEndHook hook = g_threadEndHook.load()) hook();
}

void VQSession::SetThreadEndHookForTest(ThreadEndHook hook) { g_threadEndHook = hook; }

// ---- The thread ----------------------------------------------------------------------

void VQSession::RunLoop() {
  Impl& s = *impl_;
  while (!s.stop.load()) {
    const uint64_t actsSeen = s.BeginTurn();
    if (paused_.load()) {
      s.WaitForWake(-1);
      continue;
    }
    const int64_t subMs = platform::MonotonicUs() % 1000;
    const int64_t nowMs = static_cast<int64_t>(GetClockMs());
    std::unique_lock<std::mutex> hold(s.lock);
    // A new schedule starts on a whole millisecond, as every later frame leaves on one.
    const int64_t dueMs = s.pacing.DueMs(subMs > 0 ? nowMs + 1 : nowMs);
    if (nowMs < dueMs) {
      hold.unlock();
      s.WaitUntilDue(dueMs, nowMs, subMs);
      continue;
    }
    const int durationUs = s.source ? s.source->ReadFrame() : -1;
    if (durationUs >= 0) {
      const int len = *s.frame_length;
      if (len <= 0) {
        hold.unlock();
        s.WaitForFrame(std::max<int64_t>(durationUs, kNothingReadyRecheckUs));
        continue;
      }
      s.at_end = false;
      s.outgoing.assign(*s.frame_data, *s.frame_data + len);
      s.pacing.Advance(static_cast<uint32_t>(durationUs), nowMs);
      hold.unlock();
      OnData(s.outgoing.data(), len);
      continue;
    }
    s.at_end = true;
    const uint64_t opensBefore = s.opens;
    const bool goOn = OnEndOfItem();
    const bool movedOn = s.opens != opensBefore;
    hold.unlock();
    FlushOwnerCalls(true);
    // An end-of-item step that gives false ends the session: its thread deletes it.
    if (!goOn) break;
    // No next file: what follows is the host's to say, however long it takes.
    if (!movedOn) s.WaitForHost(actsSeen);
  }
}

// ---- Sources and files ---------------------------------------------------------------

bool VQSession::OpenSource(const char* path) {
  Impl& s = *impl_;
  if (!s.source || s.source->Open(path, 0, &s.frame_data, &s.frame_length) != 0) return false;
  ++s.opens;
  return true;
}

bool VQSession::OpenCurrent() {
  Impl& s = *impl_;
  if (type_ != kVQClientTaskFiles) return OpenSource(nullptr);
  const int index = current_index_.load();
  if (index < 0 || static_cast<size_t>(index) >= s.names.size()) return false;
  const std::string& name = s.names[static_cast<size_t>(index)];
  // A longer row does not open: cut, its first characters would name another file.
  if (name.size() > kMaxPathChars) return false;
  return OpenSource(name.c_str());
}

// Tries the files from `first` on, `direction` at a time and round, at most once more
// than there are files; true at the first that opens, which is then the current one.
bool VQSession::OpenFirstFrom(int first, int direction) {
  const int count = static_cast<int>(impl_->names.size());
  if (count == 0) return false;
  int index = Wrap(first, count);
  for (int attempt = 0; attempt <= count; ++attempt, index = Wrap(index + direction, count)) {
    if (impl_->stop.load()) return false;
    current_index_ = index;
    if (OpenCurrent()) return true;
  }
  return false;
}

bool VQSession::OnEndOfItem() {
  if (type_ == kVQClientTaskLive) return true;
  if (!OpenFirstFrom(current_index_.load() + 1, +1)) return false;
  TellOwnerFecReset();
  TellOwnerIndex(current_index_.load());
  return true;
}

bool VQSession::PlayPreviousItem() {
  if (type_ == kVQClientTaskLive) return true;
  if (!OpenFirstFrom(current_index_.load() - 1, -1)) return false;
  TellOwnerIndex(current_index_.load());
  return true;
}

bool YVFileSession::OnEndOfItem() { return TellEndOfItem(0); }

bool YVFileSession::OnEndOfItemReportingOne() { return TellEndOfItem(1); }

bool YVFileSession::TellEndOfItem(int index) {
  if (TaskType() != kVQClientTaskLive && owner_) TellOwnerIndex(index);
  return true;
}

// ---- The owner -----------------------------------------------------------------------

void VQSession::TellOwnerIndex(int index) { impl_->owner_calls.push_back({false, index, 0}); }

void VQSession::TellOwnerFecReset() {
  const uint32_t total = impl_->source ? static_cast<uint32_t>(impl_->source->GetTotalBytes()) : 0;
  impl_->owner_calls.push_back({true, 0, total});
}

void VQSession::FlushOwnerCalls(bool ownThread) {
  std::vector<Impl::OwnerCall> calls;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    calls.swap(impl_->owner_calls);
  }
  if (!owner_) return;
  VQSessionTracker* tracker = ownThread ? impl_->tracker : nullptr;
  for (const Impl::OwnerCall& call : calls) {
    if (call.fecReset) {
      owner_->ResetFecEncoder(kFecPacketBytes, call.totalBytes);
      continue;
    }
    // The host's callback behind it may take any time: meanwhile an owner that goes does
    // not wait for this thread (the keep-alive reference holds what the call and the
    // rest of the thread use), but a wait for every session thread to end still does.
    if (tracker) tracker->EnterHostCallback();
    owner_->NotifyMediaIndex(call.index);
    if (tracker) tracker->LeaveHostCallback();
  }
}

int VQSession::OnData(const char* data, int len) {
  if (!owner_) return 0;
  if (live_.load())
    owner_->SendLiveMedia(data, len);
  else
    owner_->SendMedia(data, len);
  return 0;
}

void VQSession::OnFrameReady() {
  std::lock_guard<std::mutex> hold(impl_->wake_mutex);
  impl_->frame_ready = true;
  impl_->wake.notify_all();
}

int VQSession::ReadFrame() {
  std::lock_guard<std::mutex> hold(impl_->lock);
  return impl_->source ? impl_->source->ReadFrame() : -1;
}

void VQSession::ReportIndex() {
  if (owner_) owner_->NotifyMediaIndex(current_index_.load());
}

void VQSession::SetSourceRate(int rate) {
  std::lock_guard<std::mutex> hold(impl_->lock);
  if (impl_->source) impl_->source->SetSampleRate(rate);
}

// ---- The host's controls -------------------------------------------------------------

void VQSession::WakeForHost() { impl_->Wake(true); }

void VQSession::HoldForHost() {
  std::lock_guard<std::mutex> hold(impl_->wake_mutex);
  ++impl_->host_holds;
}

void VQSession::ReleaseForHost() {
  // Notified under the mutex: the thread cannot delete the session before this call is
  // done with it.
  std::lock_guard<std::mutex> hold(impl_->wake_mutex);
  --impl_->host_holds;
  impl_->wake.notify_all();
}

// A file opened by the host after the end of the last one starts a new schedule: the
// old one stood still while the clocks ran on, and would send what is overdue at once.
void VQSession::AfterHostOpen(uint64_t opensBefore) {
  Impl& s = *impl_;
  if (s.opens == opensBefore || !s.at_end) return;
  s.pacing.Reset();
  s.at_end = false;
}

int VQSession::Resume() {
  if (type_ == kVQClientTaskLive) return -1;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    if (!impl_->source) return -1;
    // Only a pause stops the schedule; resuming a running stream leaves it alone.
    if (paused_.exchange(false)) impl_->pacing.Reset();
  }
  WakeForHost();
  return 0;
}

int VQSession::Pause() {
  if (type_ == kVQClientTaskLive) return -1;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    if (!impl_->source) return -1;
    paused_ = true;
  }
  WakeForHost();
  return 0;
}

int VQSession::PlayNext() { return HostStep(+1); }

int VQSession::PlayPrevious() { return HostStep(-1); }

int VQSession::HostStep(int direction) {
  if (type_ == kVQClientTaskLive) return -1;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    if (!impl_->source) return -1;
    const uint64_t opensBefore = impl_->opens;
    // Forwards, the base step on every session: the next file that opens, a new FEC
    // encoder, and its index to the host (a file session's own step would only report 0).
    if (direction > 0)
      VQSession::OnEndOfItem();
    else
      PlayPreviousItem();
    AfterHostOpen(opensBefore);
  }
  FlushOwnerCalls(false);
  WakeForHost();
  return 0;
}

int VQSession::PlayIndex(int index) {
  if (type_ == kVQClientTaskLive) return 0;
  int result = -1;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    const int count = static_cast<int>(impl_->names.size());
    if (index < 0 || index >= count) return -1;
    const uint64_t opensBefore = impl_->opens;
    // The given file first, then those after it, round.
    if (OpenFirstFrom(index, +1)) result = 0;
    AfterHostOpen(opensBefore);
  }
  WakeForHost();
  return result;
}

int VQSession::PlayFile(const char* path) {
  if (type_ == kVQClientTaskLive) return 0;
  if (!path) return -1;
  int result = -1;
  {
    std::lock_guard<std::mutex> hold(impl_->lock);
    const uint64_t opensBefore = impl_->opens;
    if (OpenSource(path)) result = 0;
    AfterHostOpen(opensBefore);
  }
  WakeForHost();
  return result;
}

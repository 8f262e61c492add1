// A client task manager for a host that produces the audio itself: every 505 samples of
// 16-bit PCM it hands to SendMedia become one IMA ADPCM block, coded with this manager's
// own state, on the file stream. Its sessions' frames, which are no such PCM, are refused.
#pragma once

#include <mutex>

#include "audio/ima_adpcm.h"
#include "media/client_task_mgr.h"

class VQNullSessionClientTaskMgr : public VQClientTaskMgr {
 public:
  explicit VQNullSessionClientTaskMgr(std::function<std::string()> serverHost);

  // Exactly 505 samples (1,010 bytes; an odd byte after them is ignored) while a stream's port is set: 0 once the block is
  // handed to the file stream; -1 for anything else.
  int SendMedia(const char* pcm, int bytes) override;
  // Points the file stream at (host, port) and starts the coder afresh.
  void SetFileStream(const char* host, int port);

 private:
  std::mutex coder_lock_;
  ImaAdpcmState coder_{};
};

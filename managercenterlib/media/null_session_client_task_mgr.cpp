#include "media/null_session_client_task_mgr.h"

#include <cstring>
#include <utility>

VQNullSessionClientTaskMgr::VQNullSessionClientTaskMgr(std::function<std::string()> serverHost)
    : VQClientTaskMgr(std::move(serverHost)) {
  RefuseSessionFrames();
}

int VQNullSessionClientTaskMgr::SendMedia(const char* pcm, int bytes) {
  if (!pcm || bytes / 2 != kImaAdpcmBlockSamples || StreamTargetPort() == 0) return -1;
  short samples[kImaAdpcmBlockSamples];
  std::memcpy(samples, pcm, sizeof samples);  // the host's bytes need not be aligned
  ImaAdpcmBlock block;
  {
    std::lock_guard<std::mutex> hold(coder_lock_);
    ImaAdpcmEncodeBlock(samples, &block, &coder_);
  }
  return VQClientTaskMgr::SendMedia(reinterpret_cast<const char*>(block.bytes), kImaAdpcmBlockBytes);
}

void VQNullSessionClientTaskMgr::SetFileStream(const char* host, int port) {
  SetFileStreamAddress(host, port);
  std::lock_guard<std::mutex> hold(coder_lock_);
  coder_ = {};
}

// The media manager: copies and moves of media files on the server.
#pragma once

#include <string>

#include "net/base_mgr.h"

class VQMediaManage : public VQBaseMgr {
 public:
  static constexpr int kTableIndex = 18;
  static constexpr int kMediaCode = 135;

  VQMediaManage();

  // "SET QWL/1.0", CSeq, Data "MediaMng", ContextLength, and a "MediaMng" element whose
  // "command" is "copy" or "move", holding one "MediaInfo" with "src" and "dst". Empty
  // for a null text.
  static std::string BuildCopyRequest(const char* src, const char* dst, int cseq);
  static std::string BuildMoveRequest(const char* src, const char* dst, int cseq);

  // The reply tells nothing: its status line ends the wait.
  void OnResponse(int, const VQReceived&) override {}
  void OnItemDeleted(int) override {}
};

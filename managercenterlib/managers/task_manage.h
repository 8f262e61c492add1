// The seven task managers of the centre's table, each its base with its own row: the
// play, amplifier and power tasks, the touch-panel server's play, amplifier and power
// tasks, and the quick tasks.
//
// The rows keep the server's names as they are: the touch-amplifier manager uses one Data
// name for its lists and its tasks; the touch-power manager asks with the power manager's
// Data names, so a push or deletion of "PowerTask" reaches both, reads the power manager's
// elements ("PowerTaskList", "PowerTask"), the only ones the bodies it accepts hold, and
// writes its tasks as "TouchSvrPowerTask" elements.
#pragma once

#include "managers/task_base_manage.h"

class VQPlayTaskManage : public VQTaskBaseManage {
 public:
  static constexpr int kTableIndex = 9;
  static const VQTaskRow kRow;
  VQPlayTaskManage() : VQPlayTaskManage(kRow) {}

 protected:
  explicit VQPlayTaskManage(const VQTaskRow& row) : VQTaskBaseManage(row) {}
};

class VQAmpTaskManage : public VQTaskBaseManage {
 public:
  static constexpr int kTableIndex = 10;
  static const VQTaskRow kRow;
  VQAmpTaskManage() : VQAmpTaskManage(kRow) {}

 protected:
  explicit VQAmpTaskManage(const VQTaskRow& row) : VQTaskBaseManage(row) {}
};

class VQPowerTaskManage : public VQTaskBaseManage {
 public:
  static constexpr int kTableIndex = 11;
  static const VQTaskRow kRow;
  VQPowerTaskManage() : VQPowerTaskManage(kRow) {}

 protected:
  explicit VQPowerTaskManage(const VQTaskRow& row) : VQTaskBaseManage(row) {}
};

class VQTouchPlayTaskManage : public VQPlayTaskManage {
 public:
  static constexpr int kTableIndex = 12;
  static const VQTaskRow kRow;
  VQTouchPlayTaskManage() : VQPlayTaskManage(kRow) {}
};

class VQTouchAmpTaskManage : public VQAmpTaskManage {
 public:
  static constexpr int kTableIndex = 13;
  static const VQTaskRow kRow;
  VQTouchAmpTaskManage() : VQAmpTaskManage(kRow) {}
};

class VQTouchPowerTaskManage : public VQPowerTaskManage {
 public:
  static constexpr int kTableIndex = 14;
  static const VQTaskRow kRow;
  VQTouchPowerTaskManage() : VQPowerTaskManage(kRow) {}
};

class VQQuickTaskManage : public VQPlayTaskManage {
 public:
  static constexpr int kTableIndex = 15;
  static const VQTaskRow kRow;
  VQQuickTaskManage() : VQPlayTaskManage(kRow) {}
};

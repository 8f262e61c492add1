/*
 * Defines the constant rows that turn one base class into seven managers. Each constructor passes
 * its row down and the base keeps a reference to it, so a row must outlive its manager. The
 * touch-panel and quick rows have codes of their own but the same roots as the kind they derive
 * from, so a body's root alone does not tell such managers apart.
 */
#include "managers/task_manage.h"

#include "managers/msg_check.h"

namespace {

// Written out because the play task has pause (16) and play (17), which SevenTaskCodes leaves at
// -1.
constexpr VQTaskCodes kPlayCodes = {11, 12, 13, 14, 15, 16, 17, 18, 19};

}  // namespace

// kind, codes, list Data, task Data, terminal Data, list element, task element, the roots
// of the list, the task and the deletion, and the task element written when it is another.
const VQTaskRow VQPlayTaskManage::kRow = {
    1, kPlayCodes, "TaskList", "Task", "TaskTerminal", "TaskList", &tasks::kTaskRecord,
    kVQMsgTaskList, kVQMsgTask, kVQMsgDeletePlayTask};
// SevenTaskCodes(21) gives 21 to 25 for list to end, 26 for update and 27 for remove. The next row
// starts at 28, so the codes of two rows never overlap.
const VQTaskRow VQAmpTaskManage::kRow = {
    10, SevenTaskCodes(21), "AmpTaskList", "AmpTask", "AmpTaskTerminal", "AmpTaskList", &tasks::kAmpTaskRecord,
    kVQMsgAmpTaskList, kVQMsgAmpTask, kVQMsgDeleteAmpTask};
const VQTaskRow VQPowerTaskManage::kRow = {
    11, SevenTaskCodes(28), "PowerTaskList", "PowerTask", "PowerTaskTerminal", "PowerTaskList",
    &tasks::kPowerTaskRecord, kVQMsgPowerTaskList, kVQMsgPowerTask, kVQMsgDeletePowerTask};
const VQTaskRow VQTouchPlayTaskManage::kRow = {
    13, SevenTaskCodes(35), "TouchSvrPlayTaskList", "TouchSvrPlayTask", "TaskTerminal", "TaskList",
    &tasks::kTaskRecord, kVQMsgTaskList, kVQMsgTask, kVQMsgDeletePlayTask};
const VQTaskRow VQTouchAmpTaskManage::kRow = {
    14, SevenTaskCodes(42), "TouchSvrAmpTaskList", "TouchSvrAmpTaskList", "AmpTaskTerminal", "AmpTaskList",
    &tasks::kAmpTaskRecord, kVQMsgAmpTaskList, kVQMsgAmpTask, kVQMsgDeleteAmpTask};
const VQTaskRow VQTouchPowerTaskManage::kRow = {
    15, SevenTaskCodes(49), "PowerTaskList", "PowerTask", "PowerTaskTerminal", "PowerTaskList",
    &tasks::kPowerTaskRecord, kVQMsgPowerTaskList, kVQMsgPowerTask, kVQMsgDeletePowerTask,
    &tasks::kTouchPowerTaskRecord};
const VQTaskRow VQQuickTaskManage::kRow = {
    1, SevenTaskCodes(56), "QuickTaskList", "QuickTask", "TaskTerminal", "TaskList", &tasks::kTaskRecord,
    kVQMsgTaskList, kVQMsgTask, kVQMsgDeletePlayTask};

// The task record in XML: the "Task" element (each task manager names its own), its
// attributes, and its three child lists "exec", "files" and "terminals".
//
// The reader fills a record from one element as a whole: it starts from a new task,
// takes each attribute present and replaces the four arrays and the context text. The
// writer prints the attributes in the server's order, "context" and "voice" only with a
// context, "ps", "mgr", "btime" and the "i" of "files" never, and the three lists always,
// also when empty. The arrays the library makes are value-initialised, so a row without
// its id or volume gives 0 and no heap bytes reach the host or go back to the server.
#pragma once

#include <string>

#include <tinyxml.h>

#include "managercenter.h"
#include "managers/record_xml.h"

namespace tasks {

// The record's table, carried by elements of these names.
extern const xml::RecordDesc kTaskRecord;            // "Task"
extern const xml::RecordDesc kAmpTaskRecord;         // "AmpTask"
extern const xml::RecordDesc kPowerTaskRecord;       // "PowerTask"
extern const xml::RecordDesc kTouchPowerTaskRecord;  // "TouchSvrPowerTask", written only

// The volume a task's terminal goes out with: its own while the task's volume is not 255
// and it has one, else the task's.
int TerminalVolume(const QWLTask& task, int row);

// A new task: the defaults of the record, nothing owned.
void InitTask(QWLTask& task);
// Frees the arrays and the context text that a task made by the library owns and makes it
// a new task; null is ignored.
void FreeTaskMembers(QWLTask* task);
// FreeTaskMembers of the first `count` tasks, then the array (made with new[]); null is
// ignored.
void FreeTaskArray(QWLTask* tasks, int count);
// A deep copy: `to` loses what it owned and gets copies of the arrays and the context of
// `from`. Null on either side, or both one task, changes nothing.
void CopyTask(QWLTask* to, const QWLTask* from);
// The task with its arrays left out (null, counts 0).
QWLTask ScalarsOf(const QWLTask& task);

// 0 when `task` agrees with `working` in id, name, en, exe, mode, dur, power, user, pn,
// lv, rule, bdate, edate, week, src_type, em .. elv and fsrc, and holds each terminal id,
// each file path and each exec entry (by its i and n) that `working` holds, in any order
// and beside any others; -1 otherwise. A `working` of id 0 first takes the id of `task`.
// The 64-bit members are compared as they are carried, by their low 32 bits; a count
// without its array counts as no rows.
int CompareTasks(QWLTask& working, const QWLTask& task);
// Takes the "exe" and "btime" of `element`, those that it carries, into `task`.
void ReadTaskProgress(const TiXmlElement* element, QWLTask& task);

// Reads `element` into `task` as a whole (what `task` owned is freed first); a null or
// non-element node leaves a new task.
void ParseTaskElement(const xml::RecordDesc& desc, const TiXmlNode* node, QWLTask& task);
// A new element `desc.element` for the task; null for a null task.
TiXmlElement* BuildTaskElement(const xml::RecordDesc& desc, const QWLTask* task);
// The XML declaration and the task element, printed compactly; empty for a null task.
std::string BuildTaskBody(const xml::RecordDesc& desc, const QWLTask* task);

}  // namespace tasks

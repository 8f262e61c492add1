/*
 * Describes the task record once, as constexpr field tables, from which the generic xml functions
 * read, write, copy and free tasks. The four task descriptors share one table and differ only in
 * the element name, so a task read under one name can be copied or freed through another. Smaller
 * descriptors are picked out of the same tables, for comparing two tasks and for taking over a
 * task's progress. A task owns raw arrays and a context text, so it must have been initialised
 * before it is parsed into, copied into or freed.
 */
#include "managers/task_record.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "xml/xml_util.h"

namespace tasks {
namespace {

// The volume of `vol` that sends every terminal the task's own volume.
constexpr int kTaskWideVolume = 255;
// The task's volume read from a "terminals" element without one.
constexpr int kNoTaskVolume = 65535;

constexpr xml::Field kExecFields[] = {
    xml::Int64("i", XML_FIELD(QWLTaskExecEntry, i)).Default(-1),
    xml::Int64("et", XML_FIELD(QWLTaskExecEntry, et)),
    xml::Text("n", XML_FIELD(QWLTaskExecEntry, n)),
    xml::Byte("rule", XML_FIELD(QWLTaskExecEntry, rule)),
};
constexpr xml::RecordDesc kExecRecord = xml::Describe<QWLTaskExecEntry>("e", kExecFields);

// The one attribute "n" feeds two members, the path and the base name taken from it; no other
// attribute fills name.
constexpr xml::Field kFileFields[] = {
    xml::UInt16("i", XML_FIELD(QWLFile, i)),
    xml::Text("n", XML_FIELD(QWLFile, path), 255).BaseNameInto(XML_FIELD(QWLFile, name), 256),
    xml::Int("t", XML_FIELD(QWLFile, t)),
    xml::Int("rule", XML_FIELD(QWLFile, rule)),
};
constexpr xml::RecordDesc kFileRecord = xml::Describe<QWLFile>("f", kFileFields);

// The "vol" column gets its record as an untyped pointer, so this may be used only in a table of
// QWLTask. Through it each terminal's volume follows the rule of TerminalVolume instead of coming
// straight from vols.
int TerminalVolumeOf(const void* task, int row) { return TerminalVolume(*static_cast<const QWLTask*>(task), row); }

// In the order the server expects them written.
constexpr xml::Field kTaskFields[] = {
    xml::Int("id", XML_FIELD(QWLTask, id)),
    xml::Text("name", XML_FIELD(QWLTask, name)),
    xml::Int("lv", XML_FIELD(QWLTask, lv)),
    xml::Byte("en", XML_FIELD(QWLTask, en)),
    xml::Byte("exe", XML_FIELD(QWLTask, exe)),
    xml::Byte("mode", XML_FIELD(QWLTask, mode)),
    xml::Int64("dur", XML_FIELD(QWLTask, dur)).Default(-1),
    xml::Int64("power", XML_FIELD(QWLTask, power)),
    xml::Int("user", XML_FIELD(QWLTask, user)),
    xml::Int("pn", XML_FIELD(QWLTask, pn)),
    xml::Byte("rule", XML_FIELD(QWLTask, rule)).Default(2),
    xml::Int64("bdate", XML_FIELD(QWLTask, bdate)).Default(-1),
    xml::Int64("edate", XML_FIELD(QWLTask, edate)).Default(-1),
    xml::Byte("week", XML_FIELD(QWLTask, week)),
    xml::Int("type", XML_FIELD(QWLTask, type)).Default(1),
    xml::Byte("src_type", XML_FIELD(QWLTask, src_type)),
    xml::Int("fsrc", XML_FIELD(QWLTask, fsrc)),
    xml::Byte("em", XML_FIELD(QWLTask, em)),
    xml::Byte("ev", XML_FIELD(QWLTask, ev)).Default(100),
    xml::Byte("emm", XML_FIELD(QWLTask, emm)),
    xml::Byte("emv", XML_FIELD(QWLTask, emv)).Default(100),
    xml::Byte("elm", XML_FIELD(QWLTask, elm)),
    xml::Byte("elv", XML_FIELD(QWLTask, elv)).Default(100),
    xml::Int("ei", XML_FIELD(QWLTask, ei)),
    xml::Byte("echannel", XML_FIELD(QWLTask, echannel)),
    xml::UInt16("SchemeID", XML_FIELD(QWLTask, SchemeID)),
    xml::UInt16("sample", XML_FIELD(QWLTask, sample)),
    xml::OwnedText("context", XML_FIELD(QWLTask, context), XML_FIELD(QWLTask, context_len))
        .OnlyWith(XML_FIELD(QWLTask, context_len)),
    xml::UInt16("voice", XML_FIELD(QWLTask, voice)).OnlyWith(XML_FIELD(QWLTask, context_len)),
    xml::UInt16("instime", XML_FIELD(QWLTask, instime)),
    xml::Byte("isins", XML_FIELD(QWLTask, isins)),
    xml::Int16("ps", XML_FIELD(QWLTask, ps)).ReadOnly(),
    xml::UInt16("mgr", XML_FIELD(QWLTask, mgr)).ReadOnly(),
    xml::Int64("btime", XML_FIELD(QWLTask, btime)).ReadOnly(),
    xml::RecordList<QWLTaskExecEntry>("e", kExecRecord, XML_FIELD(QWLTask, exec), XML_FIELD(QWLTask, exec_count))
        .InList("exec")
        .LaterRowsAnyName(),
    xml::UInt16("i", XML_FIELD(QWLTask, file_index)).InChild("files").ReadOnly(),
    xml::RecordList<QWLFile>("f", kFileRecord, XML_FIELD(QWLTask, files), XML_FIELD(QWLTask, file_count))
        .InList("files")
        .LaterRowsAnyName(),
    xml::UInt16("vol", XML_FIELD(QWLTask, vol)).InChild("terminals").AbsentInChild(kNoTaskVolume),
    xml::IdList("terminals", "t", "i", XML_FIELD(QWLTask, terminal_ids), XML_FIELD(QWLTask, terminal_count))
        .LaterRowsAnyName(),
    xml::IdColumn("terminals", "t", "vol", XML_FIELD(QWLTask, vols), XML_FIELD(QWLTask, vol_count),
                  &TerminalVolumeOf)
        .LaterRowsAnyName(),
};

// The fields of `fields` that carry the attributes `names`, in the order of `names`: a
// part of a record's table, for reading or comparing only those members.
template <size_t N, size_t M>
constexpr std::array<xml::Field, M> PickFields(const xml::Field (&fields)[N], const char* const (&names)[M]) {
  std::array<xml::Field, M> picked{};
  for (size_t k = 0; k < M; ++k) {
    // A linear search for each name: {"i", "n"} on kExecFields picks the fields at 0 and 2 and
    // passes over "et".
    size_t i = 0;
    while (i < N && !(fields[i].IsAttribute() && xml::SameText(fields[i].name, names[k]))) ++i;
    // A name that is not in the table leaves i at N, and fields[N] would lie past its end.
    xml::Require(i < N, "a picked attribute that the record's table carries");
    picked[k] = fields[i];
  }
  return picked;
}
// The size given is that of the whole Record, because the picked fields still refer to members of
// the full struct. The descriptor is made from the array's address, so the array must outlive it,
// as the namespace-scope ones below do.
template <class Record, size_t M>
constexpr xml::RecordDesc DescribePart(const char* element, const std::array<xml::Field, M>& fields) {
  return xml::DescribeFields(element, fields.data(), M, sizeof(Record));
}

// What a comparison of two tasks looks at besides their rows.
constexpr const char* kComparedNames[] = {
    "id", "name", "en", "exe", "mode", "dur", "power", "user", "pn", "lv", "rule",
    "bdate", "edate", "week", "src_type", "em", "ev", "emm", "emv", "elm", "elv", "fsrc",
};
// Members not named above, such as type, SchemeID, the context and the volumes, play no part: two
// tasks that differ only there compare as equal.
constexpr auto kComparedFields = PickFields(kTaskFields, kComparedNames);
constexpr xml::RecordDesc kComparedTask = DescribePart<QWLTask>("Task", kComparedFields);

// Two exec entries count as the same when i and n agree; a different et or rule is not noticed.
constexpr const char* kExecKeyNames[] = {"i", "n"};
constexpr auto kExecKeyFields = PickFields(kExecFields, kExecKeyNames);
constexpr xml::RecordDesc kExecKey = DescribePart<QWLTaskExecEntry>("e", kExecKeyFields);

constexpr const char* kFilePathNames[] = {"n"};
constexpr auto kFilePathFields = PickFields(kFileFields, kFilePathNames);
constexpr xml::RecordDesc kFilePath = DescribePart<QWLFile>("f", kFilePathFields);

// With only these two fields in the descriptor, a read through it leaves the task's lists and
// settings alone.
constexpr const char* kProgressNames[] = {"exe", "btime"};
constexpr auto kProgressFields = PickFields(kTaskFields, kProgressNames);
constexpr xml::RecordDesc kTaskProgress = DescribePart<QWLTask>("Task", kProgressFields);

// Whether each of the `count` rows has a row among `others` that `same` finds alike.
template <class Row, class Same>
bool EachFoundAmong(const Row* rows, uint32_t count, const Row* others, uint32_t otherCount, Same same) {
  // Works in one direction only: {3, 5} is found among {5, 7, 3}, but not the other way round,
  // because of the 7. Duplicates are not counted, so {5, 5} is found among {5}. A null `rows`
  // passes whatever its count; a null `others` is an empty range, in which no row is found.
  if (!rows) return true;
  const Row* othersEnd = others ? others + otherCount : others;
  return std::all_of(rows, rows + count, [&](const Row& row) {
    return std::any_of(others, othersEnd, [&](const Row& other) { return same(row, other); });
  });
}

// The returned lambda holds `key` by reference, so the descriptor must live as long as the lambda;
// the keys used here are namespace-scope constants.
template <class Row>
auto Alike(const xml::RecordDesc& key) {
  return [&key](const Row& a, const Row& b) { return xml::SameContent(key, &a, &b); };
}

}  // namespace

// The extern declarations in the header give these four external linkage; a constexpr variable
// without one would be local to this file.
constexpr xml::RecordDesc kTaskRecord = xml::Describe<QWLTask>("Task", kTaskFields);
constexpr xml::RecordDesc kAmpTaskRecord = xml::Describe<QWLTask>("AmpTask", kTaskFields);
constexpr xml::RecordDesc kPowerTaskRecord = xml::Describe<QWLTask>("PowerTask", kTaskFields);
constexpr xml::RecordDesc kTouchPowerTaskRecord = xml::Describe<QWLTask>("TouchSvrPowerTask", kTaskFields);

// With vol 80 and vols {30, 50}, row 1 gives 50 and row 2, which has no volume of its own, gives
// 80. With vol 255 each row gives 255, whatever vols holds.
int TerminalVolume(const QWLTask& task, int row) {
  const bool own = task.vol != kTaskWideVolume && task.vols && row >= 0 && static_cast<uint32_t>(row) < task.vol_count;
  return own ? task.vols[row] : task.vol;
}

void InitTask(QWLTask& task) { xml::InitRecord(kTaskRecord, &task); }

// kTaskRecord serves for tasks of every element name, since what a task owns is described by the
// shared table.
void FreeTaskMembers(QWLTask* task) {
  if (task) xml::FreeRecord(kTaskRecord, task);
}

// The members go first, since delete[] would lose the pointers to them. `count` must cover each
// task that owns something: the arrays of later ones would leak.
void FreeTaskArray(QWLTask* tasks, int count) {
  if (!tasks) return;
  for (int i = 0; i < count; ++i) FreeTaskMembers(&tasks[i]);
  delete[] tasks;
}

void CopyTask(QWLTask* to, const QWLTask* from) {
  if (to && from) xml::CopyRecord(kTaskRecord, to, from);
}

// The plain copy shares the arrays of `task`, which stays their owner; clearing the pointers keeps
// them from being freed twice. An owned member added to the record must be cleared here too.
QWLTask ScalarsOf(const QWLTask& task) {
  QWLTask scalars = task;
  scalars.exec = nullptr;
  scalars.exec_count = 0;
  scalars.files = nullptr;
  scalars.file_count = 0;
  scalars.terminal_ids = nullptr;
  scalars.terminal_count = 0;
  scalars.context = nullptr;
  scalars.context_len = 0;
  scalars.vols = nullptr;
  scalars.vol_count = 0;
  return scalars;
}

int CompareTasks(QWLTask& working, const QWLTask& task) {
  // The id stays in `working` for later calls: after a first task of id 7, a task of id 9 gives
  // -1.
  if (working.id == 0) working.id = task.id;
  // The scalars are compared first, so the row searches, each up to count times count steps, run
  // only for tasks that agree so far.
  const bool same =
      xml::SameContent(kComparedTask, &working, &task) &&
      EachFoundAmong(working.terminal_ids, working.terminal_count, task.terminal_ids, task.terminal_count,
                     [](int32_t a, int32_t b) { return a == b; }) &&
      EachFoundAmong(working.files, working.file_count, task.files, task.file_count, Alike<QWLFile>(kFilePath)) &&
      EachFoundAmong(working.exec, working.exec_count, task.exec, task.exec_count,
                     Alike<QWLTaskExecEntry>(kExecKey));
  return same ? 0 : -1;
}

// Unlike ParseTaskElement this frees nothing beforehand, so the task keeps its arrays and its
// other members.
void ReadTaskProgress(const TiXmlElement* element, QWLTask& task) {
  xml::ReadRecord(kTaskProgress, element, &task);
}

void ParseTaskElement(const xml::RecordDesc& desc, const TiXmlNode* node, QWLTask& task) {
  // Freed before the read, which sets new arrays in place of the old ones. The pointers in `task`
  // must therefore be null or owned by it.
  xml::FreeRecord(desc, &task);
  xml::ReadRecord(desc, node ? node->ToElement() : nullptr, &task);
}

// The caller owns the new element until it links it into a document, which then deletes it.
TiXmlElement* BuildTaskElement(const xml::RecordDesc& desc, const QWLTask* task) {
  return task ? xml::NewRecordElement(desc, task) : nullptr;
}

std::string BuildTaskBody(const xml::RecordDesc& desc, const QWLTask* task) {
  return xml::BuildRecordDocument(desc, task);
}

}  // namespace tasks

// Every list that a request writes from the host's records: one of at most its cap goes
// whole, a longer one or a null array with entries leaves no request at all (never a cut
// or emptied list), and a null array without entries is an empty list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "managers/broadcast_manage.h"
#include "managers/call_strategy_mgr.h"
#include "managers/fire_manage.h"
#include "managers/level_manage.h"
#include "managers/mic_manage.h"
#include "managers/record_xml.h"
#include "managers/region_manage.h"
#include "managers/task_manage.h"
#include "managers/task_record.h"
#include "managers/terminal_manage.h"
#include "managers/user_manage.h"
#include "managers/user_record.h"

namespace {

// The cap shared by most of the lists below. The lists of a user and the regions of a fire have
// caps of their own.
constexpr int kCap = xml::kMaxWrittenIds;

// Counts without overlap, since the search goes on behind each match. The needle must not be
// empty, or the search would never move on.
size_t Occurrences(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

// The entries of a list joined by commas in `prefix`...`end` of the text.
size_t JoinedEntries(const std::string& text, const std::string& prefix, char end) {
  // Entries are counted by their commas: "7,8,9" has two, hence three entries. The end character
  // has to occur somewhere after the prefix.
  const size_t from = text.find(prefix);
  if (from == std::string::npos) return 0;
  const size_t begin = from + prefix.size();
  const size_t stop = text.find(end, begin);
  // An empty value has no comma either and would otherwise count as one entry.
  if (stop == begin) return 0;
  return static_cast<size_t>(std::count(text.begin() + begin, text.begin() + stop, ',')) + 1;
}

// Gives a counter for lists that write one tag per entry. The tag is captured by value because the
// counter outlives this call.
std::function<size_t(const std::string&)> Tags(std::string tag) {
  return [tag](const std::string& text) { return Occurrences(text, tag); };
}
std::function<size_t(const std::string&)> Joined(std::string prefix, char end = '"') {
  return [prefix, end](const std::string& text) { return JoinedEntries(text, prefix, end); };
}

// `count` entries made by make(i) (at least none), handed out as an array or as null.
template <class T, class Make>
struct Entries {
  Entries(int count, bool withArray, Make make) : withArray(withArray) {
    for (int i = 0; i < count; ++i) rows.push_back(make(i));
  }
  // The callers pass on the count on its own, so a null here can go together with a count of 3.
  // The pointer holds while this object lives, so it must outlast the build call.
  T* data() { return withArray ? rows.data() : nullptr; }
  std::vector<T> rows;
  bool withArray;
};
// Lets a caller name T and leave the type of the lambda to be deduced.
template <class T, class Make>
Entries<T, Make> MakeEntries(int count, bool withArray, Make make) {
  return Entries<T, Make>(count, withArray, make);
}
auto Ids(int count, bool withArray) {
  return MakeEntries<int32_t>(count, withArray, [](int i) { return 1000000 + i; });
}
// Rows of T, row i holding i in `member`.
template <class T, class M>
auto Numbered(int count, bool withArray, M T::*member) {
  return MakeEntries<T>(count, withArray, [member](int i) {
    // The other fields start at zero, so any list inside the row is empty and cannot be what gets
    // a request refused.
    T row{};
    row.*member = static_cast<M>(i);
    return row;
  });
}

// One row of the table: how to build a request around a list of a given length, and how to count
// the entries that reached its text. The test needs nothing else to check any list.
struct WrittenList {
  const char* name;
  // The longest list that is still written; one entry more and there is no request.
  int cap;
  // The request (or body) of a record holding a list of `count` entries, with or without
  // its array.
  std::function<std::string(int count, bool withArray)> build;
  std::function<size_t(const std::string&)> entries;
};

std::string RegionRequest(bool update, int count, bool withArray) {
  // The region just borrows this array, which therefore has to stay alive until the request is
  // built.
  auto ids = Ids(count, withArray);
  VQRegion region{};
  region.id = 5;
  std::strcpy(region.name, "hall");
  region.ids = ids.data();
  region.count = count;
  return update ? VQRegionManage::BuildUpdateRequest(1, &region) : VQRegionManage::BuildAddRequest(1, &region);
}

std::string StrategyRequest(bool update, int count, bool withArray) {
  auto ids = Ids(count, withArray);
  YVCallStrategy strategy{};
  strategy.id = 5;
  strategy.ids = ids.data();
  strategy.count = count;
  return update ? YVCallStrategyMgr::BuildUpdateRequest(1, &strategy) : YVCallStrategyMgr::BuildAddRequest(1, &strategy);
}

// The list descriptor is captured by reference, so it must outlive the returned function. The
// entries of kUserIdLists do.
std::function<std::string(int, bool)> UserRequest(const VQUserIdList& list, bool update) {
  return [&list, update](int count, bool withArray) {
    auto ids = Ids(count, withArray);
    VQUser user;
    InitUser(user);
    user.id = 3;
    // The member pointers choose which of the user's lists is filled; the others stay as InitUser
    // left them.
    user.*list.ids = ids.data();
    user.*list.count = count;
    std::string text = update ? VQUserManage::BuildUpdateRequest(1, &user) : VQUserManage::BuildAddRequest(1, &user);
    // FreeUser frees the arrays it finds, and this one belongs to the vector in ids. It has to be
    // taken out first or the memory would be freed twice.
    user.*list.ids = nullptr;  // the host's array
    FreeUser(user);
    return text;
  };
}

// The task requests of the play manager: 0 add, 1 update, 2 the terminal request.
std::string TaskRequest(int request, QWLTask& task) {
  VQPlayTaskManage tasks;
  switch (request) {
    case 0: return tasks.BuildAddTaskRequest(&task, 1);
    case 1: return tasks.BuildUpdateTaskRequest(&task, 1);
    default: return tasks.BuildSetTaskTerminalRequest(&task, 1);
  }
}

// The task request `request` of a new task whose list `rows` holds `entries`.
template <class T, class E>
std::string TaskWith(T* QWLTask::*rows, uint32_t QWLTask::*rowCount, E& entries, int count, int request = 0) {
  QWLTask task{};
  tasks::InitTask(task);
  task.*rows = entries.data();
  // The count comes from the caller and not from the rows, so that a null array can still claim
  // entries.
  task.*rowCount = static_cast<uint32_t>(count);
  return TaskRequest(request, task);
}

std::function<std::string(int, bool)> TaskTerminals(int request) {
  return [request](int count, bool withArray) {
    auto ids = Ids(count, withArray);
    return TaskWith(&QWLTask::terminal_ids, &QWLTask::terminal_count, ids, count, request);
  };
}

std::string TaskFiles(int count, bool withArray) {
  auto files = Numbered(count, withArray, &QWLFile::i);
  return TaskWith(&QWLTask::files, &QWLTask::file_count, files, count);
}

std::string TaskExec(int count, bool withArray) {
  // The rows are all blank, which is enough because just their tags are counted.
  auto exec = MakeEntries<QWLTaskExecEntry>(count, withArray, [](int) { return QWLTaskExecEntry{}; });
  return TaskWith(&QWLTask::exec, &QWLTask::exec_count, exec, count);
}

// As many terminals as the cap allows, each with its own volume.
std::string TaskVolumes(int count, bool withArray) {
  // The terminals stay within their own cap and always have an array, so a refusal can come from
  // the volumes alone. For a count of kCap + 1 there are kCap terminals and kCap + 1 volumes.
  auto ids = Ids(std::min(count, kCap), true);
  auto vols = MakeEntries<int32_t>(count, withArray, [](int i) { return i % 100; });
  QWLTask task{};
  tasks::InitTask(task);
  task.terminal_ids = ids.data();
  task.terminal_count = static_cast<uint32_t>(ids.rows.size());
  task.vol = 0;
  task.vols = vols.data();
  task.vol_count = static_cast<uint32_t>(count);
  return TaskRequest(0, task);
}

std::string FireRegions(int count, bool withArray) {
  // The terminals inside each region are empty, so the length of the region list is the one thing
  // under test.
  auto regions = Numbered(count, withArray, &VQFireRegion::i);
  VQFire fire{};
  fire.head.id = 7;
  fire.regions = regions.data();
  fire.regionCount = count;
  return VQFireManage::BuildUpdateRequest(1, &fire);
}

std::string FireRegionTerminals(int count, bool withArray) {
  auto ids = Ids(count, withArray);
  VQFireRegion region{};
  // Here the long list sits one level down, in the task of a single region, so the check has to
  // look inside the rows of a list too.
  region.task.terminal_ids = ids.data();
  region.task.terminal_count = static_cast<uint32_t>(count);
  VQFire fire{};
  fire.head.id = 7;
  fire.regions = &region;
  fire.regionCount = 1;
  return VQFireManage::BuildUpdateRequest(1, &fire);
}

std::string MicTerminals(int count, bool withArray) {
  auto ids = Ids(count, withArray);
  VQMic mic{};
  mic.head.id = 4;
  mic.terms = ids.data();
  mic.termCount = count;
  return VQMicManage::BuildUpdateRequest(1, &mic);
}

std::string MicRegions(int count, bool withArray) {
  auto regions = Numbered(count, withArray, &VQMicMapRegion::key);
  VQMic mic{};
  mic.head.id = 4;
  mic.regions = regions.data();
  mic.regionCount = count;
  return VQMicManage::BuildUpdateRequest(1, &mic);
}

std::string Alarm(bool mics, int count, bool withArray) {
  auto ids = Ids(count, withArray);
  // The chosen pair of fields is filled through the conditionals below; the other pair stays null
  // with a count of 0.
  VQMicAlarm alarm{};
  alarm.IsAlarm = 1;
  (mics ? alarm.micIds : alarm.termIds) = ids.data();
  (mics ? alarm.micCount : alarm.termCount) = count;
  return VQMicManage::BuildAlarmRequest(1, &alarm);
}

// 0 the regions, 1 the externals, 2 the files.
std::string BroadcastList(int list, int count, bool withArray) {
  // The two lists not chosen have no entries, with or without an array, and must not keep the
  // request back.
  auto regions = Numbered(list == 0 ? count : 0, withArray, &VQMicMapRegion::key);
  auto externals = Ids(list == 1 ? count : 0, withArray);
  auto files = Numbered(list == 2 ? count : 0, withArray, &QWLFile::i);
  VQBroadcast broadcast{};
  broadcast.id = 6;
  broadcast.regions = regions.data();
  broadcast.regionCount = list == 0 ? count : 0;
  broadcast.externals = externals.data();
  broadcast.externalCount = list == 1 ? count : 0;
  broadcast.files = files.data();
  broadcast.fileCount = list == 2 ? count : 0;
  return VQBroadcastManage::BuildUpdateRequest(1, &broadcast);
}

std::string Levels(int count, bool withArray) {
  auto levels = Numbered(count, withArray, &VQLevel::id);
  // The list is not part of a record here: array and count are passed directly.
  return VQLevelManage::BuildSetListRequest(1, levels.data(), count);
}

std::vector<WrittenList> AllWrittenLists() {
  using namespace std::placeholders;
  // Each bind fixes the leading argument, such as add or update, and leaves the count and the
  // array flag to the caller. The tag given to the counter must occur once per entry and nowhere
  // else in the text.
  std::vector<WrittenList> lists = {
      {"region add", kCap, std::bind(RegionRequest, false, _1, _2), Tags("<t id=")},
      {"region update", kCap, std::bind(RegionRequest, true, _1, _2), Tags("<t id=")},
      {"call strategy add", kCap, std::bind(StrategyRequest, false, _1, _2), Tags("<t id=")},
      {"call strategy update", kCap, std::bind(StrategyRequest, true, _1, _2), Tags("<t id=")},
      {"play task add: terminals", kCap, TaskTerminals(0), Tags("<t i=")},
      {"play task update: terminals", kCap, TaskTerminals(1), Tags("<t i=")},
      {"task terminal request", kCap, TaskTerminals(2), Tags("<t i=")},
      {"play task add: files", kCap, TaskFiles, Tags("<f i=")},
      {"play task add: exec rows", kCap, TaskExec, Tags("<e i=")},
      {"play task add: terminal volumes", kCap, TaskVolumes, Tags("\" vol=\"")},
      {"fire update: regions", VQ_MAX_FIRE_REGIONS, FireRegions, Tags("<r i=")},
      {"fire update: a region's terminals", kCap, FireRegionTerminals, Tags("<Term i=")},
      {"microphone update: terminals", kCap, MicTerminals, Joined("term=\"")},
      {"microphone update: regions", kCap, MicRegions, Tags("<Region key=")},
      {"alarm: microphones", kCap, std::bind(Alarm, true, _1, _2), Joined("mic_id=\"")},
      {"alarm: terminals", kCap, std::bind(Alarm, false, _1, _2), Joined("term_id=\"")},
      {"microphone broadcast", kCap,
       [](int count, bool withArray) {
         auto ids = Ids(count, withArray);
         return VQMicManage::BuildMicBroadcastRequest(1, 2, ids.data(), count);
       },
       Joined("term_id=\"")},
      {"terminals' volume", kCap,
       [](int count, bool withArray) {
         // These ids are written on a header line and not in an attribute, so their counter reads
         // up to the carriage return.
         auto ids = Ids(count, withArray);
         return VQTerminalManage::BuildSetTerminalsVolumeRequest(1, "01", ids.data(), count, 40);
       },
       Joined("Option: ", '\r')},
      {"broadcast update: regions", kCap, std::bind(BroadcastList, 0, _1, _2), Tags("<r key=")},
      {"broadcast update: externals", kCap, std::bind(BroadcastList, 1, _1, _2), Tags("<r id=")},
      {"broadcast update: files", kCap, std::bind(BroadcastList, 2, _1, _2), Tags("<f i=")},
      {"level list", kCap, Levels, Tags("<Level id=")},
  };
  // Each list of a user is checked in the add and in the update. The tag is the same for all four
  // lists, which works because the others are empty.
  for (const VQUserIdList& list : kUserIdLists) {
    lists.push_back({list.element, kMaxUserIds, UserRequest(list, false), Tags("<t i=")});
    lists.push_back({list.element, kMaxUserIds, UserRequest(list, true), Tags("<t i=")});
  }
  return lists;
}

TEST(WrittenLists, AListUpToItsCapIsWrittenWholeALongerOneOrANullOneWithEntriesNotAtAll) {
  for (const WrittenList& list : AllWrittenLists()) {
    // Puts the name of the list into a failure message, since all rows share the checks below.
    SCOPED_TRACE(list.name);
    const std::string whole = list.build(list.cap, true);
    ASSERT_FALSE(whole.empty());
    // The count tells a whole list from one that was cut short.
    EXPECT_EQ(list.entries(whole), static_cast<size_t>(list.cap));
    EXPECT_EQ(list.build(list.cap + 1, true), "") << "one entry over the cap";
    EXPECT_EQ(list.build(3, false), "") << "a null array with entries";
    const std::string none = list.build(0, false);
    EXPECT_FALSE(none.empty()) << "a null array without entries is an empty list";
    EXPECT_EQ(list.entries(none), 0u);
    // A null array and an empty one must give the same text when there are no entries.
    EXPECT_EQ(none, list.build(0, true));
  }
}

TEST(WrittenLists, AnUnsignedCountBeyondTheInt32RangeIsOverTheCap) {
  // A single id backs the huge count, so following that count would read far past it.
  int32_t id = 9;
  QWLTask task{};
  tasks::InitTask(task);
  task.terminal_ids = &id;
  // 0x80000000 is 2147483648, one more than an int32_t holds. Turned into one it would be negative
  // and slip under the cap, so the comparison must be made on the unsigned value.
  task.terminal_count = 0x80000000u;  // never read: the list is refused first
  EXPECT_EQ(TaskRequest(0, task), "");
  EXPECT_FALSE(xml::ListsFit(tasks::kTaskRecord, &task));
  // The same task fits once the count is 1, which shows that the count alone had it refused.
  task.terminal_count = 1;
  EXPECT_TRUE(xml::ListsFit(tasks::kTaskRecord, &task));
}

// The lists of records that the unexported list requests write.
TEST(WrittenLists, ARecordListOverTheCapIsNotWritten) {
  std::vector<VQRegion> regions(kCap);
  // The blank after the name keeps out longer element names that begin with Region.
  EXPECT_EQ(Occurrences(VQRegionManage::BuildSetListRequest(1, &regions), "<Region "), static_cast<size_t>(kCap));
  regions.emplace_back();
  EXPECT_EQ(VQRegionManage::BuildSetListRequest(1, &regions), "");
  std::vector<YVCallStrategy> strategies(kCap + 1);
  EXPECT_EQ(YVCallStrategyMgr::BuildSetListRequest(1, &strategies), "");
  // One record whose own list does not fit keeps the whole list back.
  std::vector<YVCallStrategy> one(1);
  // The outer list has one record and is far below the cap, so the refusal comes from the inner
  // list.
  one[0].count = 2;  // without ids
  EXPECT_EQ(YVCallStrategyMgr::BuildSetListRequest(1, &one), "");
  one[0].count = 0;
  EXPECT_NE(YVCallStrategyMgr::BuildSetListRequest(1, &one), "");
}

}  // namespace
namespace {
// Gives the text of one table cell: "no text" for a refused list, otherwise the number of entries
// found, such as "3 written".
std::string Figure(const std::function<size_t(const std::string&)>& entries, const std::string& t) {
  return t.empty() ? std::string("no text") : std::to_string(entries(t)) + " written";
}
// Prints a row for each list with the outcome of four inputs: 70000 entries, one over the cap,
// three without an array and none without an array. It makes no checks of its own.
TEST(ProbeBefore, Managers) {
  for (const WrittenList& list : AllWrittenLists()) {
    // The strings behind c_str() are temporaries that last until the printf call is over, so their
    // pointers hold for as long as they are used.
    printf("PROBE %-40s | 70000: %-14s | cap+1: %-14s | null,3: %-14s | null,0: %s\n", list.name,
           Figure(list.entries, list.build(70000, true)).c_str(), Figure(list.entries, list.build(list.cap + 1, true)).c_str(),
           Figure(list.entries, list.build(3, false)).c_str(), Figure(list.entries, list.build(0, false)).c_str());
  }
}
}  // namespace

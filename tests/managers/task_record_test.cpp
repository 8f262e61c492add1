/*
 * Checks how a task record is written as XML, read from it, copied, freed and compared. Most tests
 * parse one element into a QWLTask and then look at its members, or write it back and compare the
 * text. The arrays of a task are raw pointers with counts, so ownership runs through all of it:
 * what parsing or copying allocates is released with the library's free functions, while the
 * writing tests point a task at local arrays and free nothing. TaskCopy turns those arrays into
 * vectors and strings that can be compared as a whole.
 */
#include "managers/task_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "peer/qwl_wire.h"
#include "managers/task_test_copy.h"
#include "xml/xml_util.h"

namespace {

using qwlpeer::XmlBody;

// Exactly as the writer emits them, order included, because the tests compare text. The values are
// those of a new task, several of them not zero: dur, bdate and edate are -1, rule is 2, type is 1
// and the three volumes are 100.
const std::string kDefaultAttributes =
    R"(id="0" name="" lv="0" en="0" exe="0" mode="0" dur="-1" power="0" user="0" pn="0" rule="2" bdate="-1")"
    R"( edate="-1" week="0" type="1" src_type="0" fsrc="0" em="0" ev="100" emm="0" emv="100" elm="0" elv="100")"
    R"( ei="0" echannel="0" SchemeID="0" sample="0" instime="0" isins="0")";

// A task read from `element` (one task element), owned by the test.
class ReadTask {
 public:
  // Parsing replaces whatever the task held before, so task_ must first be a valid empty task.
  explicit ReadTask(const std::string& element) : task_(NewTask()) {
    TiXmlDocument doc;
    // The document dies at the end of the constructor while the task lives on, so the strings and
    // rows of the task must be copies and not point into the document.
    xml::Parse(doc, XmlBody(element));
    tasks::ParseTaskElement(tasks::kTaskRecord, doc.FirstChildElement(), task_);
  }
  // Frees the arrays and the context but not the task itself, which is a member.
  ~ReadTask() { tasks::FreeTaskMembers(&task_); }
  QWLTask& operator*() { return task_; }
  const QWLTask& operator*() const { return task_; }
  const QWLTask* operator->() const { return &task_; }

 private:
  QWLTask task_;
};

TEST(TaskRecordWrite, DefaultTaskGivesTheGoldenBody) {
  const QWLTask task = NewTask();
  EXPECT_EQ(tasks::BuildTaskBody(tasks::kTaskRecord, &task),
            XmlBody("<Task " + kDefaultAttributes + R"(><exec /><files /><terminals vol="0" /></Task>)"));
  // Without a task there is no body and no element, not an empty one.
  EXPECT_EQ(tasks::BuildTaskBody(tasks::kTaskRecord, nullptr), "");
  EXPECT_EQ(tasks::BuildTaskElement(tasks::kTaskRecord, nullptr), nullptr);
}

TEST(TaskRecordWrite, WideNumbersContextAndReadOnlyFields) {
  QWLTask task = NewTask();
  // One bit above the 32-bit range plus 5. The writer keeps the low 32 bits, so "5" comes out.
  task.dur = (int64_t{1} << 32) + 5;
  task.power = -1;
  // The low 32 bits are all ones, and as a signed number that is written as -1.
  task.bdate = int64_t{0x1FFFFFFFF};  // low 32 bits all set
  task.voice = 9;                     // no context: not written
  task.ps = 3;
  task.mgr = 4;
  task.btime = 5;
  task.file_index = 6;
  std::string written = tasks::BuildTaskBody(tasks::kTaskRecord, &task);
  EXPECT_NE(written.find(R"( dur="5" power="-1" )"), std::string::npos) << written;
  EXPECT_NE(written.find(R"( bdate="-1" )"), std::string::npos) << written;
  // These are read from a body but not sent back. The file index is one of them, so the files
  // element goes out without an index although it is set to 6.
  for (const char* absent : {"voice=", "context=", "ps=", "mgr=", "btime=", "<files i="})
    EXPECT_EQ(written.find(absent), std::string::npos) << absent;

  // An array the test may modify, since the member is a plain char pointer and cannot take a
  // literal.
  char context[] = "zone & hall, and more";
  task.context = context;
  // The length counts raw bytes before escaping: "zone & ha" is nine, and its ampersand then grows
  // to five characters in the text. With a context present, voice is written too, right after it.
  task.context_len = 9;  // only its first 9 bytes go out
  written = tasks::BuildTaskBody(tasks::kTaskRecord, &task);
  EXPECT_NE(written.find(R"( sample="0" context="zone &amp; ha" voice="9" instime="0" )"), std::string::npos)
      << written;
}

TEST(TaskRecordWrite, ChildListsAndTheVolumeOfEachTerminal) {
  // The second value exceeds 32 bits by 2 and is written as 2. The empty name of the second row
  // still gives an n attribute.
  QWLTaskExecEntry exec[2] = {{-1, (int64_t{1} << 32) + 2, "morning", 3}, {7, 8, "", 0}};
  QWLFile files[1] = {};
  // The largest value of the 16-bit index.
  files[0].i = 65535;
  // The name must not show up in the body: the n attribute is taken from path.
  std::strcpy(files[0].name, "ignored.mp3");
  std::strcpy(files[0].path, "d/a.mp3");
  files[0].t = -2;
  files[0].rule = 4;
  int32_t ids[3] = {11, 12, 13};
  // One volume fewer than there are terminals, so the third terminal has none of its own.
  int32_t vols[2] = {40, 50};
  // The task borrows the local arrays, so it must not be passed to FreeTaskMembers.
  QWLTask task = NewTask();
  task.exec = exec;
  task.exec_count = 2;
  task.files = files;
  task.file_count = 1;
  task.terminal_ids = ids;
  task.terminal_count = 3;
  task.vols = vols;
  task.vol_count = 2;

  struct Case {
    uint16_t vol;
    std::string terminals;
  };
  // With 30 the terminals keep 40 and 50, and the third falls back to the task's 30. With 255 the
  // task's volume replaces the volume of every terminal, including those that have one.
  const Case cases[] = {
      {30, R"(<terminals vol="30"><t i="11" vol="40" /><t i="12" vol="50" /><t i="13" vol="30" /></terminals>)"},
      {255, R"(<terminals vol="255"><t i="11" vol="255" /><t i="12" vol="255" /><t i="13" vol="255" /></terminals>)"},
  };
  for (const Case& c : cases) {
    task.vol = c.vol;
    EXPECT_EQ(tasks::BuildTaskBody(tasks::kTaskRecord, &task),
              XmlBody("<Task " + kDefaultAttributes +
                      R"(><exec><e i="-1" et="2" n="morning" rule="3" /><e i="7" et="8" n="" rule="0" /></exec>)"
                      R"(<files><f i="65535" n="d/a.mp3" t="-2" rule="4" /></files>)" +
                      c.terminals + "</Task>"))
        << c.vol;
  }
}

TEST(TaskRecordRead, EmptyElementGivesTheDefaults) {
  ReadTask task("<Task />");
  EXPECT_EQ(task->type, 1);
  EXPECT_EQ(task->dur, -1);
  EXPECT_EQ(task->bdate, -1);
  EXPECT_EQ(task->edate, -1);
  EXPECT_EQ(task->rule, 2);
  EXPECT_EQ(task->ev, 100);
  EXPECT_EQ(task->emv, 100);
  EXPECT_EQ(task->elv, 100);
  // Differs from an element that is present but lacks a volume, which gives 65535.
  EXPECT_EQ(task->vol, 0);  // no "terminals": the default stays
  EXPECT_EQ(task->exec, nullptr);
  EXPECT_EQ(task->files, nullptr);
  EXPECT_EQ(task->terminal_ids, nullptr);
  EXPECT_EQ(task->vols, nullptr);
  EXPECT_EQ(task->context, nullptr);
  // The counts are unsigned, so one check on their sum covers all five.
  EXPECT_EQ(task->exec_count + task->file_count + task->terminal_count + task->vol_count + task->context_len, 0u);
  // Written back: the default body.
  EXPECT_EQ(tasks::BuildTaskBody(tasks::kTaskRecord, &*task),
            XmlBody("<Task " + kDefaultAttributes + R"(><exec /><files /><terminals vol="0" /></Task>)"));
}

TEST(TaskRecordRead, EveryAttributeWithItsWidth) {
  ReadTask task(
      R"(<Task id="42" type="10" name=")" + std::string(40, 'n') +
      R"(" mode="257" dur="-5" power="4294967301" pn="3" lv="4" rule="258" bdate=" +7x" edate="" week="9")"
      R"( src_type="1" esrc="77" em="2" ev="3" emm="4" emv="5" elm="6" elv="7" sample="44100" echannel="2")"
      R"( fsrc="-8" context="a&amp;b" voice="65537" instime="11" isins="1" ei="12" ps="-2" mgr="65535")"
      R"( en="1" exe="256" btime="-9" SchemeID="70000" user="13" />)");
  EXPECT_EQ(task->id, 42);
  EXPECT_EQ(task->type, 10);
  // 40 characters are cut to 31, which leaves room for the terminator.
  EXPECT_EQ(task->name, std::string(31, 'n'));
  // 257 is 256 + 1, so 1 remains.
  EXPECT_EQ(task->mode, 1);        // low 8 bits
  EXPECT_EQ(task->dur, -5);        // sign-extended
  // 4294967301 is 2^32 + 5. Reading stops at the largest int and does not wrap to 5 as the writer
  // does with dur.
  EXPECT_EQ(task->power, INT_MAX); // a 32-bit number, clamped
  EXPECT_EQ(task->pn, 3);
  EXPECT_EQ(task->lv, 4);
  // 258 keeps its low 8 bits, which gives 2.
  EXPECT_EQ(task->rule, 2);
  // Leading blanks and a plus sign are accepted, and the number ends at the first character that
  // is not a digit.
  EXPECT_EQ(task->bdate, 7);
  // An attribute that is present but empty reads as 0; the default of -1 applies when it is
  // missing.
  EXPECT_EQ(task->edate, 0);
  EXPECT_EQ(task->week, 9);
  EXPECT_EQ(task->src_type, 1);
  EXPECT_EQ(task->esrc, 0);  // not carried
  // Collected as int so that the small members are compared and printed as numbers.
  EXPECT_EQ(std::vector<int>({task->em, task->ev, task->emm, task->emv, task->elm, task->elv}),
            std::vector<int>({2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(task->sample, 44100);
  EXPECT_EQ(task->echannel, 2);
  EXPECT_EQ(task->fsrc, -8);
  ASSERT_NE(task->context, nullptr);
  EXPECT_EQ(std::string(task->context), "a&b");
  // Counted after the entity is decoded and without the terminator.
  EXPECT_EQ(task->context_len, 3u);
  // 65537 keeps its low 16 bits, which gives 1.
  EXPECT_EQ(task->voice, 1);
  EXPECT_EQ(task->instime, 11);
  EXPECT_EQ(task->isins, 1);
  EXPECT_EQ(task->ei, 12);
  EXPECT_EQ(task->ps, -2);
  EXPECT_EQ(task->mgr, 65535);
  EXPECT_EQ(task->en, 1);
  // 256 has nothing in its low 8 bits, so a value that is not zero reads as 0.
  EXPECT_EQ(task->exe, 0);
  EXPECT_EQ(task->btime, -9);
  // 70000 - 65536 = 4464.
  EXPECT_EQ(task->SchemeID, 70000 & 0xFFFF);
  EXPECT_EQ(task->user, 13);
}

TEST(TaskRecordRead, ExecRowsAreTheFirstEAndEveryElementAfterIt) {
  ReadTask task(R"(<Task><exec><x i="1" /><e i="2" et="-3" n=")" + std::string(40, 'e') +
                R"(" rule="300" /><!-- c --><y /><e et="5" /></exec><exec><e i="9" /></exec></Task>)");
  const TaskCopy copy(*task);
  // The x before the first e is skipped, the comment is no element, and y counts as a row of
  // defaults: i is -1 and the rest are zero or empty. The name is cut from 40 to 30 characters and
  // rule 300 becomes 44. The second exec element is ignored.
  EXPECT_EQ(copy.exec, (std::vector<ExecCopy>{{2, -3, std::string(30, 'e'), 44}, {-1, 0, "", 0}, {-1, 5, "", 0}}));
}

TEST(TaskRecordRead, FilePathsAreSplitAtTheirLastSlash) {
  struct Case {
    std::string n;
    std::string path;
    std::string name;
  };
  // Without a slash the name is the whole of n, and after a trailing slash it is empty. A
  // backslash does not split. Path and name are cut separately, to 255 and 256 characters, and the
  // name is taken from the full text: in the last case the path has room for 244 of the f
  // characters while the name holds 256.
  const Case cases[] = {
      {"music/morning/bell.mp3", "music/morning/bell.mp3", "bell.mp3"},
      {"bell.mp3", "bell.mp3", "bell.mp3"},
      {"music/", "music/", ""},
      {"../x\\y.wav", "../x\\y.wav", "x\\y.wav"},
      {std::string(300, 'p'), std::string(255, 'p'), std::string(256, 'p')},
      {std::string(10, 'd') + "/" + std::string(280, 'f'), (std::string(10, 'd') + "/" + std::string(280, 'f')).substr(0, 255),
       std::string(256, 'f')},
  };
  for (const Case& c : cases) {
    ReadTask task(R"(<Task><files i="3"><f i="70001" n=")" + c.n + R"(" t="4" rule="-5" /><f /></files></Task>)");
    const TaskCopy copy(*task);
    EXPECT_EQ(task->file_index, 3);
    // The index 70001 wraps to 4465. A row without attributes still counts and has index 0, unlike
    // an exec row, whose index defaults to -1.
    EXPECT_EQ(copy.files, (std::vector<FileCopy>{{70001 & 0xFFFF, c.name, c.path, -5, 4}, {0, "", "", 0, 0}})) << c.n;
  }
}

TEST(TaskRecordRead, FiveFileRowsInDocumentOrder) {
  std::string rows;
  for (int i = 0; i < 5; ++i) rows += "<f i=\"" + std::to_string(i) + "\" n=\"f" + std::to_string(i) + "\" />";
  ReadTask task("<Task><files>" + rows + "</files></Task>");
  ASSERT_EQ(task->file_count, 5u);
  // The paths are numbered, so a lost or swapped row shows up at its own index.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(task->files[i].path, "f" + std::to_string(i));
}

TEST(TaskRecordRead, TerminalRowsWithoutIdOrVolumeGiveZero) {
  ReadTask task(R"(<Task><terminals><t i="5" vol="60" /><t vol="70" /><t i="0" /><t i="8" /></terminals></Task>)");
  const TaskCopy copy(*task);
  EXPECT_EQ(task->vol, 65535);  // "terminals" without "vol"
  // A row without an id keeps its place as 0. Ids and volumes are matched by index, so dropping
  // the second row would give its 70 to another terminal.
  EXPECT_EQ(copy.terminals, (std::vector<int32_t>{5, 0, 0, 8}));
  EXPECT_EQ(copy.vols, (std::vector<int32_t>{60, 70, 0, 0}));
  // The volume of the element is read even if it has no rows, and both arrays stay null.
  ReadTask withVolume(R"(<Task><terminals vol="20" /></Task>)");
  EXPECT_EQ(withVolume->vol, 20);
  EXPECT_EQ(withVolume->terminal_ids, nullptr);
  EXPECT_EQ(withVolume->vol_count, 0u);
}

TEST(TaskRecordRead, ReadingAgainReplacesTheWholeTask) {
  // A bare task, since it has to be parsed into twice and ReadTask parses once.
  QWLTask task = NewTask();
  TiXmlDocument doc;
  xml::Parse(doc, XmlBody(R"(<Task id="1" name="a" context="c"><exec><e /></exec><terminals><t i="1" /></terminals></Task>)"
                          R"(<Task lv="2" />)"));
  tasks::ParseTaskElement(tasks::kTaskRecord, doc.FirstChildElement(), task);
  // Makes sure that the first reading left an array behind for the second to replace.
  ASSERT_EQ(task.terminal_count, 1u);
  // The second element sets lv alone. Whatever else survived would come from the first task, and
  // arrays that were merely overwritten would leak.
  tasks::ParseTaskElement(tasks::kTaskRecord, doc.FirstChildElement()->NextSiblingElement(), task);
  EXPECT_EQ(task.id, 0);
  EXPECT_EQ(task.name, std::string());
  EXPECT_EQ(task.lv, 2);
  EXPECT_EQ(task.exec, nullptr);
  EXPECT_EQ(task.terminal_ids, nullptr);
  EXPECT_EQ(task.context, nullptr);
  tasks::FreeTaskMembers(&task);
  // Freeing a null task does nothing.
  tasks::FreeTaskMembers(nullptr);
}

TEST(TaskRecordCopy, DeepCopyOwnsItsArraysAndSurvivesItsSource) {
  ReadTask source(R"(<Task id="4" context="ctx"><exec><e n="x" /></exec><files><f n="a/b" /></files>)"
                  R"(<terminals vol="3"><t i="9" vol="1" /></terminals></Task>)");
  QWLTask copy = NewTask();
  // Gives the copy an array of its own first, so the next copy has something to release.
  ReadTask earlier(R"(<Task><terminals><t i="1" /></terminals></Task>)");
  tasks::CopyTask(&copy, &*earlier);
  tasks::CopyTask(&copy, &*source);  // frees what the first copy gave it
  // Copying a task onto itself must leave it whole; freeing the target first would destroy the
  // source. The two null calls after it must change nothing either, as the comparisons below show.
  tasks::CopyTask(&copy, &copy);
  tasks::CopyTask(nullptr, &*source);
  tasks::CopyTask(&copy, nullptr);
  // Different addresses prove a deep copy. Shared arrays would be freed twice, here and in the
  // destructor of source.
  EXPECT_NE(copy.exec, source->exec);
  EXPECT_NE(copy.files, source->files);
  EXPECT_NE(copy.terminal_ids, source->terminal_ids);
  EXPECT_NE(copy.vols, source->vols);
  EXPECT_NE(copy.context, source->context);
  const TaskCopy a(copy);
  const TaskCopy b(*source);
  EXPECT_EQ(a.exec, b.exec);
  EXPECT_EQ(a.files, b.files);
  EXPECT_EQ(a.terminals, std::vector<int32_t>{9});
  EXPECT_EQ(a.vols, std::vector<int32_t>{1});
  EXPECT_EQ(a.context, "ctx");
  // The copied context is terminated after its three bytes, so it can be read as a C string.
  EXPECT_EQ(copy.context[3], '\0');
  // Comparing the written bodies covers the scalar members without naming them one by one.
  EXPECT_EQ(tasks::BuildTaskBody(tasks::kTaskRecord, &copy), tasks::BuildTaskBody(tasks::kTaskRecord, &*source));
  tasks::FreeTaskMembers(&copy);

  // Allocated with new[] because FreeTaskArray takes over the array along with the members of its
  // tasks; it must not be deleted here afterwards. The first task has no arrays, which must be
  // fine too.
  auto* array = new QWLTask[2];
  array[0] = NewTask();
  array[1] = NewTask();
  tasks::CopyTask(&array[1], &*source);
  tasks::FreeTaskArray(array, 2);
  // With a null array the count is not used.
  tasks::FreeTaskArray(nullptr, 3);
}

TEST(TaskRecordRead, ReadThenWrittenLosesOnlyTheReadOnlyFields) {
  // The attributes stand in the order of the writer and every value fits its member, so the text
  // must come back unchanged.
  const std::string element =
      R"(<Task id="7" name="n" lv="1" en="1" exe="1" mode="1" dur="2" power="3" user="4" pn="5" rule="6" bdate="7")"
      R"( edate="8" week="9" type="11" src_type="1" fsrc="2" em="3" ev="4" emm="5" emv="6" elm="7" elv="8" ei="9")"
      R"( echannel="1" SchemeID="2" sample="3" context="c" voice="4" instime="5" isins="6">)"
      R"(<exec><e i="1" et="2" n="e" rule="3" /></exec><files><f i="1" n="p/q" t="2" rule="3" /></files>)"
      R"(<terminals vol="10"><t i="1" vol="20" /></terminals></Task>)";
  ReadTask task(element);
  EXPECT_EQ(tasks::BuildTaskBody(tasks::kTaskRecord, &*task), XmlBody(element));
  // These four values are read but not written, so what is left is the body of a default task.
  ReadTask withReadOnly(R"(<Task ps="1" mgr="2" btime="3"><files i="4" /></Task>)");
  EXPECT_EQ(tasks::BuildTaskBody(tasks::kTaskRecord, &*withReadOnly),
            XmlBody("<Task " + kDefaultAttributes + R"(><exec /><files /><terminals vol="0" /></Task>)"));
}

// No volumes, and few attributes: the members it leaves out are compared at their defaults.
const char kWorking[] =
    R"(<Task id="3" name="bell" dur="30" fsrc="2"><exec><e i="1" n="x" /></exec>)"
    R"(<files><f n="m/bell.mp3" /></files><terminals><t i="7" /><t i="8" /></terminals></Task>)";

TEST(TaskRecordCompare, AgreesWhenTheTaskHoldsEveryRowOfTheWorkingTaskInAnyOrder) {
  ReadTask working(kWorking);
  // Other rows beside them, other members of their rows, and members that are not compared.
  ReadTask task(R"(<Task id="3" name="bell" dur="30" fsrc="2" type="10" ei="4" SchemeID="2" context="z">)"
                R"(<exec><e i="2" n="x" /><e i="1" et="5" n="x" rule="1" /></exec>)"
                R"(<files><f n="other.mp3" /><f i="4" n="m/bell.mp3" t="9" /></files>)"
                R"(<terminals vol="20"><t i="9" /><t i="8" vol="3" /><t i="7" /></terminals></Task>)");
  // The comparison runs one way, asking whether each row of the first task is found in the second.
  // An exec row matches by i and n, a file by its path and a terminal by its id, so et, rule, t
  // and the volumes may differ.
  EXPECT_EQ(tasks::CompareTasks(*working, *task), 0);
  ReadTask fewer(R"(<Task id="3" name="bell" dur="30" fsrc="2" />)");
  // A working task without rows asks for none, so the extra rows of the other side do not matter.
  // With the arguments swapped the result would be a difference.
  EXPECT_EQ(tasks::CompareTasks(*fewer, *working), 0);
}

TEST(TaskRecordCompare, DiffersInAComparedMemberOrARowOfTheWorkingTask) {
  ReadTask working(kWorking);
  // One member differs per entry. The last two set a member that the working task leaves at its
  // default: lv is 0 there and elv 100.
  const char* const others[] = {
      R"(<Task id="4" name="bell" dur="30" fsrc="2">)",
      R"(<Task id="3" name="bells" dur="30" fsrc="2">)",
      R"(<Task id="3" name="bell" dur="31" fsrc="2">)",
      R"(<Task id="3" name="bell" dur="30" fsrc="3">)",
      R"(<Task id="3" name="bell" dur="30" fsrc="2" lv="1">)",
      R"(<Task id="3" name="bell" dur="30" fsrc="2" elv="99">)",
  };
  // The same rows as the working task, so a difference can come from the head alone.
  const std::string rows =
      R"(<exec><e i="1" n="x" /></exec><files><f n="m/bell.mp3" /></files><terminals><t i="7" /><t i="8" /></terminals>)";
  for (const char* other : others) {
    ReadTask task(std::string(other) + rows + "</Task>");
    EXPECT_EQ(tasks::CompareTasks(*working, *task), -1) << other;
  }
  const std::string head = R"(<Task id="3" name="bell" dur="30" fsrc="2">)";
  // Here the head agrees and one row is off in each: a missing terminal, a file of the same name
  // in another folder, an exec row with another name, and one with another index.
  const char* const otherRows[] = {
      R"(<exec><e i="1" n="x" /></exec><files><f n="m/bell.mp3" /></files><terminals><t i="7" /></terminals>)",
      R"(<exec><e i="1" n="x" /></exec><files><f n="n/bell.mp3" /></files><terminals><t i="7" /><t i="8" /></terminals>)",
      R"(<exec><e i="1" n="y" /></exec><files><f n="m/bell.mp3" /></files><terminals><t i="7" /><t i="8" /></terminals>)",
      R"(<exec><e i="2" n="x" /></exec><files><f n="m/bell.mp3" /></files><terminals><t i="7" /><t i="8" /></terminals>)",
  };
  for (const char* other : otherRows) {
    ReadTask task(head + other + "</Task>");
    EXPECT_EQ(tasks::CompareTasks(*working, *task), -1) << other;
  }
}

TEST(TaskRecordCompare, ACountWithoutItsArrayIsNoRows) {
  ReadTask working(kWorking);
  // The scalar members without the arrays, so there is nothing to free at the end.
  QWLTask task = tasks::ScalarsOf(*working);
  // Counts are set while the arrays stay null, so a comparison that trusted the counts would read
  // through a null pointer.
  task.terminal_count = 2;
  task.file_count = 1;
  task.exec_count = 1;
  EXPECT_EQ(tasks::CompareTasks(*working, task), -1);  // not one of the working task's rows is there
  QWLTask noRows = tasks::ScalarsOf(*working);
  noRows.terminal_count = 2;
  noRows.file_count = 1;
  noRows.exec_count = 1;
  // On the side of the working task, the same mismatch means that there are no rows to look for,
  // so the two agree.
  EXPECT_EQ(tasks::CompareTasks(noRows, *working), 0);
}

}  // namespace

/*
 * Exercises the table-driven mapping between XML elements and plain C structs. Two field tables
 * describe Sample and its child Row; the same tables then drive reading, writing, defaults,
 * copying, comparing and freeing, so a table entry changed here shows in many expected texts.
 * Lists are raw pointer and count pairs owned by the record that read them. RecordStorage lends
 * its memory to one RecordArray at a time and gets it back when that array ends, which the storage
 * tests observe through KeptRecords and record addresses.
 */
#include "managers/record_xml.h"

#include "net/command_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "xml/xml_util.h"

namespace {

// Expected documents are compared as whole texts, so the blank before the closing mark counts too.
const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";

// The table gives name no limit of its own, so its nine bytes hold eight and a terminator:
// "second-too-long" is read as "second-t".
struct Row {
  int32_t key;
  char name[9];
  int32_t* ids;
  int32_t count;
};

// The member order matters to the padding check: on ends at byte 16, small takes bytes 16 and 17,
// and level is aligned to 20, which leaves bytes 18 and 19 as padding.
struct Sample {
  int32_t id;
  char name[11];  // holds at most 8 bytes
  uint8_t on;
  uint16_t small;
  int32_t level;
  int32_t status;
  char memo[6];
  char note[5];
  int32_t* ids;
  int32_t idCount;
  int32_t* tags;
  int32_t tagCount;
  Row* rows;
  int32_t rowCount;
};

// Turns odd numbers into 0, so a test can tell that this reader ran instead of the plain
// conversion. Text without a number gives 0 as well.
int EvenOnly(const char* text) {
  const int v = std::atoi(text);
  return v % 2 == 0 ? v : 0;
}

// Attributes and lists are written in table order. The null list name puts the id rows directly
// inside the record's element, without an element around them.
constexpr xml::Field kRowFields[] = {
    xml::Int("key", XML_FIELD(Row, key)),
    xml::Text("name", XML_FIELD(Row, name)),
    xml::IdList(nullptr, "t", "id", XML_FIELD(Row, ids), XML_FIELD(Row, count)),
};
// Has to stand before kSampleFields, whose record list refers to it.
constexpr xml::RecordDesc kRowRecord = xml::Describe<Row>("Row", kRowFields);

// Limits and conversions differ by direction. Default, Clamp, ReadWith, the text limit of 8 and
// AnyRowName shape what is read; NotWrittenWhen shapes what is written; AtMost holds for both. A
// Secret field is wiped before its record is kept for reuse.
constexpr xml::Field kSampleFields[] = {
    xml::Int("id", XML_FIELD(Sample, id)).Default(-1).NotWrittenWhen(100),
    xml::Text("name", XML_FIELD(Sample, name), 8),
    xml::Flag("on", XML_FIELD(Sample, on)),
    xml::UInt16("small", XML_FIELD(Sample, small)),
    xml::Int("level", XML_FIELD(Sample, level)).Default(1).Clamp(1, 100),
    xml::Int("status", XML_FIELD(Sample, status)).ReadWith(&EvenOnly),
    xml::Text("memo", XML_FIELD(Sample, memo)).ReadOnly().Secret(),
    xml::Text("note", XML_FIELD(Sample, note)).WriteOnly(),
    xml::IdList(nullptr, "t", "id", XML_FIELD(Sample, ids), XML_FIELD(Sample, idCount)).AtMost(3),
    xml::IdList("Tags", "t", "i", XML_FIELD(Sample, tags), XML_FIELD(Sample, tagCount)).AnyRowName(),
    xml::RecordList<Row>("Row", kRowRecord, XML_FIELD(Sample, rows), XML_FIELD(Sample, rowCount)),
};
constexpr xml::RecordDesc kSampleRecord = xml::Describe<Sample>("Sample", kSampleFields);

// Reads the first top-level "Sample" of `body` into a new record.
class SampleRead : public ::testing::Test {
 protected:
  // The document ends with this call while the record stays usable, so nothing in the record may
  // point into the XML. Each call returns the same record, so a reference from an earlier call
  // shows the newest content. Without a Sample element, ReadFrom is given null.
  Sample& Read(const std::string& body) {
    TiXmlDocument doc;
    xml::Parse(doc, body);
    record_.ReadFrom(xml::TopLevel(doc, "Sample") ? xml::TopLevel(doc, "Sample")->ToElement() : nullptr);
    return record_.Get();
  }
  xml::OwnedRecord<Sample> record_{kSampleRecord};
};

TEST(RecordXml, NewRecordIsZeroedThenTakesTheDefaults) {
  Sample s;
  // Filled with a pattern first, so that a zero found later must have been written by InitRecord.
  std::memset(&s, 0x5A, sizeof s);
  xml::InitRecord(kSampleRecord, &s);
  EXPECT_EQ(s.id, -1);
  EXPECT_EQ(s.level, 1);
  EXPECT_EQ(s.on, 0);
  EXPECT_EQ(s.status, 0);
  EXPECT_STREQ(s.name, "");
  EXPECT_EQ(s.ids, nullptr);
  EXPECT_EQ(s.rows, nullptr);
  // Padding bytes too: a record handed out carries nothing of what the memory held.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&s);
  // The first byte after small, at offset 18, belongs to no member; zeroing member by member would
  // leave 0x5A there.
  EXPECT_EQ(bytes[offsetof(Sample, small) + sizeof s.small], 0);
}

TEST(RecordXml, WritesInTableOrderWithListsAsChildRows) {
  xml::OwnedRecord<Sample> owned(kSampleRecord);
  Sample& s = owned.Get();
  s.id = 7;
  std::strcpy(s.name, "a&b");
  // A flag is written as 0 or 1, so 5 becomes "1". The level of -3 and the odd status below go out
  // unchanged, because the clamp and EvenOnly apply to reading only.
  s.on = 5;
  s.small = 65535;
  s.level = -3;
  s.status = 3;
  std::strcpy(s.memo, "memo");
  std::strcpy(s.note, "n");
  int32_t ids[] = {4, 5, 6, 7};
  s.ids = ids;
  // One less than the array holds: the 7 must not appear, as the count decides and not the array.
  s.idCount = 3;
  Row row{};
  row.key = 9;
  std::strcpy(row.name, "r");
  s.rows = &row;
  s.rowCount = 1;
  // The memo is missing because it is read-only. Tags appears although it has no rows, since a
  // list with an element name writes that element even when empty.
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, &s),
            kDecl +
                R"(<Sample id="7" name="a&amp;b" on="1" small="65535" level="-3" status="3" note="n">)"
                R"(<t id="4" /><t id="5" /><t id="6" /><Tags /><Row key="9" name="r" /></Sample>)");
  s.idCount = 4;  // the cap of three holds for writing too: the record is not written
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, &s), "");
  s.ids = nullptr;  // the record does not own these arrays
  s.rows = nullptr;
}

TEST(RecordXml, UnwrittenValueOmitsTheAttribute) {
  Sample s;
  xml::InitRecord(kSampleRecord, &s);
  s.id = 100;
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, &s),
            kDecl + R"(<Sample name="" on="0" small="0" level="1" status="0" note=""><Tags /></Sample>)");
  // Zero is an ordinary value and is written; only the 100 named in the table leaves the attribute
  // out.
  s.id = 0;
  EXPECT_NE(xml::BuildRecordDocument(kSampleRecord, &s).find(R"(<Sample id="0" )"), std::string::npos);
}

TEST(RecordXml, WriterTrustsNoHostCountOrTerminator) {
  Sample s;
  xml::InitRecord(kSampleRecord, &s);
  // The writer stops at the end of the array: all 11 bytes go out, as the limit of 8 from the
  // table applies to reading.
  std::memset(s.name, 'x', sizeof s.name);  // no terminator
  s.tagCount = -2;                          // an empty list
  const std::string body = xml::BuildRecordDocument(kSampleRecord, &s);
  EXPECT_NE(body.find(R"(name="xxxxxxxxxxx" )"), std::string::npos) << body;
  EXPECT_EQ(body.find("<t "), std::string::npos);
  EXPECT_NE(body.find("<Tags />"), std::string::npos) << body;
  // A negative count passes as an empty list, but a positive count with a null array makes the
  // whole document fail, so that no partial record is sent.
  s.idCount = 5;  // but no array: refused, never read
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, &s), "");
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, nullptr), "");
}

TEST_F(SampleRead, AbsentAttributesKeepTheDefaults) {
  const Sample& s = Read(kDecl + "<Sample />");
  EXPECT_EQ(s.id, -1);
  EXPECT_EQ(s.level, 1);
  EXPECT_STREQ(s.name, "");
  EXPECT_EQ(s.idCount, 0);
  EXPECT_EQ(s.ids, nullptr);
}

TEST_F(SampleRead, NumbersFlagsAndSixteenBits) {
  const struct {
    const char* attributes;
    int id, level, status, on, small;
  } cases[] = {
      {R"(id=" 12x" level="250" status="4" on="2" small="65537")", 12, 100, 4, 1, 1},
      {R"(id="-5" level="0" status="3" on="0" small="-1")", -5, 1, 0, 0, 65535},
      {R"(id="3000000000" level="-5" status="" on="x" small="70000")", 2147483647, 1, 0, 0, 4464},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    const Sample& s = Read(kDecl + "<Sample " + c.attributes + " />");
    EXPECT_EQ(s.id, c.id);
    EXPECT_EQ(s.level, c.level);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.on, c.on);
    EXPECT_EQ(s.small, c.small);
  }
}

TEST_F(SampleRead, TextsAreCutToCapacityAndPassUninterpreted) {
  EXPECT_STREQ(Read(kDecl + R"(<Sample name="123456789012" />)").name, "12345678");
  // Text from the peer must never serve as a format string; the directives have to arrive as plain
  // characters.
  EXPECT_STREQ(Read(kDecl + R"(<Sample name="%d%s%n" />)").name, "%d%s%n");
  // These bytes are not valid UTF-8, yet they pass unchanged although the declaration names that
  // encoding.
  EXPECT_STREQ(Read(kDecl + "<Sample name=\"\xD6\xD0\xCE\xC4\" />").name, "\xD6\xD0\xCE\xC4");
  // Escaped text arrives as its bytes; a read-only field is read, a write-only one is not.
  const Sample& s = Read(kDecl + R"(<Sample name="a&amp;b" memo="m" note="n" />)");
  EXPECT_STREQ(s.name, "a&b");
  EXPECT_STREQ(s.memo, "m");
  EXPECT_STREQ(s.note, "");
}

TEST_F(SampleRead, IdListsAreSizedByTheirRows) {
  // Four direct children are named "t". The one without an id still takes a place, so the cap of
  // three drops the id 4. The "t" inside Tags is not counted here, because only direct children
  // are rows.
  const Sample& s = Read(kDecl +
                         R"(<Sample><t id="1" /><x id="99" /><t /><Tags><t i="8" /><y i="9" /></Tags>)"
                         R"(<t id="3" /><t id="4" /></Sample>)");
  // Rows named "t" only, capped at three; a row without its attribute gives 0.
  ASSERT_EQ(s.idCount, 3);
  EXPECT_EQ(s.ids[0], 1);
  EXPECT_EQ(s.ids[1], 0);
  EXPECT_EQ(s.ids[2], 3);
  // Rows of any name inside the list element.
  ASSERT_EQ(s.tagCount, 2);
  EXPECT_EQ(s.tags[0], 8);
  EXPECT_EQ(s.tags[1], 9);
}

TEST_F(SampleRead, ReadingAgainReplacesTheLists) {
  // Fills a list and a child record with a list of its own, so the next read has to free two
  // levels before it starts again from the defaults.
  Read(kDecl + R"(<Sample><t id="1" /><Row key="1"><t id="5" /></Row></Sample>)");
  const Sample& s = Read(kDecl + R"(<Sample id="2" />)");  // ASan finds what is not freed
  EXPECT_EQ(s.id, 2);
  EXPECT_EQ(s.ids, nullptr);
  EXPECT_EQ(s.idCount, 0);
  EXPECT_EQ(s.rows, nullptr);
  EXPECT_EQ(s.rowCount, 0);
}

TEST_F(SampleRead, ChildRecordsWithTheirOwnLists) {
  const Sample& s =
      Read(kDecl + R"(<Sample><Row key="1" name="first"><t id="5" /><t id="6" /></Row><Other />)"
                   R"(<Row name="second-too-long" /></Sample>)");
  // The Other element between the rows is skipped and takes no place in the array.
  ASSERT_EQ(s.rowCount, 2);
  EXPECT_EQ(s.rows[0].key, 1);
  EXPECT_STREQ(s.rows[0].name, "first");
  ASSERT_EQ(s.rows[0].count, 2);
  EXPECT_EQ(s.rows[0].ids[1], 6);
  // The second row names no key and has no ids: its values come from a new Row and not from the
  // row before it.
  EXPECT_EQ(s.rows[1].key, 0);
  EXPECT_STREQ(s.rows[1].name, "second-t");
  EXPECT_EQ(s.rows[1].ids, nullptr);
}

TEST(RecordXmlRows, ArrayHoldsEveryRowAndTellsMissingFromEmpty) {
  std::string body = kDecl + "<List>";
  for (int i = 0; i < 600; ++i) body += "<Sample id=\"" + std::to_string(i) + "\" />";
  body += "<!-- not a row --></List>";
  TiXmlDocument doc;
  xml::Parse(doc, body);
  // The count comes from the elements of the record's name, so the comment at the end of the list
  // adds no 601st record.
  xml::RecordArray<Sample> all = xml::ReadRows<Sample>(kSampleRecord, xml::TopLevel(doc, "List"));
  ASSERT_EQ(all.size(), 600);
  EXPECT_EQ(all[0].id, 0);
  EXPECT_EQ(all[599].id, 599);
  EXPECT_EQ(all[599].level, 1);

  // A list element that is not there gives an array that was not made, which callers can tell from
  // a list with no rows; both have size 0.
  xml::RecordArray<Sample> missing = xml::ReadRows<Sample>(kSampleRecord, xml::TopLevel(doc, "None"));
  EXPECT_FALSE(missing.made());
  EXPECT_EQ(missing.size(), 0);

  // Parsing again replaces what the document held, so the List found next is the empty one.
  xml::Parse(doc, kDecl + "<List></List>");
  xml::RecordArray<Sample> empty = xml::ReadRows<Sample>(kSampleRecord, xml::TopLevel(doc, "List"));
  EXPECT_TRUE(empty.made());
  EXPECT_EQ(empty.size(), 0);
}

// Rows are the child elements of their name, whatever stands between them: other
// elements (also of a name that starts with the row's), text and comments.
TEST(RecordXmlRows, RowsAreTheElementsOfTheirNameAmongOtherNodes) {
  TiXmlDocument doc;
  // Row names are compared whole and with case, so "tt" and "T" are not "t" and the named walk
  // collects 2 and 4. A null name takes all five elements but still skips text and comments.
  xml::Parse(doc, kDecl + R"(<L>text<!-- t --><tt i="1"/><t i="2"/>more<u i="3"/><!-- c --><t i="4"/><T i="5"/></L>)");
  const TiXmlNode* list = xml::TopLevel(doc, "L");
  std::string named, any;
  for (const TiXmlElement* e = xml::FirstRow(list, "t"); e; e = xml::NextRow(e, "t")) named += xml::AttributeText(e, "i");
  for (const TiXmlElement* e = xml::FirstRow(list, nullptr); e; e = xml::NextRow(e, nullptr)) any += xml::AttributeText(e, "i");
  EXPECT_EQ(named, "24");
  EXPECT_EQ(any, "12345");
  EXPECT_EQ(xml::CountRows(list, "t"), 2);
  EXPECT_EQ(xml::CountRows(list, "tt"), 1);
  EXPECT_EQ(xml::CountRows(list, nullptr), 5);
  EXPECT_EQ(xml::CountRows(list, "v"), 0);
  // Null in gives null out, so a loop over a missing list simply does not run.
  EXPECT_EQ(xml::FirstRow(nullptr, "t"), nullptr);
  EXPECT_EQ(xml::NextRow(nullptr, "t"), nullptr);
}

// Rows are numbered from 0, so the value in a row equals its index and the last row kept can be
// checked by number.
std::string Rows(const char* row, const char* attribute, int count) {
  std::string rows;
  for (int i = 0; i < count; ++i) rows += std::string("<") + row + " " + attribute + "=\"" + std::to_string(i) + "\" />";
  return rows;
}

TEST(RecordXmlRows, NoListReadsMoreThanTheRowCap) {
  TiXmlDocument doc;
  // One row more than the cap. The parse has to succeed here, or a document cut short would look
  // like a list that was capped.
  ASSERT_TRUE(xml::Parse(doc, kDecl + "<List>" + Rows("Sample", "id", xml::kMaxRows + 1) + "</List>"));
  xml::RecordArray<Sample> all = xml::ReadRows<Sample>(kSampleRecord, xml::TopLevel(doc, "List"));
  ASSERT_EQ(all.size(), xml::kMaxRows);
  // The first kMaxRows rows are kept and the surplus one at the end is dropped.
  EXPECT_EQ(all[xml::kMaxRows - 1].id, xml::kMaxRows - 1);

  // The lists inside a record: child records, and ids of a list without a cap of its own.
  ASSERT_TRUE(xml::Parse(doc, kDecl + "<Sample>" + Rows("Row", "key", xml::kMaxRows + 1) + "<Tags>" +
                                  Rows("t", "i", xml::kMaxRows + 1) + "</Tags></Sample>"));
  xml::OwnedRecord<Sample> s(kSampleRecord);
  s.ReadFrom(xml::TopLevel(doc, "Sample")->ToElement());
  ASSERT_EQ(s->rowCount, xml::kMaxRows);
  EXPECT_EQ(s->rows[xml::kMaxRows - 1].key, xml::kMaxRows - 1);
  ASSERT_EQ(s->tagCount, xml::kMaxRows);
  EXPECT_EQ(s->tags[xml::kMaxRows - 1], xml::kMaxRows - 1);
}

// A "List" of `count` rows that set every field, each with lists of its own.
std::string FullRows(int count) {
  std::string body = kDecl + "<List>";
  for (int i = 1; i <= count; ++i)
    body += "<Sample id=\"" + std::to_string(i) +
            R"(" name="longname" on="1" small="9" level="50" status="4" memo="pass" note="n">)"
            R"(<t id="1" /><Tags><t i="2" /></Tags><Row key="3" name="row"><t id="4" /></Row></Sample>)";
  return body + "</List>";
}

// The array borrows its memory from `storage` and gives it back when it ends, so `storage` must
// outlive the array.
xml::RecordArray<Sample> ReadInto(xml::RecordStorage<Sample>& storage, TiXmlDocument& doc, const std::string& body) {
  xml::Parse(doc, body);
  return xml::ReadRows<Sample>(kSampleRecord, xml::TopLevel(doc, "List"), nullptr, &storage);
}

// Reads FullRows(count) into `storage` and ends the array; the records it used.
const Sample* ReadFullRowsAndEndThem(xml::RecordStorage<Sample>& storage, int count) {
  TiXmlDocument doc;
  xml::RecordArray<Sample> rows = ReadInto(storage, doc, FullRows(count));
  EXPECT_EQ(rows.size(), count);
  // Keeps the index in range after a wrong size. EXPECT does not stop the function, and ASSERT
  // cannot be used in one that returns a value.
  if (rows.size() == count) {
    EXPECT_STREQ(rows[count - 1].memo, "pass");
    EXPECT_EQ(rows[count - 1].rowCount, 1);
  }
  return rows.data();
}

// Compares padding and pointer values as well, so it suits records without lists; two equal lists
// in separate arrays would count as different.
bool SameBytes(const Sample& a, const Sample& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(RecordXmlStorage, AListAfterALargerOneHoldsOnlyItsOwnNewRows) {
  xml::RecordStorage<Sample> storage;
  const Sample* larger = ReadFullRowsAndEndThem(storage, 4);
  EXPECT_EQ(storage.KeptRecords(), 4u);

  TiXmlDocument doc;
  // Two rows fit into the memory kept for four. It is lent out whole, so nothing counts as kept
  // until this array ends.
  xml::RecordArray<Sample> rows = ReadInto(storage, doc, kDecl + R"(<List><Sample id="7" small="2" /><Sample /></List>)");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.data(), larger);  // the same records, so that whatever they held would show
  EXPECT_EQ(storage.KeptRecords(), 0u);
  // Byte for byte a new record with what its row sets, padding included.
  Sample expected;
  std::memset(&expected, 0x5A, sizeof expected);
  xml::InitRecord(kSampleRecord, &expected);
  // The second row is checked first, while `expected` is still an untouched new record; then the
  // two values of the first row are set in it.
  EXPECT_TRUE(SameBytes(rows[1], expected));
  expected.id = 7;
  expected.small = 2;
  EXPECT_TRUE(SameBytes(rows[0], expected));
  EXPECT_EQ(rows[0].level, 1);
  EXPECT_STREQ(rows[0].name, "");
  EXPECT_EQ(rows[0].ids, nullptr);
}

TEST(RecordXmlStorage, KeptRecordsHoldNoSecretAndNoList) {
  xml::RecordStorage<Sample> storage;
  const Sample* kept = ReadFullRowsAndEndThem(storage, 3);
  ASSERT_EQ(storage.KeptRecords(), 3u);  // so `kept` still points into the storage
  // The whole array is compared, not just its first byte: a terminator written over the "p" would
  // leave "ass" behind.
  const char zeros[sizeof kept->memo] = {};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::memcmp(kept[i].memo, zeros, sizeof zeros), 0);
    EXPECT_EQ(kept[i].ids, nullptr);
    EXPECT_EQ(kept[i].tags, nullptr);
    EXPECT_EQ(kept[i].rows, nullptr);
    EXPECT_EQ(kept[i].rowCount, 0);
  }
}

TEST(RecordXmlStorage, KeepsTheLargestListWithinItsBound) {
  // The bound is given in bytes and here allows exactly three records.
  xml::RecordStorage<Sample> storage(3 * sizeof(Sample));
  TiXmlDocument doc;
  // The returned array is a temporary that ends with this statement, so its memory is already back
  // when the next line looks.
  ReadInto(storage, doc, FullRows(2));
  EXPECT_EQ(storage.KeptRecords(), 2u);
  const Sample* three = ReadInto(storage, doc, FullRows(3)).data();
  EXPECT_EQ(storage.KeptRecords(), 3u);
  // A single record uses the start of the memory kept for three, and the three stay kept
  // afterwards: a shorter list does not shrink the storage.
  EXPECT_EQ(ReadInto(storage, doc, FullRows(1)).data(), three);
  EXPECT_EQ(storage.KeptRecords(), 3u);
  {
    // Four records exceed the bound of three. The array gets memory of its own, and what the
    // storage keeps is neither lent nor replaced.
    xml::RecordArray<Sample> beyond = ReadInto(storage, doc, FullRows(4));  // storage of its own
    ASSERT_EQ(beyond.size(), 4);
    EXPECT_EQ(beyond[3].id, 4);
    EXPECT_EQ(storage.KeptRecords(), 3u);
  }
  EXPECT_EQ(storage.KeptRecords(), 3u);
  EXPECT_EQ(ReadInto(storage, doc, FullRows(3)).data(), three);
}

// Records are made and filled one by one; when the filling fails, the records made so far
// are freed with what they own, and the storage goes back to be kept.
TEST(RecordXmlStorage, AFillThatFailsFreesWhatWasMadeAndKeepsTheStorage) {
  xml::RecordStorage<Sample> storage;
  int filled = 0;
  // Throws on the fourth call, when three records already own an array each. The array comes from
  // new[] because the record frees its lists itself.
  const auto fill = [&](Sample& sample) {
    if (filled == 3) throw std::runtime_error("no more");
    ++filled;
    sample.ids = new int32_t[2]{1, 2};
    sample.idCount = 2;
  };
  // The destructor of an object whose constructor throws does not run, so the constructor has to
  // free the three filled records and return the memory itself.
  EXPECT_THROW(xml::RecordArray<Sample>(kSampleRecord, 5, &storage, fill), std::runtime_error);
  EXPECT_EQ(filled, 3);
  // The storage keeps room for the five records asked for, not for the three that were filled.
  EXPECT_EQ(storage.KeptRecords(), 5u);
}

TEST(RecordXmlStorage, AnArrayMadeWhileAnotherLivesHasStorageOfItsOwn) {
  xml::RecordStorage<Sample> storage;
  TiXmlDocument first, second;
  xml::RecordArray<Sample> outer = ReadInto(storage, first, FullRows(2));
  {
    // The storage is lent to `outer`, so the inner array must not be given the same records; the
    // checks after the block show that `outer` is unchanged.
    xml::RecordArray<Sample> inner = ReadInto(storage, second, kDecl + R"(<List><Sample id="9" /></List>)");
    ASSERT_EQ(inner.size(), 1);
    EXPECT_NE(inner.data(), outer.data());
    EXPECT_EQ(inner[0].id, 9);
  }
  EXPECT_EQ(outer[1].id, 2);
  EXPECT_STREQ(outer[1].memo, "pass");
  EXPECT_EQ(outer[1].rows[0].key, 3);
}

TEST(RecordXmlRows, RoundTripOfAWrittenRecord) {
  TiXmlDocument doc;
  xml::Parse(doc, kDecl + R"(<Sample id="4" name="n" on="1" small="3" level="50" status="2">)"
                          R"(<t id="1" /><Tags><t i="2" /></Tags><Row key="3"><t id="4" /></Row></Sample>)");
  xml::OwnedRecord<Sample> s(kSampleRecord);
  s.ReadFrom(xml::TopLevel(doc, "Sample")->ToElement());
  // The text differs from what was read: note and the row's name are written as empty attributes
  // although the input had none, because both have no value that suppresses them.
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, &s.Get()),
            kDecl + R"(<Sample id="4" name="n" on="1" small="3" level="50" status="2" note="">)"
                    R"(<t id="1" /><Tags><t i="2" /></Tags><Row key="3" name=""><t id="4" /></Row></Sample>)");
}

// Reads the top-level "Sample" of `body` into `record`.
void ReadSample(xml::OwnedRecord<Sample>& record, const std::string& body) {
  TiXmlDocument doc;
  xml::Parse(doc, body);
  record.ReadFrom(xml::TopLevel(doc, "Sample")->ToElement());
}

TEST(RecordXmlCopy, CopyHasListsOfItsOwnAndOutlivesItsSource) {
  xml::OwnedRecord<Sample> source(kSampleRecord);
  ReadSample(source, kDecl + R"(<Sample id="4" name="n"><t id="1" /><t id="2" /><Tags><t i="3" /></Tags>)"
                             R"(<Row key="5"><t id="6" /></Row></Sample>)");
  xml::OwnedRecord<Sample> target(kSampleRecord);
  // The target starts with lists of other sizes, one id and two rows, which the copy has to free
  // and replace.
  ReadSample(target, kDecl + R"(<Sample id="9"><t id="8" /><Row key="7" /><Row key="6" /></Sample>)");

  xml::CopyRecord(kSampleRecord, &target.Get(), &source.Get());
  const std::string written = xml::BuildRecordDocument(kSampleRecord, &source.Get());
  EXPECT_NE(target->ids, source->ids);
  EXPECT_NE(target->rows, source->rows);
  EXPECT_NE(target->rows[0].ids, source->rows[0].ids);
  // Copied pointers would now be dangling, so equal text proves a deep copy. The owner releases
  // the source once more when the test ends, so FreeRecord must leave nothing behind to free
  // twice.
  xml::FreeRecord(kSampleRecord, &source.Get());
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, &target.Get()), written);
}

TEST(RecordXmlCopy, OntoItselfOrFromACountWithoutArray) {
  xml::OwnedRecord<Sample> record(kSampleRecord);
  ReadSample(record, kDecl + R"(<Sample id="4"><t id="1" /><t id="2" /><Row key="5"><t id="6" /></Row></Sample>)");
  const std::string written = xml::BuildRecordDocument(kSampleRecord, &record.Get());
  // Freeing the target before reading the source would lose the lists here, as both are the same
  // record.
  xml::CopyRecord(kSampleRecord, &record.Get(), &record.Get());
  EXPECT_EQ(xml::BuildRecordDocument(kSampleRecord, &record.Get()), written);

  Sample hollow;
  xml::InitRecord(kSampleRecord, &hollow);
  // The copy takes a count without an array as an empty list and sets the count to 0, so that
  // count and pointer agree again.
  hollow.idCount = 3;  // but no array
  xml::CopyRecord(kSampleRecord, &record.Get(), &hollow);
  EXPECT_EQ(record->ids, nullptr);
  EXPECT_EQ(record->idCount, 0);
  EXPECT_EQ(record->rows, nullptr);
}

}  // namespace

namespace {

struct WideSample {
  int64_t size;
};
constexpr xml::Field kWideFields[] = {xml::WideInt64("size", XML_FIELD(WideSample, size))};
constexpr xml::RecordDesc kWideRecord = xml::Describe<WideSample>("Wide", kWideFields);

TEST(RecordXmlWide, SixtyFourBitNumbersTravelAndCompareWhole) {
  xml::OwnedRecord<WideSample> a(kWideRecord);
  // 4294967297 is 2^32 + 1. Cut to 32 bits anywhere on the way it would become 1, the value that
  // the comparison below uses.
  ASSERT_TRUE(xml::ReadRecordDocument(std::string(VQCommandRequest::kXmlDeclaration) + R"(<Wide size="4294967297" />)",
                                      "Wide", a));
  EXPECT_EQ(a->size, int64_t{4294967297});
  EXPECT_NE(xml::BuildRecordDocument(kWideRecord, &a.Get()).find("size=\"4294967297\""), std::string::npos);
  WideSample b{1};  // the same low 32 bits
  EXPECT_FALSE(xml::SameContent(kWideRecord, &a.Get(), &b));
  b.size = a->size;
  EXPECT_TRUE(xml::SameContent(kWideRecord, &a.Get(), &b));
}

}  // namespace

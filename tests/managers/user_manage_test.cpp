/*
 * Pins how a VQUser becomes XML, how XML becomes a VQUserRecord, and who owns the id arrays in
 * between. Building goes from a plain VQUser to text; parsing starts from a new record and
 * overwrites what the element supplies, with levels clamped and texts and lists cut to their
 * fields. The record tests cover copying, moving and freeing, where each array must have exactly
 * one owner. SampleUser is the shared input for the round trip, the ownership tests and the
 * threaded parse.
 */
#include "managers/user_manage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "managers/record_xml.h"
#include "managers/user_record.h"
#include "xml/xml_util.h"

namespace {

const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";
// The four lists are written in this order, and an empty one still gets its element.
const std::string kEmptyLists = "<TermList /><Captures /><Mics /><Fires />";

// Makes a vector of an id array so that contents can be compared; a null array gives an empty one
// whatever the count.
std::vector<int32_t> Ids(const int32_t* ids, int32_t count) {
  return ids ? std::vector<int32_t>(ids, ids + count) : std::vector<int32_t>();
}

// Parses a document and reads its top-level "User" element.
std::unique_ptr<VQUserRecord> ParseUserText(const std::string& text) {
  // The document ends with this call, so the record returned must not refer to anything in it.
  TiXmlDocument doc;
  xml::Parse(doc, text);
  return VQUserManage::ParseUser(xml::TopLevel(doc, "User"));
}

// A user with every field and list set, ids on the heap as the library keeps them.
VQUserRecord SampleUser() {
  VQUserRecord record;
  VQUser& u = record.Get();
  u.id = 12;
  std::strcpy(u.name, "op\xD6\xD0");
  u.lv = 3;
  std::strcpy(u.fn, "f&n");
  std::strcpy(u.pw, "s\"cr<t");
  std::strcpy(u.m, "memo");
  u.ml = 4;
  u.tl = -5;
  const int32_t terms[] = {1, 2, 3};
  const int32_t mics[] = {9};
  // A shallow copy with the same values, whose list pointers are aimed at the local arrays above.
  // Those arrays end with this function, so the record must not keep their addresses.
  VQUser source = u;
  source.termIds = const_cast<int32_t*>(terms);
  source.termCount = 3;
  source.micIds = const_cast<int32_t*>(mics);
  source.micCount = 1;
  CopyUser(u, source);  // the record gets lists of its own
  return record;
}

TEST(UserXml, NewRecordWritesEveryAttributeAndFourEmptyLists) {
  VQUserRecord user;
  EXPECT_EQ(VQUserManage::BuildUserXml(user.Get()),
            kDecl + R"(<User id="-1" name="" lv="1" fn="" pw="" m="" ml="0" tl="0">)" + kEmptyLists + "</User>");
}

TEST(UserXml, FullRecordExactBytes) {
  // The double quote in the password makes the printer put that value in single quotes, and the
  // quote itself is still written as an entity. The two bytes above ASCII pass through unchanged.
  EXPECT_EQ(VQUserManage::BuildUserXml(SampleUser().Get()),
            kDecl +
                "<User id=\"12\" name=\"op\xD6\xD0\" lv=\"3\" fn=\"f&amp;n\" pw='s&quot;cr&lt;t' m=\"memo\" "
                "ml=\"4\" tl=\"-5\"><TermList><t i=\"1\" /><t i=\"2\" /><t i=\"3\" /></TermList><Captures />"
                "<Mics><t i=\"9\" /></Mics><Fires /></User>");
}

TEST(UserXml, HostTextsAreReadNoFurtherThanTheirFields) {
  VQUser user;
  InitUser(user);
  std::memset(user.name, 'a', sizeof user.name);  // no terminating NUL
  std::memset(user.pw, 'p', sizeof user.pw);
  const std::string xml = VQUserManage::BuildUserXml(user);
  // The field is 20 bytes and all of them are letters, so 20 come out. The lv attribute following
  // directly shows that reading stopped at the end of the field.
  EXPECT_NE(xml.find("name=\"" + std::string(20, 'a') + "\" lv=\"1\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("pw=\"" + std::string(33, 'p') + "\" m=\"\""), std::string::npos) << xml;
}

// The password is put into the printed text apart from the document; every byte stays
// as the document's printer writes it (entities, the quotes around a value with a '"').
TEST(UserXml, PasswordIsWrittenAsThePrinterWritesIt) {
  struct Case {
    const char* name;
    const char* pw;
  };
  const Case cases[] = {
      {"op", "Tg7Mn2Qx5Vb8Lk3Zr6Hw9Pd4Sy1Fc0Ju"},  // the longest the field holds
      {"op", "it's"},
      {"op", "a\"b'c"},
      {"op", "<&>"},
      {"op", "&#x41;B&#x"},
      {"op", "\x01tab\tend\x1f"},
      {"op", "\xD6\xD0"},
      {"****", "abcd"},  // another attribute that looks like the password's stand-in
      {"op", "****"},
  };
  for (const Case& c : cases) {
    VQUserRecord record;
    std::strcpy(record.Get().name, c.name);
    std::strcpy(record.Get().pw, c.pw);
    // The expected text comes from the plain route, with the password inside the document, so the
    // two ways of writing it are compared byte for byte.
    TiXmlDocument doc;
    xml::StartDocument(doc);
    doc.LinkEndChild(xml::NewRecordElement(kUserRecord, &record.Get()));
    EXPECT_EQ(VQUserManage::BuildUserXml(record.Get()), xml::Print(doc)) << c.pw;
    // Building must leave the caller's password as it was.
    EXPECT_STREQ(record.Get().pw, c.pw);
  }
}

TEST(UserXml, MissingListArrayIsWrittenEmptyOnlyWithoutEntries) {
  VQUser user;
  InitUser(user);
  // A negative count without an array is taken as no entries.
  user.fireCount = -1;
  EXPECT_EQ(VQUserManage::BuildUserXml(user),
            kDecl + R"(<User id="-1" name="" lv="1" fn="" pw="" m="" ml="0" tl="0">)" + kEmptyLists + "</User>");
  user.termCount = 4;  // a count without an array
  EXPECT_EQ(VQUserManage::BuildUserXml(user), "");
}

TEST(UserParse, RoundTripKeepsEveryField) {
  const VQUserRecord sample = SampleUser();
  auto parsed = ParseUserText(VQUserManage::BuildUserXml(sample.Get()));
  ASSERT_NE(parsed, nullptr);
  const VQUser& a = sample.Get();
  const VQUser& b = parsed->Get();
  EXPECT_EQ(b.id, a.id);
  EXPECT_STREQ(b.name, a.name);
  EXPECT_EQ(b.lv, a.lv);
  EXPECT_STREQ(b.fn, a.fn);
  EXPECT_STREQ(b.pw, a.pw);
  EXPECT_STREQ(b.m, a.m);
  EXPECT_EQ(b.ml, a.ml);
  EXPECT_EQ(b.tl, a.tl);
  // The lists are reached through the table's member pointers, so a list added to the table is
  // compared here as well.
  for (const VQUserIdList& list : kUserIdLists)
    EXPECT_EQ(Ids(b.*list.ids, b.*list.count), Ids(a.*list.ids, a.*list.count)) << list.element;
  // The sample has no captures. The empty element comes back as a null pointer and not as an array
  // of length 0.
  EXPECT_EQ(b.captureIds, nullptr);
  EXPECT_EQ(b.captureCount, 0);
}

TEST(UserParse, NotAnElementGivesNull) {
  EXPECT_EQ(VQUserManage::ParseUser(nullptr), nullptr);
  TiXmlDocument doc;
  xml::Parse(doc, "<!--User-->");
  // Makes sure that the next call gets a real node, a comment, and does not just repeat the null
  // case.
  ASSERT_NE(doc.FirstChild(), nullptr);
  EXPECT_EQ(VQUserManage::ParseUser(doc.FirstChild()), nullptr);
}

TEST(UserParse, MissingAttributesKeepNewRecordValues) {
  auto user = ParseUserText(kDecl + "<User />");
  ASSERT_NE(user, nullptr);
  VQUser fresh;
  InitUser(fresh);
  // Compares the bytes of the whole struct, list pointers and any padding included, so the parsed
  // record has to start from the same bytes that InitUser leaves.
  EXPECT_EQ(std::memcmp(&user->Get(), &fresh, sizeof fresh), 0);
}

TEST(UserParse, LevelIsHeldToOneToHundred) {
  const struct {
    const char* attribute;
    int lv;
  } cases[] = {
      {R"(lv="0")", 1}, {R"(lv="-5")", 1}, {R"(lv="250")", 100}, {"", 1},
      {R"(lv="50")", 50}, {R"(lv="100")", 100}, {R"(lv="x")", 1}, {R"(lv="99999999999")", 100},
  };
  // A value without digits ends at 1, as a missing one does. One too large for an int ends at 100
  // and does not wrap round to a small or negative level.
  for (const auto& c : cases) {
    auto user = ParseUserText(kDecl + "<User " + c.attribute + " />");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Get().lv, c.lv) << c.attribute;
  }
}

TEST(UserParse, TextsAreCutToTheirFields) {
  auto user = ParseUserText(kDecl + "<User id=\" 7x\" name=\"" + std::string(25, 'n') + "\" fn=\"" +
                            std::string(30, 'f') + "\" pw=\"" + std::string(40, 'p') + "\" m=\"" +
                            std::string(300, 'm') + "\" ml=\"%d\" tl=\"-3\" />");
  ASSERT_NE(user, nullptr);
  const VQUser& u = user->Get();
  // The leading blank is skipped and the x ends the number.
  EXPECT_EQ(u.id, 7);
  // One byte of each field goes to the terminating NUL: a name of 25 letters keeps 19 in its 20
  // bytes.
  EXPECT_EQ(std::string(u.name), std::string(19, 'n'));
  EXPECT_EQ(std::string(u.fn), std::string(16, 'f'));
  EXPECT_EQ(std::string(u.pw), std::string(32, 'p'));
  EXPECT_EQ(std::string(u.m), std::string(257, 'm'));
  EXPECT_EQ(u.ml, 0);
  EXPECT_EQ(u.tl, -3);
}

TEST(UserParse, IdLists) {
  auto user = ParseUserText(kDecl +
                            "<User>"
                            // three ids on one line; the children's names are not looked at
                            R"(<TermList><t i="4"/><t i="5"/><x i="6"/></TermList>)"
                            // a child without "i" keeps its place with 0; text and comments are passed over
                            R"(<Mics>text<t i="1"/><!-- c --><t/><t i="3"/></Mics>)"
                            // only the first list of a name counts
                            R"(<Fires><t i="8"/></Fires><Fires><t i="9"/><t i="10"/></Fires>)"
                            R"(<Captures></Captures>)"
                            "</User>");
  ASSERT_NE(user, nullptr);
  const VQUser& u = user->Get();
  EXPECT_EQ(Ids(u.termIds, u.termCount), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(Ids(u.micIds, u.micCount), (std::vector<int32_t>{1, 0, 3}));
  EXPECT_EQ(Ids(u.fireIds, u.fireCount), (std::vector<int32_t>{8}));
  EXPECT_EQ(u.captureIds, nullptr);
  EXPECT_EQ(u.captureCount, 0);
}

TEST(UserParse, IdListIsCappedAtItsCapacity) {
  std::string list;
  // Entry i holds the value i, so the last value kept tells that the surplus was dropped from the
  // end.
  for (int i = 0; i < kMaxUserIds + 10; ++i) list += "<t i=\"" + std::to_string(i) + "\"/>";
  auto user = ParseUserText(kDecl + "<User><TermList>" + list + "</TermList></User>");
  ASSERT_NE(user, nullptr);
  ASSERT_EQ(user->Get().termCount, kMaxUserIds);
  EXPECT_EQ(user->Get().termIds[kMaxUserIds - 1], kMaxUserIds - 1);
}

TEST(UserRecord, CopiesOwnTheirLists) {
  VQUserRecord original = SampleUser();
  VQUserRecord copy = original;
  // With a shared array, both records would free it.
  EXPECT_NE(copy->termIds, original->termIds);
  EXPECT_EQ(Ids(copy->termIds, copy->termCount), Ids(original->termIds, original->termCount));
  EXPECT_STREQ(copy->pw, original->pw);

  // Assigning a record to itself must not free the lists before they are copied, or the ids
  // checked below would be gone.
  const VQUserRecord& alias = copy;
  copy = alias;  // self-assignment keeps the lists
  EXPECT_EQ(Ids(copy->micIds, copy->micCount), (std::vector<int32_t>{9}));

  VQUserRecord other;
  other = original;  // replaces, and frees nothing twice
  other = SampleUser();
  EXPECT_EQ(Ids(other->termIds, other->termCount), (std::vector<int32_t>{1, 2, 3}));
}

TEST(UserRecord, MoveHandsOverTheLists) {
  VQUserRecord source = SampleUser();
  // Remembered to show that the move passes on this very array and does not make a new one.
  const int32_t* terms = source->termIds;
  VQUserRecord target(std::move(source));
  EXPECT_EQ(target->termIds, terms);
  // The moved-from record is back in the state of a new one: it owns no list, so its destructor
  // has none to free, and it keeps no password.
  EXPECT_EQ(source->termIds, nullptr);
  EXPECT_EQ(source->termCount, 0);
  EXPECT_EQ(source->id, -1);
  EXPECT_STREQ(source->pw, "");

  VQUserRecord third;
  third = std::move(target);
  EXPECT_EQ(third->termIds, terms);
  EXPECT_EQ(target->termIds, nullptr);
}

TEST(UserRecord, CopyCutsListsToTheirCapacity) {
  std::vector<int32_t> many(kMaxUserIds + 5, 7);
  VQUser source;
  InitUser(source);
  // The source borrows the vector's memory, so it must not be given to FreeUser.
  source.fireIds = many.data();
  source.fireCount = static_cast<int32_t>(many.size());
  source.termIds = many.data();
  source.termCount = 0;
  VQUserRecord copy;
  CopyUser(copy.Get(), source);
  EXPECT_EQ(copy->fireCount, kMaxUserIds);
  EXPECT_EQ(copy->termIds, nullptr) << "an empty list is no list";
}

TEST(UserRecord, FreeWipesThePassword) {
  VQUser user;
  InitUser(user);
  std::strcpy(user.pw, "secret");
  // Allocated with new[] because FreeUser takes the array over; the test does not delete it.
  user.termIds = new int32_t[2]{1, 2};
  user.termCount = 2;
  FreeUser(user);
  // The whole field is compared, since a check of the text alone would stop at the first NUL and
  // miss letters left behind it.
  const char zeros[sizeof user.pw] = {};
  EXPECT_EQ(std::memcmp(user.pw, zeros, sizeof zeros), 0);
  EXPECT_EQ(user.termIds, nullptr);
  EXPECT_EQ(user.termCount, 0);
  EXPECT_EQ(user.id, -1);
  EXPECT_EQ(user.lv, 1);
}

TEST(UserManageThreads, ParseUserFromSeveralThreadsAtOnce) {
  const std::string body = VQUserManage::BuildUserXml(SampleUser().Get());
  std::vector<std::thread> threads;
  // One slot for each thread, sized before they start, so the threads write to separate ints and
  // need no lock.
  std::vector<int> ok(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes t while the thread runs. The
    // rest is captured by reference and outlives the threads thanks to the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        TiXmlDocument doc;
        xml::Parse(doc, body);
        // The threads go through one shared instance, while each has a document of its own.
        auto user = VQUserManage::LoadTimeInstance().ParseUser(xml::TopLevel(doc, "User"));
        if (user && user->Get().termCount == 3 && user->Get().id == 12) ++ok[t];
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, std::vector<int>(4, 200));
}

}  // namespace

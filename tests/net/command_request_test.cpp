#include "net/command_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace std::string_literals;

const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";

struct BuilderCase {
  const char* name;
  std::function<std::string(VQCommandRequest&)> build;
  std::string expected;
};

void PrintTo(const BuilderCase& c, std::ostream* os) { *os << c.name; }

const BuilderCase kBuilderCases[] = {
    {"BuildGet", [](VQCommandRequest& r) { return r.BuildGet(7, "UserList"); },
     "GET QWL/1.0\r\nCSeq: 7\r\nData: UserList\r\n\r\n"},
    {"BuildGetById", [](VQCommandRequest& r) { return r.BuildGetById(8, "User", 42); },
     "GET QWL/1.0\r\nCSeq: 8\r\nData: User\r\nId: 42\r\n\r\n"},
    {"BuildSetById", [](VQCommandRequest& r) { return r.BuildSetById(9, "User", -3, "<a/>"); },
     "SET QWL/1.0\r\nCSeq: 9\r\nData: User\r\nId: -3\r\nContextLength: 4\r\n\r\n<a/>"},
    {"BuildDeleteByType", [](VQCommandRequest& r) { return r.BuildDeleteByType(10, "01", 5); },
     "DELETE QWL/1.0\r\nCSeq: 10\r\nType: 01\r\nId: 5\r\n\r\n"},
    {"BuildDeleteByData", [](VQCommandRequest& r) { return r.BuildDeleteByData(11, "User", 6); },
     "DELETE QWL/1.0\r\nCSeq: 11\r\nData: User\r\nId: 6\r\n\r\n"},
    {"BuildSetName", [](VQCommandRequest& r) { return r.BuildSetName(12, "01", 7, "Hall \xB4\xF3"); },
     "SET QWL/1.0\r\nCSeq: 12\r\nType: 01\r\nId: 7\r\nName: Hall \xB4\xF3\r\n\r\n"},
    {"BuildSetVolume", [](VQCommandRequest& r) { return r.BuildSetVolume(13, "01", 8, 75); },
     "SET QWL/1.0\r\nCSeq: 13\r\nType: 01\r\nId: 8\r\nVolume: 75\r\n\r\n"},
    {"BuildKeepVolume", [](VQCommandRequest& r) { return r.BuildKeepVolume(14, "01", 8, -1); },
     "KEEP QWL/1.0\r\nCSeq: 14\r\nType: 01\r\nId: 8\r\nVolume: -1\r\n\r\n"},
    {"BuildSetPowerOne", [](VQCommandRequest& r) { return r.BuildSetPower(15, "01", 9, 1); },
     "SET QWL/1.0\r\nCSeq: 15\r\nType: 01\r\nId: 9\r\nPower: 1\r\n\r\n"},
    {"BuildSetPowerMax", [](VQCommandRequest& r) { return r.BuildSetPower(15, "01", 9, 255); },
     "SET QWL/1.0\r\nCSeq: 15\r\nType: 01\r\nId: 9\r\nPower: 255\r\n\r\n"},
    {"BuildKeepPower", [](VQCommandRequest& r) { return r.BuildKeepPower(16, "01", 9, 0); },
     "KEEP QWL/1.0\r\nCSeq: 16\r\nType: 01\r\nId: 9\r\nPower: 0\r\n\r\n"},
    {"BuildSetBody", [](VQCommandRequest& r) { return r.BuildSetBody(17, "Region", "abcd"); },
     "SET QWL/1.0\r\nCSeq: 17\r\nData: Region\r\nContextLength: 4\r\n\r\nabcd"},
    {"BuildAddBody", [](VQCommandRequest& r) { return r.BuildAddBody(18, "User", "xy"); },
     "ADD QWL/1.0\r\nCSeq: 18\r\nData: User\r\nContextLength: 2\r\n\r\nxy"},
    {"BuildLogin", [](VQCommandRequest& r) { return r.BuildLogin(1, "admin", "123456"); },
     "LOGIN QWL/1.0\r\nCSeq: 1\r\nUser: admin\r\nPasswd: 123456\r\n\r\n"},
    {"BuildTypedLogin", [](VQCommandRequest& r) { return r.BuildTypedLogin(2, "u", "p", "Talkback", 31); },
     "LOGIN QWL/1.0\r\nCSeq: 2\r\nType: Talkback\r\nId: 31\r\nUser: u\r\nPasswd: p\r\n\r\n"},
    {"BuildOnline", [](VQCommandRequest& r) { return r.BuildOnline(2); },
     "ONLINE QWL/1.0\r\nCSeq: 2\r\n\r\n"},
    {"BuildReplyOk", [](VQCommandRequest& r) { return r.BuildReplyOk(3); },
     "QWL/1.0 200 OK\r\nCSeq: 3\r\n\r\n"},
    {"BuildReplyError", [](VQCommandRequest& r) { return r.BuildReplyError(4); },
     "QWL/1.0 400 Error\r\nCSeq: 4\r\n\r\n"},
    {"BuildSetDataFirstWithBody", [](VQCommandRequest& r) { return r.BuildSetDataFirst(19, "Task", "<t/>"); },
     "SET QWL/1.0\r\nData: Task\r\nCSeq: 19\r\nContextLength: 4\r\n\r\n<t/>"},
    {"BuildSetDataFirstEmptyBody", [](VQCommandRequest& r) { return r.BuildSetDataFirst(19, "Task", ""); },
     "SET QWL/1.0\r\nData: Task\r\nCSeq: 19\r\n\r\n"},
    {"BuildGetDataFirst", [](VQCommandRequest& r) { return r.BuildGetDataFirst(20, "ServerName"); },
     "GET QWL/1.0\r\nData: ServerName\r\nCSeq: 20\r\n\r\n"},
    {"BuildGetDataFirstWithBody", [](VQCommandRequest& r) { return r.BuildGetDataFirstWithBody(21, "Log", "12345"); },
     "GET QWL/1.0\r\nData: Log\r\nCSeq: 21\r\nContextLength: 5\r\n\r\n12345"},
    {"BuildGetDataFirstWithEmptyBody", [](VQCommandRequest& r) { return r.BuildGetDataFirstWithBody(21, "Log", ""); },
     "GET QWL/1.0\r\nData: Log\r\nCSeq: 21\r\n\r\n"},
    {"BuildSetOption", [](VQCommandRequest& r) {
       const int ids[] = {4, -5, 6};
       return r.BuildSetOption(ids, 3, 22, "01", 30);
     },
     "SET QWL/1.0\r\nCSeq: 22\r\nType: 01\r\nOption: 4,-5,6\r\nVolume: 30\r\n\r\n"},
    // Body lengths count bytes: a GBK character is two.
    {"BuildSetBodyCountsBytes", [](VQCommandRequest& r) { return r.BuildSetBody(23, "User", "\xD6\xD0\xCE\xC4"); },
     "SET QWL/1.0\r\nCSeq: 23\r\nData: User\r\nContextLength: 4\r\n\r\n\xD6\xD0\xCE\xC4"},
    // A C-text body ends at its NUL, and the length counts only what comes before it.
    {"BuildSetBodyCutsAtNul", [](VQCommandRequest& r) { return r.BuildSetBody(24, "User", "ab\0cd"); },
     "SET QWL/1.0\r\nCSeq: 24\r\nData: User\r\nContextLength: 2\r\n\r\nab"},
    // A std::string body is taken whole.
    {"BuildSetDataFirstKeepsNul", [](VQCommandRequest& r) { return r.BuildSetDataFirst(25, "D", "a\0b"s); },
     "SET QWL/1.0\r\nData: D\r\nCSeq: 25\r\nContextLength: 3\r\n\r\na\0b"s},
    {"NullTextsAreEmpty", [](VQCommandRequest& r) { return r.BuildSetById(26, nullptr, 1, nullptr); },
     "SET QWL/1.0\r\nCSeq: 26\r\nData: \r\nId: 1\r\nContextLength: 0\r\n\r\n"},
    {"IntegerExtremes", [](VQCommandRequest& r) { return r.BuildGetById(INT32_MIN, "X", INT32_MAX); },
     "GET QWL/1.0\r\nCSeq: -2147483648\r\nData: X\r\nId: 2147483647\r\n\r\n"},
};

class CommandRequestBuilders : public testing::TestWithParam<BuilderCase> {};

TEST_P(CommandRequestBuilders, WriteExactBytes) {
  VQCommandRequest request;
  const std::string text = GetParam().build(request);
  EXPECT_EQ(text, GetParam().expected);
  EXPECT_EQ(request.TakeRequest(), text) << "the output stays until the next starter";
}

INSTANTIATE_TEST_SUITE_P(All, CommandRequestBuilders, testing::ValuesIn(kBuilderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandRequest, EveryBuilderReplacesThePreviousOutput) {
  // One object builds every request in turn; nothing of one request stays in the next.
  VQCommandRequest request;
  request.BuildSetBody(1, "First", "first body");
  for (const BuilderCase& c : kBuilderCases) EXPECT_EQ(c.build(request), c.expected) << c.name;
}

TEST(CommandRequest, StartersWriteTheirFirstLine) {
  const struct {
    void (VQCommandRequest::*start)();
    const char* line;
  } cases[] = {
      {&VQCommandRequest::StartLogin, "LOGIN QWL/1.0\r\n"},
      {&VQCommandRequest::StartOnline, "ONLINE QWL/1.0\r\n"},
      {&VQCommandRequest::StartSet, "SET QWL/1.0\r\n"},
      {&VQCommandRequest::StartAdd, "ADD QWL/1.0\r\n"},
      {&VQCommandRequest::StartGet, "GET QWL/1.0\r\n"},
      {&VQCommandRequest::StartRun, "RUN QWL/1.0\r\n"},
      {&VQCommandRequest::StartEnd, "END QWL/1.0\r\n"},
      {&VQCommandRequest::StartKeep, "KEEP QWL/1.0\r\n"},
      {&VQCommandRequest::StartDelete, "DELETE QWL/1.0\r\n"},
      {&VQCommandRequest::StartOkReply, "QWL/1.0 200 OK\r\n"},
      {&VQCommandRequest::StartErrorReply, "QWL/1.0 400 Error\r\n"},
  };
  VQCommandRequest request;
  request.StartGet();
  request.AddCSeq(99);
  for (const auto& c : cases) {
    (request.*c.start)();
    EXPECT_EQ(request.TakeRequest(), c.line);
  }
}

TEST(CommandRequest, AppendersWriteOneLineEach) {
  VQCommandRequest request;
  request.StartRun();
  request.AddMissionNumber(-12);
  request.AddMission("m1");
  request.AddType("t");
  request.AddName("n");
  request.AddUser("u");
  request.AddPasswd("p");
  request.AddData("d");
  request.AddContextLength(0);
  request.AddId(0);
  request.AddVolume(100);
  request.AddPower(128);
  request.EndHeaders();
  request.AddBody("body");
  request.AddBody(std::string("\0!", 2));
  EXPECT_EQ(request.TakeRequest(),
            "RUN QWL/1.0\r\nMission: -12\r\nMission: m1\r\nType: t\r\nName: n\r\nUser: u\r\n"
            "Passwd: p\r\nData: d\r\nContextLength: 0\r\nId: 0\r\nVolume: 100\r\nPower: 128\r\n"
            "\r\nbody\0!"s);
}

TEST(CommandRequest, OptionList) {
  const int values[] = {1, 2, 3};
  const struct {
    const int* values;
    int count;
    const char* expected;
  } cases[] = {
      {values, 3, "Option: 1,2,3\r\n"},
      {values, 1, "Option: 1\r\n"},
      {values, 0, "Option: \r\n"},
      {values, -2, "Option: \r\n"},
      {nullptr, 0, "Option: \r\n"},
      {nullptr, 3, ""},  // no line at all
  };
  for (const auto& c : cases) {
    VQCommandRequest request;
    request.StartSet();
    request.AddOption(c.values, c.count);
    EXPECT_EQ(request.TakeRequest(), std::string("SET QWL/1.0\r\n") + c.expected)
        << "count " << c.count << (c.values ? "" : " without array");
  }
}

TEST(CommandRequest, ConstantTextCopies) {
  EXPECT_EQ(VQCommandRequest::GetXmlDeclaration(), kDecl);
  EXPECT_EQ(VQCommandRequest::GetCSeqHeader(), "CSeq: ");
  EXPECT_EQ(VQCommandRequest::GetContextLengthHeader(), "ContextLength: ");
  EXPECT_EQ(VQCommandRequest::GetDataHeader(), "Data: ");
  EXPECT_EQ(VQCommandRequest::GetLineEnd(), "\r\n");
  EXPECT_EQ(VQCommandRequest::GetGetLine(), "GET QWL/1.0\r\n");
  EXPECT_EQ(VQCommandRequest::GetSetLine(), "SET QWL/1.0\r\n");
  EXPECT_EQ(VQCommandRequest::GetOnlineLine(), "ONLINE QWL/1.0\r\n");
  EXPECT_EQ(VQCommandRequest::GetOkStatusLine(), "QWL/1.0 200 OK\r\n");
  EXPECT_EQ(VQCommandRequest::GetErrorStatusLine(), "QWL/1.0 400 Error\r\n");
}

TEST(CommandRequest, HeaderValueSafety) {
  EXPECT_TRUE(IsSafeHeaderValue("admin \xD6\xD0 %s"));
  EXPECT_TRUE(IsSafeHeaderValue(""));
  EXPECT_TRUE(IsSafeHeaderValue(static_cast<const char*>(nullptr)));
  EXPECT_FALSE(IsSafeHeaderValue("admin\r\nType: x"));
  EXPECT_FALSE(IsSafeHeaderValue("a\rb"));
  EXPECT_FALSE(IsSafeHeaderValue("a\nb"));
  EXPECT_TRUE(IsSafeHeaderValue(std::string("plain")));
  EXPECT_FALSE(IsSafeHeaderValue("a\0b"s));
  EXPECT_FALSE(IsSafeHeaderValue("a\nb"s));
}

}  // namespace

/*
 * Parses whole messages given as text and checks what the getters then return. Parse goes through
 * the lines before the blank line, matching each against a table of header names by substring, and
 * finds the body separately by its exact XML declaration. An absent CSeq or Id reads as -1, an
 * absent Type or Data as empty text, and a new Parse replaces everything the last one left.
 * ParseCSeq and the free function GetMessageKind are checked on their own, the first with requests
 * built by VQCommandRequest.
 */
#include "net/server_request.h"

#include <gtest/gtest.h>

#include <string>

#include "net/command_request.h"

namespace {

using namespace std::string_literals;

// The body search needs this text to the letter, including the double quotes and the blank before
// the closing mark.
const std::string kDecl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";

TEST(ServerRequest, OkReplyWithoutBody) {
  VQServerRequest r;
  const std::string msg = "QWL/1.0 200 OK\r\nCSeq: 12\r\n\r\n";
  r.Parse(msg);
  EXPECT_EQ(GetMessageKind(msg), VQMessageKind::OkReply);
  EXPECT_EQ(r.GetCSeq(), 12);
  EXPECT_EQ(r.GetId(), -1);
  EXPECT_EQ(r.GetType(), "");
  EXPECT_EQ(r.GetData(), "");
  EXPECT_EQ(r.GetBody(), "");
  EXPECT_EQ(r.GetContextLength(), 0);
}

TEST(ServerRequest, PushWithEveryHeaderAndBody) {
  VQServerRequest r;
  const std::string body = kDecl + "<UserList><User id=\"1\" /></UserList>";
  r.Parse("SET QWL/1.0\r\nCSeq: 5\r\nType: User\r\nData: UserList\r\nId: 77\r\nContextLength: " +
          std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(r.GetCSeq(), 5);
  EXPECT_EQ(r.GetType(), "User");
  EXPECT_EQ(r.GetData(), "UserList");
  EXPECT_EQ(r.GetId(), 77);
  // The number is reported as sent. Finding the body does not depend on it:
  // BodyStartsAtTheExactDeclaration reads one from a message without this header.
  EXPECT_EQ(r.GetContextLength(), static_cast<int>(body.size()));
  EXPECT_EQ(r.GetBody(), body);
}

TEST(ServerRequest, NoLineEndReadsNoHeader) {
  VQServerRequest r;
  // Without a line end there is no complete header line, so both numbers keep the value for
  // absent.
  r.Parse("QWL/1.0 200 OK CSeq: 3 Id: 4");
  EXPECT_EQ(r.GetCSeq(), -1);
  EXPECT_EQ(r.GetId(), -1);
}

TEST(ServerRequest, HeaderNamesMatchAsSubstrings) {
  VQServerRequest r;
  // "TalkbackId: " holds "Id: "; a line with "Type: " and "CSeq: " is a CSeq line, and its
  // value is what follows "CSeq: ".
  r.Parse("DELETE QWL/1.0\r\nTalkbackId: 9\r\nType: A CSeq: 44\r\n\r\n");
  EXPECT_EQ(r.GetId(), 9);
  EXPECT_EQ(r.GetCSeq(), 44);
  // A line gives one header at most. This one was taken as CSeq, so its Type is not stored.
  EXPECT_EQ(r.GetType(), "");
}

// The table order decides, not the position in the line: "xType: yCSeq: 8" is index 0 although
// Type stands first. The value is all that follows the matched name, so "Data: Id: 5" is index 2
// with the value "Id: 5".
TEST(ServerRequest, HeaderTableOrderAndValues) {
  const struct {
    const char* line;
    int index;
    const char* value;
  } cases[] = {
      {"CSeq: 1", 0, "1"},
      {"Type: 01", 1, "01"},
      {"Data: x", 2, "x"},
      {"Id: 3", 3, "3"},
      {"ContextLength: 10", 4, "10"},
      {"Data: Id: 5", 2, "Id: 5"},
      {"xType: yCSeq: 8", 0, "8"},
      {"cseq: 1", -1, ""},   // names are case-sensitive
      {"CSeq:1", -1, ""},    // exactly one blank after the colon
      {"", -1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VQServerRequest::FindHeader(c.line), c.index) << c.line;
    if (c.index >= 0) {
      EXPECT_EQ(VQServerRequest::GetHeaderValue(c.index, c.line), c.value) << c.line;
    }
  }
  // Asking for a header that the line does not hold gives empty text.
  EXPECT_EQ(VQServerRequest::GetHeaderValue(3, "CSeq: 1"), "");
}

TEST(ServerRequest, LastValueWins) {
  VQServerRequest r;
  r.Parse("SET QWL/1.0\r\nCSeq: 1\r\nType: A\r\nData: X\r\nCSeq: 2\r\nType: B\r\nData: Y\r\nId: 1\r\nId: 2\r\n\r\n");
  EXPECT_EQ(r.GetCSeq(), 2);
  EXPECT_EQ(r.GetType(), "B");
  EXPECT_EQ(r.GetData(), "Y");
  EXPECT_EQ(r.GetId(), 2);
}

TEST(ServerRequest, IntegersReadAsAtoiAndTextsUnchanged) {
  VQServerRequest r;
  r.Parse("DELETE QWL/1.0\r\nCSeq: x12\r\nId: -5\r\nType: User  \r\n\r\n");
  // Text without leading digits reads as 0, which differs from the -1 of a missing header.
  EXPECT_EQ(r.GetCSeq(), 0);
  EXPECT_EQ(r.GetId(), -5);
  EXPECT_EQ(r.GetType(), "User  ") << "trailing blanks are kept";
}

TEST(ServerRequest, HeaderEndsAtTheBlankLine) {
  VQServerRequest r;
  // Lines after the blank line belong to the body and are not read as headers.
  r.Parse("SET QWL/1.0\r\nCSeq: 3\r\n\r\nId: 8\r\nCSeq: 9\r\n");
  EXPECT_EQ(r.GetCSeq(), 3);
  EXPECT_EQ(r.GetId(), -1);
}

TEST(ServerRequest, BodyStartsAtTheExactDeclaration) {
  VQServerRequest r;
  const std::string other = R"(<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><User />)";
  r.Parse("SET QWL/1.0\r\nCSeq: 1\r\nContextLength: " + std::to_string(other.size()) + "\r\n\r\n" + other);
  EXPECT_EQ(r.GetBody(), "") << "a body without the exact declaration is no body";

  // The declaration is found anywhere, and the body runs to the end of the text.
  r.Parse("SET QWL/1.0\r\nCSeq: 1\r\n\r\njunk" + kDecl + "<User />\0tail"s);
  // The s suffix keeps what follows the zero byte; a plain literal converted to a string would
  // stop there. A body cut at the zero byte would therefore fail here.
  EXPECT_EQ(r.GetBody(), kDecl + "<User />\0tail"s);
}

TEST(ServerRequest, EveryParseStartsAfresh) {
  VQServerRequest r;
  r.Parse("SET QWL/1.0\r\nCSeq: 5\r\nType: User\r\nData: UserList\r\nId: 7\r\n\r\n" + kDecl + "<User />");
  // This message has neither a body nor one of the headers set before, so a value left over from
  // the first parse would show.
  r.Parse("QWL/1.0 400 Error\r\n\r\n");
  EXPECT_EQ(r.GetCSeq(), -1);
  EXPECT_EQ(r.GetId(), -1);
  EXPECT_EQ(r.GetType(), "");
  EXPECT_EQ(r.GetData(), "");
  EXPECT_EQ(r.GetBody(), "");
}

TEST(ServerRequest, CSeqReadBackFromASentRequest) {
  VQCommandRequest builder;
  VQServerRequest r;
  r.ParseCSeq(builder.BuildGet(31, "UserList"));
  EXPECT_EQ(r.GetCSeq(), 31);
  r.ParseCSeq(builder.BuildGetDataFirst(32, "ServerName"));
  EXPECT_EQ(r.GetCSeq(), 32);
  r.ParseCSeq("GET QWL/1.0\r\nData: X\r\n\r\n");
  // A missing CSeq gives 0 here, where Parse gives -1, so a caller cannot use one check for both.
  EXPECT_EQ(r.GetCSeq(), 0);
}

// The order of the checks matters when a message fits several kinds: a reply comes before SET, and
// SET before DELETE. Case counts too, so "set" is no kind at all.
TEST(ServerRequest, MessageKindBySubstring) {
  const struct {
    std::string message;
    VQMessageKind kind;
  } cases[] = {
      {"QWL/1.0 200 OK\r\nCSeq: 1\r\n\r\n", VQMessageKind::OkReply},
      {"QWL/1.0 400 Error\r\nCSeq: 1\r\n\r\n", VQMessageKind::ErrorReply},
      {"SET QWL/1.0\r\nData: X\r\n\r\n", VQMessageKind::Set},
      {"DELETE QWL/1.0\r\nType: User\r\nId: 3\r\n\r\n", VQMessageKind::Delete},
      // A reply is a reply whatever its body holds.
      {"QWL/1.0 200 OK\r\nCSeq: 1\r\n\r\n" + kDecl + "<SET DELETE=\"1\" />", VQMessageKind::OkReply},
      // The three letters anywhere make a push, even in a deletion.
      {"DELETE QWL/1.0\r\nType: RESET\r\nId: 3\r\n\r\n", VQMessageKind::Set},
      {"DELETE QWL/1.0\r\n\r\n" + kDecl + "<A b=\"SET\" />", VQMessageKind::Set},
      {"GET QWL/1.0\r\nCSeq: 1\r\n\r\n", VQMessageKind::None},
      {"LOGIN QWL/1.0\r\n\r\n", VQMessageKind::None},
      {"set QWL/1.0\r\n\r\n", VQMessageKind::None},
      {"", VQMessageKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(GetMessageKind(c.message), c.kind) << c.message;
}

}  // namespace

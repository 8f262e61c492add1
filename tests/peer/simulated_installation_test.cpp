// The simulated installation of the test peer's server program, request by request: its
// login, and the updates, adds and deletes it applies, answers, pushes and lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "peer/fixture_installation.h"
#include "peer/qwl_wire.h"
#include "peer/simulated_installation.h"

using namespace qwlpeer;

namespace {

using Outcome = SimulatedInstallation::Outcome;

Message Request(const std::string& verb, const Headers& headers, const std::string& element = std::string()) {
  Headers all{{"CSeq", "9"}};
  all.insert(all.end(), headers.begin(), headers.end());
  return ParseMessage(BuildMessage(verb + " QWL/1.0", all, element.empty() ? std::string() : XmlBody(element)));
}

Message ListRequest(const std::string& data) { return Request("GET", {{"Data", data}}); }

std::string FirstLine(const std::string& text) { return ParseMessage(text).firstLine; }

class SimulatedInstallationTest : public ::testing::Test {
 protected:
  std::string List(const std::string& data) { return ParseMessage(installation_.Apply(ListRequest(data)).reply).body; }

  SimulatedInstallation installation_{SimulatedInstallation::Contents::kFixture, "admin", "123456"};
};

}  // namespace

TEST_F(SimulatedInstallationTest, ALoginHoldsForItsUserAndPasswordAlone) {
  const struct {
    const char* user;
    const char* password;
    const char* firstLine;
  } cases[] = {
      {"admin", "123456", "QWL/1.0 200 OK"},
      {"admin", "654321", "QWL/1.0 400 Error"},
      {"admin", "", "QWL/1.0 400 Error"},
      {"operator", "123456", "QWL/1.0 400 Error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password);
    const Outcome outcome = installation_.Apply(Request("LOGIN", {{"User", c.user}, {"Passwd", c.password}}));
    EXPECT_EQ(FirstLine(outcome.reply), c.firstLine);
    EXPECT_EQ(ParseMessage(outcome.reply).CSeq(), 9);
    EXPECT_TRUE(outcome.pushes.empty());
  }
  EXPECT_EQ(FirstLine(installation_.Apply(Request("LOGIN", {{"User", "admin"}})).reply), "QWL/1.0 400 Error");
}

TEST_F(SimulatedInstallationTest, ItListsTheFixturesRecords) {
  for (const char* data : {"TerminalList", "BroadcastRegions", "UserList", "TaskList", "CallStrategys"}) {
    SCOPED_TRACE(data);
    const Outcome outcome = installation_.Apply(ListRequest(data));
    EXPECT_EQ(FirstLine(outcome.reply), "QWL/1.0 200 OK");
    EXPECT_EQ(ParseMessage(outcome.reply).body, XmlBody(FixtureInstallation::List(data)));
  }
  SimulatedInstallation empty(SimulatedInstallation::Contents::kEmpty, "admin", "123456");
  EXPECT_EQ(ParseMessage(empty.Apply(ListRequest("UserList")).reply).body,
            XmlBody("<UserList></UserList>"));
}

// Each update is answered "200 OK", pushed, and shown by the next list.
TEST_F(SimulatedInstallationTest, AnUpdateIsAppliedPushedAndListed) {
  const struct {
    const char* what;
    Message request;
    const char* list;
    std::string listed;  // a part of the next list
    std::string pushed;  // the body of the push
  } cases[] = {
      {"volume", Request("SET", {{"Type", "01"}, {"Id", "7"}, {"Volume", "80"}}), "TerminalList",
       "<Terminal id=\"7\" name=\"Hall 7\" ip=\"10.0.0.7\" status=\"1\" volume=\"80\" power=\"1\" />",
       XmlBody("<TerminalList><Terminal id=\"7\" name=\"Hall 7\" ip=\"10.0.0.7\" status=\"1\" volume=\"80\" "
               "power=\"1\" /></TerminalList>")},
      {"volume of several", Request("SET", {{"Type", "01"}, {"Option", "2,3"}, {"Volume", "5"}}), "TerminalList",
       "id=\"3\" name=\"Gym 3\" ip=\"10.0.0.3\" status=\"0\" volume=\"5\"",
       XmlBody("<TerminalList><Terminal id=\"2\" name=\"Library 2\" ip=\"10.0.0.2\" status=\"1\" volume=\"5\" "
               "power=\"1\" /><Terminal id=\"3\" name=\"Gym 3\" ip=\"10.0.0.3\" status=\"0\" volume=\"5\" "
               "power=\"1\" /></TerminalList>")},
      {"name", Request("SET", {{"Type", "01"}, {"Id", "4"}, {"Name", "Stage & hall"}}), "TerminalList",
       "id=\"4\" name=\"Stage &amp; hall\"", ""},
      {"power", Request("SET", {{"Type", "01"}, {"Id", "8"}, {"Power", "0"}}), "TerminalList",
       "id=\"8\" name=\"Library 8\" ip=\"10.0.0.8\" status=\"1\" volume=\"38\" power=\"0\"", ""},
      {"kept volume", Request("KEEP", {{"Type", "01"}, {"Id", "5"}, {"Volume", "60"}}), "TerminalList",
       "volume=\"35\" power=\"1\" defaultVolumn=\"60\"", ""},
      {"whole terminal", Request("SET", {{"Data", "Terminal"}, {"Id", "6"}}, "<Terminal id=\"0\" name=\"Six\" volume=\"9\" />"),
       "TerminalList", "<Terminal id=\"6\" name=\"Six\" volume=\"9\" />",
       XmlBody("<TerminalList><Terminal id=\"6\" name=\"Six\" volume=\"9\" /></TerminalList>")},
      {"region", Request("SET", {{"Data", "BroadcastRegions"}, {"Id", "2"}}, "<Region id=\"2\" name=\"Stage\"><t id=\"9\" /></Region>"),
       "BroadcastRegions", "<Region id=\"2\" name=\"Stage\"><t id=\"9\" /></Region>",
       XmlBody("<Region id=\"2\" name=\"Stage\"><t id=\"9\" /></Region>")},
      {"user", Request("SET", {{"Data", "User"}, {"Id", "3"}}, "<User id=\"3\" name=\"head\" lv=\"90\" />"), "UserList",
       "<User id=\"3\" name=\"head\" lv=\"90\" />", XmlBody("<User id=\"3\" name=\"head\" lv=\"90\" />")},
      {"call strategy", Request("SET", {{"Data", "CallStrategys"}, {"Id", "1"}}, "<CallStrategy name=\"Night\" user_id=\"4\" />"),
       "CallStrategys", "<CallStrategy name=\"Night\" user_id=\"4\" id=\"1\" />",
       XmlBody("<CallStrategy name=\"Night\" user_id=\"4\" id=\"1\" />")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = installation_.Apply(c.request);
    EXPECT_EQ(outcome.reply, BuildOkReply(9));
    ASSERT_EQ(outcome.pushes.size(), 1u);
    EXPECT_EQ(FirstLine(outcome.pushes[0]), "SET QWL/1.0");
    if (!c.pushed.empty()) {
      EXPECT_EQ(ParseMessage(outcome.pushes[0]).body, c.pushed);
    }
    EXPECT_NE(List(c.list).find(c.listed), std::string::npos) << List(c.list);
  }
}

// An add is answered with the record and the id it was given, the next id above every
// id held so far, and pushed.
TEST_F(SimulatedInstallationTest, AnAddIsAnsweredWithItsNewIdPushedAndListed) {
  const struct {
    const char* data;
    const char* list;
    std::string element;
    std::string added;  // the reply's body
    int idsHeld;
  } cases[] = {
      {"BroadcastRegions", "BroadcastRegions", "<Region id=\"0\" name=\"Yard\"><t id=\"1\" /></Region>",
       "<Region id=\"7\" name=\"Yard\"><t id=\"1\" /></Region>", FixtureInstallation::kRegions},
      {"User", "UserList", "<User id=\"-1\" name=\"visitor\" lv=\"10\" />", "<User id=\"6\" name=\"visitor\" lv=\"10\" />",
       FixtureInstallation::kUsers},
      {"CallStrategys", "CallStrategys", "<CallStrategy name=\"Gate\" user_id=\"2\" />",
       "<CallStrategy name=\"Gate\" user_id=\"2\" id=\"3\" />", FixtureInstallation::kCallStrategies},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const Outcome outcome = installation_.Apply(Request("ADD", {{"Data", c.data}}, c.element));
    EXPECT_EQ(outcome.reply, BuildOkReply(9, {}, XmlBody(c.added)));
    ASSERT_EQ(outcome.pushes.size(), 1u);
    EXPECT_EQ(outcome.pushes[0], BuildPush("SET", {}, XmlBody(c.added)));
    EXPECT_NE(List(c.list).find(c.added), std::string::npos);
    // The next add gets the next id, also after the last record was deleted.
    installation_.Apply(Request("DELETE", {{"Data", c.data}, {"Id", std::to_string(c.idsHeld + 1)}}));
    const Outcome next = installation_.Apply(Request("ADD", {{"Data", c.data}}, c.element));
    EXPECT_NE(ParseMessage(next.reply).body.find("id=\"" + std::to_string(c.idsHeld + 2) + "\""), std::string::npos)
        << next.reply;
  }
  // Terminals are not added by a client.
  const Outcome terminal = installation_.Apply(Request("ADD", {{"Data", "Terminal"}}, "<Terminal name=\"x\" />"));
  EXPECT_EQ(terminal.reply, BuildOkReply(9));
  EXPECT_TRUE(terminal.pushes.empty());
  EXPECT_EQ(List("TerminalList"), XmlBody(FixtureInstallation::List("TerminalList")));
}

TEST_F(SimulatedInstallationTest, ADeleteIsPushedWithItsTypeAndLeavesTheList) {
  const struct {
    Headers headers;
    const char* list;
    const char* type;  // of the push
    std::string gone;
  } cases[] = {
      {{{"Type", "01"}, {"Id", "36"}}, "TerminalList", "01", "<Terminal id=\"36\""},
      {{{"Data", "BroadcastRegions"}, {"Id", "2"}}, "BroadcastRegions", "BroadcastRegions", "<Region id=\"2\""},
      {{{"Data", "User"}, {"Id", "5"}}, "UserList", "User", "<User id=\"5\""},
      {{{"Data", "CallStrategys"}, {"Id", "1"}}, "CallStrategys", "CallStrategys", "<CallStrategy id=\"1\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ASSERT_NE(List(c.list).find(c.gone), std::string::npos);
    const Outcome outcome = installation_.Apply(Request("DELETE", c.headers));
    EXPECT_EQ(outcome.reply, BuildOkReply(9));
    ASSERT_EQ(outcome.pushes.size(), 1u);
    const Message push = ParseMessage(outcome.pushes[0]);
    EXPECT_EQ(push.firstLine, "DELETE QWL/1.0");
    ASSERT_TRUE(push.Header("Type") && push.Header("Id"));
    EXPECT_EQ(*push.Header("Type"), c.type);
    EXPECT_EQ(*push.Header("Id"), c.headers.back().second);
    EXPECT_EQ(List(c.list).find(c.gone), std::string::npos);
    // A second delete finds nothing.
    const Outcome again = installation_.Apply(Request("DELETE", c.headers));
    EXPECT_EQ(again.reply, BuildErrorReply(9));
    EXPECT_TRUE(again.pushes.empty());
  }
}

// A change that names no record it holds, or carries no record, is refused and changes
// nothing.
TEST_F(SimulatedInstallationTest, AChangeOfNoRecordIsRefused) {
  const struct {
    const char* what;
    Message request;
    const char* list;
  } cases[] = {
      {"unknown terminal", Request("SET", {{"Type", "01"}, {"Id", "99"}, {"Volume", "1"}}), "TerminalList"},
      {"one unknown of several", Request("SET", {{"Type", "01"}, {"Option", "1,99"}, {"Volume", "1"}}), "TerminalList"},
      {"no id", Request("SET", {{"Type", "01"}, {"Id", "x"}, {"Volume", "1"}}), "TerminalList"},
      {"unknown region", Request("SET", {{"Data", "BroadcastRegions"}, {"Id", "99"}}, "<Region name=\"a\" />"),
       "BroadcastRegions"},
      {"no record", Request("SET", {{"Data", "User"}, {"Id", "2"}}, "<Region name=\"a\" />"), "UserList"},
      {"add of no record", Request("ADD", {{"Data", "CallStrategys"}}), "CallStrategys"},
      {"unknown user", Request("DELETE", {{"Data", "User"}, {"Id", "0"}}), "UserList"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = installation_.Apply(c.request);
    EXPECT_EQ(outcome.reply, BuildErrorReply(9));
    EXPECT_TRUE(outcome.pushes.empty());
    EXPECT_EQ(List(c.list), XmlBody(FixtureInstallation::List(c.list)));
  }
}

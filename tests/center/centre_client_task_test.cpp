// The client task through the exports, against the test peer: the handle check of the
// fourteen client media exports, the texts and codes of the help requests, the
// microphone and volume requests, the update and end of the client task, and the
// controls and sends while no stream runs.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "center/request_road.h"
#include "managercenter.h"
#include "media/client_task_mgr.h"
#include "net/net_types.h"

namespace {

using centretest::RequestRoadTest;
using centretest::WaitFor;
using qwlpeer::XmlBody;

const std::string kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>)";

// `head` (every header line but the length) with an XML body of one element.
std::string WithBody(const std::string& head, const std::string& element) {
  const std::string body = kDeclaration + element;
  return head + "ContextLength: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string SeekText(int cseq, const std::string& state, int id) {
  return WithBody("SET QWL/1.0\r\nData: Seek\r\nCSeq: " + std::to_string(cseq) + "\r\n",
                  "<Seek Data=\"" + state + "\" Id=\"" + std::to_string(id) + "\" />");
}

// What the seek callback saw, in order: "event id".
centretest::EventLog& SeekLog() {
  static centretest::EventLog log;
  return log;
}
void VQ_CALLBACK OnSeek(int event, int seekId) { SeekLog().Add(std::to_string(event) + " " + std::to_string(seekId)); }

// --- The handle check ---

struct ExportCase {
  const char* name;
  std::function<int(VQCenterHandle)> call;
};

std::vector<ExportCase> ClientMediaExports() {
  static int ids[] = {3, 5, 9};
  static const char data[] = "abc";
  return {
      {"PlayClientMedia", PlayClientMedia},
      {"SuspendClientMedia", SuspendClientMedia},
      {"PlayClientMediaNext", PlayClientMediaNext},
      {"PlayClientMediaPrev", PlayClientMediaPrev},
      {"PlayClientMediaFileID", [](VQCenterHandle h) { return PlayClientMediaFileID(h, 1); }},
      {"PlayClientMediaFile", [](VQCenterHandle h) { return PlayClientMediaFile(h, "/tmp/a.mp3"); }},
      {"SendClientCaptureData", [](VQCenterHandle h) { return SendClientCaptureData(h, data, 3); }},
      {"sendClientBroadcastData", [](VQCenterHandle h) { return sendClientBroadcastData(h, data, 3); }},
      {"SeekOk", [](VQCenterHandle h) { return SeekOk(h, 7); }},
      {"SeekCancel", [](VQCenterHandle h) { return SeekCancel(h, 7); }},
      {"Call", [](VQCenterHandle h) { return Call(h, 7); }},
      {"micBroadcast", [](VQCenterHandle h) { return micBroadcast(h, 2, ids, 3); }},
      {"micCall", [](VQCenterHandle h) { return micCall(h, 2, 8); }},
      {"setTaskTerminalVolumn", [](VQCenterHandle h) { return setTaskTerminalVolumn(h, ids, 3, 40); }},
  };
}

TEST(CentreClientExportsThreads, NullAndStaleHandlesGiveMinusOne) {
  // A centre that ran and is gone: its connect fails, it stops by itself and its handle
  // is no longer registered.
  VQCenterHandle stale = initNetSystem();
  ASSERT_NE(stale, nullptr);
  setServerIpAndPort(stale, "127.0.0.1", centretest::ClosedPort());
  ASSERT_EQ(runSystem(stale), 0);
  ASSERT_TRUE(centretest::WaitUntilGone(stale));
  static int notACentre = 0;

  const std::vector<ExportCase> cases = ClientMediaExports();
  ASSERT_EQ(cases.size(), 14u);
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(nullptr), -1);
    EXPECT_EQ(c.call(stale), -1);
    EXPECT_EQ(c.call(&notACentre), -1);
  }
}

// --- Requests against the peer ---

class CentreClientTaskThreads : public RequestRoadTest {
 protected:
  void SetUp() override {
    RequestRoadTest::SetUp();
    SeekLog().Clear();
    ASSERT_EQ(setCallbackHandle(road_.Handle(), VQ_CB_CLIENT_SEEK, reinterpret_cast<void*>(&OnSeek)), 0);
  }

  // The server announces a help request's state; handled once the seek callback saw it.
  void PushSeek(const std::string& state, int id, const std::string& seen) {
    const std::string element = "<Seek Data=\"" + state + "\" Id=\"" + std::to_string(id) + "\" />";
    ASSERT_TRUE(road_.Peer().Send(0, qwlpeer::BuildPush("SET", {{"Data", "Seek"}}, XmlBody(element))));
    ASSERT_TRUE(WaitFor([&] { return !SeekLog().Matching(seen).empty(); }));
  }

  // The last request the peer received, and the code of the last reply matched.
  qwlpeer::Message LastSent() {
    const std::vector<qwlpeer::Message> sent = road_.Requests();
    return sent.empty() ? qwlpeer::Message() : sent.back();
  }
  // The code of the `count`th reply to a request of the test (the login's left out).
  int LastCode(size_t count) {
    std::vector<int> codes;
    const bool came = WaitFor([&] {
      codes.clear();
      for (int code : road_.Codes()) {
        if (code != kLoginRequestCode) codes.push_back(code);
      }
      return codes.size() >= count;
    });
    return came ? codes[count - 1] : -1;
  }

  VQClientTaskMgr& ClientTasks() {
    return *road_.Centre().Managers().Get<VQClientTaskMgr>(VQClientTaskMgr::kTableIndex);
  }
};

TEST_F(CentreClientTaskThreads, SeekRequestsForAnUnknownIdSendNothing) {
  road_.AnswerAllWith(true);
  EXPECT_EQ(SeekOk(road_.Handle(), 7), -1);
  EXPECT_EQ(SeekCancel(road_.Handle(), 7), -1);
  EXPECT_TRUE(road_.Requests().empty());
}

TEST_F(CentreClientTaskThreads, CallThenSeekOkThenSeekCancelWithTheirTextsAndCodes) {
  road_.AnswerAllWith(true);
  ASSERT_EQ(Call(road_.Handle(), 7), kSendOk);
  const qwlpeer::Message call = LastSent();
  EXPECT_EQ(call.raw, SeekText(call.CSeq(), "Help", 7));
  EXPECT_EQ(LastCode(1), 172);

  // The call made the action: SeekOk now has something to send, and keeps it.
  ASSERT_EQ(SeekOk(road_.Handle(), 7), kSendOk);
  const qwlpeer::Message ok = LastSent();
  EXPECT_EQ(ok.raw, SeekText(ok.CSeq(), "HelpOk", 7));
  EXPECT_EQ(LastCode(2), 171);

  ASSERT_EQ(SeekCancel(road_.Handle(), 7), kSendOk);
  const qwlpeer::Message cancel = LastSent();
  EXPECT_EQ(cancel.raw, SeekText(cancel.CSeq(), "HelpCancel", 7));
  EXPECT_EQ(LastCode(3), 172);

  // Cancelled and answered: the action is gone.
  EXPECT_EQ(SeekCancel(road_.Handle(), 7), -1);
  EXPECT_EQ(SeekOk(road_.Handle(), 7), -1);
  EXPECT_EQ(road_.Requests().size(), 3u);
}

TEST_F(CentreClientTaskThreads, ARefusedCancelKeepsTheHelpRequest) {
  PushSeek("Helped", 12, "5 12");
  road_.AnswerAllWith(false);
  EXPECT_EQ(SeekCancel(road_.Handle(), 12), kSendErrorReply);
  road_.AnswerAllWith(true);
  EXPECT_EQ(SeekCancel(road_.Handle(), 12), kSendOk);
  EXPECT_EQ(SeekCancel(road_.Handle(), 12), -1);
  EXPECT_EQ(road_.Requests().size(), 2u);
}

TEST_F(CentreClientTaskThreads, AnAcceptedHelpRequestIsNotCalledAgainAndItsNumberStaysUsed) {
  road_.AnswerAllWith(true);
  PushSeek("HelpOk", 7, "8 7");
  ASSERT_EQ(SeekOk(road_.Handle(), 7), kSendOk);
  const int before = LastSent().CSeq();
  EXPECT_EQ(Call(road_.Handle(), 7), -1);  // draws a number, sends nothing
  EXPECT_EQ(road_.Requests().size(), 1u);
  ASSERT_EQ(SeekOk(road_.Handle(), 7), kSendOk);
  EXPECT_EQ(LastSent().CSeq(), before + 2);
}

TEST_F(CentreClientTaskThreads, MicrophoneAndVolumeRequestsWithTheirTextsAndCodes) {
  road_.AnswerAllWith(true);
  int ids[] = {3, 5, 9};
  ASSERT_EQ(micBroadcast(road_.Handle(), 2, ids, 3), kSendOk);
  qwlpeer::Message sent = LastSent();
  EXPECT_EQ(sent.raw, WithBody("SET QWL/1.0\r\nCSeq: " + std::to_string(sent.CSeq()) +
                                   "\r\nData: MicBroadcast\r\nId: 2\r\n",
                               R"(<Braodcast term_id="3,5,9" />)"));
  EXPECT_EQ(LastCode(1), 70);

  ASSERT_EQ(micCall(road_.Handle(), 2, 8), kSendOk);
  sent = LastSent();
  EXPECT_EQ(sent.raw, WithBody("SET QWL/1.0\r\nCSeq: " + std::to_string(sent.CSeq()) +
                                   "\r\nData: MicCall\r\nId: 2\r\n",
                               R"(<Call called_id="8" />)"));
  EXPECT_EQ(LastCode(2), 71);

  ASSERT_EQ(setTaskTerminalVolumn(road_.Handle(), ids, 3, 40), kSendOk);
  sent = LastSent();
  EXPECT_EQ(sent.raw, "SET QWL/1.0\r\nCSeq: " + std::to_string(sent.CSeq()) +
                          "\r\nType: 01\r\nOption: 3,5,9\r\nVolume: 40\r\n\r\n");
  EXPECT_EQ(LastCode(3), 4);

  // A null id array with ids to read is refused, and the connection is not left busy.
  EXPECT_EQ(micBroadcast(road_.Handle(), 2, nullptr, 3), -1);
  EXPECT_EQ(setTaskTerminalVolumn(road_.Handle(), nullptr, 3, 40), -1);
  EXPECT_EQ(road_.Requests().size(), 3u);
  EXPECT_EQ(micCall(road_.Handle(), 2, 8), kSendOk);
}

// A client task of type 26 with three files.
struct ThreeFileTask {
  QWLFile files[3] = {};
  QWLTask task = {};
  ThreeFileTask() {
    task.type = 26;
    task.id = 5;
    std::strcpy(task.name, "three files");
    for (int i = 0; i < 3; ++i) {
      files[i].i = static_cast<uint16_t>(i);
      std::snprintf(files[i].path, sizeof files[i].path, "/media/song%d.mp3", i);
      std::snprintf(files[i].name, sizeof files[i].name, "song%d.mp3", i);
    }
    task.files = files;
    task.file_count = 3;
  }
};

TEST_F(CentreClientTaskThreads, UpdateSendsTheTaskWithoutItsFileRowsAndTheHostKeepsThem) {
  ThreeFileTask host;
  road_.AnswerAllWith(true, XmlBody(R"(<Task id="41" />)"));
  ASSERT_EQ(updateData(road_.Handle(), VQ_DATA_CLIENT_TASK, &host.task), kSendOk);
  EXPECT_EQ(LastCode(1), 168);
  EXPECT_EQ(host.task.file_count, 3u);
  EXPECT_EQ(host.task.files, host.files);
  EXPECT_STREQ(host.files[2].path, "/media/song2.mp3");
  EXPECT_EQ(host.task.id, 41);  // the reply's task

  // The document is the update of the same task without rows; with them it would differ.
  const qwlpeer::Message sent = LastSent();
  ThreeFileTask expected;
  QWLTask withoutRows = expected.task;
  withoutRows.files = nullptr;
  withoutRows.file_count = 0;
  EXPECT_EQ(sent.raw, ClientTasks().BuildUpdateTaskRequest(&withoutRows, sent.CSeq()));
  EXPECT_NE(sent.raw, ClientTasks().BuildUpdateTaskRequest(&expected.task, sent.CSeq()));
}

TEST_F(CentreClientTaskThreads, ARefusedUpdateKeepsTheHostsIdAndCount) {
  ThreeFileTask host;
  road_.AnswerAllWith(false, XmlBody(R"(<Task id="41" />)"));
  EXPECT_EQ(updateData(road_.Handle(), VQ_DATA_CLIENT_TASK, &host.task), kSendErrorReply);
  EXPECT_EQ(host.task.id, 5);
  EXPECT_EQ(host.task.file_count, 3u);
}

TEST_F(CentreClientTaskThreads, UpdateHandsOverTheLongestServerHostWithinItsBounds) {
  // The centre stays online; only the text that it hands the manager changes.
  const std::string longest(VQManageCenter::kMaxHostLength, 'h');
  ASSERT_EQ(setServerIpAndPort(road_.Handle(), longest.c_str(), road_.Peer().Port()), 0);
  ThreeFileTask host;
  road_.AnswerAllWith(true);
  EXPECT_EQ(updateData(road_.Handle(), VQ_DATA_CLIENT_TASK, &host.task), kSendOk);
}

TEST_F(CentreClientTaskThreads, EndSendsTheEndOfTheTasksId) {
  ThreeFileTask host;
  road_.AnswerAllWith(false);
  EXPECT_EQ(updateData(road_.Handle(), VQ_DATA_CLIENT_TASK_END, &host.task), kSendErrorReply);
  const qwlpeer::Message sent = LastSent();
  EXPECT_EQ(sent.raw, "END QWL/1.0\r\nCSeq: " + std::to_string(sent.CSeq()) + "\r\nData: ClientTask\r\nMission: 5\r\n\r\n");
  EXPECT_EQ(LastCode(1), 169);
}

TEST_F(CentreClientTaskThreads, ControlsAndSendsWithoutAStream) {
  const VQCenterHandle h = road_.Handle();
  EXPECT_EQ(PlayClientMedia(h), -1);
  EXPECT_EQ(SuspendClientMedia(h), -1);
  EXPECT_EQ(PlayClientMediaNext(h), -1);
  EXPECT_EQ(PlayClientMediaPrev(h), -1);
  EXPECT_EQ(PlayClientMediaFileID(h, 0), -1);
  EXPECT_EQ(PlayClientMediaFile(h, "/media/song0.mp3"), -1);

  const char data[] = "some media";
  EXPECT_EQ(SendClientCaptureData(h, data, 0), -1);
  EXPECT_EQ(SendClientCaptureData(h, data, -1), -1);
  EXPECT_EQ(SendClientCaptureData(h, nullptr, 4), -1);
  EXPECT_EQ(sendClientBroadcastData(h, data, 0), -1);
  // No stream: accepted, and nothing goes anywhere.
  EXPECT_EQ(SendClientCaptureData(h, data, 4), 0);
  EXPECT_EQ(sendClientBroadcastData(h, data, 4), 0);
  EXPECT_TRUE(road_.Requests().empty());
}

}  // namespace

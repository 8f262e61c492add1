/*
 * Compares the built backup and recover requests with their whole expected text, then feeds
 * replies 159 and 160 through the fixture. A null file name yields an empty string instead of a
 * request.
 */
#include "managers/backup_mng.h"

#include <gtest/gtest.h>

#include <string>

#include "support/centre_fanout.h"

namespace {

using qwlpeer::XmlBody;

TEST(BackupRequests, DataStandsBeforeCSeq) {
  const std::string body = XmlBody(R"(<File backup_file="cfg-1.bak" />)");
  const std::string framed = "ContextLength: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  EXPECT_EQ(VQBackupMng::BuildBackupRequest(3, "cfg-1.bak"), "SET QWL/1.0\r\nData: BackupServer\r\nCSeq: 3\r\n" + framed);
  EXPECT_EQ(VQBackupMng::BuildRecoverRequest(4, "cfg-1.bak"), "SET QWL/1.0\r\nData: RecoverServer\r\nCSeq: 4\r\n" + framed);
  EXPECT_EQ(VQBackupMng::BuildBackupRequest(3, nullptr), "");
}

using BackupThreads = CentreManagerTest<VQBackupMng>;

TEST_F(BackupThreads, TheStatusLineIsTheOutcome) {
  EXPECT_EQ(fanout_.Reply(159, true), kSendOk);
  // A body that is no XML leaves the result at kSendOk, so success doesn't depend on parsing.
  EXPECT_EQ(fanout_.Reply(160, true, "anything"), kSendOk);
  EXPECT_EQ(fanout_.Reply(159, false), kSendErrorReply);
  EXPECT_EQ(fanout_.Reply(160, false), kSendErrorReply);
}

}  // namespace

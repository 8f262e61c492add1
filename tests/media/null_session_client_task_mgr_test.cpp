// The client task manager that codes the host's own PCM: each 505 samples become one
// ADPCM block on the file stream, coded with the manager's own state.
#include "media/null_session_client_task_mgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_test_util.h"
#include "media/media_socket.h"
#include "media/mp3_task_fixture.h"
#include "net/command_request.h"
#include "managers/msg_check.h"
#include "support/media_sinks.h"

namespace {

using media_test::Mp3Task;

std::string Pcm(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(int16_t));
}

// The datagram of one block coded from `samples` with `state`, which moves on.
std::string Datagram(const std::vector<int16_t>& samples, ImaAdpcmState& state) {
  ImaAdpcmBlock block;
  ImaAdpcmEncodeBlock(samples.data(), &block, &state);
  return std::string(kUploadHeaderBytes, '\0') + std::string(reinterpret_cast<const char*>(block.bytes), 256);
}

class NullSessionClientTaskMgrThreadsTest : public ::testing::Test {
 protected:
  void PushClientTask(int port) {
    const std::string body = std::string(VQCommandRequest::kXmlDeclaration) + "<ClientTask Server=\"" +
                             std::to_string(port) + "\" />";
    const std::string data = "ClientTask";
    mgr_.OnPush(VQParsedBody(body, data));
  }

  Mp3Task mp3_;  // a stream to run; its MP3 frames are no PCM blocks
  VQNullSessionClientTaskMgr mgr_{[] { return std::string("127.0.0.1"); }};
};

TEST_F(NullSessionClientTaskMgrThreadsTest, EachBlockOfPcmLeavesAsOneCodedDatagramWhileAStreamRuns) {
  const std::vector<int16_t> first = audio_test::Sine(kImaAdpcmBlockSamples, 1000, 8000, 16000);
  const std::vector<int16_t> second = audio_test::Sine(kImaAdpcmBlockSamples, 700, 12000, 16000);
  EXPECT_EQ(mgr_.SendMedia(Pcm(first).data(), kImaAdpcmBlockPcmBytes), -1) << "no stream yet";

  UdpSink sink;
  ASSERT_NE(sink.Port(), 0);
  mgr_.SetClientTask(&mp3_.Task());
  PushClientTask(sink.Port());
  const std::string odd = Pcm(first) + "x";
  for (int bytes : {0, 2, kImaAdpcmBlockPcmBytes - 2, kImaAdpcmBlockPcmBytes + 2})
    EXPECT_EQ(mgr_.SendMedia(odd.data(), bytes), -1) << bytes << " bytes";
  EXPECT_EQ(mgr_.SendMedia(nullptr, kImaAdpcmBlockPcmBytes), -1);
  EXPECT_EQ(mgr_.SendMedia(Pcm(first).data(), kImaAdpcmBlockPcmBytes), 0);
  EXPECT_EQ(mgr_.SendMedia(odd.data(), kImaAdpcmBlockPcmBytes + 1), 0) << "505 samples and one byte more";
  mgr_.SetFileStream("127.0.0.1", sink.Port());
  EXPECT_EQ(mgr_.SendMedia(Pcm(second).data(), kImaAdpcmBlockPcmBytes), 0);

  ASSERT_TRUE(sink.WaitForDatagrams(3));
  ImaAdpcmState carried{};
  const std::string one = Datagram(first, carried);
  const std::string two = Datagram(first, carried);  // the index goes on from the block before
  ImaAdpcmState fresh{};
  const std::string three = Datagram(second, fresh);
  EXPECT_EQ(sink.Datagrams(), (std::vector<std::string>{one, two, three}));

  PushClientTask(0);
  EXPECT_EQ(mgr_.SendMedia(Pcm(first).data(), kImaAdpcmBlockPcmBytes), -1) << "the stream stopped";
}

}  // namespace

#include "managers/media_manage.h"

#include <gtest/gtest.h>

#include <string>

#include "peer/qwl_wire.h"

namespace {

using qwlpeer::XmlBody;

TEST(MediaRequests, CopyAndMoveTexts) {
  const std::string copy = XmlBody(R"(<MediaMng command="copy"><MediaInfo src="a.mp3" dst="music/a.mp3" /></MediaMng>)");
  ASSERT_EQ(copy.size(), 135u);
  EXPECT_EQ(VQMediaManage::BuildCopyRequest("a.mp3", "music/a.mp3", 6),
            "SET QWL/1.0\r\nCSeq: 6\r\nData: MediaMng\r\nContextLength: 135\r\n\r\n" + copy);
  // Texts stay attribute values whatever they hold.
  const std::string move =
      XmlBody(R"(<MediaMng command="move"><MediaInfo src='a&quot; dst=&quot;/etc/x' dst="&lt;b&gt;&amp;" /></MediaMng>)");
  EXPECT_EQ(VQMediaManage::BuildMoveRequest("a\" dst=\"/etc/x", "<b>&", 7),
            "SET QWL/1.0\r\nCSeq: 7\r\nData: MediaMng\r\nContextLength: " + std::to_string(move.size()) + "\r\n\r\n" + move);
  EXPECT_EQ(VQMediaManage::BuildCopyRequest(nullptr, "b", 1), "");
  EXPECT_EQ(VQMediaManage::BuildMoveRequest("a", nullptr, 1), "");
}

}  // namespace

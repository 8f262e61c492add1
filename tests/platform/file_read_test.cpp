// Opening a file for reading: only a regular file opens, and the open never waits on
// what it finds (a FIFO without a writer, a device).
#include "platform/file_read.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/audio_test_util.h"
#include "support/fifo_file.h"

namespace {

TEST(ReadOnlyFileThreadsTest, OnlyARegularFileOpensAndNothingElseIsWaitedOn) {
  audio_test::TempDir dir;
  const std::string regular = dir.File("a.mp3");
  audio_test::WriteFile(regular, audio_test::Bytes{1, 2, 3, 4, 5});
  FifoFile fifo(dir.File("fifo.mp3"));
  ASSERT_TRUE(fifo.made());
  struct Case {
    const char* name;
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {"a regular file", regular, true},
      {"a FIFO without a writer", fifo.path(), false},
      {"a directory", dir.File(""), false},
      {"a character device", "/dev/null", false},
      {"a missing file", dir.File("missing.mp3"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ReadOnlyFile file;
    bool opened = false;
    EXPECT_TRUE(fifo.ReturnsWithin([&] { opened = file.Open(c.path.c_str()); })) << "the open waited";
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(file.IsOpen(), c.opens);
    if (!c.opens) continue;
    // It reads as a file opened the ordinary way.
    EXPECT_EQ(file.Size(), 5);
    unsigned char bytes[8] = {};
    EXPECT_EQ(file.ReadAt(1, bytes, sizeof bytes), 4);
    EXPECT_EQ(bytes[0], 2);
  }
  platform::ReadOnlyFile none;
  EXPECT_FALSE(none.Open(nullptr));
}

}  // namespace

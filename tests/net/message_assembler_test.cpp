#include "net/message_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Step = VQMessageAssembler::Step;

// Feeds the pieces one after the other and collects every message completed.
std::vector<std::string> FeedPieces(VQMessageAssembler& assembler, const std::vector<std::string>& pieces,
                                    Step* last = nullptr) {
  std::vector<std::string> out;
  Step step = Step::kNeedHeader;
  for (const std::string& piece : pieces) {
    assembler.Append(piece);
    VQSecureString message;
    while ((step = assembler.Next(&message)) == Step::kMessage) out.emplace_back(message.data(), message.size());
  }
  if (last) *last = step;
  return out;
}

const std::string kReply = "QWL/1.0 200 OK\r\nCSeq: 3\r\n\r\n";
const std::string kPush = "SET QWL/1.0\r\nContextLength: 5\r\n\r\nabcde";

TEST(MessageAssembler, CutsTheStreamAtHeadersAndBodies) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::vector<std::string> messages;
    Step last;
  };
  const std::vector<Case> cases = {
      {"one reply", {kReply}, {kReply}, Step::kNeedHeader},
      {"two messages in one piece", {kReply + kPush}, {kReply, kPush}, Step::kNeedHeader},
      {"a body split over pieces", {"SET QWL/1.0\r\nContextLength: 5\r\n\r\nab", "cd", "e"}, {kPush},
       Step::kNeedHeader},
      {"a blank line split over pieces", {"QWL/1.0 200 OK\r\nCSeq: 3\r\n\r", "\n"}, {kReply},
       Step::kNeedHeader},
      {"no ContextLength: what follows the blank line is the next message", {kReply + "QWL/1.0"}, {kReply},
       Step::kNeedHeader},
      {"ContextLength 0 ends at the blank line", {"SET QWL/1.0\r\nContextLength: 0\r\n\r\n"},
       {"SET QWL/1.0\r\nContextLength: 0\r\n\r\n"}, Step::kNeedHeader},
      {"waiting for the body", {"SET QWL/1.0\r\nContextLength: 5\r\n\r\nabc"}, {}, Step::kNeedBody},
      {"the first ContextLength counts",
       {"SET QWL/1.0\r\nContextLength: 2\r\nContextLength: 9\r\n\r\nxyz"},
       {"SET QWL/1.0\r\nContextLength: 2\r\nContextLength: 9\r\n\r\nxy"}, Step::kNeedHeader},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQMessageAssembler assembler;
    Step last;
    EXPECT_EQ(FeedPieces(assembler, c.pieces, &last), c.messages);
    EXPECT_EQ(last, c.last);
  }
}

TEST(MessageAssembler, ByteByByteGivesTheSameMessages) {
  const std::string stream = kPush + kReply + kPush;
  std::vector<std::string> pieces;
  for (char ch : stream) pieces.emplace_back(1, ch);
  VQMessageAssembler assembler;
  EXPECT_EQ(FeedPieces(assembler, pieces), (std::vector<std::string>{kPush, kReply, kPush}));
  EXPECT_EQ(assembler.BufferedBytes(), 0u);
}

TEST(MessageAssembler, BreaksOnInputOutOfBounds) {
  struct Case {
    const char* name;
    std::string input;
  };
  const std::vector<Case> cases = {
      {"ContextLength -1", "SET QWL/1.0\r\nContextLength: -1\r\n\r\nabc"},
      {"ContextLength 0x7FFFFFFF", "SET QWL/1.0\r\nContextLength: 2147483647\r\n\r\nabc"},
      {"ContextLength above 16 MiB", "SET QWL/1.0\r\nContextLength: 16777217\r\n\r\nabc"},
      {"70 KiB of header without its blank line", "SET QWL/1.0\r\n" + std::string(70 << 10, 'h')},
      {"a blank line after more than 64 KiB", std::string((64 << 10) - 3, 'h') + "\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VQMessageAssembler assembler;
    Step last;
    EXPECT_TRUE(FeedPieces(assembler, {c.input, kReply}, &last).empty());
    EXPECT_EQ(last, Step::kBroken);
    assembler.Clear();
    EXPECT_EQ(assembler.BufferedBytes(), 0u);
    EXPECT_EQ(FeedPieces(assembler, {kReply}), std::vector<std::string>{kReply});
  }
}

TEST(MessageAssembler, AcceptsTheLargestBounds) {
  VQMessageAssembler assembler;
  Step last;
  const std::string header = std::string((64 << 10) - 4, 'h') + "\r\n\r\n";
  EXPECT_EQ(FeedPieces(assembler, {header}, &last).size(), 1u);
  assembler.Append("SET QWL/1.0\r\nContextLength: 16777216\r\n\r\n");
  VQSecureString message;
  EXPECT_EQ(assembler.Next(&message), Step::kNeedBody);
}

TEST(MessageAssembler, ResetMessageDropsThePartialMessage) {
  VQMessageAssembler assembler;
  assembler.Append("SET QWL/1.0\r\nContextLength: 50\r\n\r\nabc");
  VQSecureString message;
  ASSERT_EQ(assembler.Next(&message), Step::kNeedBody);
  assembler.ResetMessage();
  assembler.Append("\r\n\r\n");
  ASSERT_EQ(assembler.Next(&message), Step::kMessage);
  EXPECT_EQ(message, "abc\r\n\r\n");
}

}  // namespace

// Tests of the test peer itself: its wire format against worked bytes computed with an
// independent TEA routine, its message assembly, and its scripting over loopback with a
// raw client made of the platform sockets.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "peer/qwl_wire.h"
#include "peer/test_peer.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "support/reference_tea.h"

using namespace qwlpeer;

namespace {

// The key of the worked examples below (the build's default key).
const std::string kExampleKey = "qor7395820461xkd";

const std::string kLoginText = "LOGIN QWL/1.0\r\nCSeq: 1\r\nUser: admin\r\nPasswd: 123456\r\n\r\n";
const std::string kAcceptText = "QWL/1.0 200 OK\r\nCSeq: 1\r\n\r\n";

// Bytes from hex digits; blanks are ignored.
std::string Hex(const std::string& hex) {
  std::string digits;
  for (char ch : hex)
    if (ch != ' ') digits.push_back(ch);
  std::string out;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

std::string ReferenceEncipher(const std::string& payload, const std::string& key, int rounds = 16) {
  return reftea::Encipher(payload, key, rounds);
}

std::string LittleEndianLength(uint32_t n) {
  return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 24)};
}

}  // namespace

// --- Wire bytes ---

TEST(PeerWire, ReferenceTeaReproducesTheClassicVector) {
  // 32 rounds, zero key, zero block: 41EA3A0A 94BAA940.
  EXPECT_EQ(ReferenceEncipher(std::string(8, '\0'), std::string(16, '\0'), 32),
            Hex("41EA3A0A94BAA940"));
}

struct ClientFrameCase {
  std::string text;
  std::string wireHex;  // length, whole blocks enciphered, plain tail
};

TEST(PeerWire, ClientFramesOfTheWorkedExamples) {
  const std::vector<ClientFrameCase> cases{
      {kLoginText,
       "37 00 00 00"
       "12 A3 A6 72 68 20 46 0B 9A 19 91 F8 0F 6C 28 6D AC 1A 5E AB 80 88 EA 7B"
       "9C 8F 77 35 28 A1 33 8A E8 7A 23 A3 5B 46 62 77 4C 3B 4F DB 31 E2 D6 A1"
       "34 35 36 0D 0A 0D 0A"},
      {"ONLINE QWL/1.0\r\nCSeq: 2\r\n\r\n",
       "1B 00 00 00"
       "BE 28 96 3A 43 8F 36 D8 1D 5B 1B AB 85 66 48 15 9B EA DD 8F 73 A9 C6 77"
       "0A 0D 0A"},
  };
  FrameCodec codec(kExampleKey);
  for (const ClientFrameCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string expected = LittleEndianLength(static_cast<uint32_t>(c.text.size())) +
                                 ReferenceEncipher(c.text, kExampleKey);
    EXPECT_EQ(expected, Hex(c.wireHex));
    EXPECT_EQ(codec.ClientFrame(c.text), expected);
    const size_t tail = c.text.size() % 8;
    EXPECT_EQ(expected.substr(expected.size() - tail), c.text.substr(c.text.size() - tail))
        << "the tail after the whole blocks stays plain";
  }
  EXPECT_EQ(BuildMessage("LOGIN QWL/1.0", {{"CSeq", "1"}, {"User", "admin"}, {"Passwd", "123456"}}),
            kLoginText);
  EXPECT_EQ(kLoginText.size(), 55u);
}

TEST(PeerWire, AcceptReplyFrameOfTheWorkedExample) {
  ASSERT_EQ(BuildOkReply(1), kAcceptText);
  ASSERT_EQ(kAcceptText.size(), 27u);
  const std::string expected =
      "\xA5\x5A" + LittleEndianLength(27) + ReferenceEncipher(kAcceptText, kExampleKey);
  EXPECT_EQ(expected, Hex("A5 5A 1B 00 00 00"
                          "65 8F F5 60 C6 7E A6 2E FB 8F 26 9F 65 E7 BE 9A"
                          "AB 83 9F B8 1F 7A C7 FB 0A 0D 0A"));
  FrameCodec codec(kExampleKey);
  EXPECT_EQ(codec.ServerFrame(kAcceptText, 0xA5, 0x5A), expected);
}

TEST(PeerWire, CodecUsesTheBuildKeyByDefault) {
  FrameCodec fromBuild;
  FrameCodec explicitKey(DefaultCipherKey());
  EXPECT_EQ(DefaultCipherKey().size(), 16u);
  EXPECT_EQ(fromBuild.Encipher(kLoginText), explicitKey.Encipher(kLoginText));
  EXPECT_EQ(fromBuild.Encipher(kLoginText), ReferenceEncipher(kLoginText, MC_TEST_CIPHER_KEY));
}

TEST(PeerWire, PayloadShorterThanABlockTravelsPlain) {
  FrameCodec codec(kExampleKey);
  EXPECT_EQ(codec.Encipher("1234567"), "1234567");
  EXPECT_EQ(codec.Decipher(codec.Encipher(kLoginText)), kLoginText);
}

// --- Frame reader ---

TEST(PeerFrameReader, CutsClientFramesArrivingByteByByteAndMerged) {
  FrameCodec codec(kExampleKey);
  const std::string second = "ONLINE QWL/1.0\r\nCSeq: 2\r\n\r\n";
  const std::string stream =
      codec.ClientFrame(kLoginText) + codec.ClientFrame("") + codec.ClientFrame(second);
  const std::vector<std::string> expected{kLoginText, "", second};

  FrameReader whole(FrameReader::Direction::kFromClient, kExampleKey);
  std::vector<std::string> got;
  ASSERT_TRUE(whole.Feed(stream.data(), stream.size(), &got));
  EXPECT_EQ(got, expected);

  FrameReader bytewise(FrameReader::Direction::kFromClient, kExampleKey);
  got.clear();
  for (char ch : stream) ASSERT_TRUE(bytewise.Feed(&ch, 1, &got));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(bytewise.Buffered(), 0u);
}

TEST(PeerFrameReader, SkipsTheTwoLeadingBytesOfServerFramesAndKeepsNuls) {
  FrameCodec codec(kExampleKey);
  const std::string withNul("QWL/1.0 200 OK\r\n\0CSeq: 3\r\n\r\n", 28);
  const std::string stream =
      codec.ServerFrame(withNul, 0xFF, 0x00) + codec.ServerFrame(kAcceptText, 0, 0xFF);
  FrameReader reader(FrameReader::Direction::kFromServer, kExampleKey);
  std::vector<std::string> got;
  ASSERT_TRUE(reader.Feed(stream.data(), stream.size() - 1, &got));
  ASSERT_EQ(got.size(), 1u) << "the second frame lacks its last byte";
  EXPECT_EQ(got[0], withNul);
  ASSERT_TRUE(reader.Feed(&stream.back(), 1, &got));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], kAcceptText);
}

TEST(PeerFrameReader, AnnouncedLengthAboveTheBoundBreaksTheStream) {
  FrameReader reader(FrameReader::Direction::kFromClient, kExampleKey, 1024);
  std::vector<std::string> got;
  const std::string header = LittleEndianLength(1025);
  EXPECT_FALSE(reader.Feed(header.data(), header.size(), &got));
  EXPECT_TRUE(reader.Broken());
  EXPECT_FALSE(reader.Feed("x", 1, &got));
  EXPECT_TRUE(got.empty());
}

// --- Messages ---

TEST(PeerMessage, ParsesFirstLineHeadersInOrderAndBody) {
  const std::string body = XmlBody("<Login><User id=\"1\" name=\"admin\"/></Login>");
  const std::string text = BuildOkReply(7, {{"Data", "Login"}, {"Type", "x: y"}}, body);
  const Message m = ParseMessage(text);
  EXPECT_EQ(m.firstLine, "QWL/1.0 200 OK");
  EXPECT_EQ(m.Method(), "QWL/1.0");
  const Headers expected{{"CSeq", "7"},
                         {"Data", "Login"},
                         {"Type", "x: y"},
                         {"ContextLength", std::to_string(body.size())}};
  EXPECT_EQ(m.headers, expected);
  EXPECT_EQ(m.CSeq(), 7);
  EXPECT_EQ(m.body, body);
  EXPECT_EQ(m.raw, text);
  ASSERT_NE(m.Header("Type"), nullptr);
  EXPECT_EQ(*m.Header("Type"), "x: y");
  EXPECT_EQ(m.Header("Id"), nullptr);
}

TEST(PeerMessage, CSeqWithoutDigitsIsMinusOne) {
  EXPECT_EQ(ParseMessage("ONLINE QWL/1.0\r\n\r\n").CSeq(), -1);
  EXPECT_EQ(ParseMessage("ONLINE QWL/1.0\r\nCSeq: x1\r\n\r\n").CSeq(), -1);
  EXPECT_EQ(ParseMessage("ONLINE QWL/1.0\r\nCSeq: 42\r\n\r\n").CSeq(), 42);
}

TEST(PeerMessage, BuildersGiveTheExactTexts) {
  EXPECT_EQ(BuildErrorReply(12), "QWL/1.0 400 Error\r\nCSeq: 12\r\n\r\n");
  // ContextLength counts bytes: the two-byte characters of a GBK name count twice.
  const std::string gbkName = "\xB9\xE3\xB2\xA5";
  EXPECT_EQ(BuildPush("SET", {{"Data", "Terminal"}}, gbkName),
            "SET QWL/1.0\r\nData: Terminal\r\nContextLength: 4\r\n\r\n" + gbkName);
  EXPECT_EQ(BuildPush("DELETE", {{"Type", "Terminal"}, {"Id", "5"}}),
            "DELETE QWL/1.0\r\nType: Terminal\r\nId: 5\r\n\r\n");
  EXPECT_EQ(XmlBody("<A/>"), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><A/>");
}

TEST(PeerAssembler, AssemblesMessagesFedWholeMergedOrByteByByte) {
  const std::string a = BuildOkReply(1);
  const std::string b = BuildPush("SET", {{"Data", "Terminal"}}, XmlBody("<TermList/>"));
  const std::string c = BuildMessage("GET QWL/1.0", {{"CSeq", "3"}, {"ContextLength", "0"}});
  const std::string stream = a + b + c;
  for (size_t step : {stream.size(), size_t{1}, size_t{7}}) {
    SCOPED_TRACE(step);
    MessageAssembler assembler;
    std::vector<Message> got;
    for (size_t pos = 0; pos < stream.size(); pos += step)
      ASSERT_TRUE(assembler.Feed(stream.substr(pos, step), &got));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].raw, a);
    EXPECT_EQ(got[1].raw, b);
    EXPECT_EQ(got[1].body, XmlBody("<TermList/>"));
    EXPECT_EQ(got[2].raw, c);
    EXPECT_EQ(assembler.Buffered(), 0u);
  }
}

TEST(PeerAssembler, WaitsForTheWholeBody) {
  MessageAssembler assembler;
  std::vector<Message> got;
  const std::string m = BuildOkReply(2, {}, "12345");
  ASSERT_TRUE(assembler.Feed(m.substr(0, m.size() - 1), &got));
  EXPECT_TRUE(got.empty());
  ASSERT_TRUE(assembler.Feed(m.substr(m.size() - 1) + "QWL", &got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].body, "12345");
  EXPECT_EQ(assembler.Buffered(), 3u);
}

TEST(PeerAssembler, BadContextLengthOrEndlessHeaderBreaksTheStream) {
  for (const char* value : {"-1", "2147483647", "abc", ""}) {
    SCOPED_TRACE(value);
    MessageAssembler assembler(1024, 1 << 20);
    std::vector<Message> got;
    EXPECT_FALSE(assembler.Feed(BuildPush("SET", {{"ContextLength", value}}), &got));
    EXPECT_TRUE(assembler.Broken());
    EXPECT_TRUE(got.empty());
  }
  MessageAssembler assembler(1024, 1 << 20);
  std::vector<Message> got;
  EXPECT_TRUE(assembler.Feed("SET QWL/1.0\r\n" + std::string(1000, 'a'), &got));
  EXPECT_FALSE(assembler.Feed(std::string(100, 'a'), &got));
  EXPECT_FALSE(assembler.Feed("\r\n\r\n", &got)) << "a broken stream stays broken";
  EXPECT_TRUE(got.empty());
}

// --- The peer over loopback ---

namespace {

// A client made of the platform sockets: sends client frames, reads server frames.
class RawClient {
 public:
  explicit RawClient(uint16_t port, const std::string& key = DefaultCipherKey())
      : socket_(platform::TcpConnect(0x7F000001u, port, false)),
        codec_(key),
        frames_(FrameReader::Direction::kFromServer, key) {}
  ~RawClient() { platform::CloseSocket(socket_); }

  bool Connected() const { return socket_ != platform::kNoSocket; }
  bool Send(const std::string& text) { return SendRaw(codec_.ClientFrame(text)); }
  bool SendRaw(const std::string& bytes) {
    return platform::SendAll(socket_, bytes.data(), bytes.size());
  }
  void Close() {
    platform::CloseSocket(socket_);
    socket_ = platform::kNoSocket;
  }

  // Reads until `count` raw bytes have arrived or `timeoutMs` passed with nothing new.
  std::string ReadRaw(size_t count, int timeoutMs = 3000) {
    while (raw_.size() < count && ReadSome(timeoutMs)) {
    }
    const std::string out = raw_.substr(0, count);
    raw_.erase(0, out.size());
    return out;
  }
  // Reads until `count` frames have arrived (or the timeout), returns their payloads.
  std::vector<std::string> ReadFrames(size_t count, int timeoutMs = 3000) {
    while (payloads_.size() < count) {
      if (!raw_.empty()) {
        frames_.Feed(raw_.data(), raw_.size(), &payloads_);
        raw_.clear();
        continue;
      }
      if (!ReadSome(timeoutMs)) break;
    }
    std::vector<std::string> out;
    out.swap(payloads_);
    return out;
  }
  // Reads until `count` messages have been assembled from the frames' texts.
  std::vector<Message> ReadMessages(size_t count, int timeoutMs = 3000) {
    while (messages_.size() < count) {
      const std::vector<std::string> payloads = ReadFrames(1, timeoutMs);
      if (payloads.empty()) break;
      for (const std::string& p : payloads) assembler_.Feed(p, &messages_);
    }
    std::vector<Message> out;
    out.swap(messages_);
    return out;
  }
  // True when the peer ended the stream within the time.
  bool SeesEndOfStream(int timeoutMs = 3000) {
    char buf[4096];
    for (;;) {
      if (platform::WaitReadable(socket_, timeoutMs) != 1) return false;
      const long n = platform::ReceiveSome(socket_, buf, sizeof buf);
      if (n <= 0) return true;
    }
  }

 private:
  bool ReadSome(int timeoutMs) {
    if (platform::WaitReadable(socket_, timeoutMs) != 1) return false;
    char buf[65536];
    const long n = platform::ReceiveSome(socket_, buf, sizeof buf);
    if (n <= 0) return false;
    raw_.append(buf, static_cast<size_t>(n));
    return true;
  }

  int socket_;
  FrameCodec codec_;
  FrameReader frames_;
  MessageAssembler assembler_;
  std::string raw_;
  std::vector<std::string> payloads_;
  std::vector<Message> messages_;
};

constexpr int kWaitMs = 3000;

std::string Login(int cseq) {
  return BuildMessage("LOGIN QWL/1.0",
                      {{"CSeq", std::to_string(cseq)}, {"User", "admin"}, {"Passwd", "123456"}});
}

std::string Online(int cseq) {
  return BuildMessage("ONLINE QWL/1.0", {{"CSeq", std::to_string(cseq)}});
}

class PeerThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer.Listening());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(peer.WaitForConnections(1, kWaitMs));
  }

  TestPeer peer;
  RawClient client{peer.Port()};
};

}  // namespace

TEST_F(PeerThreads, AcceptsTheWorkedLoginWithTheWorkedReplyBytes) {
  peer.SetLeadBytes(0xA5, 0x5A);
  ASSERT_TRUE(
      client.SendRaw(LittleEndianLength(55) + ReferenceEncipher(kLoginText, DefaultCipherKey())));
  const std::optional<Received> login = peer.WaitForMessage(0, kWaitMs);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->message.raw, kLoginText);
  EXPECT_EQ(login->connection, 0u);
  EXPECT_EQ(*login->message.Header("User"), "admin");
  EXPECT_EQ(*login->message.Header("Passwd"), "123456");
  EXPECT_EQ(client.ReadRaw(33), "\xA5\x5A" + LittleEndianLength(27) +
                                    ReferenceEncipher(kAcceptText, DefaultCipherKey()));
}

struct LoginCase {
  LoginMode mode;
  int cseq;
  std::string body;
  std::string reply;  // empty: no answer
};

TEST_F(PeerThreads, AnswersLoginByMode) {
  const std::string body = XmlBody("<Login><User id=\"3\" name=\"admin\"/></Login>");
  const std::vector<LoginCase> cases{
      {LoginMode::kAccept, 1, "", "QWL/1.0 200 OK\r\nCSeq: 1\r\n\r\n"},
      {LoginMode::kAcceptWithBody, 2, body,
       "QWL/1.0 200 OK\r\nCSeq: 2\r\nContextLength: " + std::to_string(body.size()) + "\r\n\r\n" +
           body},
      {LoginMode::kRefuse, 3, "", "QWL/1.0 400 Error\r\nCSeq: 3\r\n\r\n"},
      {LoginMode::kIgnore, 4, "", ""},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.cseq);
    peer.SetLoginMode(c.mode, c.body);
    ASSERT_TRUE(client.Send(Login(c.cseq)));
    // A heartbeat follows; the peer answers in order, so an answer to the LOGIN comes first.
    ASSERT_TRUE(client.Send(Online(100 + c.cseq)));
    const std::vector<Message> got = client.ReadMessages(c.reply.empty() ? 1 : 2);
    ASSERT_EQ(got.size(), c.reply.empty() ? 1u : 2u);
    if (!c.reply.empty()) {
      EXPECT_EQ(got[0].raw, c.reply);
    }
    EXPECT_EQ(got.back().raw, BuildOkReply(100 + c.cseq));
  }
  EXPECT_EQ(peer.MessageCount(), 2 * cases.size());
}

TEST_F(PeerThreads, AnswersOnlineByModeAndOtherRequestsWith400ByDefault) {
  peer.SetOnlineMode(OnlineMode::kError);
  ASSERT_TRUE(client.Send(Online(5)));
  ASSERT_TRUE(peer.WaitForMessage(0, kWaitMs));
  peer.SetOnlineMode(OnlineMode::kIgnore);
  ASSERT_TRUE(client.Send(Online(6)));
  ASSERT_TRUE(peer.WaitForMessage(1, kWaitMs));
  peer.SetOnlineMode(OnlineMode::kOk);
  ASSERT_TRUE(client.Send(Online(7)));
  ASSERT_TRUE(client.Send(BuildMessage("GET QWL/1.0", {{"CSeq", "8"}, {"Data", "Terminal"}})));
  const std::vector<Message> got = client.ReadMessages(3);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].raw, BuildErrorReply(5));
  EXPECT_EQ(got[1].raw, BuildOkReply(7));
  EXPECT_EQ(got[2].raw, BuildErrorReply(8));
}

TEST_F(PeerThreads, HandlerAnswersOtherRequestsWithAnyNumberOfReplies) {
  peer.SetRequestHandler([](const Received& r) -> std::vector<std::string> {
    if (r.message.Method() == "KEEP") return {};
    return {BuildOkReply(r.message.CSeq(), {}, XmlBody("<TermList/>")),
            BuildPush("SET", {{"Data", *r.message.Header("Data")}})};
  });
  ASSERT_TRUE(client.Send(BuildMessage("KEEP QWL/1.0", {{"CSeq", "1"}})));
  ASSERT_TRUE(client.Send(BuildMessage("GET QWL/1.0", {{"CSeq", "2"}, {"Data", "Terminal"}})));
  const std::vector<Message> got = client.ReadMessages(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].firstLine, "QWL/1.0 200 OK");
  EXPECT_EQ(got[0].CSeq(), 2) << "KEEP got no answer";
  EXPECT_EQ(got[0].body, XmlBody("<TermList/>"));
  EXPECT_EQ(got[1].raw, "SET QWL/1.0\r\nData: Terminal\r\n\r\n");
  peer.SetRequestHandler(nullptr);
  ASSERT_TRUE(client.Send(BuildMessage("GET QWL/1.0", {{"CSeq", "3"}})));
  const std::vector<Message> after = client.ReadMessages(1);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].raw, BuildErrorReply(3));
}

namespace {
std::atomic<int64_t> g_fakeUs{0};
int64_t FakeUs() { return g_fakeUs.load(); }
}  // namespace

TEST_F(PeerThreads, RecordsMessagesInArrivalOrderWithTheTestClock) {
  platform::SetClockSourceForTest(&FakeUs);
  const std::vector<std::string> sent{Login(1), Online(2),
                                      BuildMessage("GET QWL/1.0", {{"CSeq", "3"}})};
  for (size_t i = 0; i < sent.size(); ++i) {
    g_fakeUs = 1000000 * static_cast<int64_t>(i + 1);
    ASSERT_TRUE(client.Send(sent[i]));
    ASSERT_TRUE(peer.WaitForMessage(i, kWaitMs));
  }
  platform::SetClockSourceForTest(nullptr);
  const std::vector<Received> got = peer.Messages();
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(got[i].message.raw, sent[i]);
    EXPECT_EQ(got[i].arrivalUs, 1000000 * static_cast<int64_t>(i + 1));
  }
  const std::optional<Received> online = peer.WaitForMethod("ONLINE", 0);
  ASSERT_TRUE(online);
  EXPECT_EQ(online->message.CSeq(), 2);
  const std::optional<Received> get = peer.WaitForMethod("GET QWL/1.0", 0, 1);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->message.CSeq(), 3);
  EXPECT_FALSE(peer.WaitForMethod("LOGIN", 50, 1)) << "only the first message was a LOGIN";
  ASSERT_EQ(peer.Messages("GET").size(), 1u);
  EXPECT_EQ(peer.Messages("GET")[0].arrivalUs, 3000000);
  peer.ClearMessages();
  EXPECT_EQ(peer.MessageCount(), 0u);
}

TEST_F(PeerThreads, AssemblesClientMessagesSplitAndMergedOverFrames) {
  const std::string a = Login(1);
  const std::string b =
      BuildMessage("ADD QWL/1.0", {{"CSeq", "2"}}, XmlBody("<Region name=\"x\"/>"));
  FrameCodec codec;
  const std::string merged =
      codec.ClientFrame(a.substr(0, 10)) + codec.ClientFrame(a.substr(10) + b.substr(0, 30));
  ASSERT_TRUE(client.SendRaw(merged.substr(0, 3)));
  ASSERT_TRUE(client.SendRaw(merged.substr(3)));
  ASSERT_TRUE(client.Send(b.substr(30)));
  ASSERT_TRUE(peer.WaitForMessage(1, kWaitMs));
  const std::vector<Received> got = peer.Messages();
  EXPECT_EQ(got[0].message.raw, a);
  EXPECT_EQ(got[1].message.raw, b);
  EXPECT_EQ(got[1].message.body, XmlBody("<Region name=\"x\"/>"));
}

TEST_F(PeerThreads, SplitsMergesAndSendsRawFrames) {
  peer.SetLeadBytes(1, 2);
  const std::string a = BuildOkReply(4, {}, XmlBody("<UserList/>"));
  const std::string b = BuildPush("DELETE", {{"Type", "Terminal"}, {"Id", "9"}});
  ASSERT_TRUE(peer.SendSplit(0, a, {5, 17, 40}));
  EXPECT_EQ(client.ReadFrames(4), (std::vector<std::string>{a.substr(0, 5), a.substr(5, 12),
                                                            a.substr(17, 23), a.substr(40)}));
  ASSERT_TRUE(peer.SendByteByByte(0, b));
  const std::vector<std::string> bytes = client.ReadFrames(b.size());
  ASSERT_EQ(bytes.size(), b.size());
  EXPECT_EQ(bytes.front(), "D");
  ASSERT_TRUE(peer.SendMerged(0, {a, b}));
  EXPECT_EQ(client.ReadFrames(1), std::vector<std::string>{a + b});
  const std::string withNul("SET QWL/1.0\r\n\0\r\n\r\n", 18);
  ASSERT_TRUE(peer.Send(0, withNul));
  EXPECT_EQ(client.ReadFrames(1), std::vector<std::string>{withNul});
  ASSERT_TRUE(peer.SendRaw(0, "\x01\x02\x03"));
  EXPECT_EQ(client.ReadRaw(3), "\x01\x02\x03");
}

TEST_F(PeerThreads, LeadBytesAreRandomUnlessFixed) {
  peer.SetLeadBytes(0xEE, 0x11);
  ASSERT_TRUE(peer.Send(0, kAcceptText));
  EXPECT_EQ(client.ReadRaw(2), "\xEE\x11");
  client.ReadRaw(31);
  peer.SetRandomLeadBytes();
  std::vector<std::string> leads;
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(peer.Send(0, kAcceptText));
    leads.push_back(client.ReadRaw(2));
    client.ReadRaw(31);
  }
  bool differ = false;
  for (const std::string& l : leads) differ = differ || l != leads[0];
  EXPECT_TRUE(differ);
}

TEST_F(PeerThreads, SendsHostileInput) {
  peer.SetLeadBytes(0, 0);
  ASSERT_TRUE(peer.SendFrameHeader(0, 0x7FFFFFF0u, "abc"));
  EXPECT_EQ(client.ReadRaw(9), std::string("\0\0\xF0\xFF\xFF\x7F"
                                           "abc",
                                           9));

  ASSERT_TRUE(peer.SendEndlessHeader(0, 70 * 1024));
  std::string header;
  for (const std::string& p : client.ReadFrames(5)) header += p;
  EXPECT_EQ(header.size(), 70u * 1024);
  EXPECT_EQ(header.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(header.rfind("SET QWL/1.0\r\n", 0), 0u);

  for (const char* value : {"-1", "2147483647"}) {
    ASSERT_TRUE(peer.SendContextLength(0, value));
    const std::vector<std::string> frame = client.ReadFrames(1);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_NE(frame[0].find(std::string("\r\nContextLength: ") + value + "\r\n\r\n<?xml"),
              std::string::npos);
  }
}

TEST_F(PeerThreads, ClosesAndNoticesClosedConnections) {
  RawClient second(peer.Port());
  ASSERT_TRUE(peer.WaitForConnections(2, kWaitMs));
  ASSERT_TRUE(second.Send(Online(1)));
  const std::optional<Received> m = peer.WaitForMessage(0, kWaitMs);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->connection, 1u);
  ASSERT_TRUE(peer.Send(1, kAcceptText));
  EXPECT_EQ(second.ReadMessages(2).size(), 2u) << "the heartbeat's answer and the extra reply";
  EXPECT_TRUE(client.ReadFrames(1, 100).empty()) << "nothing went to the first connection";

  ASSERT_TRUE(peer.Close(0));
  EXPECT_TRUE(client.SeesEndOfStream());
  EXPECT_TRUE(peer.WaitForDisconnect(0, kWaitMs));
  EXPECT_FALSE(peer.IsConnected(0));
  EXPECT_TRUE(peer.IsConnected(1));
  second.Close();
  EXPECT_TRUE(peer.WaitForDisconnect(1, kWaitMs));
  EXPECT_TRUE(peer.Errors().empty());
}

namespace {
const TestPeer* g_sparedPeer = nullptr;
bool FailAllButThePeer(int socket) { return !g_sparedPeer->OwnsSocket(socket); }
}  // namespace

TEST_F(PeerThreads, SendFailureHookCanSpareThePeer) {
  g_sparedPeer = &peer;
  platform::SetSendFailureHookForTest(&FailAllButThePeer);
  const bool clientSent = client.Send(Online(1));
  const bool peerSent = peer.Send(0, kAcceptText);
  platform::SetSendFailureHookForTest(nullptr);
  EXPECT_FALSE(clientSent);
  EXPECT_TRUE(peerSent);
  EXPECT_EQ(client.ReadMessages(1).size(), 1u);
  EXPECT_EQ(peer.MessageCount(), 0u);
}

TEST_F(PeerThreads, DropsAClientWhoseFrameIsTooLong) {
  ASSERT_TRUE(client.SendRaw(LittleEndianLength(0x7FFFFFF0u) + "abc"));
  EXPECT_TRUE(client.SeesEndOfStream());
  EXPECT_TRUE(peer.WaitForDisconnect(0, kWaitMs));
  EXPECT_EQ(peer.Errors().size(), 1u);
}

TEST(PeerConcurrent, StopsWithClientsStillConnectedAndSending) {
  auto peer = std::make_unique<TestPeer>();
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<RawClient>(peer->Port()));
  ASSERT_TRUE(peer->WaitForConnections(3, kWaitMs));
  for (auto& c : clients) ASSERT_TRUE(c->Send(Login(1)));
  ASSERT_TRUE(peer->WaitForMessage(2, kWaitMs));
  peer.reset();
  for (auto& c : clients) EXPECT_TRUE(c->SeesEndOfStream());
}

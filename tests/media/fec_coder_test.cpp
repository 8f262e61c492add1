/*
 * Checks a packet-level erasure code (encoder, decoder, field arithmetic and send pacing) against
 * a second, slower GF(2^g) arithmetic kept in this code. Sources go into a Sender, which keeps the
 * packets the encoder sends; a chosen subset of them goes into a Receiver, which keeps the
 * decoder's deliveries by stream offset. OracleRepair computes what a repair packet must hold and
 * OracleRank tells whether a loss can be solved, both from coefficients drawn from
 * FecCoefficients, whose values one test pins to fixed numbers. A group is settled when a packet
 * of a later group arrives, so the decoding tests send one source more than their groups hold.
 * Random input comes from fixed seeds.
 */
#include "media/fec_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "media/fec_field.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---- An oracle of GF(2^g) kept apart from the coder: carry-less product, then reduction.

const uint32_t kPolynomial[17] = {0x1,   0x2,   0x7,    0xB,    0x13,   0x25,   0x43,   0x83,   0x11B,
                                  0x203, 0x409, 0x805, 0x1009, 0x201B, 0x4021, 0x8003, 0x1002B};

// Works bit by bit, without the tables a fast version would use, so that it can judge one. With g
// 4, 9 times 3 gives the carry-less product 0x1B; bit 4 is set, so 0x13 is added and 8 remains.
// Both operands must be below 2^g: higher bits of b are not looked at, and higher bits of a would
// outlive the reduction.
uint32_t OracleMultiply(uint32_t a, uint32_t b, int g) {
  uint64_t product = 0;
  for (int i = 0; i < g; ++i)
    if (b >> i & 1) product ^= static_cast<uint64_t>(a) << i;
  // Runs from the highest possible bit, 2g - 2, down to g. Adding the shifted polynomial clears
  // the bit at hand but can set lower ones, which a loop running upwards would leave behind.
  for (int bit = 2 * g - 2; bit >= g; --bit)
    if (product >> bit & 1) product ^= static_cast<uint64_t>(kPolynomial[g]) << (bit - g);
  return static_cast<uint32_t>(product);
}

// Symbol `index` of a bit-sliced packet: bit j is taken from slice j.
uint32_t SymbolAt(const Bytes& packet, int g, int index) {
  // A slice is the run of bytes that holds one bit position of the symbols. With 16 bytes and g 4
  // a slice is 4 bytes, and symbol 10 takes its bits 0 to 3 from bit 2 of bytes 1, 5, 9 and 13.
  const int slice = static_cast<int>(packet.size()) / g;
  uint32_t symbol = 0;
  for (int j = 0; j < g; ++j) symbol |= static_cast<uint32_t>(packet[j * slice + index / 8] >> (index % 8) & 1) << j;
  return symbol;
}

// A slice holds one bit of each symbol, so its bits are the symbol count: 1120 bytes with g 4 make
// slices of 280 bytes and 2240 symbols. The division must come first, as it does here, to count
// whole slices.
int SymbolCount(const Bytes& packet, int g) { return static_cast<int>(packet.size()) / g * 8; }

// The rank of a matrix over GF(2^g), by plain elimination with the oracle's multiply and
// an inverse found by search.
int OracleRank(std::vector<std::vector<uint32_t>> rows, int g) {
  // Tries the non-zero elements in turn, up to 2^g - 1 multiplications, which is bearable for the
  // small fields whose ranks are taken here. The caller passes a non-zero pivot, which has an
  // inverse, so the 0 at the end is not reached from this function.
  const auto inverse = [g](uint32_t a) {
    for (uint32_t b = 1; b < (1u << g); ++b)
      if (OracleMultiply(a, b, g) == 1) return b;
    return 0u;
  };
  int rank = 0;
  const size_t columns = rows.empty() ? 0 : rows[0].size();
  for (size_t c = 0; c < columns && rank < static_cast<int>(rows.size()); ++c) {
    // Rows above `rank` already hold a pivot, so the search starts at `rank`. A column with no
    // non-zero entry left adds nothing to the rank, and the same row position is tried again with
    // the next column.
    size_t p = rank;
    while (p < rows.size() && rows[p][c] == 0) ++p;
    if (p == rows.size()) continue;
    std::swap(rows[p], rows[rank]);
    const uint32_t scale = inverse(rows[rank][c]);
    // Clearing the rows below the pivot is enough for a rank; the rows above it stay as they are.
    // The factor is computed before the inner loop, because that loop overwrites rows[r][c], the
    // value it comes from.
    for (size_t r = rank + 1; r < rows.size(); ++r) {
      const uint32_t factor = OracleMultiply(rows[r][c], scale, g);
      for (size_t j = 0; j < columns; ++j) rows[r][j] ^= OracleMultiply(factor, rows[rank][j], g);
    }
    ++rank;
  }
  return rank;
}

// ---- Packets on the wire.

uint32_t WordAt(const Bytes& packet, int offset) {
  // The three header words are big-endian. The bytes are widened to unsigned before the shift,
  // since a byte of 0x80 or more promoted to int and moved up 24 places would run into the sign
  // bit.
  return static_cast<uint32_t>(packet[offset]) << 24 | static_cast<uint32_t>(packet[offset + 1]) << 16 |
         static_cast<uint32_t>(packet[offset + 2]) << 8 | packet[offset + 3];
}

Bytes Payload(const Bytes& packet) { return Bytes(packet.begin() + kFecHeaderBytes, packet.end()); }

// Makes a packet by hand, with a payload of zeros, so that the decoder can be given sequence
// numbers and parameters that no encoder here produced. The payload may be empty, for a caller
// that appends its own bytes.
Bytes Header(uint32_t word0, uint32_t seq, uint32_t m, int payloadBytes) {
  Bytes packet(kFecHeaderBytes + payloadBytes, 0);
  for (int i = 0; i < 4; ++i) {
    packet[i] = static_cast<uint8_t>(word0 >> (24 - 8 * i));
    packet[4 + i] = static_cast<uint8_t>(seq >> (24 - 8 * i));
    packet[8 + i] = static_cast<uint8_t>(m >> (24 - 8 * i));
  }
  return packet;
}

// k fills bits 0 to 16, w bits 17 to 25 and g bits 26 to 31, which is why 131071 and 511 are the
// largest k and w that fit. For 15, 40 and 4 the parts are 0xF, 0x500000 and 0x10000000, together
// 0x1050000F. A larger value would spill into its neighbour, as nothing is masked.
uint32_t Word0(int k, int w, int g) { return static_cast<uint32_t>(k) | static_cast<uint32_t>(w) << 17 | static_cast<uint32_t>(g) << 26; }

// P is the payload size in bytes, m the sources and k the repairs of a group, w sets the window of
// repair rows a source takes part in, and g is the width of a field symbol in bits. A group takes
// m + k sequence numbers, sources first.
struct Params {
  int P, m, k, w, g;
};

// 1120 is a multiple of 4g = 16, as the encoder demands. With w 40 the window is wider than the 15
// repair rows, so a source takes part in the whole range of rows.
const Params kInUse{1120, 20, 15, 40, 4};

// Built from letters and digits alone because GoogleTest accepts no other characters, such as
// commas or spaces, in the name of a parameterised case. A negative value would put a minus sign
// into it.
std::string NameOf(const Params& p) {
  return "P" + std::to_string(p.P) + "m" + std::to_string(p.m) + "k" + std::to_string(p.k) + "w" + std::to_string(p.w) +
         "g" + std::to_string(p.g);
}

// The encoder's send callback. It copies the size * count bytes, so the kept packets do not depend
// on what happens to the encoder's buffer after the call.
void Record(const uint8_t* buffer, int size, int count, void* context) {
  static_cast<std::vector<Bytes>*>(context)->emplace_back(buffer, buffer + size * count);
}

// An encoder whose sends are kept.
struct Sender {
  // The encoder is given the address of `sent` as its callback context, so a Sender has to stay
  // where it was made. The destructor frees the encoder in its body, while `sent` still exists.
  // After a refused creation the pointer passed to FecEncoderFree is null.
  explicit Sender(const Params& p, int rate = 0) : params(p) {
    encoder = FecEncoderCreate(&sent, &Record, &error, p.P, p.m, p.k, p.w, p.g, rate);
  }
  ~Sender() { FecEncoderFree(encoder); }
  // No length goes along with the pointer, so the packet must hold at least the P bytes the
  // encoder is currently set to.
  void Encode(const Bytes& packet) { FecEncodePacket(packet.data(), encoder); }

  Params params;
  // Starts as a text that is no real error, so that a test can tell whether creation set the
  // pointer to null on success or left it alone.
  const char* error = "unset";
  FecEncoder* encoder = nullptr;
  std::vector<Bytes> sent;
};

// Takes the low byte of one generator step per byte. The standard fixes the output of mt19937 for
// a given seed, so a failing payload comes back on the next run.
Bytes RandomBytes(std::mt19937& random, int n) {
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// A decoder whose deliveries are kept by offset (a second delivery of an offset is an error).
struct Receiver {
  // The decoder receives `this` as its callback context, so a Receiver must not be copied or moved
  // while the decoder lives.
  Receiver() : decoder(FecDecoderCreate(this, &Deliver)) {}
  ~Receiver() { FecDecoderFree(decoder); }

  // `delivered` answers what arrived at an offset and `order` when it came, which a map sorted by
  // offset cannot show. Rebuilt sources come through here as well as received ones.
  static void Deliver(void* context, int64_t offset, const uint8_t* payload, int size) {
    auto* self = static_cast<Receiver*>(context);
    EXPECT_EQ(self->delivered.count(offset), 0u) << "offset " << offset << " delivered twice";
    self->delivered[offset] = Bytes(payload, payload + size);
    self->order.push_back(offset);
  }
  // Gives the decoder one packet in one call. The tests take the full packet size as the sign that
  // it was accepted, even when a repair or a copy delivers nothing at once, and 0 as a refusal.
  int Input(const Bytes& packet) {
    return FecDecoderInput(packet.data(), static_cast<int>(packet.size()), 1, decoder);
  }
  FecDecoderCounts Counts() const { return FecDecoderGetCounts(decoder); }

  FecDecoder* decoder;
  std::map<int64_t, Bytes> delivered;
  std::vector<int64_t> order;
};

// ---- Creation and parameters.

struct CreateCase {
  const char* name;
  Params params;
  const char* error;  // null: created
};

class FecEncoderCreateTest : public testing::TestWithParam<CreateCase> {};

// Where several parameters are bad, the expected text shows which check ran first. On success the
// error must have become null, not merely stayed at the value Sender gave it.
TEST_P(FecEncoderCreateTest, RefusesParametersWithTheTextOfTheFirstFailingCheck) {
  const CreateCase& c = GetParam();
  Sender sender(c.params);
  if (c.error == nullptr) {
    EXPECT_NE(sender.encoder, nullptr);
    EXPECT_EQ(sender.error, nullptr);
  } else {
    EXPECT_EQ(sender.encoder, nullptr);
    ASSERT_NE(sender.error, nullptr);
    EXPECT_STREQ(sender.error, c.error);
  }
}

// The encoder and the decoder report bad parameters with the same texts, compared to the last
// character, so the trailing space of the first one counts. That text also covers a P that is not
// a positive multiple of 4g.
const char* const kField = "FEC : Illegal Galois field size ";
const char* const kK = "FEC : k is too large";
const char* const kW = "FEC : w is too large";
const char* const kM = "FEC : m is out of range";
const char* const kMemory = "FEC : Out of memory";
const char* const kGroup = "FEC : group too large";

// The last three cases fix the order of the checks: field and P, then k, then w, then m. A P of 0
// is a multiple of 16 and so needs its own refusal. RowsAbove64MiB asks for 1024 x 131071 =
// 134,216,704 bytes of repair rows, about twice the limit, while the largest k with P 64 needs
// 8,388,544 and passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FecEncoderCreateTest,
    testing::Values(CreateCase{"InUse", kInUse, nullptr}, CreateCase{"LargestFieldAndLimits", {64, 1, 131071, 511, 16}, nullptr},
                    CreateCase{"PNotAMultipleOf4g", {1000, 20, 15, 40, 4}, kField},
                    CreateCase{"PZero", {0, 20, 15, 40, 4}, kField}, CreateCase{"PNegative", {-16, 20, 15, 40, 4}, kField},
                    CreateCase{"GZero", {1120, 20, 15, 40, 0}, kField}, CreateCase{"G17", {1120, 20, 15, 40, 17}, kField},
                    CreateCase{"K2To17", {1120, 20, 131072, 40, 4}, kK}, CreateCase{"KZero", {1120, 20, 0, 40, 4}, kK},
                    CreateCase{"KNegative", {1120, 20, -1, 40, 4}, kK}, CreateCase{"W512", {1120, 20, 15, 512, 4}, kW},
                    CreateCase{"WZero", {1120, 20, 15, 0, 4}, kW}, CreateCase{"MZero", {1120, 0, 15, 40, 4}, kM},
                    CreateCase{"MCancelsK", {1120, -15, 15, 40, 4}, kM},
                    CreateCase{"RowsAbove64MiB", {1024, 20, 131071, 40, 4}, kMemory},
                    CreateCase{"FieldBeforeK", {1000, 20, 131072, 512, 4}, kField},
                    CreateCase{"KBeforeW", {1120, 20, 131072, 512, 4}, kK},
                    CreateCase{"WBeforeM", {1120, 0, 15, 512, 4}, kW}),
    [](const testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

// One source of a group of 20 is sent, so no repair follows and a single packet of 12 + 1120 bytes
// is kept. The payload goes out unchanged.
TEST(FecEncoderTest, HeaderCarriesKWGThenTheSequenceNumberThenM) {
  Sender sender(kInUse);
  sender.Encode(Bytes(1120, 7));
  ASSERT_EQ(sender.sent.size(), 1u);
  const Bytes& packet = sender.sent[0];
  ASSERT_EQ(packet.size(), 1132u);
  EXPECT_EQ(WordAt(packet, 0), 0x1050000Fu);
  EXPECT_EQ(WordAt(packet, 4), 0u);
  EXPECT_EQ(WordAt(packet, 8), 20u);
  EXPECT_EQ(Payload(packet), Bytes(1120, 7));
}

// ---- The code itself.

TEST(FecFieldTest, CoefficientsOfTheMultiplierSequence) {
  // Fixed values for the first 15 rows of three sequence numbers. The oracle draws its
  // coefficients from the same FecCoefficients as the code under test, so a change of the sequence
  // would slip past the comparisons with the oracle; these numbers catch it.
  const std::map<uint32_t, std::vector<uint32_t>> golden = {
      {0, {6, 6, 3, 5, 15, 14, 2, 7, 2, 9, 11, 6, 1, 7, 2}},
      {1, {13, 12, 6, 10, 15, 12, 4, 15, 5, 3, 6, 13, 3, 14, 4}},
      {19, {3, 0, 14, 13, 15, 10, 11, 9, 5, 0, 5, 5, 2, 12, 1}},
  };
  for (const auto& entry : golden) {
    FecCoefficients c(entry.first, 15, 40, 4);
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.end, 15);
    std::vector<uint32_t> got;
    // Next() takes no row number: it hands out the coefficients one after another, starting with
    // that of row `start`. It has to be called once per row and in row order.
    for (int row = c.start; row < c.end; ++row) got.push_back(c.Next());
    EXPECT_EQ(got, entry.second) << "seq " << entry.first;
  }
}

TEST(FecFieldTest, WindowOfRowsAroundSeqTimesWModK) {
  struct Case {
    uint32_t seq;
    int k, w, start, end;
  };
  // The rows form a range of 2w around seq x w mod k, pushed back inside 0 to k. For seq 2, k 10,
  // w 4 the centre is 8, and 4 to 12 becomes 2 to 10. The last case needs a product wider than 32
  // bits: 12,000,000,000 mod 10 is 0 and gives 0 to 8, while the product wrapped to 32 bits would
  // end in 8 and give 2 to 10.
  const Case cases[] = {
      {0, 10, 4, 0, 8},  {1, 10, 4, 0, 8},  {2, 10, 4, 2, 10}, {3, 10, 4, 0, 8},
      {4, 10, 4, 2, 10}, {7, 20, 3, 0, 6},  {5, 20, 3, 12, 18}, {3000000000u, 10, 4, 0, 8},
  };
  for (const Case& c : cases) {
    FecCoefficients coefficients(c.seq, c.k, c.w, 4);
    EXPECT_EQ(coefficients.start, c.start) << "seq " << c.seq << " k " << c.k << " w " << c.w;
    EXPECT_EQ(coefficients.end, c.end) << "seq " << c.seq << " k " << c.k << " w " << c.w;
  }
}

// The header holds no row number, so encoder and decoder both derive the row of a repair from its
// place after the sources. In the first two cases the even rows below 2w come first, then the odd
// ones, then the rest; with a window wider than k the order is plain. No row may come twice, or a
// repair would add nothing.
TEST(FecFieldTest, RepairRowOrder) {
  const auto rows = [](int k, int w) {
    std::vector<int> order;
    for (int i = 0; i < k; ++i) order.push_back(FecRepairRow(i, k, w));
    return order;
  };
  EXPECT_EQ(rows(10, 4), (std::vector<int>{0, 2, 4, 6, 1, 3, 5, 7, 8, 9}));
  EXPECT_EQ(rows(7, 3), (std::vector<int>{0, 2, 4, 1, 3, 5, 6}));
  EXPECT_EQ(rows(15, 40), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
}

// Covers the table multiply, the slow multiply and the inverse with the same random operands. Zero
// is left out of the inverse check because it has none; an inverse is judged by its product being
// 1, not by comparing it with a search.
TEST(FecFieldTest, TableMultiplyAndInverseAgreeWithTheOracleForEveryFieldSize) {
  std::mt19937 random(11);
  for (int g = 1; g <= 16; ++g) {
    const uint32_t mask = (1u << g) - 1;
    for (int trial = 0; trial < 300; ++trial) {
      const uint32_t a = random() & mask, b = random() & mask;
      ASSERT_EQ(FecFieldMultiply(a, b, g), OracleMultiply(a, b, g)) << "g " << g << " a " << a << " b " << b;
      ASSERT_EQ(FecFieldMultiplySlow(a, b, g), OracleMultiply(a, b, g)) << "g " << g;
      if (a != 0) {
        ASSERT_EQ(OracleMultiply(a, FecFieldInverse(a, g), g), 1u) << "g " << g << " a " << a;
      }
    }
  }
}

class FecRegionMulAddTest : public testing::TestWithParam<int> {};

TEST_P(FecRegionMulAddTest, AddsCoefficientTimesEverySymbol) {
  const int g = GetParam();
  // P must be a multiple of 4g; the factor 3 gives slices of 12 bytes, which is 96 symbols for
  // each field size tested.
  const int P = 4 * g * 3;
  std::mt19937 random(g);
  for (int trial = 0; trial < 20; ++trial) {
    // The first two trials force the special coefficients: 0 must leave the destination as it was
    // and 1 must be a plain XOR. Random draws could miss both in the larger fields.
    const uint32_t coefficient = trial == 0 ? 0 : trial == 1 ? 1 : random() & ((1u << g) - 1);
    const Bytes source = RandomBytes(random, P);
    Bytes destination = RandomBytes(random, P);
    // The call adds into the destination in place, so the old content has to be kept to work out
    // the expected sum.
    const Bytes before = destination;
    FecRegionMulAdd(coefficient, source.data(), destination.data(), g, P);
    for (int s = 0; s < SymbolCount(source, g); ++s)
      ASSERT_EQ(SymbolAt(destination, g, s), SymbolAt(before, g, s) ^ OracleMultiply(coefficient, SymbolAt(source, g, s), g))
          << "g " << g << " coefficient " << coefficient << " symbol " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(FieldSizes, FecRegionMulAddTest, testing::Values(1, 2, 3, 4, 5, 8, 9, 12, 16));

// A repair row as the oracle computes it: the sum over the group's sources of their
// coefficient for that row times the source, symbol by symbol.
// The coefficient of the source with sequence number `seq` in repair row `row`; 0 outside
// its window of rows.
uint32_t CoefficientInRow(uint32_t seq, int row, const Params& p) {
  FecCoefficients c(seq, p.k, p.w, p.g);
  uint32_t coefficient = 0;
  // Walks the window from its start because Next() can't jump to a row. A row outside the window
  // matches no step and keeps the 0, meaning that the source has no part in that repair.
  for (int r = c.start; r < c.end; ++r) {
    const uint32_t next = c.Next();
    if (r == row) coefficient = next;
  }
  return coefficient;
}

// `sources` holds consecutive sources starting at sequence number `firstSeq`, and there must be at
// least one, since the symbol count comes from the first. Sources left out count as zeros, so a
// group filled only in part can be checked too.
Bytes OracleRepair(const std::vector<Bytes>& sources, uint32_t firstSeq, int row, const Params& p) {
  std::vector<uint32_t> symbols(SymbolCount(sources[0], p.g), 0);
  for (size_t s = 0; s < sources.size(); ++s) {
    const uint32_t coefficient = CoefficientInRow(firstSeq + static_cast<uint32_t>(s), row, p);
    for (size_t i = 0; i < symbols.size(); ++i)
      symbols[i] ^= OracleMultiply(coefficient, SymbolAt(sources[s], p.g, static_cast<int>(i)), p.g);
  }
  Bytes packet(p.P, 0);
  const int slice = p.P / p.g;
  // The reverse of SymbolAt: bit j of symbol i goes to slice j, byte i / 8, bit i % 8. The packet
  // starts as zeros, so only set bits need writing.
  for (size_t i = 0; i < symbols.size(); ++i)
    for (int j = 0; j < p.g; ++j)
      if (symbols[i] >> j & 1) packet[j * slice + i / 8] |= static_cast<uint8_t>(1 << (i % 8));
  return packet;
}

// A change of parameters keeps the sequence number and the count of sources in the open group but
// clears the repair rows. One source went out before the change, so two more complete the new m of
// 3, and the repairs must cover just those two.
TEST(FecEncoderTest, SetParamsChecksLikeCreateAndThenSendsWithTheNewParameters) {
  Sender sender({16, 2, 2, 2, 4});
  std::mt19937 random(5);
  sender.Encode(RandomBytes(random, 16));
  const char* error = nullptr;
  EXPECT_EQ(FecEncoderSetParams(sender.encoder, &error, 1000, 3, 4, 4, 4, 0), -1);
  EXPECT_STREQ(error, kField);
  EXPECT_EQ(FecEncoderSetParams(sender.encoder, &error, 64, 3, 2, 600, 4, 0), -1);
  EXPECT_STREQ(error, kW);

  // Larger packets and more rows than the encoder was made with: the rows start again.
  const Params changed{64, 3, 4, 4, 8};
  ASSERT_EQ(FecEncoderSetParams(sender.encoder, &error, changed.P, changed.m, changed.k, changed.w, changed.g, 0), 0);
  EXPECT_EQ(error, nullptr);
  const std::vector<Bytes> sources = {RandomBytes(random, 64), RandomBytes(random, 64)};
  for (const Bytes& source : sources) sender.Encode(source);
  ASSERT_EQ(sender.sent.size(), 7u);  // seq 0 before the change, 1 and 2, then 4 repairs
  for (size_t seq = 1; seq < sender.sent.size(); ++seq) {
    const Bytes& packet = sender.sent[seq];
    EXPECT_EQ(packet.size(), 76u);
    EXPECT_EQ(WordAt(packet, 0), Word0(4, 4, 8));
    EXPECT_EQ(WordAt(packet, 4), seq);
    EXPECT_EQ(WordAt(packet, 8), 3u);
    // Number 3 is the first repair, as the group began at 0 and has three sources. The oracle's
    // sum starts at number 1, because the source sent before the change is no longer in the rows.
    if (seq >= 3) {
      EXPECT_EQ(Payload(packet), OracleRepair(sources, 1, FecRepairRow(seq - 3, 4, 4), changed)) << seq;
    }
  }
}

class FecEncoderGroupTest : public testing::TestWithParam<Params> {};

TEST_P(FecEncoderGroupTest, SourcesGoOutAtOnceAndTheRepairsFollowTheMth) {
  const Params p = GetParam();
  Sender sender(p);
  std::mt19937 random(3);
  std::vector<Bytes> sources;
  for (int i = 0; i < p.m; ++i) {
    sources.push_back(RandomBytes(random, p.P));
    sender.Encode(sources.back());
    // A source must be sent by the time FecEncodePacket returns. The k repairs come in the same
    // call as the last source, so for m 20 and k 15 the count goes from 19 straight to 35.
    ASSERT_EQ(sender.sent.size(), static_cast<size_t>(i + 1 + (i + 1 == p.m ? p.k : 0)));
  }
  ASSERT_EQ(sender.sent.size(), static_cast<size_t>(p.m + p.k));
  for (int seq = 0; seq < p.m + p.k; ++seq) {
    const Bytes& packet = sender.sent[seq];
    EXPECT_EQ(WordAt(packet, 0), Word0(p.k, p.w, p.g));
    EXPECT_EQ(WordAt(packet, 4), static_cast<uint32_t>(seq));
    EXPECT_EQ(WordAt(packet, 8), static_cast<uint32_t>(p.m));
    const Bytes expected =
        seq < p.m ? sources[seq] : OracleRepair(sources, 0, FecRepairRow(seq - p.m, p.k, p.w), p);
    EXPECT_EQ(Payload(packet), expected) << "packet " << seq;
  }
}

// The first set has a window wider than k; the other two have 2w below k (8 of 10 and 6 of 7), so
// that part of the rows lies outside a source's window and the repair order is no longer plain.
INSTANTIATE_TEST_SUITE_P(Parameters, FecEncoderGroupTest,
                         testing::Values(Params{1120, 20, 15, 40, 4}, Params{96, 10, 10, 4, 8}, Params{60, 7, 7, 3, 5}),
                         [](const testing::TestParamInfo<Params>& info) { return NameOf(info.param); });

// ---- Decoding.

TEST(FecDecoderTest, AWholeGroupIsDeliveredInOrderAndNothingRebuilt) {
  Sender sender(kInUse);
  std::mt19937 random(8);
  std::vector<Bytes> sources;
  for (int i = 0; i < 21; ++i) {  // the 21st starts the next group, which ends the first
    sources.push_back(RandomBytes(random, 1120));
    sender.Encode(sources.back());
  }
  Receiver receiver;
  // Repairs too return their full size of 1132. Offsets count sources and not sequence numbers:
  // the last packet has number 35 but is source 20, so it belongs at 20 x 1120 = 22400.
  for (const Bytes& packet : sender.sent) ASSERT_EQ(receiver.Input(packet), 1132);
  ASSERT_EQ(receiver.order.size(), 21u);
  for (int i = 0; i < 21; ++i) {
    EXPECT_EQ(receiver.order[i], static_cast<int64_t>(i) * 1120);
    EXPECT_EQ(receiver.delivered[i * 1120], sources[i]);
  }
  const FecDecoderCounts counts = receiver.Counts();
  EXPECT_EQ(counts.delivered, 21);
  EXPECT_EQ(counts.rebuilt, 0);
  EXPECT_EQ(counts.lost, 0);
  EXPECT_EQ(FecDecoderError(receiver.decoder), nullptr);
}

struct TrialSet {
  Params params;
  uint32_t seed;
  int trialsPerLossCount;
};

class FecRecoveryTest : public testing::TestWithParam<TrialSet> {};

// One group of random sources is encoded, `lossCount` random packets of it are dropped and
// the first source of the next group ends it. Every source either arrives or, when the
// lost sources' coefficients in the arrived repair rows have full rank, is rebuilt byte
// for byte at its offset; otherwise the lost count grows by the lost sources.
TEST_P(FecRecoveryTest, RebuildsEveryLossPatternWhoseSystemHasFullRank) {
  const TrialSet set = GetParam();
  const Params p = set.params;
  const int group = p.m + p.k;
  std::mt19937 random(set.seed);
  int rebuiltTrials = 0, singularTrials = 0;
  for (int lossCount = 1; lossCount <= p.k + 2; ++lossCount) {
    for (int trial = 0; trial < set.trialsPerLossCount; ++trial) {
      Sender sender(p);
      std::vector<Bytes> sources;
      // One source more than the group holds. It becomes packet number m + k, the first of the
      // next group, and makes the decoder settle the group before it.
      for (int i = 0; i <= p.m; ++i) {
        sources.push_back(RandomBytes(random, p.P));
        sender.Encode(sources.back());
      }
      std::vector<int> numbers(group);
      for (int i = 0; i < group; ++i) numbers[i] = i;
      std::shuffle(numbers.begin(), numbers.end(), random);
      std::vector<bool> dropped(group, false);
      for (int i = 0; i < lossCount; ++i) dropped[numbers[i]] = true;

      std::vector<int> lostSources;
      std::vector<std::vector<uint32_t>> system;  // one row per arrived repair packet
      for (int s = 0; s < p.m; ++s)
        if (dropped[s]) lostSources.push_back(s);
      for (int e = 0; e < p.k; ++e) {
        if (dropped[p.m + e]) continue;
        const int row = FecRepairRow(e, p.k, p.w);
        std::vector<uint32_t> equation;
        // The columns of the system are the lost sources alone, since the arrived ones are known
        // and can be moved to the other side. The equation's row must come from FecRepairRow, not
        // from the repair's place in the group.
        for (int s : lostSources) equation.push_back(CoefficientInRow(static_cast<uint32_t>(s), row, p));
        system.push_back(equation);
      }
      // With more than k packets lost, fewer repairs than lost sources arrive, so full rank is
      // impossible and the elimination can be skipped. With no source lost there is nothing to
      // solve, whatever happened to the repairs.
      const bool solvable =
          lostSources.empty() || (lossCount <= p.k && OracleRank(system, p.g) == static_cast<int>(lostSources.size()));

      Receiver receiver;
      // `dropped` has no entry for the closing packet, number `group`, so that case must be tested
      // before the lookup.
      for (int seq = 0; seq <= group; ++seq)
        if (seq == group || !dropped[seq]) {
          ASSERT_EQ(receiver.Input(sender.sent[seq]), p.P + kFecHeaderBytes);
        }

      const FecDecoderCounts counts = receiver.Counts();
      const int lost = static_cast<int>(lostSources.size());
      // Rebuilt sources are counted apart from delivered ones, although both reach the callback.
      // The extra 1 is the source that closed the group.
      EXPECT_EQ(counts.delivered, p.m - lost + 1);
      EXPECT_EQ(counts.rebuilt, solvable ? lost : 0) << "losing " << lossCount;
      EXPECT_EQ(counts.lost, solvable ? 0 : lost) << "losing " << lossCount;
      for (int s = 0; s <= p.m; ++s) {
        const int64_t offset = static_cast<int64_t>(s) * p.P;
        if (!solvable && s < p.m && dropped[s]) {
          EXPECT_EQ(receiver.delivered.count(offset), 0u);
          continue;
        }
        ASSERT_EQ(receiver.delivered.count(offset), 1u) << "source " << s << " losing " << lossCount;
        EXPECT_EQ(receiver.delivered[offset], sources[s]) << "source " << s << " losing " << lossCount;
      }
      if (lost > 0) ++(solvable ? rebuiltTrials : singularTrials);
    }
  }
  // The trials reach both outcomes.
  EXPECT_GT(rebuiltTrials, 0);
  // Without these two checks the test could pass while one of the branches above was hardly or not
  // at all used, for instance after a change of seed or parameters.
  EXPECT_GT(singularTrials, 0);
}

INSTANTIATE_TEST_SUITE_P(Parameters, FecRecoveryTest,
                         testing::Values(TrialSet{{64, 20, 15, 40, 4}, 1, 20}, TrialSet{{32, 10, 10, 4, 8}, 2, 20}),
                         [](const testing::TestParamInfo<TrialSet>& info) { return NameOf(info.param.params); });

// Each group is decoded on its own: what a group leaves in the repair rows does not reach
// the next. The second group's repairs are the oracle's sums over that group alone.
TEST(FecDecoderTest, ConsecutiveGroupsAreRebuiltEachFromItsOwnRepairs) {
  // Groups of 7 packets: numbers 0 to 6 are the encoder's own, 7 to 13 are built by hand, and 14
  // closes the second group. As the second group's repairs come from the oracle, a failure there
  // points to the decoder and not to the encoder's rows.
  const Params p{32, 4, 3, 40, 4};
  const int group = p.m + p.k;
  Sender sender(p);
  std::mt19937 random(6);
  std::vector<Bytes> first, second;
  for (int i = 0; i < p.m; ++i) {
    first.push_back(RandomBytes(random, p.P));
    sender.Encode(first.back());
  }
  std::vector<Bytes> packets = sender.sent;
  for (int i = 0; i < p.m; ++i) {
    second.push_back(RandomBytes(random, p.P));
    packets.push_back(Header(Word0(p.k, p.w, p.g), group + i, p.m, 0));
    packets.back().insert(packets.back().end(), second.back().begin(), second.back().end());
  }
  for (int e = 0; e < p.k; ++e) {
    packets.push_back(Header(Word0(p.k, p.w, p.g), group + p.m + e, p.m, 0));
    const Bytes repair = OracleRepair(second, group, FecRepairRow(e, p.k, p.w), p);
    packets.back().insert(packets.back().end(), repair.begin(), repair.end());
  }
  packets.push_back(Header(Word0(p.k, p.w, p.g), 2 * group, p.m, p.P));

  Receiver receiver;
  // Drops source 1 of the first group and source 2 of the second, number 9. The second lies at
  // offset (4 + 2) x 32 = 192, because the repairs in between take up no room in the delivered
  // stream.
  for (size_t seq = 0; seq < packets.size(); ++seq)
    if (seq != 1 && seq != group + 2) {
      ASSERT_EQ(receiver.Input(packets[seq]), p.P + kFecHeaderBytes);
    }
  EXPECT_EQ(receiver.Counts().rebuilt, 2);
  EXPECT_EQ(receiver.Counts().lost, 0);
  EXPECT_EQ(receiver.delivered[1 * p.P], first[1]);
  EXPECT_EQ(receiver.delivered[(p.m + 2) * p.P], second[2]);
}

// One encoder's own stream over several groups, with losses of sources and repairs in
// each: every group is decoded from its own repairs, so every source arrives or is
// rebuilt byte for byte at its offset, and the counts are exact.
TEST(FecDecoderTest, OneEncodersStreamDecodesInEveryGroup) {
  struct GroupLoss {
    const char* name;
    std::vector<int> dropped;  // indexes in the group: sources 0..19, repairs 20..34
    bool solvable;             // by the oracle's rank of the arrived repairs
  };
  const Params p = kInUse;
  const int group = p.m + p.k;
  // The losses include two exact fits: five sources against five arrived repairs, and eight
  // against eight. The group that loses 16 sources has only 15 repairs and cannot be solved; the
  // one after it checks that giving up leaves nothing behind.
  const std::vector<GroupLoss> losses = {
      {"nothing lost", {}, true},
      {"one source", {3}, true},
      {"three sources and two repairs", {0, 7, 19, 20, 34}, true},
      {"repairs only", {20, 21, 22, 30}, true},
      {"five sources and ten repairs", {1, 2, 3, 4, 5, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34}, true},
      {"eight sources and seven repairs", {0, 2, 4, 6, 8, 10, 12, 14, 20, 22, 24, 26, 28, 30, 32}, true},
      {"more than k packets", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, false},
      {"two sources after a group given up", {9, 18}, true},
  };
  const int groups = static_cast<int>(losses.size());

  Sender sender(p);
  std::mt19937 random(11);
  std::vector<Bytes> sources;
  for (int i = 0; i <= groups * p.m; ++i) {  // the last one ends the last group
    sources.push_back(RandomBytes(random, p.P));
    sender.Encode(sources.back());
  }
  ASSERT_EQ(sender.sent.size(), static_cast<size_t>(groups * group + 1));

  Receiver receiver;
  // Starts at 1 for the source that closes the last group.
  int expectDelivered = 1, expectRebuilt = 0, expectLost = 0;
  for (int n = 0; n < groups; ++n) {
    const GroupLoss& loss = losses[n];
    std::vector<bool> dropped(group, false);
    for (int index : loss.dropped) dropped[index] = true;
    std::vector<int> lostSources;
    for (int s = 0; s < p.m; ++s)
      if (dropped[s]) lostSources.push_back(s);
    std::vector<std::vector<uint32_t>> system;
    for (int e = 0; e < p.k; ++e) {
      if (dropped[p.m + e]) continue;
      std::vector<uint32_t> equation;
      for (int s : lostSources)
        equation.push_back(CoefficientInRow(static_cast<uint32_t>(n * group + s), FecRepairRow(e, p.k, p.w), p));
      system.push_back(equation);
    }
    const bool solvable = lostSources.empty() || (loss.dropped.size() <= static_cast<size_t>(p.k) &&
                                                  OracleRank(system, p.g) == static_cast<int>(lostSources.size()));
    // Checks the table itself before the decoder is judged by it: a changed parameter that makes a
    // listed loss singular fails here, under the name of that loss.
    ASSERT_EQ(solvable, loss.solvable) << loss.name;
    expectDelivered += p.m - static_cast<int>(lostSources.size());
    (solvable ? expectRebuilt : expectLost) += static_cast<int>(lostSources.size());
    for (int index = 0; index < group; ++index)
      if (!dropped[index]) {
        ASSERT_EQ(receiver.Input(sender.sent[n * group + index]), p.P + kFecHeaderBytes);
      }
  }
  ASSERT_EQ(receiver.Input(sender.sent.back()), p.P + kFecHeaderBytes);

  for (int n = 0; n < groups; ++n) {
    for (int s = 0; s < p.m; ++s) {
      // Numbers the sources without the repairs, 20 a group, as the offsets do; n * group + s is
      // used for packets.
      const int source = n * p.m + s;
      const int64_t offset = static_cast<int64_t>(source) * p.P;
      const bool given_up = !losses[n].solvable &&
                            std::count(losses[n].dropped.begin(), losses[n].dropped.end(), s) > 0;
      if (given_up) {
        EXPECT_EQ(receiver.delivered.count(offset), 0u) << losses[n].name << ", source " << s;
        continue;
      }
      ASSERT_EQ(receiver.delivered.count(offset), 1u) << losses[n].name << ", source " << s;
      EXPECT_EQ(receiver.delivered[offset], sources[source]) << losses[n].name << ", source " << s;
    }
  }
  const FecDecoderCounts counts = receiver.Counts();
  EXPECT_EQ(counts.delivered, expectDelivered);
  EXPECT_EQ(counts.rebuilt, expectRebuilt);
  EXPECT_EQ(counts.lost, expectLost);
}

// Groups of 6 packets of 28 bytes, with numbers 4 and 5 as repairs and 6 opening the next group.
// Sources are handed on as they come, so 32 goes before 16: the decoder does not hold packets back
// to restore the order. Copies and packets of a closed group deliver nothing, yet still return
// their size.
TEST(FecDecoderTest, ALateSourceMissedInTheCurrentGroupIsStillDelivered) {
  Sender sender({16, 4, 2, 4, 4});
  std::mt19937 random(4);
  for (int i = 0; i < 5; ++i) sender.Encode(RandomBytes(random, 16));
  Receiver receiver;
  ASSERT_EQ(receiver.Input(sender.sent[0]), 28);
  ASSERT_EQ(receiver.Input(sender.sent[2]), 28);
  ASSERT_EQ(receiver.Input(sender.sent[1]), 28);  // late, but missed in this group
  ASSERT_EQ(receiver.Input(sender.sent[1]), 28);  // a copy: ignored
  for (int seq = 3; seq <= 6; ++seq) ASSERT_EQ(receiver.Input(sender.sent[seq]), 28);
  ASSERT_EQ(receiver.Input(sender.sent[2]), 28);  // of the previous group: ignored
  EXPECT_EQ(receiver.order, (std::vector<int64_t>{0, 32, 16, 48, 64}));
  EXPECT_EQ(receiver.Counts().delivered, 5);
  EXPECT_EQ(receiver.Counts().lost, 0);
  EXPECT_EQ(receiver.Counts().rebuilt, 0);
}

TEST(FecDecoderTest, AJoinedStreamCountsEarlierPacketsAsLostAndDeliversAtTheRightOffset) {
  Receiver receiver;
  // m 2, k 1: seq 7 is index 1 of group 2, whose first number is 6.
  ASSERT_EQ(receiver.Input(Header(Word0(1, 1, 1), 7, 2, 4)), 16);
  // The 6 equals the first number of the joined group, so it covers the sequence numbers 0 to 5,
  // repairs among them. The offset counts sources alone: two groups of 2 and one more source,
  // times 4 bytes, make 20.
  EXPECT_EQ(receiver.Counts().lost, 6);
  EXPECT_EQ(receiver.order, (std::vector<int64_t>{(2 * 2 + 1) * 4}));
}

TEST(FecDecoderTest, AJumpOverMillionsOfGroupsCountsTheirSourcesAtOnce) {
  Receiver receiver;
  // m 1, k 1: every even number is a source.
  ASSERT_EQ(receiver.Input(Header(Word0(1, 1, 1), 0, 1, 4)), 16);
  // About two thousand million groups are skipped here, so the loss has to come from arithmetic; a
  // step per group would show in the running time. The offset that follows, 8,589,934,588, no
  // longer fits 32 bits.
  ASSERT_EQ(receiver.Input(Header(Word0(1, 1, 1), 0xFFFFFFFEu, 1, 4)), 16);
  EXPECT_EQ(receiver.Counts().lost, 0x7FFFFFFE);  // the sources 2 .. 0xFFFFFFFC
  EXPECT_EQ(receiver.Counts().delivered, 2);
  EXPECT_EQ(receiver.order.back(), static_cast<int64_t>(0x7FFFFFFF) * 4);

  // m 20, k 15 from the middle of a group, 1,001 groups on: the first group's sources but
  // one and the 1,000 whole groups between are lost.
  Receiver jumped;
  ASSERT_EQ(jumped.Input(Header(Word0(15, 40, 4), 5, 20, 16)), 28);
  ASSERT_EQ(jumped.Input(Header(Word0(15, 40, 4), 35 * 1001 + 3, 20, 16)), 28);
  // The group left behind had one source of 20, which gives 19 lost, and the whole groups add
  // 20,000. The three sources before the new packet in its own group are not counted yet, as they
  // may still arrive late.
  EXPECT_EQ(jumped.Counts().lost, 5 + 14 + 1000 * 20);
}

struct RefusalCase {
  const char* name;
  Bytes packet;
  // Kept apart from the packet's real length so that a case can announce a size that does not
  // match the bytes.
  int size, count;
  const char* error;
};

class FecDecoderRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(FecDecoderRefusalTest, RefusesAndTellsWhy) {
  const RefusalCase& c = GetParam();
  Receiver receiver;
  // Calls the decoder directly, since Receiver::Input would replace the case's size and count with
  // the true ones.
  EXPECT_EQ(FecDecoderInput(c.packet.data(), c.size, c.count, receiver.decoder), 0);
  ASSERT_NE(FecDecoderError(receiver.decoder), nullptr);
  EXPECT_STREQ(FecDecoderError(receiver.decoder), c.error);
  EXPECT_TRUE(receiver.order.empty());
  // The decoder still takes a sound first packet afterwards.
  const Bytes sound = Header(Word0(15, 40, 4), 0, 20, 16);
  EXPECT_EQ(receiver.Input(sound), 28);
  EXPECT_EQ(receiver.order.size(), 1u);
}

// For cases where the header fields or the payload length are wrong: the announced size is the
// true one and the sequence number is 0.
RefusalCase Refusal(const char* name, uint32_t word0, uint32_t m, int payloadBytes, const char* error) {
  Bytes packet = Header(word0, 0, m, payloadBytes);
  return {name, packet, static_cast<int>(packet.size()), 1, error};
}

// A well-formed header with 4 payload bytes, 16 in all, for the cases where only the announced
// size is wrong. The larger sizes must be refused before anything is read, as the buffer ends
// there.
const Bytes kHeaderOnly = Header(Word0(15, 40, 4), 0, 20, 4);

// Payloads of 68 and 252 bytes are multiples of 4g for g 17 and 63, so the field size alone is at
// fault. RowsAbove64MiB also has too large a k and shows that the memory check comes first; 131071
// rows of 512 bytes stay 512 bytes under that limit and reach the group check. 256 + 3841 is one
// packet over 4096, and 2^20 x 2^12 wraps to 0 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FecDecoderRefusalTest,
    testing::Values(Refusal("GZero", Word0(15, 40, 0), 20, 16, kField), Refusal("G17", Word0(15, 40, 17), 20, 68, kField),
                    Refusal("G63", Word0(15, 40, 63), 20, 252, kField), Refusal("KZero", Word0(0, 40, 4), 20, 16, kK),
                    Refusal("WZero", Word0(15, 0, 4), 20, 16, kW), Refusal("MZero", Word0(15, 40, 4), 0, 16, kM),
                    Refusal("MNegative", Word0(15, 40, 4), 0x80000000u, 16, kM),
                    Refusal("MAbove2To17", Word0(15, 40, 4), 1u << 17, 16, kM),
                    Refusal("PZero", Word0(15, 40, 4), 20, 0, kField),
                    Refusal("PNotAMultipleOf4g", Word0(15, 40, 4), 20, 20, kField),
                    Refusal("RowsAbove64MiB", Word0(131071, 40, 4), 20, 1024, kMemory),
                    Refusal("KAbove256", Word0(257, 40, 4), 20, 16, kGroup),
                    Refusal("GroupAbove4096", Word0(256, 40, 4), 3841, 16, kGroup),
                    Refusal("K131071OfP512", Word0(131071, 511, 4), 1, 512, kGroup),
                    RefusalCase{"ShorterThanItsHeader", kHeaderOnly, 11, 1, "FEC : packet shorter than its header"},
                    RefusalCase{"NothingAtAll", kHeaderOnly, 0, 0, "FEC : packet shorter than its header"},
                    RefusalCase{"SizeTimesCountOverflows", kHeaderOnly, 1 << 20, 1 << 12, "FEC : packet size out of range"},
                    RefusalCase{"NegativeCount", kHeaderOnly, 16, -1, "FEC : packet size out of range"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// What one packet may cost is bounded by what arrives: the largest group taken is
// decoded, and a group that lost more sources than a rebuild may take counts them lost
// although its repairs would solve them.
TEST(FecDecoderTest, RebuildsAtMost64LostSourcesOfAGroup) {
  struct Case {
    Params params;
    int lostSources;  // the first ones of the group
    bool rebuilt;
  };
  // Losing 65 with 80 repairs at hand is given up because of the limit of 64, not for want of
  // equations. The last case is the largest group accepted, 3840 + 256 = 4096 packets.
  const Case cases[] = {
      {{32, 80, 80, 100, 8}, 64, true},
      {{32, 80, 80, 100, 8}, 65, false},
      {{32, 3840, 256, 511, 8}, 64, true},
  };
  for (const Case& c : cases) {
    const Params& p = c.params;
    SCOPED_TRACE(NameOf(p) + " losing " + std::to_string(c.lostSources));
    Sender sender(p);
    ASSERT_NE(sender.encoder, nullptr);
    std::mt19937 random(13);
    std::vector<Bytes> sources;
    for (int i = 0; i <= p.m; ++i) {
      sources.push_back(RandomBytes(random, p.P));
      sender.Encode(sources.back());
    }
    Receiver receiver;
    // Starts behind the lost sources, so everything after them arrives: the other sources, the
    // full set of repairs and the source that closes the group.
    for (size_t seq = c.lostSources; seq < sender.sent.size(); ++seq) {
      ASSERT_EQ(receiver.Input(sender.sent[seq]), p.P + kFecHeaderBytes);
    }
    const FecDecoderCounts counts = receiver.Counts();
    EXPECT_EQ(counts.delivered, p.m + 1 - c.lostSources);
    EXPECT_EQ(counts.rebuilt, c.rebuilt ? c.lostSources : 0);
    EXPECT_EQ(counts.lost, c.rebuilt ? 0 : c.lostSources);
    if (!c.rebuilt) continue;
    for (int s = 0; s < c.lostSources; ++s) EXPECT_EQ(receiver.delivered[s * p.P], sources[s]) << "source " << s;
  }
}

// The first accepted packet fixes m and P for the life of the decoder. A refused packet must not
// use up its sequence number: number 1 is refused twice and then still delivered with the original
// parameters.
TEST(FecDecoderTest, LaterPacketsMayNotChangeMOrP) {
  Receiver receiver;
  ASSERT_EQ(receiver.Input(Header(Word0(15, 40, 4), 0, 20, 16)), 28);
  EXPECT_EQ(receiver.Input(Header(Word0(15, 40, 4), 1, 21, 16)), 0);
  EXPECT_STREQ(FecDecoderError(receiver.decoder), "Changing of FEC parameters not supported");
  EXPECT_EQ(receiver.Input(Header(Word0(15, 40, 4), 1, 20, 32)), 0);
  EXPECT_EQ(receiver.Input(Header(Word0(15, 40, 4), 1, 20, 16)), 28);
  EXPECT_EQ(receiver.order.size(), 2u);
}

// ---- Pacing.

// With a rate, the encoder waits out each packet's interval ((P x 8,000 + 96,000) / rate
// ms) from the first send on; the packets are those of an encoder without pacing.
TEST(FecEncoderTest, ARateSpacesTheSendsByTheIntervalOfEachPacket) {
  const Params p{16, 4, 2, 4, 4};
  constexpr int kRate = 22400;  // (16 x 8,000 + 96,000) / 22,400 = 10 ms a packet
  constexpr int kIntervalMs = 10;
  // Both encoders get the same sources, so their packets can be compared one by one; the waiting
  // may change when a packet goes, not what it holds.
  Sender paced(p, kRate);
  Sender unpaced(p);
  std::mt19937 random(12);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2 * p.m; ++i) {
    const Bytes source = RandomBytes(random, p.P);
    paced.Encode(source);
    unpaced.Encode(source);
  }
  const auto elapsedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(paced.sent.size(), static_cast<size_t>(2 * (p.m + p.k)));
  EXPECT_EQ(paced.sent, unpaced.sent);
  // Never sooner than the intervals allow (the ticks are whole milliseconds).
  EXPECT_GE(elapsedMs, static_cast<long long>(paced.sent.size() - 1) * kIntervalMs - 1);
}


// Traces one FecPacing, whose `last` carries over, so the steps depend on their order. `last`
// moves on by the interval and not to the current time, which lets a short delay be made up. At
// 1150 it would become 1030, 120 ms behind, so half of the 20 ms above 100 is added and gives
// 1040. The final step goes back to 1100, a lag of 50 ms, where nothing is added.
TEST(FecPacingTest, WaitsOutTheIntervalAndCatchesUpHalfOfALagBeyond100Ms) {
  struct Step {
    uint32_t now, interval, wait, last;
  };
  const Step steps[] = {
      {1000, 10, 0, 1000},  // the first send only sets the tick
      {1004, 10, 6, 1010},  // early: waits for the rest of the interval
      {1020, 10, 0, 1020},  // on time
      {1150, 10, 0, 1040},  // 120 ms behind after the step: half of the 20 ms beyond 100 is forgiven
      {1100, 10, 0, 1050},  // 50 ms behind: no wait, no catching up
  };
  FecPacing pacing;
  for (const Step& s : steps) {
    EXPECT_EQ(pacing.WaitBeforeSend(s.now, s.interval), s.wait) << "at " << s.now;
    EXPECT_EQ(pacing.last, s.last) << "at " << s.now;
  }
}

}  // namespace

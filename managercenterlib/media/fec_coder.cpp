#include "media/fec_coder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "media/fec_field.h"
#include "platform/clock.h"

namespace {

constexpr int kMaxRepairs = (1 << 17) - 1;  // k fills 17 bits of header word 0
constexpr int kMaxSpread = (1 << 9) - 1;    // w fills 9 bits
constexpr int kMaxSources = kMaxRepairs;    // m: bounds the decoder's lost list of a group
constexpr int64_t kMaxRowBytes = 64 << 20;  // k rows of P bytes

// What a received packet may cost the decoder is bounded by what arrives: it takes groups
// of at most kMaxDecodedGroup packets (m + k) with at most kMaxDecodedRepairs repairs, so
// that a source adds into at most that many rows; it keeps only the rows that the group's
// packets touched; and it rebuilds at most kMaxRebuiltSources lost sources of a group
// (more are counted lost), which costs at most that many times P per packet of the group.
constexpr int kMaxDecodedGroup = 4096;
constexpr int kMaxDecodedRepairs = 256;
constexpr int kMaxRebuiltSources = 64;

constexpr const char* kBadField = "FEC : Illegal Galois field size ";
constexpr const char* kBadRepairs = "FEC : k is too large";
constexpr const char* kBadSpread = "FEC : w is too large";
constexpr const char* kBadSources = "FEC : m is out of range";
constexpr const char* kOutOfMemory = "FEC : Out of memory";
constexpr const char* kParamsChanged = "Changing of FEC parameters not supported";
constexpr const char* kShortPacket = "FEC : packet shorter than its header";
constexpr const char* kPacketTooLarge = "FEC : packet size out of range";
constexpr const char* kGroupTooLarge = "FEC : group too large";

struct FecParams {
  int P = 0;
  int m = 0;
  int k = 0;
  int w = 0;
  int g = 0;
  int GroupSize() const { return m + k; }
};

// Null, or why the parameters cannot make a coder; the checks in this order.
const char* CheckParams(const FecParams& p) {
  if (p.g < 1 || p.g > kFecMaxFieldBits || p.P <= 0 || p.P % (4 * p.g) != 0) return kBadField;
  if (p.k < 1 || p.k > kMaxRepairs) return kBadRepairs;
  if (p.w < 1 || p.w > kMaxSpread) return kBadSpread;
  if (p.m < 1 || p.m > kMaxSources) return kBadSources;
  if (static_cast<int64_t>(p.k) * p.P > kMaxRowBytes) return kOutOfMemory;
  return nullptr;
}

void SetError(const char** error, const char* text) {
  if (error) *error = text;
}

void PutWord(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

uint32_t GetWord(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
         static_cast<uint32_t>(at[2]) << 8 | at[3];
}

// Adds this packet's contribution to each repair row of its window; rowAt(row) gives
// the row's P bytes.
template <class RowAt>
void AccumulateParity(const uint8_t* packet, const FecParams& p, uint32_t seq, RowAt rowAt) {
  FecCoefficients c(seq, p.k, p.w, p.g);
  for (int row = c.start; row < c.end; ++row) FecRegionMulAdd(c.Next(), packet, rowAt(row), p.g, p.P);
}

void AddSaturating(int* count, int64_t n) { *count = static_cast<int>(std::min<int64_t>(INT_MAX, *count + n)); }

}  // namespace

struct FecEncoder {
  void* context = nullptr;
  FecSendCallback send = nullptr;
  FecPacing pacing;
  int rate = 0;
  FecParams params;
  uint32_t counter = 0;  // the next sequence number
  std::vector<uint8_t> rows;
  std::vector<uint8_t> buffer;  // header, then P payload bytes

  void WriteHeader() {
    PutWord(buffer.data(), static_cast<uint32_t>(params.k) | static_cast<uint32_t>(params.w) << 17 |
                               static_cast<uint32_t>(params.g) << 26);
    PutWord(buffer.data() + 8, static_cast<uint32_t>(params.m));
  }

  void Send(const uint8_t* payload) {
    std::memcpy(buffer.data() + kFecHeaderBytes, payload, params.P);
    if (rate > 0) {
      const uint32_t interval = static_cast<uint32_t>((static_cast<int64_t>(params.P) * 8000 + 96000) / rate);
      const uint32_t wait = pacing.WaitBeforeSend(static_cast<uint32_t>(platform::MonotonicMs()), interval);
      if (wait > 0) platform::SleepMs(wait);
    }
    PutWord(buffer.data() + 4, counter++);
    send(buffer.data(), params.P + kFecHeaderBytes, 1, context);
  }
};

namespace {

// The parameters, checked, or null with the reason in *error.
bool AcceptParams(const char** error, const FecParams& p) {
  const char* reason = CheckParams(p);
  SetError(error, reason);
  return reason == nullptr;
}

// Zero rows (when `remakeRows`) and a buffer for the encoder's parameters, and the header;
// false when memory ran out.
bool SizeBuffers(FecEncoder* e, bool remakeRows) {
  try {
    if (remakeRows) e->rows.assign(static_cast<size_t>(e->params.k) * e->params.P, 0);
    e->buffer.resize(kFecHeaderBytes + static_cast<size_t>(e->params.P));
  } catch (const std::bad_alloc&) {
    return false;
  }
  e->WriteHeader();
  return true;
}

}  // namespace

FecEncoder* FecEncoderCreate(void* context, FecSendCallback send, const char** error, int P, int m, int k, int w,
                             int g, int rate) {
  const FecParams params{P, m, k, w, g};
  if (!AcceptParams(error, params)) return nullptr;
  std::unique_ptr<FecEncoder> encoder(new (std::nothrow) FecEncoder);
  if (!encoder || (encoder->params = params, !SizeBuffers(encoder.get(), true))) {
    SetError(error, kOutOfMemory);
    return nullptr;
  }
  encoder->context = context;
  encoder->send = send;
  encoder->rate = rate;
  return encoder.release();
}

int FecEncoderSetParams(FecEncoder* encoder, const char** error, int P, int m, int k, int w, int g, int rate) {
  const FecParams params{P, m, k, w, g};
  if (!AcceptParams(error, params)) return -1;
  const FecParams previous = encoder->params;
  encoder->params = params;
  if (!SizeBuffers(encoder, params.k != previous.k || params.P != previous.P)) {
    encoder->params = previous;
    SetError(error, kOutOfMemory);
    return -1;
  }
  encoder->rate = rate;
  return 0;
}

void FecEncodePacket(const uint8_t* packet, FecEncoder* encoder) {
  const FecParams& p = encoder->params;
  uint8_t* rows = encoder->rows.data();
  AccumulateParity(packet, p, encoder->counter, [&](int row) { return rows + static_cast<size_t>(row) * p.P; });
  encoder->Send(packet);
  if (encoder->counter % static_cast<uint32_t>(p.GroupSize()) != static_cast<uint32_t>(p.m)) return;
  for (int i = 0; i < p.k; ++i) encoder->Send(rows + static_cast<size_t>(FecRepairRow(i, p.k, p.w)) * p.P);
  // The next group's repairs sum its own sources only, as the decoder expects.
  std::fill(encoder->rows.begin(), encoder->rows.end(), 0);
}

void FecEncoderFree(FecEncoder* encoder) { delete encoder; }

namespace {

// The repair rows of the current group that its packets touched, each P bytes: the
// others are zero. Clearing them for the next group costs what touching them did.
class FecTouchedRows {
 public:
  explicit FecTouchedRows(int k, int P) : P_(P), slot_(static_cast<size_t>(k), -1) {}
  // The row, made (zero) when nothing touched it yet in this group. A pointer stays
  // good until the next row is made.
  uint8_t* Touch(int row) {
    int& slot = slot_[static_cast<size_t>(row)];
    if (slot < 0) {
      slot = static_cast<int>(touched_.size());
      touched_.push_back(row);
      bytes_.resize(bytes_.size() + static_cast<size_t>(P_), 0);
    }
    return bytes_.data() + static_cast<size_t>(slot) * P_;
  }
  void Clear() {
    for (int row : touched_) slot_[static_cast<size_t>(row)] = -1;
    touched_.clear();
    bytes_.clear();
  }

 private:
  int P_;
  std::vector<int> slot_;  // by row: its place in bytes_, or -1
  std::vector<int> touched_;
  std::vector<uint8_t> bytes_;
};

struct FecGroupState {
  FecGroupState(const FecParams& p, int64_t firstSeq) : params(p), next(firstSeq), rows(p.k, p.P) {}

  FecParams params;
  int64_t next = 0;  // the next expected sequence number
  FecTouchedRows rows;
  std::vector<int> repairsReceived;  // indexes e of the group's repairs that arrived

  int64_t GroupSize() const { return params.GroupSize(); }
  int64_t Offset(int64_t seq) const { return (seq / GroupSize() * params.m + seq % GroupSize()) * params.P; }
  bool IsSource(int64_t seq) const { return seq % GroupSize() < params.m; }
};

}  // namespace

struct FecDecoder {
  int lost = 0;
  int delivered = 0;
  int rebuilt = 0;
  const char* error = nullptr;
  void* context = nullptr;
  FecDeliverCallback deliver = nullptr;
  std::unique_ptr<FecGroupState> group;
  std::vector<int64_t> lostList;  // numbers of the current group not (yet) received

  int Refuse(const char* reason) {
    error = reason;
    return 0;
  }

  void Deliver(int64_t seq, const uint8_t* payload) {
    if (deliver) deliver(context, group->Offset(seq), payload, group->params.P);
  }

  const char* StartGroup(const FecParams& params, int64_t seq);
  void Advance(int64_t seq);
  void Take(int64_t seq, const uint8_t* payload);
  void DecodeBlock();
  bool Rebuild(std::vector<int64_t>& sources);
  void EndBlock();
};

const char* FecDecoder::StartGroup(const FecParams& params, int64_t seq) {
  if (const char* reason = CheckParams(params)) return reason;
  if (params.GroupSize() > kMaxDecodedGroup || params.k > kMaxDecodedRepairs) return kGroupTooLarge;
  const int64_t first = seq - seq % params.GroupSize();
  try {
    group = std::make_unique<FecGroupState>(params, first);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  AddSaturating(&lost, first);
  return nullptr;
}

// Visits the numbers from the next expected one up to seq: every group that ends on the
// way is decoded, and every number passed over is lost. Groups skipped whole lose their m
// source packets at once rather than number by number, so that a jump costs at most the
// numbers of two groups.
void FecDecoder::Advance(int64_t seq) {
  FecGroupState& s = *group;
  const int64_t size = s.GroupSize();
  const int64_t seqGroupStart = seq - seq % size;
  for (int64_t n = s.next; n <= seq; ++n) {
    if (n % size == 0) {
      DecodeBlock();
      if (seqGroupStart > n) {
        AddSaturating(&lost, (seqGroupStart - n) / size * s.params.m);
        n = seqGroupStart;
      }
    }
    if (n < seq) lostList.push_back(n);
  }
  s.next = seq + 1;
}

void FecDecoder::Take(int64_t seq, const uint8_t* payload) {
  FecGroupState& s = *group;
  const int e = static_cast<int>(seq % s.GroupSize()) - s.params.m;
  if (e < 0) {
    AccumulateParity(payload, s.params, static_cast<uint32_t>(seq), [&](int row) { return s.rows.Touch(row); });
    Deliver(seq, payload);
    ++delivered;
    return;
  }
  FecXorInto(s.rows.Touch(FecRepairRow(e, s.params.k, s.params.w)), payload, s.params.P);
  s.repairsReceived.push_back(e);
}

// At the end of a group: rebuilds its lost source packets from the repair rows, which by
// now hold only the lost packets' contributions (a received packet's is added twice).
void FecDecoder::DecodeBlock() {
  FecGroupState& s = *group;
  std::vector<int64_t> sources;
  for (int64_t seq : lostList)
    if (s.IsSource(seq)) sources.push_back(seq);
  if (!sources.empty()) {
    if (lostList.size() <= static_cast<size_t>(s.params.k) && sources.size() <= static_cast<size_t>(kMaxRebuiltSources) &&
        Rebuild(sources))
      AddSaturating(&rebuilt, static_cast<int64_t>(sources.size()));
    else
      AddSaturating(&lost, static_cast<int64_t>(sources.size()));
  }
  EndBlock();
}

bool FecDecoder::Rebuild(std::vector<int64_t>& sources) {
  FecGroupState& s = *group;
  const FecParams& p = s.params;
  std::sort(sources.begin(), sources.end(), [&](int64_t a, int64_t b) {
    const int64_t keyA = a % s.GroupSize() * p.w % p.k, keyB = b % s.GroupSize() * p.w % p.k;
    return keyA != keyB ? keyA < keyB : a < b;
  });
  // The equations: the rows of the repairs that arrived, in the order the encoder sends
  // them. Every such row was touched, so no row is made below and the pointers hold.
  std::vector<int>& received = s.repairsReceived;
  std::sort(received.begin(), received.end());
  std::vector<std::pair<int, int>> equationOfRow;  // (row, equation), by row
  std::vector<uint8_t*> equations;
  for (int e : received) {
    const int row = FecRepairRow(e, p.k, p.w);
    equationOfRow.emplace_back(row, static_cast<int>(equations.size()));
    equations.push_back(s.rows.Touch(row));
  }
  std::sort(equationOfRow.begin(), equationOfRow.end());
  const int64_t unknowns = static_cast<int64_t>(sources.size());
  const int64_t entries = unknowns * static_cast<int64_t>(equations.size());

  std::vector<uint32_t> a(static_cast<size_t>(entries), 0);
  for (int64_t c = 0; c < unknowns; ++c) {
    FecCoefficients coefficients(static_cast<uint32_t>(sources[c]), p.k, p.w, p.g);
    auto equation = std::lower_bound(equationOfRow.begin(), equationOfRow.end(), std::make_pair(coefficients.start, -1));
    for (int row = coefficients.start; row < coefficients.end; ++row) {
      const uint32_t coefficient = coefficients.Next();
      if (equation == equationOfRow.end() || equation->first != row) continue;
      a[static_cast<size_t>(equation->second * unknowns + c)] = coefficient;
      ++equation;
    }
  }
  std::vector<uint8_t> solved(static_cast<size_t>(unknowns) * p.P);
  std::vector<uint8_t*> solutions;
  for (int64_t c = 0; c < unknowns; ++c) solutions.push_back(solved.data() + c * p.P);
  if (!FecSolve(a.data(), static_cast<int>(equations.size()), static_cast<int>(unknowns), equations.data(), p.g, p.P,
                solutions.data()))
    return false;
  for (int64_t c = unknowns - 1; c >= 0; --c) Deliver(sources[c], solutions[c]);
  return true;
}

// The next group starts from empty rows and an empty lost list.
void FecDecoder::EndBlock() {
  lostList.clear();
  group->rows.Clear();
  group->repairsReceived.clear();
}

FecDecoder* FecDecoderCreate(void* context, FecDeliverCallback deliver) {
  FecDecoder* decoder = new (std::nothrow) FecDecoder;
  if (!decoder) return nullptr;
  decoder->context = context;
  decoder->deliver = deliver;
  return decoder;
}

int FecDecoderInput(const uint8_t* packet, int size, int count, FecDecoder* decoder) {
  if (size < 0 || count < 0) return decoder->Refuse(kPacketTooLarge);
  const int64_t total = static_cast<int64_t>(size) * count;
  if (total > INT_MAX) return decoder->Refuse(kPacketTooLarge);
  if (total < kFecHeaderBytes || !packet) return decoder->Refuse(kShortPacket);
  const uint32_t word0 = GetWord(packet);
  const int64_t seq = GetWord(packet + 4);
  const uint32_t m = GetWord(packet + 8);
  const int P = static_cast<int>(total) - kFecHeaderBytes;
  const uint8_t* payload = packet + kFecHeaderBytes;

  if (!decoder->group) {
    const FecParams params{P, static_cast<int>(std::min<uint32_t>(m, INT_MAX)), static_cast<int>(word0 & 0x1FFFF),
                           static_cast<int>(word0 >> 17 & 0x1FF), static_cast<int>(word0 >> 26)};
    if (const char* reason = decoder->StartGroup(params, seq)) return decoder->Refuse(reason);
  } else if (m != static_cast<uint32_t>(decoder->group->params.m) || P != decoder->group->params.P) {
    return decoder->Refuse(kParamsChanged);
  }

  if (seq < decoder->group->next) {
    // Older: taken only when it is one that was missed in the current group.
    std::vector<int64_t>& list = decoder->lostList;
    auto it = std::find(list.begin(), list.end(), seq);
    if (it == list.end()) return static_cast<int>(total);
    *it = list.back();
    list.pop_back();
  } else {
    decoder->Advance(seq);
  }
  decoder->Take(seq, payload);
  return static_cast<int>(total);
}

void FecDecoderFree(FecDecoder* decoder) { delete decoder; }

FecDecoderCounts FecDecoderGetCounts(const FecDecoder* decoder) {
  return {decoder->lost, decoder->delivered, decoder->rebuilt};
}

const char* FecDecoderError(const FecDecoder* decoder) { return decoder->error; }

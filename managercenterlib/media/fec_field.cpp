#include "media/fec_field.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr uint32_t kPolynomials[kFecMaxFieldBits + 1] = {
    0x1,   0x2,   0x7,   0xB,    0x13,   0x25,   0x43,   0x83,    0x11B,
    0x203, 0x409, 0x805, 0x1009, 0x201B, 0x4021, 0x8003, 0x1002B,
};

struct FieldTables {
  std::vector<uint16_t> log;  // log[a] of a generator, a = 1..2^g-1
  std::vector<uint16_t> exp;  // exp[i] for i = 0..2 x (2^g - 1), so that sums of logs need no reduction
};

uint32_t OrderOf(uint32_t a, int g) {
  uint32_t order = 1;
  for (uint32_t power = a; power != 1; power = FecFieldMultiplySlow(power, a, g)) ++order;
  return order;
}

FieldTables BuildTables(int g) {
  const uint32_t groupOrder = (1u << g) - 1;
  uint32_t generator = 1;
  while (OrderOf(generator, g) != groupOrder) ++generator;
  FieldTables t;
  t.log.assign(groupOrder + 1, 0);
  t.exp.assign(2 * groupOrder + 1, 0);
  uint32_t power = 1;
  for (uint32_t i = 0; i < 2 * groupOrder + 1; ++i) {
    t.exp[i] = static_cast<uint16_t>(power);
    if (i < groupOrder) t.log[power] = static_cast<uint16_t>(i);
    power = FecFieldMultiplySlow(power, generator, g);
  }
  return t;
}

const FieldTables& TablesOf(int g) {
  static const std::array<FieldTables, kFecMaxFieldBits + 1> tables = [] {
    std::array<FieldTables, kFecMaxFieldBits + 1> all;
    for (int bits = 1; bits <= kFecMaxFieldBits; ++bits) all[bits] = BuildTables(bits);
    return all;
  }();
  return tables[g];
}

}  // namespace

uint32_t FecFieldPolynomial(int g) { return kPolynomials[g]; }

uint32_t FecFieldMultiplySlow(uint32_t a, uint32_t b, int g) {
  const uint32_t top = 1u << g;
  uint32_t product = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= a;
    a <<= 1;
    if (a & top) a ^= kPolynomials[g];
  }
  return product;
}

uint32_t FecFieldMultiply(uint32_t a, uint32_t b, int g) {
  if (a == 0 || b == 0) return 0;
  const FieldTables& t = TablesOf(g);
  return t.exp[t.log[a] + t.log[b]];
}

uint32_t FecFieldInverse(uint32_t a, int g) {
  const FieldTables& t = TablesOf(g);
  const uint32_t groupOrder = (1u << g) - 1;
  return t.exp[(groupOrder - t.log[a]) % groupOrder];
}

FecCoefficients::FecCoefficients(uint32_t seq, int k, int w, int g) : x_(seq + 1), g_(g) {
  const int b = static_cast<int>(static_cast<uint64_t>(seq) * static_cast<uint64_t>(w) % static_cast<uint64_t>(k));
  start = std::max(0, std::min(b, k - w) - w);
  end = std::min(k, std::max(w, b) + w);
}

int FecRepairRow(int i, int k, int w) {
  if (i + k % w < k) return (i % w) * (k / w) + i / w;
  return i % w + (k / w) * w;
}

void FecXorInto(uint8_t* to, const uint8_t* from, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, to + i, 8);
    std::memcpy(&b, from + i, 8);
    a ^= b;
    std::memcpy(to + i, &a, 8);
  }
  for (; i < n; ++i) to[i] ^= from[i];
}

void FecRegionMulAdd(uint32_t coefficient, const uint8_t* source, uint8_t* destination, int g, int P) {
  const int slice = P / g;
  const uint32_t top = 1u << g;
  for (int j = 0; j < g && coefficient != 0; ++j) {
    const uint8_t* from = source + j * slice;
    for (int t = 0; t < g; ++t) {
      if (!(coefficient & (1u << t))) continue;
      FecXorInto(destination + t * slice, from, slice);
    }
    coefficient <<= 1;
    if (coefficient & top) coefficient ^= kPolynomials[g];
  }
}

uint32_t FecPacing::WaitBeforeSend(uint32_t now, uint32_t interval) {
  if (!started) {
    started = true;
    last = now;
    return 0;
  }
  const int64_t since = static_cast<int32_t>(now - last);
  const uint32_t wait = since < static_cast<int64_t>(interval) ? static_cast<uint32_t>(interval - since) : 0;
  last += interval;
  const int64_t behind = static_cast<int32_t>(now - last);
  if (behind > 100) last += static_cast<uint32_t>((behind - 100) / 2);
  return wait;
}

bool FecSolve(uint32_t* a, int equations, int unknowns, uint8_t* const* rows, int g, int P, uint8_t* const* solutions) {
  const auto at = [a, unknowns](int equation, int column) -> uint32_t& {
    return a[static_cast<size_t>(equation) * unknowns + column];
  };
  std::vector<int> order(equations);  // equation at each position; the first `unknowns` become pivots
  std::iota(order.begin(), order.end(), 0);
  for (int c = 0; c < unknowns; ++c) {
    int p = c;
    while (p < equations && at(order[p], c) == 0) ++p;
    if (p == equations) return false;
    std::swap(order[c], order[p]);
    const int pivot = order[c];
    const uint32_t inverse = FecFieldInverse(at(pivot, c), g);
    for (int r = 0; r < equations; ++r) {
      const int other = order[r];
      if (r == c || at(other, c) == 0) continue;
      const uint32_t factor = FecFieldMultiply(at(other, c), inverse, g);
      for (int j = c; j < unknowns; ++j) at(other, j) ^= FecFieldMultiply(factor, at(pivot, j), g);
      FecRegionMulAdd(factor, rows[pivot], rows[other], g, P);
    }
  }
  for (int c = 0; c < unknowns; ++c) {
    std::memset(solutions[c], 0, static_cast<size_t>(P));
    FecRegionMulAdd(FecFieldInverse(at(order[c], c), g), rows[order[c]], solutions[c], g, P);
  }
  return true;
}

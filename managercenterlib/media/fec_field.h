// The arithmetic under the FEC coder: GF(2^g) for g = 1..16, the coefficients that a
// source packet contributes to the repair rows, the order in which repair rows are sent,
// the multiply-add over bit-sliced packets and the send pacing. Internal to media/.
#pragma once

#include <cstdint>

constexpr int kFecMaxFieldBits = 16;

// The reduction polynomial of GF(2^g), with its x^g term.
uint32_t FecFieldPolynomial(int g);

// a x b in GF(2^g) by shift-and-add, reduced with the field polynomial.
uint32_t FecFieldMultiplySlow(uint32_t a, uint32_t b, int g);

// The same through log/antilog tables, built once per g from a generator found with the
// slow multiply (for several g the polynomial's x generates only a subgroup).
uint32_t FecFieldMultiply(uint32_t a, uint32_t b, int g);
// 1 / a in GF(2^g); a must not be 0.
uint32_t FecFieldInverse(uint32_t a, int g);

// The coefficients of the source packet with sequence number `seq` for the rows start..end-1
// of k repair rows (rows outside the window get nothing), in row order:
//   for (int row = c.start; row < c.end; ++row) { uint32_t coefficient = c.Next(); ... }
class FecCoefficients {
 public:
  FecCoefficients(uint32_t seq, int k, int w, int g);
  uint32_t Next() {
    x_ *= 0x691FC53Du;
    return x_ >> (32 - g_);
  }
  int start;
  int end;

 private:
  uint32_t x_;
  int g_;
};

// The row that the i-th repair packet of a group carries (a permutation of 0..k-1).
int FecRepairRow(int i, int k, int w);

// to := to XOR from, n bytes.
void FecXorInto(uint8_t* to, const uint8_t* from, int n);

// destination := destination + coefficient x source for every symbol of a P-byte packet
// taken as g slices of P / g bytes, slice j holding bit j of each symbol.
void FecRegionMulAdd(uint32_t coefficient, const uint8_t* source, uint8_t* destination, int g, int P);

// The send pacing for a rate in bits per second: given the tick of this send and the
// packet's interval (ms), the milliseconds to wait first; moves the last send tick on.
struct FecPacing {
  bool started = false;
  uint32_t last = 0;
  uint32_t WaitBeforeSend(uint32_t now, uint32_t interval);
};

// Solves a x u = rows over GF(2^g) for the unknown packets u by elimination: `a` holds
// `equations` x `unknowns` coefficients row by row and rows[e] the P bytes of equation e
// (both are changed). On success solutions[c] (P bytes each) holds unknown c; false when
// the system has no unique solution.
bool FecSolve(uint32_t* a, int equations, int unknowns, uint8_t* const* rows, int g, int P, uint8_t* const* solutions);

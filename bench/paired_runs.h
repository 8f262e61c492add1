// Side-by-side timing: each run times the anchor (what a user would otherwise use) and
// ours back to back, so both see the same machine state; figures are medians over runs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/clock.h"

namespace bench {

template <typename F>
double SecondsOf(F&& f) {
  const int64_t t0 = platform::MonotonicUs();
  f();
  return static_cast<double>(platform::MonotonicUs() - t0) / 1e6;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct PairedFigure {
  double anchorSeconds;  // median
  double oursSeconds;    // median
  double ratio;          // median over the runs of ours / anchor
};

// `runs` pairs, the anchor first in odd runs and ours first in even ones.
template <typename Anchor, typename Ours>
PairedFigure Paired(int runs, Anchor&& anchor, Ours&& ours) {
  anchor(), ours();  // warm the page cache and the code
  std::vector<double> a, o, r;
  for (int i = 0; i < runs; ++i) {
    double ta, to;
    if (i % 2 == 0) {
      ta = SecondsOf(anchor);
      to = SecondsOf(ours);
    } else {
      to = SecondsOf(ours);
      ta = SecondsOf(anchor);
    }
    a.push_back(ta);
    o.push_back(to);
    r.push_back(to / ta);
  }
  return {Median(a), Median(o), Median(r)};
}

// "what: ours 12.3 ms, anchor 10.1 ms, ours/anchor 1.22 (anchor/ours 0.82)"
inline void Print(const char* what, const char* anchorName, const PairedFigure& f) {
  std::printf("%-44s ours %9.3f ms | %-28s %9.3f ms | ours/anchor %6.2f  anchor/ours %6.2f\n", what,
              f.oursSeconds * 1e3, anchorName, f.anchorSeconds * 1e3, f.ratio, 1 / f.ratio);
}

}  // namespace bench

// Correspondence analysis: the power method with deflation on the
// standardised Burt matrix of a large multiple analysis (the cost grows
// with the square of the categories per product), and the matrix of the
// simple form of a large two-way table. Target: a Burt matrix of 200
// categories (every axis to EPS4 = 0.0001) well under a second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "database/globals.h"
#include "multivariate/corran.h"
#include "multivariate/corrserv.h"
#include "shell/globals.h"

namespace {

// A deterministic pseudo-random category table of q variables with g
// categories each over `objects` objects, counted into a packed Burt
// matrix with its diagonal counts and frequencies.
void burt(int q, int g, int objects, std::vector<double>& s, std::vector<long>& start, std::vector<double>& f,
          std::vector<double>& n) {
  const int J = q * g;
  start.assign(J + 1, 0);
  tri_starts(J, start.data());
  s.assign(start[J], 0);
  std::vector<int> cats(q);
  uint32_t x = 12345;
  for (int o = 0; o < objects; ++o) {
    for (int v = 0; v < q; ++v) {
      x = x * 1103515245u + 12345u;
      // Neighbouring variables are related so the axes differ.
      cats[v] = v > 0 && (x >> 16) % 3 == 0 ? cats[v - 1] : static_cast<int>((x >> 8) % g);
    }
    for (int v = 0; v < q; ++v)
      for (int u = 0; u <= v; ++u) s[start[v * g + cats[v]] + u * g + cats[u]] += 1;
  }
  n.assign(J, 0);
  f.assign(J, 0);
  for (int j = 0; j < J; ++j) {
    n[j] = s[start[j] + j];
    f[j] = n[j] / objects;
  }
  burt_standardize(s.data(), start.data(), J, f.data(), n.data());
}

void BM_PowerMethodOfBurtMatrix(benchmark::State& state) {
  const int q = static_cast<int>(state.range(0)), g = 10, J = q * g;
  std::vector<double> s0, f, n;
  std::vector<long> start;
  burt(q, g, 5000, s0, start, f, n);
  std::vector<unsigned char> page(4096, 0);
  SCR = page.data();
  ordin = 0;
  EPS3 = 0.001;
  EPS4 = 0.0001;
  ITER3 = 1000;
  spur = static_cast<double>(J) / q - 1;
  ACCUR = 5;
  int axes = 0;
  for (auto _ : state) {
    std::vector<double> s = s0, values(J), vec(static_cast<size_t>(J) * J, 0);
    for (int i = 0; i < J; ++i)
      for (int j = 0; j < J; ++j) vec[static_cast<size_t>(i) * J + j] = 1 + (j % g);
    int m = J;
    eigvrp(&m, J, s.data(), start.data(), values.data(), vec.data(), q);
    axes = m;
    benchmark::DoNotOptimize(values.data());
  }
  state.counters["axes"] = axes;
  SCR = nullptr;
}
BENCHMARK(BM_PowerMethodOfBurtMatrix)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_SimpleMatrix(benchmark::State& state) {
  const int nr = static_cast<int>(state.range(0)), nc = nr;
  std::vector<double> counts(static_cast<size_t>(nr) * nc);
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = 1 + static_cast<double>((i * 7919) % 13);
  std::vector<double> r(nr), c(nc);
  std::vector<long> start(nc + 1);
  tri_starts(nc, start.data());
  std::vector<double> s(start[nc]);
  double total = 0;
  for (auto _ : state) {
    std::vector<double> p = counts;
    simple_matrix(p.data(), nr, nc, r.data(), c.data(), s.data(), start.data(), &total);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_SimpleMatrix)->Arg(50)->Arg(320)->Unit(benchmark::kMillisecond);

}  // namespace

// Correspondence analysis: the axes of a standardised Burt matrix (every
// eigenpair), the matrix of the simple form of a large
// two-way table, and both forms end to end (matrix, all axes, standard
// coordinates). Targets: a simple analysis of a 320 x 320 table within
// 10 ms; all eigenpairs of a 200 x 200 Burt matrix within 3 ms; the
// multiple form of 8,000 objects and 20 variables within 10 ms.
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

void BM_AxesOfBurtMatrix(benchmark::State& state) {
  const int q = static_cast<int>(state.range(0)), g = 10, J = q * g;
  std::vector<double> s0, f, n;
  std::vector<long> start;
  burt(q, g, 5000, s0, start, f, n);
  std::vector<double> values(J), vec(static_cast<size_t>(J) * J);
  int axes = 0;
  for (auto _ : state) {
    axes = sym_eigen(J, s0.data(), start.data(), J, values.data(), vec.data());
    benchmark::DoNotOptimize(vec.data());
  }
  state.counters["axes"] = axes;
}
BENCHMARK(BM_AxesOfBurtMatrix)->Arg(5)->Arg(20)->Arg(32)->Unit(benchmark::kMillisecond);

// The eigenvalue table of the screen is written as the axes are accepted.
struct Screen {
  std::vector<unsigned char> page = std::vector<unsigned char>(4096, 0);
  Screen() {
    SCR = page.data();
    EPS3 = 0.001;
    EPS4 = 0.0001;
    ITER3 = 1000;
    ACCUR = 5;
  }
  ~Screen() { SCR = nullptr; }
};

void BM_SimpleAnalysisEndToEnd(benchmark::State& state) {
  const int nr = static_cast<int>(state.range(0)), nc = nr;
  std::vector<double> counts(static_cast<size_t>(nr) * nc);
  uint32_t x = 777;
  for (size_t i = 0; i < counts.size(); ++i) {
    x = x * 1103515245u + 12345u;
    counts[i] = 1 + static_cast<double>((x >> 16) % 13) + ((i / nc) % nc == i % nc ? 30 : 0);
  }
  Screen screen;
  ordin = 1;
  std::vector<double> r(nr), c(nc), values(nc), vec(static_cast<size_t>(nc) * nc), p;
  std::vector<long> start(nc + 1);
  tri_starts(nc, start.data());
  std::vector<double> s(start[nc]), coords(static_cast<size_t>(nr + nc) * nc);
  int axes = 0;
  for (auto _ : state) {
    p = counts;
    simple_matrix(p.data(), nr, nc, r.data(), c.data(), s.data(), start.data(), &spur);
    int m = nc;
    eigvrp(&m, nc, s.data(), start.data(), values.data(), vec.data(), 2);
    simple_coords(p.data(), nr, nc, r.data(), c.data(), values.data(), m, vec.data(), coords.data());
    axes = m;
    benchmark::DoNotOptimize(coords.data());
  }
  state.counters["axes"] = axes;
}
BENCHMARK(BM_SimpleAnalysisEndToEnd)->Arg(320)->Unit(benchmark::kMillisecond);

void BM_MultipleAnalysisEndToEnd(benchmark::State& state) {
  const int q = 20, g = 10, J = q * g, objects = static_cast<int>(state.range(0));
  std::vector<int> cats(static_cast<size_t>(objects) * q);
  uint32_t x = 4242;
  for (int o = 0; o < objects; ++o)
    for (int v = 0; v < q; ++v) {
      x = x * 1103515245u + 12345u;
      const int prev = v ? cats[static_cast<size_t>(o) * q + v - 1] : 0;
      cats[static_cast<size_t>(o) * q + v] = v > 0 && (x >> 16) % 3 == 0 ? prev : static_cast<int>((x >> 8) % g);
    }
  Screen screen;
  ordin = 0;
  std::vector<long> start(J + 1);
  tri_starts(J, start.data());
  std::vector<double> s(start[J]), f(J), n(J), values(J), vec(static_cast<size_t>(J) * J);
  int axes = 0;
  for (auto _ : state) {
    // The Burt matrix counted in one pass over the objects, as the command
    // counts it, then standardised, decomposed and scaled.
    std::fill(s.begin(), s.end(), 0.0);
    for (int o = 0; o < objects; ++o) {
      const int* co = &cats[static_cast<size_t>(o) * q];
      for (int v = 0; v < q; ++v) {
        double* row = &s[start[v * g + co[v]]];
        for (int u = 0; u <= v; ++u) row[u * g + co[u]] += 1;
      }
    }
    for (int j = 0; j < J; ++j) {
      n[j] = s[start[j] + j];
      f[j] = n[j] / objects;
    }
    burt_standardize(s.data(), start.data(), J, f.data(), n.data());
    spur = static_cast<double>(J) / q - 1;
    int m = J;
    eigvrp(&m, J, s.data(), start.data(), values.data(), vec.data(), q);
    multiple_coords(J, q, f.data(), m, vec.data());
    axes = m;
    benchmark::DoNotOptimize(vec.data());
  }
  state.counters["axes"] = axes;
}
BENCHMARK(BM_MultipleAnalysisEndToEnd)->Arg(8000)->Unit(benchmark::kMillisecond);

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

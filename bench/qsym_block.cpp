// Quasi-symmetry fit of a long chain and the block-structure engines on
// the largest tables (320 categories): the block search, and one pass of
// the quasi-block ordering, which weighs every exchange of two rows or two
// columns.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "analyses/blockrev.h"
#include "analyses/qsym.h"
#include "analyses/quasiblk.h"
#include "database/globals.h"

namespace {

// The generator starts from a fixed seed, so a given size and share yield the same row-major table
// on each run. A cell is 10 when its draw falls below high_share, otherwise 1.
std::vector<double> random_table(int nr, int nc, double high_share) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<double> t(static_cast<size_t>(nr) * nc);
  for (auto& x : t) x = u(gen) < high_share ? 10 : 1;
  return t;
}

void BM_FindBlocks(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // A share of 0.002 keeps high cells rare: about 3 of 1,600 at n = 40 and about 205 of 102,400 at
  // n = 320. The 5 passed to find_blocks lies between the two cell values.
  const std::vector<double> t = random_table(n, n, 0.002);
  std::vector<BlockCell> list(t.size());
  for (auto _ : state) {
    int blocks = 0;
    benchmark::DoNotOptimize(find_blocks(t.data(), n, n, 5, list.data(), &blocks));
  }
}
BENCHMARK(BM_FindBlocks)->Arg(40)->Arg(320)->Unit(benchmark::kMicrosecond);

void BM_QuasiBlockPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> t = random_table(n, n, 0.3);
  // Room for four exchanges on each side; the final argument of quasiblk_order passes the same 4,
  // so change them together.
  std::vector<SwapPair> rs(4), cs(4);
  // ITER1 is a global, so its value is kept here and put back after the loop for whatever runs
  // next.
  const int iter1 = ITER1;
  ITER1 = 1;  // one pass, then the iteration limit
  for (auto _ : state) {
    int nrs = 0, ncs = 0;
    benchmark::DoNotOptimize(quasiblk_order(t.data(), n, n, rs.data(), cs.data(), &nrs, &ncs, 4).passes);
  }
  ITER1 = iter1;
}
BENCHMARK(BM_QuasiBlockPass)->Arg(40)->Arg(320)->Unit(benchmark::kMillisecond);

void BM_QuasiSymmetryFit(benchmark::State& state) {
  const int a = static_cast<int>(state.range(0)), L = 10;
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> u(0, 20);
  std::vector<double> U(a * L), Vd(a * L), W(a * a), alpha(a * L), beta(a * L), s(a * a);
  for (int t = 0; t < L; ++t)
    for (int i = 0; i < a; ++i)
      for (int j = 0; j < a; ++j)
        if (i != j) {
          // Each draw enters three sums at once: row i of table t, column j of table t, and cell
          // (i, j) over the L tables. The vectors start at zero, and the diagonal of W stays zero
          // because i == j is skipped.
          const int c = u(gen);
          U[i * L + t] += c;
          Vd[j * L + t] += c;
          W[i * a + j] += c;
        }
  for (auto _ : state)
    benchmark::DoNotOptimize(evqsm(a, L, U.data(), Vd.data(), W.data(), alpha.data(), beta.data(), s.data()));
}
BENCHMARK(BM_QuasiSymmetryFit)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace

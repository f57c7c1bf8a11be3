// Speed of the log-linear engine on 32,767 objects: counting the full
// table, and fitting the model of all pairs of variables (ten passes at
// most, tolerance 0.001) on tables up to the largest the workbench takes.
// Target: a fit is interactive, well under a second on the largest table.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "analyses/fitting1.h"
#include "analyses/llad.h"
#include "database/globals.h"
#include "shell/globals.h"
#include "numerics/distr.h"

namespace {

constexpr int kObjects = 32767;

// m variables of g categories with a mild dependence between neighbours,
// on kObjects objects (the first `objects` of them count when fewer).
struct Data {
  std::vector<VARREF> refs;
  std::vector<std::vector<int>> values;
  std::vector<char> names;
  Data(int m, int g, int objects = kObjects) : refs(m), values(m, std::vector<int>(kObjects)), names(13 * g, 'x') {
    double seed = 11;
    std::vector<double> u(static_cast<size_t>(m) * kObjects);
    ggubs(&seed, static_cast<int>(u.size()), u.data());
    for (int o = 0; o < kObjects; ++o)
      for (int k = 0; k < m; ++k) {
        int x = static_cast<int>(u[static_cast<size_t>(k) * kObjects + o] * g);
        if (k > 0 && u[static_cast<size_t>(k) * kObjects + o] < 0.3) x = values[k - 1][o];
        values[k][o] = x;
      }
    for (int k = 0; k < m; ++k) {
      std::memset(&refs[k], 0, sizeof(VARREF));
      std::strcpy(refs[k].scale, "nom");
      refs[k].nval = static_cast<unsigned>(objects);
      refs[k].U.Q.grd = g;
      refs[k].U.Q.cnm = names.data();
      refs[k].U.Q.ptr = values[k].data();
      V[k] = &refs[k];
    }
    NV = m;
    EACHREAD = 0;
  }
  ~Data() {
    for (int k = 0; k < NV; ++k) V[k] = nullptr;
    NV = 0;
  }
};

void model_of(LlaTable& t, int m, int g, int objects = kObjects) {
  t.m = m;
  for (int k = 0; k < m; ++k) t.v[k] = LlaVar{static_cast<int16_t>(k), static_cast<int16_t>(g), V[k]->U.Q.ptr};
  t.n = objects;
  alloc_lla_arrays(t);
}

void BM_count_full_table(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), g = static_cast<int>(state.range(1));
  Data d(m, g);
  LlaTable t;
  model_of(t, m, g);
  for (auto _ : state) benchmark::DoNotOptimize(def_matr_size(t));
  make_free_conf(t);
}
BENCHMARK(BM_count_full_table)->Args({4, 4})->Args({8, 3})->Args({10, 2})->Unit(benchmark::kMillisecond);

void BM_fit_all_pairs(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), g = static_cast<int>(state.range(1));
  Data d(m, g);
  LlaTable t;
  model_of(t, m, g);
  def_matr_size(t);
  t.order = 2;
  find_order_configurations(t);
  for (auto _ : state) {
    benchmark::DoNotOptimize(do_fitting(t, nullptr, 10, 0.001));
    free_lla_arrays(t);
  }
  state.counters["cells"] = t.full.cells;
  state.counters["configurations"] = t.nconf;
  make_free_conf(t);
}
BENCHMARK(BM_fit_all_pairs)->Args({4, 4})->Args({8, 3})->Args({10, 2})->Args({6, 5})->Unit(benchmark::kMillisecond);

// Few objects in many cells: the pair margins have empty cells, so the
// degrees of freedom come from the rank of the model on the cells it
// leaves free.
void BM_fit_all_pairs_sparse(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), g = static_cast<int>(state.range(1));
  const int objects = static_cast<int>(state.range(2));
  Data d(m, g, objects);
  LlaTable t;
  model_of(t, m, g, objects);
  def_matr_size(t);
  t.order = 2;
  find_order_configurations(t);
  long zeros = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(do_fitting(t, nullptr, 10, 0.001));
    zeros = 0;
    for (int i = 0; i < t.full.cells; ++i) zeros += t.fitted[i] == 0;
    free_lla_arrays(t);
  }
  state.counters["cells"] = t.full.cells;
  state.counters["fixed_zeros"] = static_cast<double>(zeros);
  make_free_conf(t);
}
BENCHMARK(BM_fit_all_pairs_sparse)
    ->Args({4, 8, 400})
    ->Args({3, 12, 300})
    ->Args({3, 20, 800})
    ->Args({4, 12, 3000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Loading and saving 100 category variables of 32,767 objects, and a scan
// of one variable read from disk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/varfile.h"
#include "interchange/rsf.h"
#include "shell/globals.h"

namespace fs = std::filesystem;

namespace {

constexpr int kVars = 100;

struct Db {
  fs::path dir = fs::temp_directory_path() / ("tavo_bench_" + std::to_string(::getpid()));
  Db() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::snprintf(PATHSD, sizeof PATHSD, "%s", dir.c_str());
  }
  ~Db() {
    clear();
    fs::remove_all(dir);
  }
  static void clear() {
    while (NV > 0) delete_var(NV - 1);
    if (FV) {
      _free(FV, "bench", 0);
      FV = nullptr;
    }
    EACHREAD = 0;
  }
  void make() {
    for (int v = 0; v < kVars; ++v) {
      sinit(5);
      VARREF* d = V[NV];
      std::snprintf(d->name, sizeof d->name, "X%d", v);
      d->nval = kMaxObjects;
      d->U.Q.ptr = static_cast<int*>(_malloc(sizeof(int) * kMaxObjects, "bench", 0));
      for (int o = 0; o < kMaxObjects; ++o) d->U.Q.ptr[o] = (o * 7 + v) % 5;
      ++NV;
    }
    NO = kMaxObjects;
  }
};

void BM_Save100(benchmark::State& state) {
  Db db;
  db.make();
  for (auto _ : state)
    for (int v = 0; v < kVars; ++v) benchmark::DoNotOptimize(fstore(V[v]->name, 0));
}
BENCHMARK(BM_Save100)->Unit(benchmark::kMillisecond);

void BM_Load100(benchmark::State& state) {
  Db db;
  db.make();
  for (int v = 0; v < kVars; ++v) fstore(V[v]->name, 1);
  Db::clear();
  for (auto _ : state) {
    for (int v = 0; v < kVars; ++v) {
      char name[9];
      std::snprintf(name, sizeof name, "X%d", v);
      benchmark::DoNotOptimize(load_var(name));
    }
    state.PauseTiming();
    Db::clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Load100)->Unit(benchmark::kMillisecond);

void BM_DiskScan(benchmark::State& state) {
  Db db;
  db.make();
  fstore(V[0]->name, 1);
  while (NV > 1) delete_var(NV - 1);
  prep_read();
  frmem();
  EACHREAD = 1;
  for (auto _ : state) {
    long sum = 0;
    FV[0]->count = 0;
    for (int o = 0; o < kMaxObjects; ++o) sum += get_ival(0, o);
    benchmark::DoNotOptimize(sum);
  }
  for (int i = 0; i < NV; ++i) {
    free_filevar(FV[i]);
    FV[i] = nullptr;
  }
}
BENCHMARK(BM_DiskScan)->Unit(benchmark::kMicrosecond);

}  // namespace

// The database of the load and disk benchmarks: 100 category variables
// of 32,767 objects (5 categories each) in a temporary database directory
// that lives as long as the fixture.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/varfile.h"
#include "shell/globals.h"

namespace benchdb {

constexpr int kVars = 100;

struct LargestDb {
  std::filesystem::path dir;
  explicit LargestDb(const std::string& tag)
      : dir(std::filesystem::temp_directory_path() / ("tavo_bench_" + tag + "_" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::snprintf(PATHSD, sizeof PATHSD, "%s", dir.c_str());
  }
  ~LargestDb() {
    clear();
    std::filesystem::remove_all(dir);
  }
  // Every variable out of the active set, no file buffers, data in memory.
  static void clear() {
    while (NV > 0) delete_var(NV - 1);
    if (FV) {
      _free(FV, "bench", 0);
      FV = nullptr;
    }
    EACHREAD = 0;
  }
  // The variables X0 .. X99 made in memory.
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
  // Made, saved into the directory, and taken out of memory again.
  void make_on_disk() {
    make();
    for (int v = 0; v < kVars; ++v) fstore(V[v]->name, 1);
    clear();
  }
};

// Loads every variable of the directory (timed), then clears them (not
// timed), once per iteration.
inline void load_all(benchmark::State& state) {
  for (auto _ : state) {
    for (int v = 0; v < kVars; ++v) {
      char name[9];
      std::snprintf(name, sizeof name, "X%d", v);
      benchmark::DoNotOptimize(load_var(name));
    }
    state.PauseTiming();
    LargestDb::clear();
    state.ResumeTiming();
  }
}

}  // namespace benchdb

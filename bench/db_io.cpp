// Loading and saving 100 category variables of 32,767 objects, and a scan
// of one variable read from disk.
#include <benchmark/benchmark.h>

#include "interchange/rsf.h"
#include "largest_db.h"

namespace {

using benchdb::kVars;
using benchdb::LargestDb;

void BM_Save100(benchmark::State& state) {
  LargestDb db("io");
  db.make();
  for (auto _ : state)
    for (int v = 0; v < kVars; ++v) benchmark::DoNotOptimize(fstore(V[v]->name, 0));
}
BENCHMARK(BM_Save100)->Unit(benchmark::kMillisecond);

void BM_Load100(benchmark::State& state) {
  LargestDb db("io");
  // The files are written before load_all receives the state, so making them stays out of the
  // measured time.
  db.make_on_disk();
  benchdb::load_all(state);
}
BENCHMARK(BM_Load100)->Unit(benchmark::kMillisecond);

void BM_DiskScan(benchmark::State& state) {
  LargestDb db("io");
  db.make();
  // Variable 0 has to be on disk before the others are deleted and reading is set up, since the
  // scan takes its values from there.
  fstore(V[0]->name, 1);
  while (NV > 1) delete_var(NV - 1);
  prep_read();
  frmem();
  EACHREAD = 1;
  for (auto _ : state) {
    long sum = 0;
    // Cleared inside the timed loop so that each pass starts from the same point, not from what
    // the last one left.
    FV[0]->count = 0;
    for (int o = 0; o < kMaxObjects; ++o) sum += get_ival(0, o);
    benchmark::DoNotOptimize(sum);
  }
  for (int i = 0; i < NV; ++i) {
    // Each entry is nulled once freed, so the table keeps no dangling pointer after the benchmark.
    free_filevar(FV[i]);
    FV[i] = nullptr;
  }
}
BENCHMARK(BM_DiskScan)->Unit(benchmark::kMicrosecond);

}  // namespace

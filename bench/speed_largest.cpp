// The largest sizes of the work that reads data and of the heavier numeric
// kernels: k-means passes over 32,767 objects, a text import of 32,000
// records, loading 100 variables, one variable read from disk, and the
// cross-products matrix of a 320 x 320 correspondence table.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/varfile.h"
#include "interchange/rsf.h"
#include "interchange/txtdata.h"
#include "multivariate/classerv.h"
#include "multivariate/corrserv.h"
#include "shell/globals.h"
#include "largest_db.h"

namespace fs = std::filesystem;

namespace {

uint32_t next_random(uint32_t& x) {
  x = x * 1103515245u + 12345u;
  return x >> 8;
}

// 40 passes of the nearest-centre iterations: 32,767 objects, 5 variables,
// 10 centres taken from the objects.
void BM_KmeansLargest(benchmark::State& state) {
  constexpr int no = kMaxObjects, q = 5, k0 = 10, passes = 40;
  std::vector<double> x(static_cast<size_t>(no) * q);
  uint32_t r = 4711;
  for (int o = 0; o < no; ++o) {
    const double group = next_random(r) % 6;
    for (int v = 0; v < q; ++v) x[static_cast<size_t>(o) * q + v] = group * (v + 1) + (next_random(r) % 1000) / 250.0;
  }
  std::vector<unsigned char> use(no, 1);
  std::vector<double> start(static_cast<size_t>(k0) * q);
  for (int j = 0; j < k0; ++j)
    for (int v = 0; v < q; ++v) start[static_cast<size_t>(j) * q + v] = x[static_cast<size_t>(j * 997) * q + v];
  std::vector<double> centres, sums(static_cast<size_t>(k0) * q);
  std::vector<int> sizes(k0), numbers(k0), assign(no);
  for (auto _ : state) {
    centres = start;
    ClusterBounds bounds;
    int k = k0;
    for (int i = 0; i < k0; ++i) numbers[i] = i + 1;
    for (int it = 0; it < passes; ++it) {
      cluster_pass(x.data(), use.data(), no, q, k, centres.data(), sizes.data(), sums.data(), assign.data(), bounds);
      for (int j = 0; j < k;)
        if (sizes[j] == 0) drop_cluster(j, k--, q, centres.data(), numbers.data(), sizes.data(), assign.data(), no);
        else ++j;
    }
    benchmark::DoNotOptimize(centres.data());
  }
}
BENCHMARK(BM_KmeansLargest)->Unit(benchmark::kMillisecond);

// 32,000 records of 20 category codes each, read by objects.
void BM_ImportTextLargest(benchmark::State& state) {
  constexpr int records = 32000, fields = 20;
  const std::string path = (fs::temp_directory_path() / ("tavo_bench_codes_" + std::to_string(getpid()))).string();
  {
    std::ofstream f(path);
    uint32_t r = 99;
    for (int o = 0; o < records; ++o) {
      for (int c = 0; c < fields; ++c) f << (c % 4 == 3 ? 100 + next_random(r) % 900 : 1 + next_random(r) % 9) << ' ';
      f << '\n';
    }
  }
  std::vector<std::vector<int>> values(fields, std::vector<int>(records));
  std::vector<ImportColumn> cols(fields);
  for (int c = 0; c < fields; ++c) {
    cols[size_t(c)].pos = c;
    cols[size_t(c)].miss.assign(1, '0');  // "0"
    cols[size_t(c)].ival = values[size_t(c)].data();
  }
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    for (auto& c : cols) c.nmis = 0;
    ImportResult res = import_read(f, true, records, fields, cols, fields * 12);
    std::fclose(f);
    benchmark::DoNotOptimize(res.complete);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportTextLargest)->Unit(benchmark::kMillisecond);

using benchdb::LargestDb;

// Loading 100 category variables of 32,767 objects.
void BM_LoadLargest(benchmark::State& state) {
  LargestDb db("largest");
  db.make_on_disk();
  benchdb::load_all(state);
}
BENCHMARK(BM_LoadLargest)->Unit(benchmark::kMillisecond);

// One pass over a variable of 32,767 values while data are on disk: the
// pass starts with no values buffered.
void BM_DiskScanLargest(benchmark::State& state) {
  LargestDb db("largest");
  db.make_on_disk();
  EACHREAD = 1;
  load_var("X0");
  for (auto _ : state) {
    FV[0]->count = 0;
    clear_disk_failure();
    long sum = 0;
    for (int o = 0; o < kMaxObjects; ++o) sum += get_ival(0, o);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_DiskScanLargest)->Unit(benchmark::kMicrosecond);

// The cross-products matrix of the simple correspondence analysis of a
// 320 x 320 table.
void BM_CaMatrixLargest(benchmark::State& state) {
  constexpr int n = 320;
  std::vector<double> counts(static_cast<size_t>(n) * n);
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = 1 + static_cast<double>((i * 7919) % 13);
  std::vector<double> r(n), c(n), p(counts.size());
  std::vector<long> start(n + 1);
  tri_starts(n, start.data());
  std::vector<double> s(start[n]);
  double total = 0;
  for (auto _ : state) {
    p = counts;
    simple_matrix(p.data(), n, n, r.data(), c.data(), s.data(), start.data(), &total);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_CaMatrixLargest)->Unit(benchmark::kMillisecond);

}  // namespace

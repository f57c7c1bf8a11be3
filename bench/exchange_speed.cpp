// Speed of the data exchange into a database: a CSV file of 32,767 rows by
// 20 columns (ten of texts, five of codes, five of reals) read, turned into
// variables and written as a database; the same data through a .sav file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interchange/csvin.h"
#include "interchange/dataset.h"
#include "interchange/dbio.h"
#include "interchange/rstat.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 32767;

fs::path work_dir() {
  static const fs::path dir = fs::temp_directory_path() / ("tavo_bench_exchange_" + std::to_string(getpid()));
  return dir;
}

std::string make_csv() {
  const fs::path p = work_dir() / "mixed.csv";
  if (fs::exists(p)) return p.string();
  fs::create_directories(work_dir());
  std::ofstream f(p);
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  for (int c = 0; c < 20; ++c) f << (c ? "," : "") << "column" << c;
  f << "\n";
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < 10; ++c) f << "\"" << words[(r * (c + 3) + c) % (3 + c % 6)] << " " << c << "\",";
    for (int c = 0; c < 5; ++c) f << (r * (c + 7)) % (2 + c) << ",";
    for (int c = 0; c < 5; ++c) f << (r * 0.731 + c * 17.25) << (c < 4 ? "," : "");
    f << "\n";
  }
  return p.string();
}

// Read, build, write into a fresh database directory (removed untimed).
bool import_once(benchmark::State& state, const std::string& file, bool sav) {
  const fs::path db = work_dir() / "db";
  state.PauseTiming();
  fs::remove_all(db);
  state.ResumeTiming();
  SourceTable t;
  std::string e = sav ? rstat_read_file(file, t) : csv_read_file(file, t);
  std::vector<DataColumn> cols;
  int objects = 0;
  if (e.empty()) e = build_columns(t, {}, -1, {}, cols, objects);
  if (e.empty()) e = db_write(db.string(), cols, objects);
  return e.empty() && objects == kRows;
}

void BM_CsvIntoDatabase(benchmark::State& state) {
  const std::string csv = make_csv();
  for (auto _ : state)
    if (!import_once(state, csv, false)) state.SkipWithError("import failed");
}
// The least of the repetitions as well: on a shared machine it is the
// figure least disturbed by other work.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_CsvIntoDatabase)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", least);

void BM_SavIntoDatabase(benchmark::State& state) {
  const std::string csv = make_csv();
  const std::string sav = (work_dir() / "mixed.sav").string();
  {
    SourceTable t;
    std::vector<DataColumn> cols;
    int objects = 0;
    if (!csv_read_file(csv, t).empty() || !build_columns(t, {}, -1, {}, cols, objects).empty() ||
        !rstat_write_file(sav, cols, objects).empty()) {
      state.SkipWithError("cannot make the .sav file");
      return;
    }
  }
  for (auto _ : state)
    if (!import_once(state, sav, true)) state.SkipWithError("import failed");
}
BENCHMARK(BM_SavIntoDatabase)->Unit(benchmark::kMillisecond)->Repetitions(5)->ComputeStatistics("min", least);

}  // namespace

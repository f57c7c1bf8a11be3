// Speed of the data exchange: text import and export, reading system
// files, and the file panel's listing of a large directory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "interchange/sysfile.h"
#include "interchange/txtdata.h"
#include "ui/file_pan.h"

namespace {

constexpr int kObjects = 32767;
constexpr int kFields = 20;

// The process id ends the name, so two runs at the same time do not overwrite or delete each
// other's files.
std::string temp_name(const char* stem) {
  return (std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(getpid()))).string();
}

void BM_ImportRecords(benchmark::State& state) {
  std::string path = temp_name("tavo_bench_import_");
  {
    // The enclosing block closes the stream, which flushes the text before the timed loop opens
    // the same path.
    std::ofstream f(path);
    for (int r = 0; r < kObjects; ++r) {
      // Row 150, column 12 gives (1050 + 12) % 1000 = 62 and so the text "62.12". The whole part
      // stays below 1000, so no field equals the missing code 9999.
      for (int c = 0; c < kFields; ++c) f << (r * 7 + c) % 1000 << '.' << c << ' ';
      f << '\n';
    }
  }
  std::vector<std::vector<double>> values(kFields, std::vector<double>(kObjects));
  std::vector<ImportColumn> cols(kFields);
  for (int c = 0; c < kFields; ++c) {
    cols[size_t(c)].pos = c;
    cols[size_t(c)].continuous = true;
    cols[size_t(c)].miss = "9999";
    // The column points into values, so those vectors must not be resized while cols is in use.
    cols[size_t(c)].dval = values[size_t(c)].data();
  }
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    // The columns serve every pass, so the count is zeroed to start each import from the same
    // state.
    for (auto& c : cols) c.nmis = 0;
    ImportResult r = import_read(f, true, kObjects, kFields, cols, kFields * 12);
    std::fclose(f);
    benchmark::DoNotOptimize(r.complete);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportRecords)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State& state) {
  std::vector<std::vector<double>> values(kFields, std::vector<double>(kObjects));
  std::vector<ExportColumn> cols(kFields);
  for (int c = 0; c < kFields; ++c) {
    for (int o = 0; o < kObjects; ++o) values[size_t(c)][size_t(o)] = o * 0.37 + c;
    cols[size_t(c)].continuous = true;
    cols[size_t(c)].dval = values[size_t(c)].data();
    cols[size_t(c)].miss = "9999";
  }
  std::string path = temp_name("tavo_bench_export_");
  for (auto _ : state) {
    // Mode "wb" empties the file on each pass, so it does not grow with the iterations.
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = export_write(f, cols, kObjects, false);
    std::fclose(f);
    benchmark::DoNotOptimize(ok);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_ReadSys(benchmark::State& state) {
  constexpr int kCases = 7999, kNumeric = 40, kStrings = 10;
  std::vector<std::string> numeric, strings;
  for (int i = 0; i < kNumeric; ++i) numeric.push_back("N" + std::to_string(i));
  for (int i = 0; i < kStrings; ++i) strings.push_back("S" + std::to_string(i));
  std::string file;
  sys_encode_header(numeric, strings, file);
  // The buffer starts as blanks and the loop below sets just the numeric values, which leaves the
  // strings blank.
  std::vector<unsigned char> payload(sys_case_payload(kNumeric, kStrings, 2), ' ');
  for (int o = 0; o < kCases; ++o) {
    // Case 2 gets 2 + 3 * 0.5 = 3.5 in numeric variable 3.
    for (int i = 0; i < kNumeric; ++i) sys_put_double(payload.data(), i, o + i * 0.5);
    sys_encode_case(payload.data(), kNumeric, kStrings, file);
  }
  const auto* data = reinterpret_cast<const unsigned char*>(file.data());
  std::vector<double> column(kCases);
  for (auto _ : state) {
    SysHeader h;
    sys_read_header(data, file.size(), h);
    // Each pass goes back to the first case. Nothing else here moves pos, so the decoder has to
    // advance it, and the cases are read in file order.
    size_t pos = h.data_start;
    double sum = 0;
    for (int o = 0; o < kCases; ++o) {
      // This reuses the buffer that built the cases. It was sized for 40 numeric and 10 string
      // variables, so the header must not give larger counts.
      sys_decode_case(data, file.size(), pos, h.nd, h.nk, h.ntype, payload.data());
      for (int i = 0; i < h.nd; ++i) sum += sys_numeric(payload.data(), i, h.ntype);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReadSys)->Unit(benchmark::kMillisecond);

void BM_PanelListing(benchmark::State& state) {
  std::string dir = temp_name("tavo_bench_panel_");
  std::filesystem::create_directories(dir);
  char buf[32];
  for (int i = 0; i < 10000; ++i) {
    // Number 42 becomes "/f00042.tvd"; the leading slash joins it to the directory.
    std::snprintf(buf, sizeof buf, "/f%05d.tvd", i);
    // The unnamed stream creates an empty file and closes it at once, so the loop does not run out
    // of file descriptors.
    std::ofstream(dir + buf);
  }
  std::vector<PanelEntry> list;
  for (auto _ : state) {
    read_fi(dir, "*.*", 1, list);
    benchmark::DoNotOptimize(list.size());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PanelListing)->Unit(benchmark::kMillisecond);

}  // namespace

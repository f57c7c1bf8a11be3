// A whole 640x480 screen of 16 colours printed as one page: the dot-line
// generator and the byte streams of the dot-matrix and PCL printers, into
// a .PRN file and into the printer port's file sink.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/bgi/graphics.h"
#include "platform/env.h"
#include "platform/ports.h"
#include "printing/device.h"
#include "shell/globals.h"

namespace {

struct Screen {
  std::string dir;
  Screen() {
    char tmpl[] = "/tmp/tavo_bench_print_XXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    std::snprintf(INSTALL_DIR, sizeof INSTALL_DIR, "%s", dir.c_str());
    unsetenv("TAVO_LPT1");
    pc::reload_env();
    setenv("TAVO_GRAPH", "vga", 1);
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    // Bands of every colour with diagonal lines across them, so runs are
    // short and every pattern is used.
    for (int c = 0; c < 16; ++c) {
      setfillstyle(SOLID_FILL, c);
      bar(c * 40, 0, c * 40 + 39, 479);
    }
    setcolor(WHITE);
    for (int k = 0; k < 640; k += 16) line(k, 0, 639 - k, 479);
  }
  ~Screen() {
    closegraph();
    std::system(("rm -rf " + dir).c_str());
  }
};

Screen& screen() {
  static Screen s;
  return s;
}

void print_page(benchmark::State& state, int device, int mode, bool to_file) {
  Screen& s = screen();
  const std::string name = s.dir + "/page.pcx";
  for (auto _ : state) {
    InitDevice(device, mode, to_file ? 1 : 0, name.c_str(), 0, 1, 0, 0, nullptr);
    if (PostDevice() != 0) state.SkipWithError("print failed");
    if (!to_file) ::unlink((s.dir + "/lpt1.prn").c_str());
  }
}

void BM_EscP24LinesToFile(benchmark::State& st) { print_page(st, 1, 1, true); }
void BM_EscP360DpiToFile(benchmark::State& st) { print_page(st, 1, 40, true); }
void BM_Pcl300DpiToFile(benchmark::State& st) { print_page(st, 6, 3, true); }
void BM_EscP24LinesToPort(benchmark::State& st) { print_page(st, 1, 1, false); }

BENCHMARK(BM_EscP24LinesToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EscP360DpiToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcl300DpiToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EscP24LinesToPort)->Unit(benchmark::kMillisecond);

}  // namespace

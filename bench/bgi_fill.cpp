// Polygon fills and text on the 640x480 framebuffer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/bgi/graphics.h"

namespace {

void open_vga() {
  int d = VGA, m = VGAHI;
  initgraph(&d, &m, "");
}

// A 1,000-vertex polygon covering the screen: a circle-like outline when
// `spikes` is 0, else a star whose every scan line crosses many edges.
std::vector<int> polygon(int spikes) {
  std::vector<int> pts;
  const int n = 1000;
  for (int i = 0; i < n; ++i) {
    double a = 2 * M_PI * i / n;
    double r = spikes ? (i % 2 ? 1.0 : 0.6) : 1.0;
    pts.push_back(320 + int(std::lround(400 * r * std::cos(a))));
    pts.push_back(240 + int(std::lround(300 * r * std::sin(a))));
  }
  return pts;
}

void BM_FillpolyScreen(benchmark::State& state) {
  open_vga();
  std::vector<int> pts = polygon(int(state.range(0)));
  setfillstyle(state.range(1) ? HATCH_FILL : SOLID_FILL, 3);
  for (auto _ : state) {
    fillpoly(1000, pts.data());
    benchmark::ClobberMemory();
  }
  closegraph();
}
BENCHMARK(BM_FillpolyScreen)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMicrosecond);

void BM_BarScreen(benchmark::State& state) {
  open_vga();
  setfillstyle(SOLID_FILL, 5);
  for (auto _ : state) {
    bar(0, 0, 639, 479);
    benchmark::ClobberMemory();
  }
  closegraph();
}
BENCHMARK(BM_BarScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

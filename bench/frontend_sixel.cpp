// Sixel output of graphics frames. Targets: a whole 640x480 frame encoded
// in at most 10 ms; after a one-pixel change only that pixel's band is
// resent. The counters give the bytes sent and the bands in them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/ansi.h"
#include "frontends/terminal/sixel.h"

namespace {

constexpr int kW = 640, kH = 480;

// A chart as the programs draw it: a background, axes, bars with frames,
// a grid of dotted lines.
std::vector<uint8_t> chart_frame() {
  std::vector<uint8_t> f(size_t(kW) * kH, 1);
  auto px = [&](int x, int y, uint8_t c) { f[size_t(y) * kW + x] = c; };
  for (int b = 0; b < 12; ++b) {
    const int x0 = 60 + b * 45, top = 420 - (b * 37 % 300) - 40;
    for (int y = top; y < 420; ++y)
      for (int x = x0; x < x0 + 30; ++x) px(x, y, uint8_t(2 + b % 12));
    for (int y = top; y < 420; ++y) px(x0, y, 15), px(x0 + 29, y, 15);
    for (int x = x0; x < x0 + 30; ++x) px(x, top, 15);
  }
  for (int y = 40; y < 420; y += 40)
    for (int x = 50; x < 620; x += 3) px(x, y, 7);
  for (int x = 50; x < 620; ++x) px(x, 420, 15);
  for (int y = 30; y < 421; ++y) px(50, y, 15);
  return f;
}

// The worst case for the encoder: colour changes every few pixels.
std::vector<uint8_t> busy_frame() {
  std::vector<uint8_t> f(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) f[size_t(y) * kW + x] = uint8_t((x / 3 + y / 2) % 16);
  return f;
}

void full_frame(benchmark::State& state, const std::vector<uint8_t>& f) {
  term::SixelEncoder enc;
  std::string out;
  int bands = 0;
  for (auto _ : state) {
    enc.reset();
    out.clear();
    bands = enc.encode(f.data(), kW, kH, term::kPcRgb, out);
    benchmark::DoNotOptimize(out.data());
  }
  if (bands != kH / term::SixelEncoder::kBandHeight) state.SkipWithError("not every band sent");
  state.counters["bytes"] = double(out.size());
  state.counters["bands"] = bands;
}

void BM_SixelFullChartFrame(benchmark::State& state) { full_frame(state, chart_frame()); }
BENCHMARK(BM_SixelFullChartFrame)->Unit(benchmark::kMillisecond);

void BM_SixelFullBusyFrame(benchmark::State& state) { full_frame(state, busy_frame()); }
BENCHMARK(BM_SixelFullBusyFrame)->Unit(benchmark::kMillisecond);

// A cursor mark moved by one pixel: one band goes out.
void BM_SixelOnePixelChange(benchmark::State& state) {
  std::vector<uint8_t> f = chart_frame();
  term::SixelEncoder enc;
  std::string out;
  enc.encode(f.data(), kW, kH, term::kPcRgb, out);
  int bands = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    f[size_t(250) * kW + 300] ^= 8;
    out.clear();
    bands = enc.encode(f.data(), kW, kH, term::kPcRgb, out);
    bytes = out.size();
  }
  if (bands != 1) state.SkipWithError("more than the changed band sent");
  state.counters["bytes"] = double(bytes);
  state.counters["bands"] = bands;
}
BENCHMARK(BM_SixelOnePixelChange)->Unit(benchmark::kMicrosecond);

// The CGA start-up picture (320x200) scaled to 640x480 and sent whole.
void BM_SixelCgaSplash(benchmark::State& state) {
  std::vector<uint8_t> cga(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) cga[size_t(y) * 320 + x] = uint8_t(((x / 16) ^ (y / 10)) & 3);
  const uint32_t palette[16] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
  term::SixelEncoder enc;
  std::vector<uint8_t> scaled;
  std::string out;
  for (auto _ : state) {
    term::scale_indexed(cga.data(), 320, 200, kW, kH, scaled);
    enc.reset();
    out.clear();
    enc.encode(scaled.data(), kW, kH, palette, out);
  }
  state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_SixelCgaSplash)->Unit(benchmark::kMillisecond);

}  // namespace

// Presenting a full frame in the desktop window: the text page and a
// 640x480 graphics frame. Needs a display (run under xvfb-run); skipped
// without one.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "frontends/window/window.h"
#include "platform/video.h"

namespace {

// frame_source hands out the address of this frame, and its pixel pointer leads into g_pixels.
// Both are globals so that they stay valid for as long as the source is registered.
pc::GraphicsFrame g_frame;
std::vector<uint8_t> g_pixels;
const pc::GraphicsFrame* frame_source() { return &g_frame; }

pc::FrontEnd* window() {
  // The front end is created on the first call and then shared by both benchmarks. DISPLAY is
  // looked up just that once, and without it the result stays null.
  static std::unique_ptr<pc::FrontEnd> fe(std::getenv("DISPLAY") ? pc::make_window_frontend() : nullptr);
  return fe.get();
}

void BM_PresentTextPage(benchmark::State& state) {
  pc::FrontEnd* fe = window();
  if (!fe) {
    state.SkipWithError("no display");
    return;
  }
  pc::set_video_mode(3);
  uint8_t* page = pc::text_page();
  int n = 0;
  for (auto _ : state) {
    for (int i = 0; i < pc::kPageBytes; i += 2) {
      // Each cell is a character byte and an attribute byte. Adding n moves each letter on by one
      // per frame, so no cell repeats its previous content: cell 26 shows A in frame 0 and B in
      // frame 1.
      page[i] = static_cast<uint8_t>('A' + (i / 2 + n) % 26);
      page[i + 1] = static_cast<uint8_t>((i / 2 + n) & 0x7F);
    }
    ++n;
    fe->present();
  }
}
BENCHMARK(BM_PresentTextPage)->Unit(benchmark::kMillisecond);

void BM_PresentGraphicsFrame(benchmark::State& state) {
  pc::FrontEnd* fe = window();
  if (!fe) {
    state.SkipWithError("no display");
    return;
  }
  g_frame.width = 640;
  g_frame.height = 480;
  g_pixels.assign(640 * 480, 0);
  // Equal red, green and blue parts give 16 greys, from 0 up to 0xFFFFFF for colour 15.
  for (int i = 0; i < 16; ++i) g_frame.palette[i] = static_cast<uint32_t>(i * 0x111111);
  g_frame.pixels = g_pixels.data();
  pc::set_graphics_frame_source(frame_source);
  pc::set_video_mode(0x12);
  int n = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < g_pixels.size(); ++i) g_pixels[i] = static_cast<uint8_t>((i + n) & 15);
    ++n;
    fe->present();
  }
  // Text mode returns before the frame source is withdrawn, so graphics mode is not left without a
  // source.
  pc::set_video_mode(3);
  pc::set_graphics_frame_source(nullptr);
}
BENCHMARK(BM_PresentGraphicsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

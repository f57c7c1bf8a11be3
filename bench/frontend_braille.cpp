// A chart in a terminal without pixel graphics: the 3-D bar chart of the
// hair and eye colour table (4 x 4, as the program draws it) composed in
// Braille with its text layer and sent in full, and the bytes of a cursor
// move (one pillar to the next) after the diff. Targets: a full frame in at
// most 2 ms of CPU and 40 KB; a cursor move in at most 2 KB.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontends/terminal/ansi.h"
#include "frontends/terminal/braille.h"
#include "frontends/terminal/display.h"
#include "graphics/graph.h"
#include "graphics/hist3d.h"
#include "platform/bgi/graphics.h"
#include "platform/codepage.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"

namespace {

// The counts of hair (rows) by eye colour (columns) of 592 students.
const double kHairEye[16] = {68, 20, 15, 5, 119, 84, 54, 29, 26, 17, 14, 14, 7, 94, 10, 16};

std::string names(std::initializer_list<const char*> list) {
  std::string s(13 * list.size(), '\0');
  size_t i = 0;
  for (const char* n : list) s.replace(13 * i++, std::string(n).size(), n);
  return s;
}

// One picture as the front end sees it.
struct Frame {
  std::vector<uint8_t> pixels;
  uint32_t palette[16] = {};
  int width = 0, height = 0;
  std::vector<BgiText> texts;
  std::vector<uint32_t> hidden;
};

Frame capture() {
  Frame f;
  const pc::GraphicsFrame* g = pc::graphics_frame();
  f.width = g->width;
  f.height = g->height;
  f.pixels.assign(g->pixels, g->pixels + size_t(g->width) * g->height);
  std::copy(g->palette, g->palette + 16, f.palette);
  f.texts = bgi_text_layer(&f.hidden);
  return f;
}

void compose(term::DisplayBuffer& d, const Frame& f) {
  const term::CellGrid grid = term::braille_grid(d.rows(), d.cols());
  term::draw_braille(d, grid, f.pixels.data(), f.width, f.height, f.palette, false, f.hidden);
  term::draw_text_layer(d, grid, f.width, f.height, f.texts, f.palette, false, pc::active_codepage());
}

// Runs the chart; `at_chart` is called while it waits for its first key,
// with the chart on the screen, and the chart is then left.
template <typename F>
struct AtChart : pc::FrontEnd {
  explicit AtChart(F f) : f_(f) {}
  void present() override {}
  void poll_input() override {}
  bool wait_input(int) override {
    if (calls_++ == 0) f_(*this);
    else pc::push_key(0x011B);
    return true;
  }
  F f_;
  int calls_ = 0;
};

template <typename F>
bool run_chart(benchmark::State& state, F f) {
  std::filesystem::current_path(TAVO_INSTALL_TREE);
  std::string error;
  if (setup_graph_checked(error) != 0) {
    state.SkipWithError(error.c_str());
    return false;
  }
  const std::string rows = names({"Black", "Brown", "Red", "Blond"});
  const std::string cols = names({"Brown", "Blue", "Hazel", "Green"});
  AtChart<F> fe(f);
  pc::set_frontend(&fe);
  hist3d(kHairEye, 4, 4, rows.c_str(), cols.c_str(), "HAIR x EYE", "HAIR", "EYE", "Counts");
  pc::set_frontend(nullptr);
  return true;
}

void BM_BrailleChartFullFrame(benchmark::State& state) {
  size_t bytes = 0, frames = 0;
  run_chart(state, [&](pc::FrontEnd&) {
    term::DisplayBuffer d;
    d.resize(pc::kRows, pc::kCols);
    std::string out;
    term::AnsiWriter w(out, false);
    for (auto _ : state) {
      // The text layer is asked anew each time, as the front end does.
      const Frame f = capture();
      d.invalidate();
      out.clear();
      compose(d, f);
      d.flush(w);
      bytes += out.size();
      ++frames;
      benchmark::DoNotOptimize(out.data());
    }
  });
  if (frames) state.counters["bytes_per_frame"] = double(bytes) / double(frames);
}
BENCHMARK(BM_BrailleChartFullFrame)->Unit(benchmark::kMicrosecond);

void BM_BrailleChartCursorMove(benchmark::State& state) {
  Frame a, b;
  bool have = false;
  // The chart at its first pillar, then one pillar to the right.
  struct Mover : pc::FrontEnd {
    Frame *a, *b;
    bool* have;
    int calls = 0;
    void present() override {}
    void poll_input() override {}
    bool wait_input(int) override {
      if (calls == 0) *a = capture(), pc::push_key(0x4D00);
      else if (calls == 1) *b = capture(), *have = true, pc::push_key(0x011B);
      else pc::push_key(0x011B);
      ++calls;
      return true;
    }
  } fe;
  fe.a = &a;
  fe.b = &b;
  fe.have = &have;
  std::filesystem::current_path(TAVO_INSTALL_TREE);
  std::string error;
  if (setup_graph_checked(error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::string rows = names({"Black", "Brown", "Red", "Blond"});
  const std::string cols = names({"Brown", "Blue", "Hazel", "Green"});
  pc::set_frontend(&fe);
  hist3d(kHairEye, 4, 4, rows.c_str(), cols.c_str(), "HAIR x EYE", "HAIR", "EYE", "Counts");
  pc::set_frontend(nullptr);
  if (!have) {
    state.SkipWithError("the chart did not show");
    return;
  }
  term::DisplayBuffer d;
  d.resize(pc::kRows, pc::kCols);
  std::string out;
  term::AnsiWriter w(out, false);
  compose(d, a);
  d.flush(w);
  size_t bytes = 0, moves = 0;
  bool to_b = true;
  for (auto _ : state) {
    out.clear();
    compose(d, to_b ? b : a);
    d.flush(w);
    to_b = !to_b;
    bytes += out.size();
    ++moves;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_move"] = double(bytes) / double(moves);
}
BENCHMARK(BM_BrailleChartCursorMove)->Unit(benchmark::kMicrosecond);

}  // namespace

// One move in the menu: Down in the first box, which blanks the old
// submenu preview and draws the next one, until the menu hands back.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/vers0.h"

namespace {

// Hands out Down, then F10, to every blocking read.
struct TwoKeys : pc::FrontEnd {
  int n = 0;
  void present() override {}
  bool wait_input(int timeout_ms) override {
    if (timeout_ms >= 0) return false;
    pc::push_key((n++ % 2 == 0) ? 0x5000 : 0x4400);
    return true;
  }
  void poll_input() override {}
};

}  // namespace

static void BM_MenuMoveDown(benchmark::State& state) {
  std::ifstream f(std::string(TAVO_INSTALL_TREE) + "/config.tvo", std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(f), {});
  read_config_mem(bytes.data(), bytes.size());
  make_table(NODES);
  SCR = SCR1 = SCR2 = pc::text_page();
  TwoKeys keys;
  pc::set_frontend(&keys);
  const MenuBox& b = win[node[1].box];
  for (auto _ : state) {
    MET = 6;
    benchmark::DoNotOptimize(keyask(1, b.top, b.left, b.right));
  }
  pc::set_frontend(nullptr);
}
BENCHMARK(BM_MenuMoveDown)->Unit(benchmark::kMicrosecond);

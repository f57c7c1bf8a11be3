// The three-dimensional bar chart drawn in full (graphics opened, every
// element drawn, the cursor shown, left with Esc) for the largest table
// that fits a 640x480 screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "graphics/graph.h"
#include "graphics/hist3d.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"

namespace {

struct LeaveAtOnce : pc::FrontEnd {
  void present() override {}
  void poll_input() override {}
  bool wait_input(int) override {
    pc::push_key(0x011B);
    return true;
  }
};

void BM_Hist3dFullScreen(benchmark::State& state) {
  std::filesystem::current_path(TAVO_INSTALL_TREE);
  std::string error;
  if (setup_graph_checked(error) != 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  const int R = int(state.range(0)), K = int(state.range(1));
  std::vector<double> v(size_t(R * K));
  for (size_t i = 0; i < v.size(); ++i) v[i] = double((i * 37) % 101);
  std::string names(size_t(13 * std::max(R, K)), '\0');
  for (int i = 0; i < std::max(R, K); ++i) names.replace(size_t(13 * i), 6, "name" + std::to_string(10 + i));
  LeaveAtOnce fe;
  pc::set_frontend(&fe);
  for (auto _ : state) {
    int rc = hist3d(v.data(), R, K, names.c_str(), names.c_str(), "Title", "Rows", "Columns", "Counts");
    benchmark::DoNotOptimize(rc);
  }
  pc::set_frontend(nullptr);
}
BENCHMARK(BM_Hist3dFullScreen)->Args({10, 7})->Args({3, 4})->Unit(benchmark::kMicrosecond);

}  // namespace

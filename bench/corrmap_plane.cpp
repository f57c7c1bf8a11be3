// The two-axis map of objects and categories with 32,767 objects, nearly
// all on pixels of their own: the time from the key of one cursor move to
// the new frame (the program waiting for the next key), and the first
// full picture (grouping, pixels, every marker). Targets: a cursor move
// within 2 ms, the full picture within 10 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/globals.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "multivariate/coran2d.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"

namespace {

using Clock = std::chrono::steady_clock;

// Gives `moves` cursor keys (right and left in turn), then Esc, noting
// the time of every wait for a key.
class Keys : public pc::FrontEnd {
 public:
  explicit Keys(int moves) : moves_(moves) {}
  void present() override {}
  bool wait_input(int) override {
    times.push_back(Clock::now());
    const int given = static_cast<int>(times.size()) - 1;
    pc::push_key(given < moves_ ? ((given / 40) % 2 ? 75 << 8 : 77 << 8) : 0x011B);
    return true;
  }
  void poll_input() override {}
  std::vector<Clock::time_point> times;

 private:
  int moves_;
};

struct MapData {
  static constexpr int kObjects = 32767, kQ = 2, kGrd = 10, kJ = kQ * kGrd;
  std::vector<double> X, Y;
  VARREF vars[kQ + 1] = {};
  std::vector<char> names = std::vector<char>(13 * kGrd, 0);
  int varidx[kQ + 1] = {0, 1, -1};
  int cum[kQ + 1] = {0, kGrd, kJ};
  std::filesystem::path old;
  MapData() {
    old = std::filesystem::current_path();
    std::filesystem::current_path(TAVO_INSTALL_TREE);
    std::string error;
    setup_graph_checked(error);
    uint32_t x = 99;
    for (int i = 0; i < kObjects + kJ; ++i) {
      x = x * 1103515245u + 12345u;
      X.push_back(static_cast<double>((x >> 8) % 100000) / 50000.0 - 1);
      x = x * 1103515245u + 12345u;
      Y.push_back(static_cast<double>((x >> 8) % 100000) / 50000.0 - 1);
    }
    for (int c = 0; c < kGrd; ++c) std::snprintf(&names[13 * c], 13, "Cat%d", c);
    for (int v = 0; v < kQ; ++v) {
      std::snprintf(vars[v].name, sizeof vars[v].name, "V%d", v);
      vars[v].U.Q.grd = kGrd;
      vars[v].U.Q.cnm = names.data();
      V[v] = &vars[v];
    }
    NV = kQ;
    NO = kObjects;
  }
  ~MapData() {
    for (int v = 0; v < kQ; ++v) V[v] = nullptr;
    NV = 0;
    NO = 0;
    std::filesystem::current_path(old);
  }
  // Runs the map with the given keys; the times of its waits.
  std::vector<Clock::time_point> run(int moves, Clock::time_point* start) {
    Keys k(moves);
    pc::set_frontend(&k);
    *start = Clock::now();
    disp_dia(kJ, X.data(), Y.data(), 0, 1, varidx, cum, true, true, false, kQ);
    pc::set_frontend(nullptr);
    return k.times;
  }
};

void BM_MapCursorMove(benchmark::State& state) {
  MapData data;
  constexpr int kMoves = 400;
  for (auto _ : state) {
    Clock::time_point start;
    const auto times = data.run(kMoves, &start);
    const double span = std::chrono::duration<double>(times[kMoves] - times[0]).count();
    state.SetIterationTime(span / kMoves);
  }
}
BENCHMARK(BM_MapCursorMove)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_MapFullPicture(benchmark::State& state) {
  MapData data;
  for (auto _ : state) {
    Clock::time_point start;
    const auto times = data.run(0, &start);
    state.SetIterationTime(std::chrono::duration<double>(times[0] - start).count());
  }
}
BENCHMARK(BM_MapFullPicture)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace

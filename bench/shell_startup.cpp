// Start-up to the first menu screen: reading the installation files,
// the hot-key table and the first drawing of the menu (in-process), and
// the whole program run by a one-key script (the splash is skipped).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/video.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/vers0.h"
#include "ui/messages.h"

namespace fs = std::filesystem;

static void BM_StartupInProcess(benchmark::State& state) {
  fs::path old = fs::current_path();
  fs::current_path(TAVO_INSTALL_TREE);
  SCR = SCR1 = SCR2 = pc::text_page();
  for (auto _ : state) {
    int m = re_data();
    make_table(m);
    workarea_set();
    MET = 1;
    vers0();
    MET = 6;
    vers0();  // draws the first menu; no front end: Esc ends it
    benchmark::DoNotOptimize(SCR[0]);
  }
  fs::current_path(old);
}
BENCHMARK(BM_StartupInProcess)->Unit(benchmark::kMillisecond);

static void BM_StartupWholeProgram(benchmark::State& state) {
  fs::path dir = fs::temp_directory_path() / ("tavo_bench_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(TAVO_INSTALL_TREE, dir, fs::copy_options::recursive);
  std::ofstream(dir / "one.keys") << "Enter\n";
  std::string cmd = std::string(TAVO_EXE) + " --dir " + dir.string() + " --keys " + (dir / "one.keys").string() +
                    " >/dev/null 2>&1";
  for (auto _ : state) {
    int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 2) state.SkipWithError("the program did not reach the menu");
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StartupWholeProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

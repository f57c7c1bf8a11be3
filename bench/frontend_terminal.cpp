// Terminal output of one menu move (the highlight leaves one row and lights
// the next: two rows of attributes change). Targets: at most 300 bytes and
// 1 ms of CPU per move.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "frontends/terminal/ansi.h"
#include "frontends/terminal/display.h"
#include "frontends/terminal/terminal.h"
#include "platform/codepage.h"
#include "platform/video.h"

namespace {

// A menu screen: bar, a framed box of items, hint and status lines.
void draw_menu(uint8_t* page) {
  for (int i = 0; i < pc::kPageBytes; i += 2) {
    page[i] = ' ';
    page[i + 1] = 0x71;
  }
  const char* items[] = {"Load variables", "Save variables", "Read table file", "Import text",
                         "Export text", "Data editor", "Quit"};
  for (int r = 0; r < 7; ++r)
    for (int c = 0; items[r][c]; ++c) {
      page[(r + 3) * 160 + (4 + c) * 2] = uint8_t(items[r][c]);
      page[(r + 3) * 160 + (4 + c) * 2 + 1] = 0x17;
    }
  for (int c = 0; c < 80; ++c) page[c * 2 + 1] = 0x30;
}

void highlight(uint8_t* page, int row, uint8_t attr) {
  for (int c = 3; c < 24; ++c) page[row * 160 + c * 2 + 1] = attr;
}

// What the front end does for a present: the changed page cells into the
// display buffer, then the diffed flush through the ANSI writer.
void compose(term::DisplayBuffer& d, const uint8_t* page, uint8_t* shown) {
  const char32_t* cp = pc::active_codepage();
  for (int i = 0; i < pc::kPageBytes; i += 2) {
    if (page[i] == shown[i] && page[i + 1] == shown[i + 1]) continue;
    shown[i] = page[i];
    shown[i + 1] = page[i + 1];
    d.set(i / 160, (i % 160) / 2, term::attr_cell(cp[page[i]], page[i + 1], false));
  }
}

void BM_MenuMoveFlush(benchmark::State& state) {
  uint8_t page[pc::kPageBytes], shown[pc::kPageBytes];
  draw_menu(page);
  std::memset(shown, 0xFF, sizeof shown);
  term::DisplayBuffer d;
  d.resize(pc::kRows, pc::kCols);
  std::string out;
  term::AnsiWriter w(out, false);
  compose(d, page, shown);
  d.flush(w);
  int row = 3;
  size_t bytes = 0, moves = 0;
  for (auto _ : state) {
    highlight(page, row, 0x17);
    row = row == 9 ? 3 : row + 1;
    highlight(page, row, 0x70);
    out.clear();
    compose(d, page, shown);
    d.flush(w);
    bytes += out.size();
    ++moves;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes_per_move"] = double(bytes) / double(moves);
}
BENCHMARK(BM_MenuMoveFlush);

// The real front end's present() on a pseudo-terminal, its bytes read back
// from the pipe it writes into.
void BM_MenuMovePresent(benchmark::State& state) {
  int master = -1, slave = -1;
  int pipefd[2];
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || pipe(pipefd) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  fcntl(pipefd[0], F_SETFL, O_NONBLOCK);
  fcntl(pipefd[1], F_SETPIPE_SZ, 1 << 20);
  term::TerminalFrontEnd fe(slave, pipefd[1]);
  if (!fe.start()) {
    state.SkipWithError("cannot start the terminal front end");
    return;
  }
  uint8_t* page = pc::text_page();
  draw_menu(page);
  pc::set_cursor_shape(0x20, 0);
  fe.present();
  char buf[65536];
  while (read(pipefd[0], buf, sizeof buf) > 0) {
  }
  int row = 3;
  size_t bytes = 0, moves = 0;
  for (auto _ : state) {
    highlight(page, row, 0x17);
    row = row == 9 ? 3 : row + 1;
    highlight(page, row, 0x70);
    fe.present();
    state.PauseTiming();
    ssize_t n;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0) bytes += size_t(n);
    ++moves;
    state.ResumeTiming();
  }
  state.counters["bytes_per_move"] = double(bytes) / double(moves);
  close(master);
}
BENCHMARK(BM_MenuMovePresent);

}  // namespace

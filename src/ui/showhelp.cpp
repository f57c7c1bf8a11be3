// The help viewer: shows one topic of help.tvo full-screen, scrolls and
// prints it, and puts the screen back as it was.
#include "ui/showhelp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/key_state.h"
#include "base/lexicon.h"
#include "base/paths.h"
#include "base/screen_state.h"
#include "base/_alloc.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "tables/tprint.h"
#include "ui/global_keys.h"
#include "ui/helpfile.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Reads a topic into lines, then shows a window of them and handles keys until Esc, space or F10
// closes it. The screen is saved only after the topic has been read, so the error returns leave
// the display untouched. The index of the top line drives the view: keys change it within 0 to
// count minus the visible lines, and the text is redrawn only when it moved.
constexpr int kPage = 22;  // text rows 2..23

// Text centred on a row, one-based column (80 - len) / 2 + 1, cut at 80.
void centred(const std::string& text, int row) {
  std::string t = text.substr(0, 80);
  // A text of 10 characters starts at (80 - 10) / 2 + 1 = 36.
  int col = (80 - int(t.size())) / 2 + 1;
  fastText(t.c_str(), row, col);
}

void draw_frame_rows(int count) {
  // The fills blank the characters too, so they must come before the bar, the status line and the
  // title.
  aset_window_attr(1, 1, 1, 80, 0x47);
  aset_window_attr(25, 1, 25, 80, 0x47);
  aset_window_attr(2, 1, 24, 80, 0x30);
  std::string bar(80, char(HBAR));
  fastText(bar.c_str(), 24, 1);
  std::string status;
  const char* prn = DUMP ? lex(Lx::print_to_file) : lex(Lx::print);
  // The scrolling keys are named only when the topic is longer than one page.
  if (count > kPage) {
    status = std::string(lex(Lx::up_down_pgup_pgdn_scroll)) + "," + "F9 - " + prn + ",";
  } else {
    status = std::string("F9 - ") + prn + "," + lex(Lx::esc_return);
  }
  centred(status, 25);
  centred(lex(Lx::help), 1);
}

void draw_lines(const std::vector<std::string>& lines, int s) {
  int count = int(lines.size());
  int v = std::min(count, kPage);
  // A short topic is centred vertically: 10 lines start at (22 - 10) / 2 + 2 = row 8, while a full
  // page starts at row 2.
  int f = (kPage - v) / 2 + 2;
  // Clearing first removes the tails of longer lines from the previous view.
  clear_text_window(SCR ? SCR : pc::text_page(), 2, 1, 23, 80);
  for (int i = 0; i < v; ++i) fastText(lines[size_t(s + i)].c_str(), f + i, 1);
}

void print_topic(const std::vector<std::string>& lines) {
  size_t n = lines.size();
  // The extra byte keeps the request above zero when the topic has no lines.
  TrackedArray<char> block(n * 80 + 1, "showhelp", __LINE__);
  if (!block) {
    prscr(0);
    return;
  }
  std::memset(block.get(), ' ', n * 80);
  // Each line fills an 80-column record: longer lines are cut, shorter ones keep the blanks set
  // above.
  for (size_t i = 0; i < n; ++i)
    std::memcpy(block.get() + i * 80, lines[i].data(), std::min<size_t>(lines[i].size(), 80));
  prtext(block.get(), int(n));
}

}  // namespace

int help(const char* topic) {
  FILE* file = pc::fopen_dos("help.tvo", "rb");
  if (!file) return -1;
  std::vector<std::string> lines;
  int rc = help_read(file, topic, lines);
  std::fclose(file);
  if (rc != 0) return rc;

  // The viewer keeps its own copy of the whole screen, so a dialogue that
  // uses the shared save buffers underneath keeps its saved block.
  SavedRect saved(1, 1, 25, 80);
  int count = int(lines.size());
  int v = std::min(count, kPage);
  int s = 0;
  draw_frame_rows(count);
  draw_lines(lines, s);
  int result = 1;
  for (;;) {
    int c = 0, k = 0;
    keycode(&c, &k);
    if (c == key::kEsc || c == ' ') break;
    // Other character keys are ignored; the switch handles keys that have only a scan code.
    if (c != 0) continue;
    int before = s;
    switch (k) {
      case key::kF10:
        CL = CH = 0;
        result = 0;
        goto done;
      case key::kUp:
        if (s > 0) --s; else beep();
        break;
      case key::kDown:
        if (s + v < count) ++s; else beep();
        break;
      case key::kPgUp:
        if (s >= v) s -= v;
        else if (s > 0) s = 0;
        else beep();
        break;
      case key::kPgDn:
        // A full step is taken only if a whole page remains. With 50 lines s goes from 0 to 22,
        // then to 50 - 22 = 28, and the next press beeps.
        if (s + 2 * v <= count) s += v;
        else if (s < count - v) s = count - v;
        else beep();
        break;
      case key::kHome:
        s = 0;
        break;
      case key::kEnd:
        // For a topic that fits the page v equals count, so this gives 0.
        s = count - v;
        break;
      case key::kF9:
        print_topic(lines);
        break;
      case key::kAltX:
        quit_key();
        break;
      default:
        break;
    }
    if (s != before) draw_lines(lines, s);
  }
done:
  // Both ways out of the loop meet here, so F10 also puts the screen back.
  saved.restore();
  return result;
}

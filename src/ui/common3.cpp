// The dialogue key routine with the global keys of every dialogue, the
// yes/no confirmation, the scrolling text viewer, the rolling list and the
// printer-ready test.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/command_state.h"
#include "base/key_state.h"
#include "base/lexicon.h"
#include "base/screen_state.h"
#include "database/globals.h"
#include "platform/ports.h"
#include "tables/tprint.h"
#include "ui/global_keys.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

char STR1[81];

namespace {

GlobalKeys registered_keys;

// Longest question whose box (two columns of margin each side) fits the
// screen.
constexpr int kMaxQuestion = 73;

// Opens help on `topic` and turns its failures into the 2-second warnings.
// Returns 0 when the dialogue is to be left.
int run_help(const char* topic) {
  char number[16];
  if (!topic || topic[0] == ' ' || topic[0] == '\0') {
    std::snprintf(number, sizeof number, "%d", MET);
    topic = number;
  }
  int r = help(topic);
  if (r == 0) return 0;
  if (r == -1 || r == -2) warn1(lex(Lx::help_is_not_available), 2);
  else if (r == -3) warn1(lex(Lx::no_memory), 2);
  return 1;
}

void print_done() {
  if (get_current_page() != 0) ref_warn(lex(Lx::done), 2);
  else warn1(lex(Lx::done), 2);
}

// The global keys; CL and CH are cleared on every way out except a hot key.
int global_key(int index, const char* topic) {
  int result = 1;
  switch (CH) {
    case key::kAltX:
      quit_key();
      break;
    case key::kF1:
    case key::kCtrlF1:
    case key::kAltF1:
      if (!IND1 && get_current_page() == 0)
        result = run_help(CH == key::kF1 ? topic : CH == key::kCtrlF1 ? "general" : "table");
      break;
    case key::kF2:
      if (!IND1 && global_keys().describe_variables)
        result = global_keys().describe_variables(index) == 0 ? 0 : 1;
      break;
    case key::kF3:
      if (!IND1 && global_keys().show_objects) result = global_keys().show_objects() == 0 ? 0 : 1;
      break;
    case key::kF9:
      if (index < NV) {
        if (prscr(get_current_page())) print_done();
      } else {
        // The topic text as one print line of 80 characters.
        char line[81];
        std::snprintf(line, sizeof line, "%-80.80s", topic ? topic : "");
        if (prtext(line, 1)) warn1(lex(Lx::done), 2);
      }
      break;
    case key::kF10:
      result = 0;
      break;
    default:
      // A hot key: CL and CH stay for the command loop.
      if (hot_key_command() >= 0) return 0;
      return 1;                        // a key for the dialogue itself
  }
  CL = 0;
  CH = 0;
  return result;
}

// Key loop of the confirmation box; `yes` tells which button starts.
int confirm(const char* question, bool yes) {
  const int saved_cl = CL, saved_ch = CH;
  // A warn box still waiting for its key stays under the question and is
  // taken away by the caller's next key, not by the answer: the answer's
  // key would otherwise put back rows 12 to 14 over the question and the
  // question's own restore would bring back a box nobody removes.
  const int pending_warning = WRG;
  WRG = 0;
  if (!question) question = "";
  const int n = std::min(static_cast<int>(std::strlen(question)), kMaxQuestion);
  const int w = std::max(n, 12);
  const int left = 39 - w / 2;
  const int right = left + w + 1;

  // A key typed before the question appeared must not answer it.
  erase_kb_buffer();
  SavedRect saved(10, left - 2, 16, right + 2);
  set_window_attr(11, left - 1, 15, right + 1, 0, 5, 0);
  frame(11, left - 1, 15, right + 1);
  char text[kMaxQuestion + 1];
  std::memcpy(text, question, static_cast<size_t>(n));
  text[n] = '\0';
  d_write(visible_page(), text, 12, left + (w - n) / 2 + 1);

  const char* yes_word = lex(Lx::yes_capital);
  const char* no_word = lex(Lx::no_capital);
  const int yes_width = static_cast<int>(std::strlen(yes_word)) + 2;
  const int no_width = static_cast<int>(std::strlen(no_word)) + 2;
  const int t = (w - 5) / 3;
  const int yes_col = left - 1 + t;
  const int no_col = right - no_width - t + 2;
  d_write(visible_page(), yes_word, 14, yes_col + 1);
  d_write(visible_page(), no_word, 14, no_col + 1);
  // While the question is asked the hint line holds only its label: the
  // hint of the step before does not belong to the question. It comes
  // back with the rest of the screen.
  SavedRect hint_line(24, 1, 24, 80);
  set_window_attr(24, 9, 24, 80, 7, 1, 0);
  clear_text_window(visible_page(), 24, 9, 24, 80);
  wt();

  const auto initial = [](const char* word, int ch) {
    const int c = static_cast<unsigned char>(word[0]);
    return c != 0 && (ch == c || ch == c + 32);
  };

  int result;
  for (;;) {
    changeAttribute(yes_width, 14, yes_col, yes ? 0x30 : 0x50);
    changeAttribute(no_width, 14, no_col, yes ? 0x50 : 0x30);
    if (ifsmth(-1, " ") == 0) {
      // Esc answers 27; F10 or a hot key cancels (no).
      result = IND4 ? key::kEsc : 0;
      break;
    }
    if (CL == key::kEnter) {
      result = yes ? 1 : 0;
      break;
    }
    if (CL != 0 && initial(yes_word, CL)) {
      result = 1;
      break;
    }
    if (CL != 0 && initial(no_word, CL)) {
      result = 0;
      break;
    }
    if (CL == key::kCtrlC) {  // Ctrl-C never says yes: it counts as Esc
      IND4 = 1;
      result = 27;
      break;
    }
    // A global key that ifsmth handled leaves CL and CH clear and does not
    // move the choice; any other key does.
    if (CL != 0 || CH != 0) yes = !yes;
  }
  saved.restore();
  WRG = pending_warning;
  CL = saved_cl;
  CH = saved_ch;
  return result;
}

}  // namespace

void set_global_keys(const GlobalKeys& keys) { registered_keys = keys; }

const GlobalKeys& global_keys() { return registered_keys; }

void quit_key() {
  if (registered_keys.quit) registered_keys.quit();
}

int hot_key_command() { return registered_keys.hot_key ? registered_keys.hot_key() : -1; }

int ifsmth(int index, const char* topic) {
  IND4 = 0;
  keycode(&CL, &CH);
  if (WRG) {
    write_window(visible_page(), 12, 1, 14, 80, WARNBUF);
    clear_text_window(visible_page(), 24, 1, 24, 80);
    // The box's "press any key" goes; the hint line keeps its label.
    wt();
    WRG = 0;
  }
  if (CL != 0) {
    if (CL == key::kEsc) {
      IND4 = 1;
      CL = 0;
      CH = 0;
      return 0;
    }
    return 1;
  }
  return global_key(index, topic);
}

int yes_no(const char* question) { return confirm(question, true); }

int no_yes(const char* question) { return confirm(question, false); }

int rtext(int alternate, int top, int left, int bottom, int right, int count, const char* lines) {
  unsigned char* screen = alternate ? (SCR1 ? SCR1 : visible_page()) : visible_page();
  const int width = right - left + 1;
  if (!lines || width <= 0 || count < 0) count = 0;
  const int visible = std::max(0, std::min(bottom - top + 1, count));
  const int last = std::max(0, count - visible);
  int s = 0;
  for (;;) {
    if (visible > 0)
      write_text_window(screen, top, left, top + visible - 1, right, lines + static_cast<long>(s) * width);
    if (ifsmth(-1, " ") == 0) return 0;
    if (CL == key::kEnter) return 1;
    if (CL != 0) continue;
    switch (CH) {
      case key::kUp: s = std::max(0, s - 1); break;
      case key::kDown: s = std::min(last, s + 1); break;
      case key::kPgUp: s = std::max(0, s - visible); break;
      case key::kPgDn: s = std::min(last, s + visible); break;
      case key::kHome: s = 0; break;
      case key::kEnd: s = last; break;
      default: break;
    }
  }
}

// The whole width of the list scrolls, so a wider earlier line leaves
// nothing behind; the new line covers exactly its own columns.
void roll(int top, int bottom, int k, const char* text) {
  if (!text) text = "";
  const int length = std::min(static_cast<int>(std::strlen(text)), 80);
  const int left = (80 - length) / 2 + 1;
  const int right = left + length - 1;
  int row;
  if (bottom - top < k) {
    for (int r = top + 1; r <= bottom; ++r) {
      read_text_window(visible_page(), r, 1, r, 80, STR1);
      write_text_window(visible_page(), r - 1, 1, r - 1, 80, STR1);
    }
    clear_text_window(visible_page(), bottom, 1, bottom, 80);
    row = bottom;
  } else {
    row = top + k;
  }
  if (length == 0) return;
  set_window_attr(row, left, row, right, 0, 7, 0);
  std::memcpy(STR1, text, static_cast<size_t>(length));
  STR1[length] = '\0';
  d_write(visible_page(), STR1, row, left);
}

// Every print begins here: the port is initialised first, so that a sink
// that failed at an earlier print (its directory missing, a printer command
// that ended) is opened afresh; a sink still failing reports it when the
// first bytes are sent.
int is_printer() {
  pc::lpt_init(0);
  return (pc::lpt_status(0) & 0xB9) == 0x90 ? 1 : 0;
}

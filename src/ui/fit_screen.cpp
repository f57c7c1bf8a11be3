// fit_screen: pass counter on row 23 and the Esc poll of iterative fits.
#include "ui/fit_screen.h"

#include <cstdio>
#include <cstring>

#include "base/key_state.h"
#include "base/lexicon.h"
#include "base/screen_state.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Reports an iterative computation on row 23 of SCR: start draws the label and settles the
// number's column, pass overwrites the number there, and clear wipes the row. With number_col 0,
// start must run before pass, which would otherwise write at column 0.
ScreenFitProgress::ScreenFitProgress(int label_col, int number_col)
    : label_col_(label_col), number_col_(number_col) {}

void ScreenFitProgress::start() {
  started_ = true;
  online_help(lex(Lx::computing_esc_stop));
  const char* label = lex(Lx::iteration);
  d_write(SCR, label, 23, label_col_);
  // A 10-character label at column 5 gives 5 + 10 + 1 = 16, one blank after it.
  if (number_col_ == 0) number_col_ = label_col_ + static_cast<int>(std::strlen(label)) + 1;
}

void ScreenFitProgress::pass(int n) {
  if (number_col_ > 80) return;
  char num[16];
  // Left-justified in six cells, so the padding erases digits left by a longer number.
  std::snprintf(num, sizeof num, "%-6d", n);
  d_write(SCR, num, 23, number_col_);
}

bool ScreenFitProgress::stop_requested() { return stopit() != 0; }

void ScreenFitProgress::clear() {
  if (started_) clear_text_window(SCR, 23, label_col_, 23, 80);
}

// matred: the matrix editor command. Asks for the size of a new table (or
// reopens the ready-made table), runs the editor and passes on the key
// that ended it.
#include "interchange/matred.h"

#include "base/_alloc.h"
#include "database/common6.h"
#include "database/globals.h"
#include "interchange/sme.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

// Settles the size of a table and hands it to the editor. When IND5 is zero, matred asks for rows
// and then columns until matred_check and the memory test accept them; otherwise both stay 0 and
// the editor is called at once. A closing key other than Alt-X, F10 or Esc goes back to the caller
// in CL and CH.
int matred_check(int rows, int columns) {
  if (rows < 2 || rows > 319 || columns < 2 || columns > 319) return 81;
  if (static_cast<long>(rows) * columns >= 32000) return 415;
  return 0;
}

int matred() {
  int rows = 0, columns = 0;
  if (!IND5) {
    SavedRect keep(6, 26, 9, 54);
    for (;;) {
      online_help(lex(Lx::give_number_of_rows));  // not the menu's hint, also after a refusal
      set_window_attr(6, 26, 9, 54, 7, 1, 0);
      frame(6, 26, 9, 54);
      fastText(lex(Lx::rows), 7, 28);
      rows = readnum(7, 29 + 10);
      if (rows == kReadCancel) return MET;
      // Two is the smallest column count allowed, so this tests the rows alone: even 319 * 2 = 638
      // cells cannot give 415.
      if (matred_check(rows, 2) == 81) {
        warn(lex(Lx::invalid_number));
        if (!ifsmth(-1, " ") && !IND4) return 0;
        continue;
      }
      fastText(lex(Lx::columns), 8, 28);
      columns = readnum(8, 29 + 10);
      if (columns == kReadCancel) return MET;
      const int check = matred_check(rows, columns);
      if (check == 81) {
        warn(lex(Lx::invalid_number));
        if (!ifsmth(-1, " ") && !IND4) return 0;
        continue;
      }
      if (check == 415) {
        warn1(lex(Lx::table_is_too_large_at_most), 3);
        continue;
      }
      // A 10 by 10 table gives 40 + 286 + 800 + 4 = 1130; the cells, at 8 each, soon outweigh the
      // rest.
      const long need = 4L * rows + 13L * (rows + columns + 2) + 8L * rows * columns + 4;
      if (!enough(need)) {
        warn(lex(Lx::no_memory));
        ifsmth(-1, "space");
        return MET;
      }
      break;
    }
  }
  const unsigned char mono = ADAPTER == 2 ? 49 : 48;
  const unsigned char attrs[11] = {113, 23, 31, 23, 31, 23, mono, 96, 32, 160, mono};
  int ascii = 0, scan = 0;
  // The editor takes columns before rows, the reverse of matred_check.
  matrix_editor(&columns, &rows, attrs, 1, &ascii, &scan);
  workarea_set();
  if (ascii == 0 && scan == key::kAltX) {
    quit();
    return MET;
  }
  if ((ascii == 0 && scan == key::kF10) || ascii == key::kEsc) return 0;
  CL = ascii;
  CH = scan;
  return 0;
}

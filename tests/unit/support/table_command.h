// The common ground of the fixtures of the table commands (hypothesis
// tests, multi-way tables, correspondence analysis ...): the text-interface
// fixture with small active variables, a ready-made table, and a finder for
// texts on the captured screens and message boxes.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "../tables_fixture.h"
#include "../ui_fixture.h"
#include "base/_alloc.h"
#include "database/globals.h"

namespace tablecmd {

// A message box shows short texts letter-spaced.
inline std::string spaced(const std::string& s) {
  std::string r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i) r += ' ';
    r += s[i];
  }
  return r;
}

class TableCommandTest : public uitest::UiTest {
 protected:
  ActiveVars vars;
  long live = 0;

  void drop_table() {
    if (MATR) _free(MATR, "test", 0);
    if (RNAMES) _free(RNAMES, "test", 0);
    if (CNAMES) _free(CNAMES, "test", 0);
    MATR = nullptr;
    RNAMES = CNAMES = nullptr;
    ROWS = COLUMNS = 0;
    IND5 = 0;
  }
  // The ready-made table nr x nc with labels R0.., K0...
  void make_table(int nr, int nc, const std::vector<double>& cells) {
    drop_table();
    MATR = static_cast<double*>(_calloc(cells.size(), sizeof(double), "test", 0));
    RNAMES = static_cast<char*>(_calloc(nr, 13, "test", 0));
    CNAMES = static_cast<char*>(_calloc(nc, 13, "test", 0));
    for (size_t i = 0; i < cells.size(); ++i) MATR[i] = cells[i];
    for (int i = 0; i < nr; ++i) std::snprintf(RNAMES + 13 * i, 13, "R%d", i);
    for (int j = 0; j < nc; ++j) std::snprintf(CNAMES + 13 * j, 13, "K%d", j);
    ROWS = nr;
    COLUMNS = nc;
    IND5 = 1;
    live = alloc_live_blocks();
  }
  // Variables ROWV and COLV whose table is the given counts (row-major
  // nr x nc); ROWV gets grd_rows categories when given. The number of
  // objects made.
  static int table_vars(ActiveVars& av, int nr, int nc, const std::vector<int>& counts, int grd_rows = 0) {
    std::vector<int> r, c;
    for (int i = 0; i < nr; ++i)
      for (int j = 0; j < nc; ++j)
        for (int k = 0; k < counts[static_cast<size_t>(i * nc + j)]; ++k) {
          r.push_back(i);
          c.push_back(j);
        }
    av.add_cat("ROWV", grd_rows ? grd_rows : nr, r);
    av.add_cat("COLV", nc, c);
    return static_cast<int>(r.size());
  }
  // Characters of a captured screen.
  static std::string chars(const std::vector<unsigned char>& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); i += 2) r += static_cast<char>(s[i]);
    return r;
  }
  // A captured screen (or message) holds the text, plainly or spaced.
  bool seen(const std::string& text) const {
    const std::string wide = spaced(text);
    for (const auto& s : fe.screens) {
      const std::string c = chars(s);
      if (c.find(text) != std::string::npos || c.find(wide) != std::string::npos) return true;
    }
    for (const auto& w : fe.waits)
      if (w.find(text) != std::string::npos || w.find(wide) != std::string::npos) return true;
    return false;
  }
};

}  // namespace tablecmd

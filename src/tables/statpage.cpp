// The frame of a test's statistics page: headings, eight cells, X^2, df,
// significance level and verdict.
#include "tables/statpage.h"

#include <string>

#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/screen.h"

Lx significance_verdict(double p) {
  return p < 0.02 ? Lx::hypothesis_rejected : p < 0.1 ? Lx::doubtful_result : Lx::hypothesis_not_rejected;
}

namespace {

std::string cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

}  // namespace

void statistics_cells(const StatisticsCells& s) {
  d_write(SCR, cut(lex(Lx::chi_square_test_heading), static_cast<size_t>(s.heading_width)).c_str(), 6, s.heading_col);
  frame(5, 1, 7, 15);
  frame(5, 15, 7, 28);
  frame(5, 28, 7, 43);
  frame(5, 43, 7, 80);
  frame(7, 1, 9, 15);
  frame(7, 15, 9, 28);
  frame(7, 28, 9, 43);
  frame(7, 43, 9, 80);
  char buf[100];
  ftoa(s.x2, 8, buf);
  d_write(SCR, buf, 8, 4);
  ftoa(s.df, 8, buf);
  d_write(SCR, buf, 8, 18);
  if (s.df < 200000) {
    // A significance that could not be computed stays blank.
    if (s.p != s.no_p) {
      ftoa(s.p, 8, buf);
      d_write(SCR, buf, 8, 31);
      d_write(SCR, cut(lex(significance_verdict(s.p)), 34).c_str(), 8, 46);
    }
  } else {
    d_write(SCR, cut(lex(Lx::too_many_degrees_of_freedom), 34).c_str(), 8, 46);
  }
  if (s.small) changeAttribute(8, 8, 31, 0x60);
}

// The frame of a test's statistics page: the field headings and eight
// cells with X^2, the degrees of freedom, the significance level and its
// verdict, shared by the tests of hypotheses and of the evolution chains.
#pragma once

#include "base/lexicon.h"

// The verdict text of a significance level p: the lexicon entry saying
// whether the hypothesis is rejected (p < .02), doubtful (p < .1) or kept.
Lx significance_verdict(double p);

struct StatisticsCells {
  double x2 = 0;
  double df = 0;           // 200000 or more: too many for a level
  double p = 0;            // `no_p` when it could not be computed
  double no_p = 0;         // the caller's "no level" marker
  bool small = false;      // some fitted value below 4: X^2 highlighted
  int heading_col = 1;     // column of the field headings on row 6
  int heading_width = 79;  // their width at the most
};

// Draws rows 5 to 9: the headings, the cells and their values.
void statistics_cells(const StatisticsCells& s);

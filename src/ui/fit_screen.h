// fit_screen: the progress of an iterative computation on the text screen.
// When the routine starts, the hint line asks for Esc to stop (entry 31)
// and row 23 shows the pass label (entry 43) at column `label_col`, with
// the pass number after it; Esc and a confirmation stop the routine.
#pragma once
#include "numerics/fit_progress.h"

class ScreenFitProgress : public FitProgress {
 public:
  // The number goes to number_col, or, with number_col 0, one column
  // after the label (and is left out when that is beyond column 80).
  explicit ScreenFitProgress(int label_col, int number_col = 0);
  void start() override;
  void pass(int n) override;
  bool stop_requested() override;
  // Clears row 23 from the label to column 80, once the routine started.
  void clear();

 private:
  int label_col_;
  int number_col_;
  bool started_ = false;
};

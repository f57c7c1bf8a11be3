// fit_progress: how an iterative numerical routine reports its passes and
// learns that it should stop, without knowing about screens or keys. The
// command that calls the routine passes an object that shows the passes
// and polls the keyboard; tests and benchmarks pass nothing (or a plain
// FitProgress, which shows nothing and never stops).
#pragma once

class FitProgress {
 public:
  virtual ~FitProgress() = default;
  // The routine has its work space and begins to iterate.
  virtual void start() {}
  // Pass n (from 1) begins.
  virtual void pass(int n) { (void)n; }
  // Asked between passes: true stops the routine with its current values.
  virtual bool stop_requested() { return false; }
};

// The object a routine reports to: progress, or a silent one when null.
inline FitProgress& progress_or_silent(FitProgress* progress) {
  static FitProgress silent;
  return progress ? *progress : silent;
}

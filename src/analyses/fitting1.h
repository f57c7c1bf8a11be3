// fitting1: fitting a hierarchical log-linear model by iterative
// proportional fitting, its Pearson chi-square, degrees of freedom
// (corrected for structural zeros), significance and verdict.
#pragma once

#include <cstdint>

#include "analyses/llad.h"
#include "numerics/fit_progress.h"

// Status codes of do_fitting.
enum LlaFitStatus : int {
  kFitNoConf = 20,      // the model has no configuration
  kFitNoTable = 22,     // no observed table
  kFitNoMemory = 23,
  kFitConverged = 25,
  kFitPassLimit = 26,   // the passes ran out first
  kFitStopped = 27,     // progress asked it to stop
  kFitZeroDf = 28,      // fitted, with no degrees of freedom left
  kFitSmallCells = 30,  // more small empty fitted cells than degrees of freedom
};

// The steps of do_fitting, in order, as its progress hears of them.
enum class LlaFitStage {
  Sizing,            // sizing the configurations' marginal tables
  StartingValues,    // margins counted, fitted table set to 1
  Fitting,           // the passes begin
  ChiSquare,         // computing Pearson's chi-square
  DegreesOfFreedom,  // computing the degrees of freedom
  Significance,      // the significance is computed
};

// What do_fitting reports besides the passes (FitProgress::pass, from 1)
// and the stop poll. The plain class shows nothing and never stops.
class LlaFitProgress : public FitProgress {
 public:
  virtual void stage(LlaFitStage stage) { (void)stage; }
  // Configuration mask is adjusted in pass `pass` (from 0); the stop poll
  // follows each one.
  virtual void configuration(int pass, uint16_t mask) { (void)pass, (void)mask; }
  virtual void chi_square(double x2) { (void)x2; }
  virtual void degrees(long df) { (void)df; }
};

// Fit the model by iterative proportional fitting (Deming-Stephan
// adjustment of each configuration's margin in turn): passes + 1 passes
// over the configurations at most, stopping once every configuration in a
// row is within tolerance (a factor within 1 +- tolerance in every
// marginal cell). The steps go to progress when it is not null. The fitted
// table and work buffers stay in t until free_lla_arrays.
int do_fitting(LlaTable& t, LlaFitProgress* progress, int passes, double tolerance);
// Factors of configuration c into t.fbuf: 1 when its margin is already
// fitted within tolerance (never in pass 0), 0 when a correction is needed.
int def_new_conf(LlaTable& t, const LlaConf& c, double tolerance, int pass);
// The fitted table summed into the marginal table of c.
void def_suff_conf(const LlaTable& t, float* buffer, const LlaConf& c);
// Multiply every fitted cell by the factor (t.fbuf) of its marginal cell.
void correct_matrix(LlaTable& t, const LlaConf& c);
// Free the fit's arrays and the configurations' marginal tables, and reset
// the results.
void free_lla_arrays(LlaTable& t);
// Degrees of freedom of the model into df: the cells with a non-zero
// fitted value less the rank of the model's parameters on those cells.
// 1 done, 0 not enough memory (or a rank matrix above 2^24 elements).
int lla_model_df(const LlaTable& t, const float* fitted, long* df);
// Rank of the rows x cols matrix a (row-major), which it destroys.
long lla_matrix_rank(double* a, long rows, long cols);
// Lexicon entry of the verdict on a finished fit.
int lla_verdict(double p, double df);

// fitting1: fitting a hierarchical log-linear model by iterative
// proportional fitting, its Pearson chi-square, degrees of freedom
// (corrected for structural zeros), significance and verdict.
#pragma once

#include "analyses/llad.h"
#include "ui/tpcon.h"

// Status codes of do_fitting.
constexpr int kFitNoConf = 20;
constexpr int kFitNoTable = 22;
constexpr int kFitNoMemory = 23;
constexpr int kFitConverged = 25;
constexpr int kFitPassLimit = 26;
constexpr int kFitStopped = 27;
constexpr int kFitZeroDf = 28;
constexpr int kFitSmallCells = 30;

// Fit the model: passes + 1 passes over the configurations at most,
// stopping once every configuration in a row is within tolerance. The
// progress goes to pane when it is not null. The fitted table and work
// buffers stay in t until free_lla_arrays.
int do_fitting(LlaTable& t, TextWindow* pane, int passes, double tolerance);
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

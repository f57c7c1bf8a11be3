// Histograms of one variable or of two side by side: the chart record, the
// preparation of the classes and counts, the orders of categories, the
// normal curve with its test, the drawing, the key loop and the new
// variable made from the shown grouping.
#pragma once
#include "base/_alloc.h"

constexpr int kHistMaxClasses = 24;
constexpr int kHistMinClasses = 2;

// One variable of a chart.
struct HistVar {
  int var = -1;        // index in V
  int n = 0;           // values present (not missing)
  int k = 0;           // classes (categories)
  bool cont = false;
  int colour = 0, fill = 0;
  double min = 0, max = 0;      // range of the classes (continuous)
  TrackedArray<double> counts;  // per class (room for 320 categories)
  TrackedArray<int> cls;        // continuous: per object its class or -1
};

struct HistChart {
  int nvar = 0;
  HistVar v[2];
  int k = 0;           // the common number of classes
  double ratio = 1;    // axis top over n
  int front = 0;       // the current variable
  int order_mode = 0;  // 0 as coded, 1 ascending, 2 descending, 3 bell
  TrackedArray<int> order;  // 4 x k: position -> category for each mode
  bool normal = false;
  bool orders_done = false;
};

// Settings kept between displays.
extern int hist_scale_mode;   // 1 counts, 2 percent, 3 fractions
extern int hist_range_mode;   // 1 fitted, 2 full range, 3 as for 24 classes
extern int hist_order_mode;
extern int hist_normal;

// prep: classes and counts. prepare_hgr returns 0, 1 or 2 (memory), 10 (a
// variable with fewer than 4 values) or 11 (category variables with
// different numbers of categories).
int prepare_hgr(HistChart& c, int count, const int* vars);
// Number of classes of a continuous variable of n values.
int c_freq(int n);
// Fills h.counts (and h.cls) for k classes over [min, max].
void count_freq(HistVar& h, int k, double min, double max);
// Axis top of one variable over its n, and of the chart; factor scales
// the counts first (the range mode for 24 classes).
double get_massh(const HistVar& h, int k, double factor = 1);
// The factor of a variable's counts in the current range mode: k / 24
// for a continuous variable in mode 3 (counts per 24th of the range).
double hist_unit(const HistVar& h, int k);
double get_scale(const HistChart& c);
// Releases the chart's arrays.
void freehgr(HistChart& c);

// order: position -> category index for mode 1 (ascending counts), 2
// (descending) and 3 (bell); mode 0 is the coded order.
void make_order(const double* counts, int k, int mode, int* order);

// colocol: mean and standard deviation of categories scored 1..k in the
// shown order (c[i] the count at position i, n their sum).
void cat_moments(const double* c, int k, double* m, double* s);
// Chi-square comparison of the counts at positions 1..k with the normal
// law of mean m and deviation s over the same scores. Writes the statistic
// and p (upper tail, k - 1 degrees of freedom) and returns the lexicon
// entry of the verdict; 625 and nothing written when no test is possible.
int count_nt(const double* c, int k, double m, double s, double* stat, double* p);
// Expected height, in counts, of the normal curve at x for a class width.
double normal_count(double x, double n, double mean, double sd, double width);

// draw_one: the whole chart; the order and moments of the normal curve
// of a single category variable are those in c.
void draw_hist(const HistChart& c);
// Mean and deviation of the normal curve of the single variable.
void curve_moments(const HistChart& c, double* m, double* s);
// The positions of a single category variable: category at position i.
const int* shown_order(const HistChart& c);

// grvar: the shown grouping as a new variable named name. 0 made, else 1
// bad or existing name, 2 no room for variables, 3 memory, 4 too many
// objects for a continuous variable.
int maincred(const HistChart& c, const char* name);

// s: the display of count (1 or 2) variables; false when it ended with an
// error, whose code gethisterr returns. The key loop's next action.
bool histhgr(int count, const int* vars);
int gethisterr();

// prep: the classes and counts of a histogram and the top of its axis.
#include <algorithm>
#include <cmath>

#include "database/globals.h"
#include "database/param.h"
#include "graphics/graph.h"
#include "histogram/hist.h"

// Sorts the values of each variable into classes and works out how high the axis must reach.
// prepare_hgr scans for the number and range of the values, reserves the arrays and settles one
// class count; count_freq then fills the counts and get_scale reads them, so that order must hold.
// Of the four settings, which outlive a chart, only the range mode matters to these calculations.
int hist_scale_mode = 1;
int hist_range_mode = 1;
int hist_order_mode = 0;
int hist_normal = 0;

// The natural logarithm of n, cut to a whole number: 100 values give 4.6 and so 4 classes.
int c_freq(int n) {
  if (n <= 12) return 3;
  const int k = static_cast<int>(std::log(static_cast<double>(n)));
  return std::clamp(k, kHistMinClasses, kHistMaxClasses);
}

// Needs h.n set, since category counts are rebuilt from it. A continuous value on a boundary joins
// the upper class: over 0 to 10 with k = 5, the value 4 reaches the bound 10 - 3 * 2 and lands in
// class 2.
void count_freq(HistVar& h, int k, double min, double max) {
  h.k = k;
  for (int j = 0; j < k; ++j) h.counts[j] = 0;
  const VARREF* v = V[h.var];
  if (!h.cont) {
    // Relative frequency times n is a whole number up to rounding.
    for (int j = 0; j < k; ++j) h.counts[j] = std::floor(v->U.Q.freq[j] * h.n + 0.5);
    return;
  }
  h.min = min;
  h.max = max;
  const double d = (max - min) / k;
  for (int i = 0; i < static_cast<int>(v->nval); ++i) {
    const double x = get_dval(h.var, i);
    if (x == DMISVAL) {
      h.cls[i] = -1;
      continue;
    }
    // From the top class down: class j takes what reaches its lower bound.
    int c = 0;
    for (int j = k; j >= 1; --j)
      if (x >= max - (k - j + 1) * d) {
        c = j - 1;
        break;
      }
    h.cls[i] = c;
    h.counts[c] += 1;
  }
}

double hist_unit(const HistVar& h, int k) {
  return hist_range_mode == 3 && h.cont ? static_cast<double>(k) / kHistMaxClasses : 1;
}

// Adds a tenth to the tallest count and goes up to the next multiple of 4, or to n when that is
// close. With n = 100 and a tallest count of 31, 34 becomes 36 and the result is 0.36.
double get_massh(const HistVar& h, int k, double factor) {
  double largest = 0;
  for (int j = 0; j < k; ++j) largest = std::max(largest, h.counts[j] * factor);
  const int top1 = static_cast<int>(1.1 * largest);
  const int top = h.n - top1 > 4 ? 4 * (top1 / 4) + 4 : h.n;
  return h.n > 0 ? static_cast<double>(top) / h.n : 1;
}

double get_scale(const HistChart& c) {
  if (hist_range_mode == 2) return 1;
  double r = 0;
  for (int i = 0; i < c.nvar; ++i) r = std::max(r, get_massh(c.v[i], c.k, hist_unit(c.v[i], c.k)));
  return r > 0 ? r : 1;
}

void freehgr(HistChart& c) {
  for (auto& h : c.v) {
    h.counts.reset();
    h.cls.reset();
  }
  c.order.reset();
  c.nvar = 0;
}

int prepare_hgr(HistChart& c, int count, const int* vars) {
  freehgr(c);
  c.nvar = count;
  c.front = 0;
  c.orders_done = false;
  bool all_cont = true, any_cont = false;
  for (int i = 0; i < count; ++i) {
    HistVar& h = c.v[i];
    h.var = vars[i];
    const VARREF* v = V[h.var];
    h.cont = is_continuous(v);
    h.colour = graph::colors[i];
    h.fill = graph::fills[i];
    h.n = 0;
    h.min = h.max = 0;
    bool first = true;
    for (int o = 0; o < static_cast<int>(v->nval); ++o) {
      if (h.cont) {
        const double x = get_dval(h.var, o);
        if (x == DMISVAL) continue;
        if (first || x < h.min) h.min = x;
        if (first || x > h.max) h.max = x;
        first = false;
      } else if (get_ival(h.var, o) < 0) {
        continue;
      }
      ++h.n;
    }
    if (h.n < 4) return 10;
    h.k = h.cont ? c_freq(h.n) : v->U.Q.grd;
    // At least 24 places, so that the keys can raise the class count later without a new
    // allocation.
    h.counts = TrackedArray<double>(std::max(h.k, kHistMaxClasses), "prep", __LINE__);
    if (!h.counts) return 1;
    if (h.cont) {
      h.cls = TrackedArray<int>(std::max(1u, v->nval), "prep", __LINE__);
      if (!h.cls) return 2;
    }
    all_cont = all_cont && h.cont;
    any_cont = any_cont || h.cont;
  }
  c.k = c.v[0].k;
  if (count == 2) {
    if (!any_cont && c.v[0].k != c.v[1].k) return 11;
    if (any_cont) c.k = std::min(c.v[0].k, c.v[1].k);
  }
  // Room for the orders of every class count the keys can reach.
  c.order = TrackedArray<int>(static_cast<size_t>(4) * std::max(c.k, kHistMaxClasses), "prep", __LINE__);
  if (!c.order) return 1;
  double lo = c.v[0].min, hi = c.v[0].max;
  for (int i = 0; i < count; ++i) {
    lo = std::min(lo, c.v[i].min);
    hi = std::max(hi, c.v[i].max);
  }
  for (int i = 0; i < count; ++i) {
    HistVar& h = c.v[i];
    // Two continuous variables share one range, so that class j covers the same interval in both.
    double a = all_cont ? lo : h.min, b = all_cont ? hi : h.max;
    // Keeps the class width above zero: a variable that is 5 throughout is counted over 5 to 6.
    if (a == b) b = a + 1;
    count_freq(h, c.k, a, b);
  }
  c.ratio = get_scale(c);
  return 0;
}

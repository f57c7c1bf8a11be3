// fitting1: iterative proportional fitting of a hierarchical log-linear
// model, with its chi-square, degrees of freedom and significance.
#include "analyses/fitting1.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/_alloc.h"
#include "numerics/distr.h"

namespace {

constexpr const char* kModule = "fitting1";

template <class F>
void walk(const LlaTable& t, const LlaConf& c, F&& f) {
  long stride[kLlaMaxVars];
  lla_strides(t, c.mask, stride);
  int k_idx[kLlaMaxVars] = {};
  long idx = 0;
  for (long cell = 0; cell < t.full.cells; ++cell) {
    f(cell, idx);
    for (int k = 0; k < t.m; ++k) {
      idx += stride[k];
      if (++k_idx[k] < t.v[k].g) break;
      idx -= stride[k] * t.v[k].g;
      k_idx[k] = 0;
    }
  }
}

// Value at the cell with category indices x of the basis function with
// indices j: the product over the variables with j_k > 0 of the contrast
// (x_k == j_k) - (x_k == 0), or with dummy coding of (x_k == j_k) alone.
// Either way the functions of all index tuples form a basis of the full
// table's cells, and those whose variables lie in a configuration span the
// model; the contrasts of the other tuples are orthogonal to the model.
double contrast(const int* j, const int* x, int m, bool dummy) {
  double v = 1;
  for (int k = 0; k < m; ++k) {
    if (j[k] == 0) continue;
    if (x[k] == j[k]) continue;
    if (dummy || x[k] != 0) return 0;
    v = -v;
  }
  return v;
}

// Mask of the variables with j_k > 0.
uint16_t tuple_mask(const LlaTable& t, const int* j) {
  uint16_t mask = 0;
  for (int k = 0; k < t.m; ++k)
    if (j[k] > 0) mask = static_cast<uint16_t>(mask | (1u << (t.m - 1 - k)));
  return mask;
}

void cell_indices(const LlaTable& t, long cell, int* x) {
  for (int k = 0; k < t.m; ++k) {
    x[k] = static_cast<int>(cell % t.v[k].g);
    cell /= t.v[k].g;
  }
}

}  // namespace

long lla_matrix_rank(double* a, long rows, long cols) {
  // Gaussian elimination with partial pivoting; the entries are small
  // integers, so a pivot below 1e-9 of the largest entry is a zero.
  double largest = 0;
  for (long i = 0; i < rows * cols; ++i) largest = std::fmax(largest, std::fabs(a[i]));
  const double tiny = 1e-9 * (largest > 0 ? largest : 1);
  long rank = 0;
  std::vector<long> nz;
  for (long c = 0; c < cols && rank < rows; ++c) {
    long piv = -1;
    double best = tiny;
    for (long r = rank; r < rows; ++r)
      if (std::fabs(a[r * cols + c]) > best) {
        best = std::fabs(a[r * cols + c]);
        piv = r;
      }
    if (piv < 0) continue;
    if (piv != rank)
      for (long k = c; k < cols; ++k) std::swap(a[piv * cols + k], a[rank * cols + k]);
    // The pivot row's non-zero entries: the rows are sparse at first and
    // stay fairly sparse, so only those are subtracted.
    const double* prow = a + rank * cols;
    nz.clear();
    for (long k = c; k < cols; ++k)
      if (prow[k] != 0) nz.push_back(k);
    for (long r = rank + 1; r < rows; ++r) {
      double* row = a + r * cols;
      const double f = row[c] / prow[c];
      if (f == 0) continue;
      for (long k : nz) row[k] -= f * prow[k];
    }
    ++rank;
  }
  return rank;
}

int lla_model_df(const LlaTable& t, const float* fitted, long* df) {
  const long cells = t.full.cells;
  auto in_model = [&](uint16_t mask) {
    for (int i = 0; i < t.nconf; ++i)
      if (lla_contains(t.conf[i].mask, mask)) return true;
    return false;
  };
  int j[kLlaMaxVars], x[kLlaMaxVars];
  long params = 0, zeros = 0;
  for (long cell = 0; cell < cells; ++cell) {
    cell_indices(t, cell, j);
    if (in_model(tuple_mask(t, j))) ++params;
    if (fitted[cell] == 0) ++zeros;
  }
  // Without cells fixed at 0 the parameters are independent. Otherwise the
  // rank of a basis restricted to some cells decides, each cell counted
  // once: either the model's functions on the free cells (df = free cells -
  // rank; dummy coding keeps these rows sparse), or the contrasts outside
  // the model, which span the model's orthogonal complement, on the fixed
  // cells (df = cells - parameters - rank), whichever matrix is smaller.
  if (zeros == 0) {
    *df = cells - params;
    return 1;
  }
  const long free_cells = cells - zeros;
  const bool on_free = free_cells * params <= zeros * (cells - params);
  const long rows = on_free ? free_cells : zeros;
  const long cols = on_free ? params : cells - params;
  if (rows * cols > (1L << 24)) return 0;
  TrackedArray<double> a(static_cast<size_t>(rows * cols), kModule, __LINE__);
  if (!a) return 0;
  TrackedArray<int> basis(static_cast<size_t>(cols) * t.m, kModule, __LINE__);
  if (!basis) return 0;
  long c = 0;
  for (long col = 0; col < cells; ++col) {
    cell_indices(t, col, j);
    if (in_model(tuple_mask(t, j)) != on_free) continue;
    for (int k = 0; k < t.m; ++k) basis[c * t.m + k] = j[k];
    ++c;
  }
  long r = 0;
  for (long cell = 0; cell < cells; ++cell) {
    if ((fitted[cell] != 0) != on_free) continue;
    cell_indices(t, cell, x);
    for (c = 0; c < cols; ++c) a[r * cols + c] = contrast(&basis[c * t.m], x, t.m, on_free);
    ++r;
  }
  const long rank = lla_matrix_rank(a.get(), rows, cols);
  *df = on_free ? free_cells - rank : cells - params - rank;
  return 1;
}

void def_suff_conf(const LlaTable& t, float* buffer, const LlaConf& c) {
  // Sums are kept in double and rounded once.
  TrackedArray<double> sum(static_cast<size_t>(c.cells), kModule, __LINE__);
  if (sum) {
    walk(t, c, [&](long cell, long idx) { sum[idx] += t.fitted[cell]; });
    for (int i = 0; i < c.cells; ++i) buffer[i] = static_cast<float>(sum[i]);
    return;
  }
  for (int i = 0; i < c.cells; ++i) buffer[i] = 0;
  walk(t, c, [&](long cell, long idx) { buffer[idx] += t.fitted[cell]; });
}

void correct_matrix(LlaTable& t, const LlaConf& c) {
  walk(t, c, [&](long cell, long idx) { t.fitted[cell] *= t.fbuf[idx]; });
}

int def_new_conf(LlaTable& t, const LlaConf& c, double tolerance, int pass) {
  if (pass == 0) {
    const double share = static_cast<double>(t.full.cells) / c.cells;
    for (int i = 0; i < c.cells; ++i) t.fbuf[i] = static_cast<float>(c.obs[i] / share);
    return 0;
  }
  def_suff_conf(t, t.fbuf, c);
  bool fitted = true;
  for (int i = 0; i < c.cells; ++i) {
    if (c.obs[i] == 0 || t.fbuf[i] <= 0) {
      // No observation (or nothing left to scale): the cells stay empty.
      t.fbuf[i] = 0;
      continue;
    }
    const double factor = c.obs[i] / static_cast<double>(t.fbuf[i]);
    if (std::fabs(factor - 1) > tolerance) fitted = false;
    t.fbuf[i] = static_cast<float>(factor);
  }
  return fitted ? 1 : 0;
}

namespace {

// The starting values multiply one factor per configuration (its margin
// over its share of the cells), so with many configurations on a sparse
// or a dense table they leave the range of single precision. Only their
// proportions matter to the passes that follow, so the table is brought
// back near 1 by a power of two (exact) whenever its largest cell drifts
// far from it.
void keep_scale(LlaTable& t) {
  float big = 0;
  for (int i = 0; i < t.full.cells; ++i) big = std::max(big, t.fitted[i]);
  if (!(big > 0) || !std::isfinite(big)) return;
  int e = 0;
  std::frexp(big, &e);
  if (e >= -40 && e <= 40) return;
  for (int i = 0; i < t.full.cells; ++i) t.fitted[i] = std::ldexp(t.fitted[i], -e);
}

}  // namespace

int do_fitting(LlaTable& t, LlaFitProgress* progress, int passes, double tolerance) {
  static LlaFitProgress silent;
  LlaFitProgress& report = progress ? *progress : silent;
  if (t.nconf <= 0) return kFitNoConf;
  if (t.full.cells <= 0 || !t.full.obs) return kFitNoTable;
  int largest = 0;
  for (int i = 0; i < t.nconf; ++i) {
    LlaConf& c = t.conf[i];
    if (c.cells == 0 && def1_conf_size(t, c) < 0) return kFitNoMemory;
    if (c.cells >= kLlaMaxConfCells) return kFitNoMemory;
    if (c.cells > largest) largest = c.cells;
  }
  report.stage(LlaFitStage::Sizing);
  if (t.fitted) _free(t.fitted, kModule, __LINE__);
  if (t.fbuf) _free(t.fbuf, kModule, __LINE__);
  if (t.ibuf) _free(t.ibuf, kModule, __LINE__);
  t.fitted = static_cast<float*>(_calloc(static_cast<size_t>(t.full.cells), sizeof(float), kModule, __LINE__));
  t.fbuf = static_cast<float*>(_calloc(static_cast<size_t>(largest), sizeof(float), kModule, __LINE__));
  t.ibuf = static_cast<uint16_t*>(_calloc(static_cast<size_t>(largest), sizeof(uint16_t), kModule, __LINE__));
  t.buf_cells = largest;
  if (!t.fitted || !t.fbuf || !t.ibuf) {
    free_lla_arrays(t);
    return kFitNoMemory;
  }
  for (int i = 0; i < t.nconf; ++i)
    if (!t.conf[i].obs) {
      const int r = define_obs_conf(t, t.conf[i]);
      if (r < 0) {
        free_lla_arrays(t);
        return kFitNoMemory;
      }
    }
  report.stage(LlaFitStage::StartingValues);
  for (int i = 0; i < t.full.cells; ++i) t.fitted[i] = 1.0f;
  report.stage(LlaFitStage::Fitting);
  report.start();
  int status = kFitPassLimit;
  int in_row = 0;
  for (int pass = 0; pass <= passes && status == kFitPassLimit; ++pass) {
    report.pass(pass + 1);
    for (int i = 0; i < t.nconf; ++i) {
      report.configuration(pass, t.conf[i].mask);
      if (report.stop_requested()) {
        status = kFitStopped;
        break;
      }
      if (def_new_conf(t, t.conf[i], tolerance, pass)) {
        if (++in_row >= t.nconf) {
          status = kFitConverged;
          break;
        }
      } else {
        in_row = 0;
        correct_matrix(t, t.conf[i]);
        if (pass == 0) keep_scale(t);
      }
    }
  }
  // Pearson's chi-square over the cells that the model does not fix at 0.
  report.stage(LlaFitStage::ChiSquare);
  double x2 = 0;
  long small_empty = 0;
  for (int i = 0; i < t.full.cells; ++i) {
    const double f = t.fitted[i];
    if (f == 0) continue;
    const double d = t.full.obs[i] - f;
    x2 += d * d / f;
    if (t.full.obs[i] == 0 && f < 0.5) ++small_empty;
  }
  t.x2 = static_cast<float>(x2);
  report.chi_square(x2);
  // Degrees of freedom: the cells the model leaves free less the
  // parameters it has on them.
  report.stage(LlaFitStage::DegreesOfFreedom);
  long df = 0;
  const int dfr = lla_model_df(t, t.fitted, &df);
  if (dfr == 0) {
    free_lla_arrays(t);
    return kFitNoMemory;
  }
  if (df < small_empty) return kFitSmallCells;
  t.df = static_cast<float>(df);
  report.degrees(df);
  int ier = 0;
  if (df != 0) {
    double p = 0;
    mdch(x2, static_cast<double>(df), &p, &ier);
    if (ier != kDistrOk && ier != kDistrUnderflow) p = 0;
    t.p = static_cast<float>(p);
  } else {
    t.p = 0;
    status = kFitZeroDf;
  }
  if (ier == kDistrOk || ier == kDistrUnderflow) report.stage(LlaFitStage::Significance);
  return status;
}

void free_lla_arrays(LlaTable& t) {
  if (t.fitted) _free(t.fitted, kModule, __LINE__);
  if (t.fbuf) _free(t.fbuf, kModule, __LINE__);
  if (t.ibuf) _free(t.ibuf, kModule, __LINE__);
  t.fitted = t.fbuf = nullptr;
  t.ibuf = nullptr;
  t.buf_cells = 0;
  if (t.conf) free_conf_tables(t);
  t.x2 = t.df = t.p = 0;
}

int lla_verdict(double p, double df) {
  if (p > 0.95) return 568;
  if (p > 0.9) return 308;
  if (df > 0) return 567;
  return 569;
}

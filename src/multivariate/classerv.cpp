// classerv: nearest-centre iterations, the correlation ratio, and the
// initial partitions of objects from category variables in time order.
#include "multivariate/classerv.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <cmath>
#include <new>
#include <cstring>
#include <string>
#include <vector>

#include <cstdio>
#include <cstring>

#include "base/_alloc.h"
#include "database/common4.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/globals.h"
#include "transform/etalon.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Objects handled together by the nearest-centre search.
constexpr int kLanes = 16;
typedef double Real4 __attribute__((vector_size(32)));
typedef long long Mask4 __attribute__((vector_size(32)));

// Squared distances of the kLanes objects of xb (q rows of kLanes values,
// variable by variable) to centre c, into d: each lane is exactly the
// scalar sum of (x - c)^2 in variable order from 0 (subtract, multiply,
// add; no fused multiply-add). Q > 0 fixes q at compile time.
template <int Q>
__attribute__((always_inline)) inline void distances(const double* xb, int q, const double* c, Real4* d) {
  constexpr int n = kLanes / 4;
  const Real4 zero = {0, 0, 0, 0};
  for (int h = 0; h < n; ++h) d[h] = zero;
  const int qq = Q > 0 ? Q : q;
  for (int v = 0; v < qq; ++v) {
    const Real4 cv = zero + c[v];
    const double* xv = xb + static_cast<long>(v) * kLanes;
    for (int h = 0; h < n; ++h) {
      Real4 x;
      std::memcpy(&x, xv + 4 * h, sizeof x);
      const Real4 t = x - cv;
      d[h] = d[h] + t * t;
    }
  }
}

// Nearest centres of up to kLanes objects (their numbers in objs, m of
// them) with all lanes at once: the objects are laid out variable by
// variable in block, the index of the nearest centre goes to at, its
// squared distance to best and the smallest squared distance to any other
// centre to second (both capped at 1e60). The choice is a select, not a
// branch: strictly smaller wins, the running minimum starts at 1e60 and
// centres are taken in order, so ties go to the lower index exactly as
// when one object at a time is measured.
template <int Q>
__attribute__((always_inline)) inline void search_block(const double* x, const int* objs, int m, int q, int k,
                                                        const double* centres, double* block, int* at,
                                                        double* best_out, double* second_out) {
  constexpr int n = kLanes / 4;
  const int qq = Q > 0 ? Q : q;
  const Real4 zero = {0, 0, 0, 0}, huge = {1e60, 1e60, 1e60, 1e60};
  for (int l = 0; l < kLanes; ++l) {
    const double* xo = x + static_cast<long>(objs[l < m ? l : 0]) * qq;
    for (int v = 0; v < qq; ++v) block[v * kLanes + l] = xo[v];
  }
  Real4 best[n], second[n], index[n], d[n];
  for (int h = 0; h < n; ++h) {
    best[h] = second[h] = huge;
    index[h] = zero;
  }
  for (int j = 0; j < k; ++j) {
    distances<Q>(block, qq, centres + static_cast<long>(j) * qq, d);
    const Real4 jd = zero + j;
    for (int h = 0; h < n; ++h) {
      const Mask4 closer = d[h] < best[h];
      const Mask4 runner = d[h] < second[h];
      second[h] = closer ? best[h] : (runner ? d[h] : second[h]);
      best[h] = closer ? d[h] : best[h];
      index[h] = closer ? jd : index[h];
    }
  }
  double found[kLanes];
  std::memcpy(found, index, sizeof found);
  std::memcpy(best_out, best, sizeof found);
  std::memcpy(second_out, second, sizeof found);
  for (int l = 0; l < m; ++l) at[l] = static_cast<int>(found[l]);
}

template <int... Qs>
__attribute__((always_inline)) inline void search_dispatch(const double* x, const int* objs, int m, int q, int k,
                                                           const double* centres, double* block, int* at,
                                                           double* best, double* second) {
  const bool fixed =
      ((q == Qs ? (search_block<Qs>(x, objs, m, q, k, centres, block, at, best, second), true) : false) || ...);
  if (!fixed) search_block<0>(x, objs, m, q, k, centres, block, at, best, second);
}

// The AVX2 copy is chosen at run time where the processor has it; the
// baseline copy does the same operations in SSE2 and gives the same results.
__attribute__((target("avx2"))) void search_avx2(const double* x, const int* objs, int m, int q, int k,
                                                 const double* centres, double* block, int* at, double* best,
                                                 double* second) {
  search_dispatch<1, 2, 3, 4, 5, 6, 7, 8>(x, objs, m, q, k, centres, block, at, best, second);
}

void search_baseline(const double* x, const int* objs, int m, int q, int k, const double* centres, double* block,
                     int* at, double* best, double* second) {
  search_dispatch<1, 2, 3, 4, 5, 6, 7, 8>(x, objs, m, q, k, centres, block, at, best, second);
}

bool g_avx2 = __builtin_cpu_supports("avx2");

}  // namespace

void cluster_kernel_avx2(bool on) { g_avx2 = on && __builtin_cpu_supports("avx2"); }

namespace {

// Each member's values added to its cluster's sums in object order, four
// variables at a time where there are four (lane by lane the same
// additions as one variable at a time).
template <int Q>
__attribute__((always_inline)) inline void add_members(const double* x, const int* assign, int no, int q,
                                                       int* sizes, double* sums) {
  const int qq = Q > 0 ? Q : q;
  for (int o = 0; o < no; ++o) {
    const int at = assign[o];
    if (at == kNoClass) continue;
    ++sizes[at];
    double* s = sums + static_cast<long>(at) * qq;
    const double* xo = x + static_cast<long>(o) * qq;
    int v = 0;
    for (; v + 4 <= qq; v += 4) {
      Real4 a, b;
      std::memcpy(&a, s + v, sizeof a);
      std::memcpy(&b, xo + v, sizeof b);
      a = a + b;
      std::memcpy(s + v, &a, sizeof a);
    }
    for (; v < qq; ++v) s[v] += xo[v];
  }
}

template <int... Qs>
__attribute__((always_inline)) inline void add_dispatch(const double* x, const int* assign, int no, int q,
                                                        int* sizes, double* sums) {
  const bool fixed = ((q == Qs ? (add_members<Qs>(x, assign, no, q, sizes, sums), true) : false) || ...);
  if (!fixed) add_members<0>(x, assign, no, q, sizes, sums);
}

__attribute__((target("avx2"))) void add_avx2(const double* x, const int* assign, int no, int q, int* sizes,
                                              double* sums) {
  add_dispatch<1, 2, 3, 4, 5, 6, 7, 8>(x, assign, no, q, sizes, sums);
}

void add_baseline(const double* x, const int* assign, int no, int q, int* sizes, double* sums) {
  add_dispatch<1, 2, 3, 4, 5, 6, 7, 8>(x, assign, no, q, sizes, sums);
}

// Sizes and sums of the clusters from the assignments, members added in
// object order; then every centre with members moves to their mean.
// Returns 1 when a coordinate changed.
int move_centres(const double* x, const int* assign, int no, int q, int k, double* centres, int* sizes,
                 double* sums) {
  std::fill(sizes, sizes + k, 0);
  std::fill(sums, sums + static_cast<long>(k) * q, 0.0);
  (g_avx2 ? add_avx2 : add_baseline)(x, assign, no, q, sizes, sums);
  int moved = 0;
  for (int j = 0; j < k; ++j) {
    if (sizes[j] == 0) continue;
    double* c = centres + static_cast<long>(j) * q;
    const double* s = sums + static_cast<long>(j) * q;
    for (int v = 0; v < q; ++v) {
      const double m = s[v] / sizes[j];
      if (m != c[v]) moved = 1;
      c[v] = m;
    }
  }
  return moved;
}

// The squared distance as the block search computes it.
inline double distance2(const double* a, const double* b, int q) {
  double d = 0;
  for (int v = 0; v < q; ++v) {
    const double t = a[v] - b[v];
    d += t * t;
  }
  return d;
}

// Bounds are kept only for up to this many centres (the half distances
// between centres cost k^2 per pass).
constexpr int kBoundedCentres = 64;
// Relative and absolute margins that cover the rounding of the distances
// and of the bounds built from them, so that an object is only left with
// its centre when every other centre is farther by far more than any
// rounding could change: the full search would then choose the same
// centre. A bound at or beyond 1e29 (a squared distance near the search's
// starting minimum 1e60) never lets an object be skipped.
constexpr double kSlack = 1e-8, kTiny = 1e-150, kLargest = 1e29;


// Full searches of the objects in objs (m of them, up to kLanes): the
// assignments and, when bounds are given, the new bounds.
void search(const double* x, const int* objs, int m, int q, int k, const double* centres, double* block,
            int* assign, ClusterBounds* b) {
  int at[kLanes];
  double best[kLanes], second[kLanes];
  (g_avx2 ? search_avx2 : search_baseline)(x, objs, m, q, k, centres, block, at, best, second);
  for (int l = 0; l < m; ++l) {
    const int o = objs[l];
    assign[o] = at[l];
    if (!b) continue;
    b->upper[o] = best[l] < 1e60 ? std::sqrt(best[l]) : HUGE_VAL;
    b->lower[o] = std::sqrt(second[l]);
  }
}

}  // namespace

int cluster_pass(const double* x, const unsigned char* use, int no, int q, int k, double* centres, int* sizes,
                 double* sums, int* assign) {
  std::vector<double> block(static_cast<size_t>(q) * kLanes, 0.0);
  int objs[kLanes];
  int m = 0;
  for (int o = 0; o < no; ++o) {
    if (!use[o]) {
      assign[o] = kNoClass;
      continue;
    }
    objs[m++] = o;
    if (m == kLanes) {
      search(x, objs, m, q, k, centres, block.data(), assign, nullptr);
      m = 0;
    }
  }
  if (m) search(x, objs, m, q, k, centres, block.data(), assign, nullptr);
  return move_centres(x, assign, no, q, k, centres, sizes, sums);
}

int cluster_pass(const double* x, const unsigned char* use, int no, int q, int k, double* centres, int* sizes,
                 double* sums, int* assign, ClusterBounds& b) {
  const size_t kq = static_cast<size_t>(k) * q;
  std::vector<double> block;
  try {
    if (k > kBoundedCentres || q < 1) throw std::bad_alloc();
    b.upper.resize(static_cast<size_t>(no));
    b.lower.resize(static_cast<size_t>(no));
    b.used.resize(kq);
    b.queue.resize(static_cast<size_t>(no));
    block.assign(static_cast<size_t>(q) * kLanes, 0.0);
  } catch (const std::bad_alloc&) {
    b.valid = false;
    return cluster_pass(x, use, no, q, k, centres, sizes, sums, assign);
  }
  const bool fresh = !b.valid || b.k != k || b.q != q || b.no != no;
  // How far each centre moved since the centres the bounds refer to, and
  // half the distance from each centre to its nearest other centre.
  double shift[kBoundedCentres] = {}, half[kBoundedCentres] = {};
  int far = 0;
  double second_shift = 0;
  if (!fresh) {
    for (int j = 0; j < k; ++j) {
      shift[j] = std::sqrt(distance2(centres + static_cast<long>(j) * q, b.used.data() + static_cast<long>(j) * q, q));
      if (!(shift[j] <= shift[far])) far = j;
    }
    for (int j = 0; j < k; ++j)
      if (j != far && !(shift[j] <= second_shift)) second_shift = shift[j];
    for (int j = 0; j < k; ++j) {
      double nearest = HUGE_VAL;
      for (int i = 0; i < k; ++i)
        if (i != j)
          nearest = std::min(nearest, distance2(centres + static_cast<long>(j) * q, centres + static_cast<long>(i) * q, q));
      half[j] = 0.5 * std::sqrt(nearest);
    }
  }
  // What every object's lower bound loses: the largest move of another centre.
  double loses[kBoundedCentres] = {}, keep_below[kBoundedCentres] = {};
  for (int j = 0; j < k; ++j) {
    loses[j] = j == far ? second_shift : shift[far];
    keep_below[j] = half[j] * (1 - kSlack);
  }
  std::copy(centres, centres + kq, b.used.begin());
  // The objects to measure again, then their searches in blocks.
  int* queue = b.queue.data();
  double* up = b.upper.data();
  double* low = b.lower.data();
  int m = 0;
  for (int o = 0; o < no; ++o) {
    if (!use[o]) {
      assign[o] = kNoClass;
      continue;
    }
    queue[m] = o;
    if (fresh) {
      ++m;
      continue;
    }
    const int at = assign[o];
    const double upper = up[o] + shift[at];
    const double lower = low[o] - loses[at];
    up[o] = upper;
    low[o] = lower;
    // An object surely nearer its centre keeps it: it is not queued.
    const double reach = upper * (1 + kSlack) + kTiny;
    m += !((upper < kLargest) & ((reach < keep_below[at]) | (reach < lower * (1 - kSlack))));
  }
  for (int i = 0; i < m; i += kLanes)
    search(x, queue + i, std::min(kLanes, m - i), q, k, centres, block.data(), assign, &b);
  b.valid = true;
  b.k = k;
  b.q = q;
  b.no = no;
  return move_centres(x, assign, no, q, k, centres, sizes, sums);
}

void drop_cluster(int j, int k, int q, double* centres, int* numbers, int* sizes, int* assign, int no) {
  for (int i = j; i + 1 < k; ++i) {
    std::copy(centres + static_cast<long>(i + 1) * q, centres + static_cast<long>(i + 2) * q,
              centres + static_cast<long>(i) * q);
    numbers[i] = numbers[i + 1];
    sizes[i] = sizes[i + 1];
  }
  for (int o = 0; o < no; ++o)
    if (assign[o] > j) --assign[o];
}

double corrat(int k, int q, const double* x, const int* assign, int no, const int* sizes, const double* centres,
              double* B, double* within) {
  // Means over the objects that took part, so that B is the between-cluster
  // sum of squares of exactly the partitioned objects.
  std::vector<double> mean(static_cast<size_t>(q), 0.0);
  long n = 0;
  for (int o = 0; o < no; ++o) {
    if (assign[o] == kNoClass) continue;
    ++n;
    for (int v = 0; v < q; ++v) mean[static_cast<size_t>(v)] += x[static_cast<long>(o) * q + v];
  }
  if (n > 0)
    for (auto& m : mean) m /= static_cast<double>(n);
  double b = 0;
  for (int v = 0; v < q; ++v) {
    double s = 0;
    for (int j = 0; j < k; ++j) {
      const double c = centres[static_cast<long>(j) * q + v];
      s += sizes[j] * c * c;
    }
    b += s - static_cast<double>(n) * mean[static_cast<size_t>(v)] * mean[static_cast<size_t>(v)];
  }
  std::fill(within, within + k, 0.0);
  for (int o = 0; o < no; ++o) {
    const int j = assign[o];
    if (j == kNoClass) continue;
    const double* xo = x + static_cast<long>(o) * q;
    const double* c = centres + static_cast<long>(j) * q;
    for (int v = 0; v < q; ++v) within[j] += (xo[v] - c[v]) * (xo[v] - c[v]);
  }
  double w = 0;
  for (int j = 0; j < k; ++j) {
    w += within[j];
    within[j] = sizes[j] > 1 ? within[j] / (sizes[j] - 1) : 0.0;
  }
  *B = b;
  return w + b > 0 ? b / (w + b) : 0.0;
}

void fill_members(const int* classOf, int no, int k, int* sizes, int* members) {
  std::fill(sizes, sizes + k, 0);
  for (int o = 0; o < no; ++o)
    if (classOf[o] >= 0 && classOf[o] < k) ++sizes[classOf[o]];
  std::vector<int> at(static_cast<size_t>(k), 0);
  for (int l = 1; l < k; ++l) at[static_cast<size_t>(l)] = at[static_cast<size_t>(l - 1)] + sizes[l - 1];
  for (int o = 0; o < no; ++o)
    if (classOf[o] >= 0 && classOf[o] < k) members[at[static_cast<size_t>(classOf[o])]++] = o;
}

int arbcls(int k, int no, int* sizes, int* members, int* classOf) {
  if (k < 1) return 0;
  const int block = no / k;
  for (int o = 0; o < no; ++o) classOf[o] = block > 0 ? std::min(o / block, k - 1) : k - 1;
  fill_members(classOf, no, k, sizes, members);
  return 1;
}

int score_range(const int* score, int no, int* smin, int* smax) {
  bool any = false;
  for (int o = 0; o < no; ++o) {
    if (score[o] == INT32_MIN) continue;
    if (!any || score[o] < *smin) *smin = score[o];
    if (!any || score[o] > *smax) *smax = score[o];
    any = true;
  }
  return any ? *smax - *smin + 1 : 0;
}

int interval_classes(const int* score, int no, int k, int* sizes, int* members, int* classOf, int* bounds) {
  int smin = 0, smax = 0;
  const int r = score_range(score, no, &smin, &smax);
  if (r <= 0 || k < 1) {
    for (int o = 0; o < no; ++o) classOf[o] = kNoClass;
    if (k > 0) fill_members(classOf, no, k, sizes, members);
    return k;
  }
  bounds[0] = smin;
  for (int l = 1; l < k; ++l) bounds[l] = bounds[l - 1] + r / k + (l <= r % k - 1 ? 1 : 0);
  bounds[k] = smax + 1;
  for (int o = 0; o < no; ++o) {
    classOf[o] = kNoClass;
    if (score[o] == INT32_MIN) continue;
    for (int l = 0; l < k; ++l)
      if (bounds[l] <= score[o] && score[o] < bounds[l + 1]) {
        classOf[o] = l;
        break;
      }
  }
  fill_members(classOf, no, k, sizes, members);
  return k;
}

int direction_class(const int* seq, int q) {
  bool up = false, down = false;
  for (int t = 1; t < q; ++t) {
    if (seq[t] == IMISVAL || seq[t - 1] == IMISVAL) continue;
    if (seq[t] > seq[t - 1]) up = true;
    if (seq[t] < seq[t - 1]) down = true;
  }
  return up && down ? 3 : up ? 1 : down ? 2 : 0;
}

int changes(const int* seq, int q) {
  int c = 0;
  for (int t = 1; t < q; ++t)
    if (seq[t] != seq[t - 1]) ++c;
  return c;
}

namespace {

// The category indices of object o over the variables; false when one is
// missing (or out of its variable's range).
bool sequence(int o, int q, const int* vars, std::vector<int>& seq) {
  seq.resize(static_cast<size_t>(q));
  for (int t = 0; t < q; ++t) {
    const int c = get_ival(vars[t], o);
    if (c == IMISVAL || c < 0 || c >= V[vars[t]]->U.Q.grd) return false;
    seq[static_cast<size_t>(t)] = c;
  }
  return true;
}

// The score interval classes of abscls and actcls; F10 (and Esc when
// esc_leaves) at the narrow-range message gives 0.
int score_classes(std::vector<int>& score, int* k, int* sizes, int* members, int* classOf, int* bounds,
                  bool esc_leaves) {
  int smin = 0, smax = 0;
  const int r = score_range(score.data(), NO, &smin, &smax);
  if (r < *k) {
    warn((std::string(lex(Lx::number_of_classes_reduced_to)) + " " + std::to_string(r)).c_str());
    if (ifsmth(-1, " ") == 0 && (!IND4 || esc_leaves)) return 0;
    *k = std::max(r, 1);
  }
  interval_classes(score.data(), NO, *k, sizes, members, classOf, bounds);
  return 1;
}

}  // namespace

int varcls(int var, int* sizes, int* members, int* classOf) {
  const int k = V[var]->U.Q.grd;
  for (int o = 0; o < NO; ++o) {
    const int c = get_ival(var, o);
    classOf[o] = c >= 0 && c < k ? c : kNoClass;
  }
  fill_members(classOf, NO, k, sizes, members);
  return 1;
}

int dircls(int q, const int* vars, int* sizes, int* members, int* classOf) {
  // Judged on the transitions the classes are estimated from: pairs of
  // consecutive times with both values present. An object with a missing
  // value still has a class; one without any such pair counts as constant.
  std::vector<int> seq(static_cast<size_t>(q));
  for (int o = 0; o < NO; ++o) {
    for (int t = 0; t < q; ++t) {
      const int c = get_ival(vars[t], o);
      seq[static_cast<size_t>(t)] = c >= 0 && c < V[vars[t]]->U.Q.grd ? c : IMISVAL;
    }
    classOf[o] = direction_class(seq.data(), q);
  }
  fill_members(classOf, NO, 4, sizes, members);
  return 1;
}

int abscls(int q, int* k, const int* vars, int* sizes, int* members, int* classOf) {
  std::vector<int> score(static_cast<size_t>(NO)), seq;
  for (int o = 0; o < NO; ++o) {
    int s = INT32_MIN;
    if (sequence(o, q, vars, seq)) {
      s = 0;
      for (int c : seq) s += c;
    }
    score[static_cast<size_t>(o)] = s;
  }
  std::vector<int> bounds(static_cast<size_t>(std::max(*k, 1)) + 1);
  return score_classes(score, k, sizes, members, classOf, bounds.data(), true);
}

int actcls(int q, int* k, const int* vars, int* sizes, int* members, int* classOf, int* bounds) {
  std::vector<int> score(static_cast<size_t>(NO)), seq;
  for (int o = 0; o < NO; ++o)
    score[static_cast<size_t>(o)] = sequence(o, q, vars, seq) ? changes(seq.data(), q) : INT32_MIN;
  return score_classes(score, k, sizes, members, classOf, bounds, false);
}

double simil(int a, int b, int q, const int* vars) {
  double s = 0;
  for (int t = 0; t < q; ++t) {
    const VARREF* v = V[vars[t]];
    const int ca = get_ival(vars[t], a), cb = get_ival(vars[t], b);
    if (ca != cb || ca == IMISVAL || ca < 0 || ca >= v->U.Q.grd) continue;
    const double f = v->U.Q.freq[ca];
    if (f > 0) s += 1 / f;
  }
  return s;
}

void pattern_line(int q, const int* vars, int rep, int count, int c0, char* line) {
  std::memset(line, ' ', 80);
  std::string t = " ";
  char num[16];
  std::snprintf(num, sizeof num, "%5d", rep + 1);
  t += num;
  t += static_cast<char>(VBAR);
  t += ' ';
  for (int v = 0; v < q; ++v) {
    const VARREF* var = V[vars[v]];
    const int c = get_ival(vars[v], rep);
    std::string name;
    if (c >= 0 && c < var->U.Q.grd) name = std::string(var->U.Q.cnm + 13 * c, strnlen(var->U.Q.cnm + 13 * c, 12));
    name.resize(4, ' ');
    t += name + ' ';
  }
  t += ' ';
  t += static_cast<char>(VBAR);
  t += ' ';
  std::snprintf(num, sizeof num, "%5d", count);
  t += num;
  const int at = std::clamp(c0 - 1, 0, 79);
  std::memcpy(line + at, t.data(), std::min<size_t>(t.size(), static_cast<size_t>(80 - at)));
}

int autocls(int q, int* k, const int* vars, int* sizes, int* members, int* classOf) {
  if (q > 12) {
    warn(lex(Lx::too_many_variables));
    if (!ifsmth(-1, " ")) return 0;
    q = 12;
  }
  const int wanted = std::clamp(*k, 1, kMaxPatterns - 1);
  TrackedArray<char> list(static_cast<size_t>(kMaxPatterns) * 80, "classerv", __LINE__);
  TrackedArray<int> counts(kMaxPatterns, "classerv", __LINE__);
  TrackedArray<int> reps(kMaxPatterns, "classerv", __LINE__);
  TrackedArray<int> chosen(kMaxPatterns, "classerv", __LINE__);
  TrackedArray<int> classReps(kMaxPatterns, "classerv", __LINE__);
  TrackedArray<int> repClass(kMaxPatterns, "classerv", __LINE__);
  if (!list || !counts || !reps || !chosen || !classReps || !repClass) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") ? -1 : 0;
  }
  int n = etalon(q, vars, counts.get(), reps.get());
  if (n == -2) {
    warn(lex(Lx::no_pattern_occurs_often_enough));
    ifsmth(-1, " ");
    return -1;
  }
  if (n <= 0) return n;
  wt();  // the patterns are found: the hint label replaces the working notice
  const int c0 = std::max(1, (65 - 5 * q) / 2);
  for (int i = 0; i < n; ++i) pattern_line(q, vars, reps[i], counts[i], c0, &list[static_cast<size_t>(i) * 80]);
  std::string header = std::string(lex(Lx::pattern)) + " " + lex(Lx::count);
  header.resize(static_cast<size_t>(5 * q + 9), ' ');
  header += "%";
  // The patterns still in the list: their indices into counts and reps.
  TrackedArray<int> left(kMaxPatterns, "classerv", __LINE__);
  if (!left) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") ? -1 : 0;
  }
  for (int i = 0; i < n; ++i) left[i] = i;
  int remaining = n, made = 0, listed = 0;
  for (int c = 0; c < wanted && remaining > 0; ++c) {
    workarea_set();
    char help[200];
    std::snprintf(help, sizeof help, "%s %d%s", lex(Lx::class_numbered_help), c + 1, lex(Lx::ins_mark_its_patterns_enter));
    online_help(help);
    const int r = remaining >= 21 ? 3 : (21 - remaining) / 2 + 3;
    d_write(SCR, header.c_str(), r - 1, c0);
    TrackedArray<char> shown(static_cast<size_t>(remaining) * 80, "classerv", __LINE__);
    if (!shown) {
      warn(lex(Lx::no_memory));
      return ifsmth(-1, "space") ? -1 : 0;
    }
    for (int i = 0; i < remaining; ++i)
      std::memcpy(&shown[static_cast<size_t>(i) * 80], &list[static_cast<size_t>(left[i]) * 80], 80);
    const int marked = selline(shown.get(), remaining, r + 1, c0, std::min(80, c0 + 5 * q + 15), chosen.get());
    if (marked == 0) return 0;
    if (marked < 0) return -1;
    // Marked patterns found the class and leave the list.
    std::vector<char> gone(static_cast<size_t>(remaining), 0);
    for (int t = 0; t < marked; ++t) {
      const int line = chosen[t];
      if (line < 0 || line >= remaining || gone[static_cast<size_t>(line)]) continue;
      gone[static_cast<size_t>(line)] = 1;
      classReps[listed] = reps[left[line]];
      repClass[listed] = made;
      ++listed;
    }
    int w = 0;
    for (int i = 0; i < remaining; ++i)
      if (!gone[static_cast<size_t>(i)]) left[w++] = left[i];
    remaining = w;
    ++made;
    if (remaining == 0 && c + 1 < wanted) warn1(lex(Lx::every_pattern_is_placed), 3);
  }
  // Every object joins the class of its most similar first object.
  const char* label = lex(Lx::object);
  d_write(SCR, label, 23, 30);
  const int col = 31 + static_cast<int>(std::strlen(label));
  online_help(lex(Lx::computing_esc_stop));
  bool extra = false;
  for (int o = 0; o < NO; ++o) {
    if (o % 100 == 0 || o == NO - 1) {
      char num[16];
      std::snprintf(num, sizeof num, "%-6d", o + 1);
      d_write(SCR, num, 23, col);
    }
    int best = -1;
    double top = 0;
    for (int t = 0; t < listed; ++t) {
      if (classReps[t] == o) {
        best = t;
        break;
      }
      const double s = simil(o, classReps[t], q, vars);
      if (s > top) {
        top = s;
        best = t;
      }
    }
    if (best < 0) {
      classOf[o] = made;
      extra = true;
    } else {
      classOf[o] = repClass[best];
    }
  }
  d_write(SCR, "                    ", 23, 30);
  if (extra) warn1(lex(Lx::some_objects_match_no_class), 4);
  *k = made + (extra ? 1 : 0);
  fill_members(classOf, NO, *k, sizes, members);
  return 1;
}

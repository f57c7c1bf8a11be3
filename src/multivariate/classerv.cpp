// classerv: nearest-centre iterations, the correlation ratio, and the
// initial partitions of objects from category variables in time order.
#include "multivariate/classerv.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "database/globals.h"
#include "database/param.h"
#include "shell/globals.h"
#include "ui/messages.h"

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

// One pass over blocks of kLanes objects: each block is laid out variable
// by variable, its nearest centres are found with all lanes at once, and
// its members are added to the sums in object order (so the sums are those
// of an object-by-object pass). The choice is a select, not a branch:
// strictly smaller wins, the running minimum starts at 1e60 and centres
// are taken in order, so ties go to the lower index as one at a time.
template <int Q>
__attribute__((always_inline)) inline void assign_blocks(const double* x, const unsigned char* use, int no, int q,
                                                         int k, const double* centres, int* sizes, double* sums,
                                                         int* assign, double* block) {
  constexpr int n = kLanes / 4;
  const int qq = Q > 0 ? Q : q;
  const Real4 zero = {0, 0, 0, 0}, huge = {1e60, 1e60, 1e60, 1e60};
  for (int o0 = 0; o0 < no; o0 += kLanes) {
    const int m = std::min(kLanes, no - o0);
    for (int l = 0; l < kLanes; ++l) {
      const double* xo = x + static_cast<long>(o0 + (l < m ? l : 0)) * qq;
      for (int v = 0; v < qq; ++v) block[v * kLanes + l] = xo[v];
    }
    Real4 best[n], index[n], d[n];
    for (int h = 0; h < n; ++h) {
      best[h] = huge;
      index[h] = zero;
    }
    for (int j = 0; j < k; ++j) {
      distances<Q>(block, qq, centres + static_cast<long>(j) * qq, d);
      const Real4 jd = zero + j;
      for (int h = 0; h < n; ++h) {
        const Mask4 closer = d[h] < best[h];
        best[h] = closer ? d[h] : best[h];
        index[h] = closer ? jd : index[h];
      }
    }
    double found[kLanes];
    std::memcpy(found, index, sizeof found);
    for (int l = 0; l < m; ++l) {
      const int o = o0 + l;
      if (!use[o]) {
        assign[o] = kNoClass;
        continue;
      }
      const int at = static_cast<int>(found[l]);
      assign[o] = at;
      ++sizes[at];
      double* s = sums + static_cast<long>(at) * qq;
      const double* xo = x + static_cast<long>(o) * qq;
      for (int v = 0; v < qq; ++v) s[v] += xo[v];
    }
  }
}

template <int... Qs>
__attribute__((always_inline)) inline void assign_dispatch(const double* x, const unsigned char* use, int no,
                                                           int q, int k, const double* centres, int* sizes,
                                                           double* sums, int* assign, double* block) {
  const bool fixed = ((q == Qs ? (assign_blocks<Qs>(x, use, no, q, k, centres, sizes, sums, assign, block), true)
                               : false) ||
                      ...);
  if (!fixed) assign_blocks<0>(x, use, no, q, k, centres, sizes, sums, assign, block);
}

// The AVX2 copy is chosen at run time where the processor has it; the
// baseline copy does the same operations in SSE2 and gives the same results.
__attribute__((target("avx2"))) void assign_avx2(const double* x, const unsigned char* use, int no, int q, int k,
                                                 const double* centres, int* sizes, double* sums, int* assign,
                                                 double* block) {
  assign_dispatch<1, 2, 3, 4, 5, 6, 7, 8>(x, use, no, q, k, centres, sizes, sums, assign, block);
}

void assign_baseline(const double* x, const unsigned char* use, int no, int q, int k, const double* centres,
                     int* sizes, double* sums, int* assign, double* block) {
  assign_dispatch<1, 2, 3, 4, 5, 6, 7, 8>(x, use, no, q, k, centres, sizes, sums, assign, block);
}

bool g_avx2 = __builtin_cpu_supports("avx2");

}  // namespace

void cluster_kernel_avx2(bool on) { g_avx2 = on && __builtin_cpu_supports("avx2"); }

int cluster_pass(const double* x, const unsigned char* use, int no, int q, int k, double* centres, int* sizes,
                 double* sums, int* assign) {
  std::fill(sizes, sizes + k, 0);
  std::fill(sums, sums + static_cast<long>(k) * q, 0.0);
  std::vector<double> block(static_cast<size_t>(q) * kLanes, 0.0);
  (g_avx2 ? assign_avx2 : assign_baseline)(x, use, no, q, k, centres, sizes, sums, assign, block.data());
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
    warn((std::string(lex(418)) + " " + std::to_string(r)).c_str());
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

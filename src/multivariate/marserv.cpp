// marserv: the computations of Markov chain analysis.
#include "multivariate/marserv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "database/globals.h"
#include "database/param.h"

// A transition is counted only when both categories are below n, because the table is n wide: with
// 3 categories in a and 4 in b, an object that moves to index 3 is left out of the row totals too.
// Each row of counts therefore sums exactly to its rowtotals entry.
void comdcnt(int a, int b, double* counts, double* rowtotals) {
  const int n = V[a]->U.Q.grd, nb = V[b]->U.Q.grd;
  std::fill(counts, counts + static_cast<long>(n) * n, 0.0);
  std::fill(rowtotals, rowtotals + n, 0.0);
  for (int o = 0; o < NO; ++o) {
    const int i = get_ival(a, o), j = get_ival(b, o);
    // An index outside the categories counts as missing.
    if (i < 0 || i >= n || j < 0 || j >= n || j >= nb) continue;
    counts[static_cast<long>(i) * n + j] += 1;
    rowtotals[i] += 1;
  }
}

int stathyp_counts(int T, int n, const double* pairs, double* P, double* contrib, double* chi2, int* df) {
  const long cells = static_cast<long>(n) * n;
  std::vector<double> pooled(static_cast<size_t>(cells), 0.0), rows(static_cast<size_t>(n), 0.0);
  for (int t = 0; t + 1 < T; ++t)
    for (long c = 0; c < cells; ++c) pooled[static_cast<size_t>(c)] += pairs[t * cells + c];
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) rows[static_cast<size_t>(i)] += pooled[static_cast<size_t>(i * n + j)];
  // The worst finding wins. The -2 is assigned unconditionally, while -1 replaces only a result of
  // 1, so a later small cell cannot hide a state without transitions.
  int result = 1;
  for (int i = 0; i < n; ++i) {
    if (rows[static_cast<size_t>(i)] == 0) result = -2;
    for (int j = 0; j < n; ++j) {
      const double c = pooled[static_cast<size_t>(i * n + j)];
      P[i * n + j] = rows[static_cast<size_t>(i)] > 0 ? c / rows[static_cast<size_t>(i)] : 0.0;
      if (c < 5 && result == 1) result = -1;
    }
  }
  std::fill(contrib, contrib + cells, 0.0);
  double x2 = 0;
  for (int t = 0; t + 1 < T; ++t) {
    const double* pc = pairs + t * cells;
    for (int i = 0; i < n; ++i) {
      double ni = 0;
      for (int j = 0; j < n; ++j) ni += pc[i * n + j];
      for (int j = 0; j < n; ++j) {
        const double p = P[i * n + j];
        // A zero here means that the pooled count is zero, so the cell is empty in each table;
        // skipping it avoids 0 / 0 in the division by p.
        if (p == 0) continue;
        // A table in which state i has no transitions adds nothing, since d is multiplied by ni =
        // 0; the branch only avoids dividing by zero.
        const double q = ni > 0 ? pc[i * n + j] / ni : pc[i * n + j];
        const double d = ni * (q - p) * (q - p) / p;
        contrib[i * n + j] += d;
        x2 += d;
      }
    }
  }
  *chi2 = x2;
  // T - 1 transition tables compared with their pool: T - 2 free tables of
  // n (n - 1) free cells each.
  *df = T > 2 ? (T - 2) * (n * n - n) : 0;
  return result;
}

// Absorbing means a diagonal of exactly 1, with no tolerance. For rows (0.5 0.5 0), (0 1 0), (0 0
// 1), state 1 goes to group 1, state 2 to group 0 and state 0 to group 2, so order is 2, 1, 0 with
// *Vc = *Zc = 1. fundam_absorbing and absprob index P by this layout.
void classify_states(int n, const double* P, int* order, int* Vc, int* Zc) {
  std::vector<int> group(static_cast<size_t>(n), 2);
  for (int i = 0; i < n; ++i) {
    if (P[i * n + i] != 1) continue;
    int entered = 0;
    for (int j = 0; j < n; ++j)
      if (P[j * n + i] != 0) ++entered;
    // The count includes the state's own diagonal, so a second non-zero entry in the column is
    // what shows entry from another state.
    group[static_cast<size_t>(i)] = entered >= 2 ? 1 : 0;
  }
  int k = 0;
  *Vc = *Zc = 0;
  for (int g = 0; g <= 2; ++g)
    for (int i = 0; i < n; ++i)
      if (group[static_cast<size_t>(i)] == g) {
        order[k++] = i;
        if (g == 0) ++*Vc;
        if (g == 1) ++*Zc;
      }
}

// Rows and columns move together, so P still describes the same chain. Both P and names are read
// from copies, because a permutation done in place would overwrite entries still needed.
void reorder_states(int n, double* P, char* names, const int* order) {
  std::vector<double> old(P, P + static_cast<long>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) P[i * n + j] = old[static_cast<size_t>(order[i] * n + order[j])];
  if (names) {
    std::vector<char> keep(names, names + 13L * n);
    for (int i = 0; i < n; ++i) std::memcpy(names + 13 * i, keep.data() + 13 * order[i], 13);
  }
}

// The matrix is also repacked from stride *n to stride m. Ascending order matters, as each write
// lands before the elements still to be read: with *n = 3 and d = 1, element 4 moves to 0 and
// element 8 to 3. A d below 1 or above *n changes nothing.
void delete_first_states(int* n, int d, double* P, char* names) {
  const int m = *n - d;
  if (d <= 0 || m < 0) return;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) P[i * m + j] = P[(i + d) * *n + (j + d)];
  if (names) std::memmove(names, names + 13 * d, 13 * static_cast<size_t>(m));
  *n = m;
}

void matmul(int n, const double* A, const double* B, double* C) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int l = 0; l < n; ++l) s += A[i * n + l] * B[l * n + j];
      C[i * n + j] = s;
    }
}

void matpow(int n, const double* P, int k, double* R) {
  const long cells = static_cast<long>(n) * n;
  std::copy(P, P + cells, R);
  // The product needs its own buffer because matmul reads its inputs while writing C. For k of 1
  // or less the loop is skipped and R is simply P.
  std::vector<double> t(static_cast<size_t>(cells));
  for (int s = 1; s < k; ++s) {
    matmul(n, R, P, t.data());
    std::copy(t.begin(), t.end(), R);
  }
}

// Keeps A = P^k and M = P^g, so each step raises the exponent by g. A chain that alternates
// between two states never gets equal rows and ends as kLimitNotConverged.
int limit_matrix(int n, const double* P, double* A, double eps, int max_steps, int (*poll)(), int* steps) {
  const long cells = static_cast<long>(n) * n;
  std::vector<double> M(P, P + cells), t(static_cast<size_t>(cells));
  std::copy(P, P + cells, A);
  int k = 1, g = 1, h = 10;
  // Stopping rule: every row of A within eps of its first row.
  for (int step = 1; step <= max_steps; ++step) {
    matmul(n, M.data(), A, t.data());
    std::copy(t.begin(), t.end(), A);
    k += g;
    *steps = k;
    bool same = true;
    // Rows are compared with row 0 only, so two other rows may differ from each other by up to 2
    // eps. With one state there is nothing to compare and the first step converges.
    for (int i = 1; i < n && same; ++i)
      for (int j = 0; j < n && same; ++j)
        if (std::fabs(A[i * n + j] - A[j]) > eps) same = false;
    if (same) return kLimitConverged;
    // M, h and g must change together. The exponent goes from 1 to 10 by ones; then M becomes P^2,
    // h becomes 30 and g 2, so ten steps by twos reach 30, and ten by threes reach 60.
    if (k >= h) {
      matmul(n, P, M.data(), t.data());
      M = t;
      h += 10 * g + 10;
      ++g;
    }
    if (poll && poll()) return kLimitStopped;
  }
  return kLimitNotConverged;
}

int regular_pattern(int n, const double* P) {
  if (n < 1) return 0;
  // Levels of a breadth-first search from state 0, forwards and backwards:
  // every state must be reached both ways.
  auto levels = [&](bool forward, std::vector<int>& level) {
    // A level of -1 marks a state not reached yet, so each state enters the queue at most once and
    // the queue length at the end is the number of states reached.
    level.assign(static_cast<size_t>(n), -1);
    std::vector<int> queue(1, 0);
    level[0] = 0;
    for (size_t q = 0; q < queue.size(); ++q) {
      const int i = queue[q];
      for (int j = 0; j < n; ++j) {
        const double p = forward ? P[i * n + j] : P[j * n + i];
        if (p != 0 && level[static_cast<size_t>(j)] < 0) {
          level[static_cast<size_t>(j)] = level[static_cast<size_t>(i)] + 1;
          queue.push_back(j);
        }
      }
    }
    return static_cast<int>(queue.size()) == n;
  };
  std::vector<int> level, back;
  // The backward search only proves that state 0 can be reached from everywhere; the period below
  // uses the forward levels.
  if (!levels(false, back) || !levels(true, level)) return 0;
  // The period of an irreducible chain is the greatest common divisor of
  // level(i) + 1 - level(j) over its transitions i -> j.
  int period = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (P[i * n + j] != 0) {
        // Euclid's algorithm folds each difference into period, where a start of 0 takes over the
        // first non-zero one. Two states that only swap have levels 0 and 1 and give 0 and 2, so
        // the period is 2 and the result 0; a self-loop on state 0 adds a 1 and makes the result
        // 1.
        int d = std::abs(level[static_cast<size_t>(i)] + 1 - level[static_cast<size_t>(j)]);
        int a = period;
        while (d) {
          const int r = a % d;
          a = d;
          d = r;
        }
        period = a;
      }
  return period == 1 ? 1 : 0;
}

// On success U lies on and above the diagonal and the multipliers of L below it, with L's unit
// diagonal implied. After kLuSingular, a may be partly factored and perm partly filled, so neither
// can go to luelmf.
void ludatf(double* a, int n, int ia, int* perm, int* ier) {
  *ier = kLuOk;
  std::vector<double> scale(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double big = 0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a[i * ia + j]));
    if (big == 0) {
      *ier = kLuSingular;
      return;
    }
    scale[static_cast<size_t>(i)] = 1 / big;
    perm[i] = i;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double s = a[i * ia + j];
      for (int l = 0; l < i; ++l) s -= a[i * ia + l] * a[l * ia + j];
      a[i * ia + j] = s;
    }
    double big = -1;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      double s = a[i * ia + j];
      for (int l = 0; l < j; ++l) s -= a[i * ia + l] * a[l * ia + j];
      a[i * ia + j] = s;
      // Candidates are judged relative to their row's largest original element: for rows (2,
      // 100000) and (1, 1) the scaled values are 0.00002 and 1, so the second row becomes the
      // pivot although 2 is larger.
      const double scaled = scale[static_cast<size_t>(i)] * std::fabs(s);
      if (scaled > big) {
        big = scaled;
        pivot = i;
      }
    }
    if (pivot != j) {
      // Whole rows are swapped, including multipliers already stored to the left, so that L stays
      // matched to perm; the scale factors must follow their rows as well.
      for (int l = 0; l < n; ++l) std::swap(a[pivot * ia + l], a[j * ia + l]);
      std::swap(scale[static_cast<size_t>(pivot)], scale[static_cast<size_t>(j)]);
      std::swap(perm[pivot], perm[j]);
    }
    // Only an exact zero counts as singular; a tiny pivot left by rounding passes and gives very
    // large results.
    if (a[j * ia + j] == 0) {
      *ier = kLuSingular;
      return;
    }
    for (int i = j + 1; i < n; ++i) a[i * ia + j] /= a[j * ia + j];
  }
}

void luelmf(const double* lu, int n, int ia, const int* perm, double* b) {
  // The forward pass picks b in pivot order, so its results go to y; writing them into b could
  // destroy entries that a later row still has to fetch through perm.
  std::vector<double> y(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double s = b[perm[i]];
    for (int l = 0; l < i; ++l) s -= lu[i * ia + l] * y[static_cast<size_t>(l)];
    y[static_cast<size_t>(i)] = s;
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = y[static_cast<size_t>(i)];
    for (int l = i + 1; l < n; ++l) s -= lu[i * ia + l] * b[l];
    b[i] = s / lu[i * ia + i];
  }
}

// The factors overwrite a, which is factored once for all m columns. If it is singular, b is left
// as it was passed in.
void leqt1f(double* a, int m, int n, int ia, double* b, int ib, int* ier) {
  std::vector<int> perm(static_cast<size_t>(n));
  ludatf(a, n, ia, perm.data(), ier);
  if (*ier != kLuOk) return;
  std::vector<double> col(static_cast<size_t>(n));
  for (int c = 0; c < m; ++c) {
    for (int i = 0; i < n; ++i) col[static_cast<size_t>(i)] = b[i * ib + c];
    luelmf(a, n, ia, perm.data(), col.data());
    for (int i = 0; i < n; ++i) b[i * ib + c] = col[static_cast<size_t>(i)];
  }
}

// The result is packed with stride n whatever ia is. When *ier reports a singular matrix, ainv
// still holds the identity and must not be used as an inverse.
void linv1f(const double* a, int n, int ia, double* ainv, int* ier) {
  std::vector<double> work(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      work[static_cast<size_t>(i * n + j)] = a[i * ia + j];
      ainv[i * n + j] = i == j ? 1.0 : 0.0;
    }
  leqt1f(work.data(), n, n, n, ainv, n, ier);
}

// The first s states must be the absorbing ones, as classify_states and reorder_states arrange
// them. One remaining state that stays with probability 0.5 gives N = 1 / 0.5 = 2 and variance (2
// * 2 - 1) * 2 - 4 = 2.
int fundam_absorbing(int n, int s, const double* P, double* N, double* S) {
  const int m = n - s;
  if (m < 1) return -1;
  std::vector<double> a(static_cast<size_t>(m) * m);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) a[static_cast<size_t>(i * m + j)] = (i == j ? 1.0 : 0.0) - P[(i + s) * n + (j + s)];
  int ier = 0;
  linv1f(a.data(), m, m, N, &ier);
  if (ier == kLuSingular) return -1;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      const double nij = N[i * m + j];
      const double r = (2 * N[j * m + j] - 1) * nij - nij * nij;
      // Rounding can push a variance that should be zero slightly below it, which would make sqrt
      // return NaN.
      S[i * m + j] = r > 0 ? std::sqrt(r) : 0.0;
    }
  return 1;
}

int fundam_regular(int n, const double* P, const double* A, double* Z) {
  std::vector<double> a(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      a[static_cast<size_t>(i * n + j)] = (i == j ? 1.0 : 0.0) - P[i * n + j] + A[i * n + j];
  int ier = 0;
  linv1f(a.data(), n, n, Z, &ier);
  return ier == kLuSingular ? -1 : 1;
}

void abstime(int m, const double* N, double* t, double* sd) {
  for (int i = 0; i < m; ++i) {
    double s = 0;
    for (int j = 0; j < m; ++j) s += N[i * m + j];
    t[i] = s;
  }
  // This needs a second loop because each variance uses the whole of t. With N = 2 for a single
  // state, t is 2 and the variance (4 - 1) * 2 - 4 = 2.
  for (int i = 0; i < m; ++i) {
    double s = 0;
    for (int j = 0; j < m; ++j) s += (2 * N[i * m + j] - (i == j ? 1.0 : 0.0)) * t[j];
    const double r = s - t[i] * t[i];
    sd[i] = r > 0 ? std::sqrt(r) : 0.0;
  }
}

// Expects the order V, Z, others: rows of R start at s = v + z and its columns at v. The first v
// states are left out because no other state enters them.
void absprob(int n, int v, int z, const double* P, const double* N, double* B) {
  const int s = v + z, m = n - s;
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < z; ++c) {
      double sum = 0;
      for (int l = 0; l < m; ++l) sum += N[i * m + l] * P[(l + s) * n + (v + c)];
      B[i * z + c] = sum;
    }
}

void firsthit(int n, const double* Z, const double* pi, double* M, double* S) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // A state with limiting probability 0 has no finite formula here, so its column of M is set
      // to 0, and its deviations then come out as 0.
      if (pi[j] == 0) M[i * n + j] = 0;
      else M[i * n + j] = i == j ? 1 / pi[j] : (Z[j * n + j] - Z[i * n + j]) / pi[j];
    }
  // Second moments W = M (2 Zdg D - I) + 2 (Z M - E (Z M)dg).
  std::vector<double> zm(static_cast<size_t>(n) * n);
  matmul(n, Z, M, zm.data());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double d = pi[j] != 0 ? 2 * Z[j * n + j] / pi[j] - 1 : -1;
      const double w = M[i * n + j] * d + 2 * (zm[static_cast<size_t>(i * n + j)] - zm[static_cast<size_t>(j * n + j)]);
      const double r = w - M[i * n + j] * M[i * n + j];
      // A negative variance is stored as it is instead of a root, so a negative entry in S is not
      // a standard deviation. With two states and all probabilities 0.5, Z is I, M is 2 throughout
      // and each variance is 2 * 3 - 4 = 2.
      S[i * n + j] = r >= 0 ? std::sqrt(r) : r;
    }
}

void visit_cov(int n, const double* Z, const double* pi, double* C) {
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k)
      C[j * n + k] = pi[k] * Z[k * n + j] + pi[j] * Z[j * n + k] - pi[j] * pi[k] - (j == k ? pi[j] : 0.0);
}

void visit_cor(int n, const double* C, double* R) {
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < n; ++k) {
      const double p = C[j * n + j] * C[k * n + k];
      // 9999 lies outside the range of a correlation, so callers can tell it from a result; it
      // appears, for instance, when a state's variance is 0.
      R[j * n + k] = p > 0 ? C[j * n + k] / std::sqrt(p) : 9999;
    }
}

void sojourn(int n, const double* P, double* mean, double* sd) {
  for (int j = 0; j < n; ++j) {
    const double p = P[j * n + j];
    // Tested first because 1 - p would be zero. For other states the mean is at least 1, so a mean
    // of 0 marks an absorbing state.
    if (p == 1) {
      mean[j] = sd[j] = 0;
      continue;
    }
    mean[j] = 1 / (1 - p);
    sd[j] = std::sqrt(p / ((1 - p) * (1 - p)));
  }
}

void persistence(int n, const double* P, const double* pi, double* first, double* second) {
  double a = 0, b = 0;
  for (int j = 0; j < n; ++j) {
    a += pi[j] * P[j * n + j];
    b += P[j * n + j];
  }
  *first = 1 - a;
  *second = n > 1 ? (b - 1) / (n - 1) : 0.0;
}

// classerv: nearest-centre iterations, the correlation ratio, and the
// initial partitions of objects from category variables in time order.
#include "multivariate/classerv.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <cstdio>
#include <cstring>

#include "database/_alloc.h"
#include "database/common4.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/globals.h"
#include "transform/etalon.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

int cluster_pass(const double* x, const unsigned char* use, int no, int q, int k, double* centres, int* sizes,
                 double* sums, int* assign) {
  std::fill(sizes, sizes + k, 0);
  std::fill(sums, sums + static_cast<long>(k) * q, 0.0);
  for (int o = 0; o < no; ++o) {
    if (!use[o]) {
      assign[o] = kNoClass;
      continue;
    }
    const double* xo = x + static_cast<long>(o) * q;
    double best = 1e60;
    int at = 0;
    for (int j = 0; j < k; ++j) {
      const double* c = centres + static_cast<long>(j) * q;
      double d = 0;
      for (int v = 0; v < q; ++v) d += (xo[v] - c[v]) * (xo[v] - c[v]);
      if (d < best) {
        best = d;
        at = j;
      }
    }
    assign[o] = at;
    ++sizes[at];
    double* s = sums + static_cast<long>(at) * q;
    for (int v = 0; v < q; ++v) s[v] += xo[v];
  }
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

namespace {
// After a message: 0 when the user left (F10 or a hot key, or Esc when
// leave_on_esc), else `stay`.
int after_message(int stay, bool leave_on_esc) {
  const int r = ifsmth(-1, " ");
  if (r == 0 && (!IND4 || leave_on_esc)) return 0;
  return stay;
}
}  // namespace

int autocls(int q, int* k, const int* vars, int* sizes, int* members, int* classOf) {
  if (q > 12) {
    warn(lex(409));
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
    warn(lex(16));
    return ifsmth(-1, "space") ? -1 : 0;
  }
  int n = etalon(q, vars, counts.get(), reps.get());
  if (n == -2) {
    warn(lex(268));
    ifsmth(-1, " ");
    return -1;
  }
  if (n <= 0) return n;
  const int c0 = std::max(1, (65 - 5 * q) / 2);
  for (int i = 0; i < n; ++i) pattern_line(q, vars, reps[i], counts[i], c0, &list[static_cast<size_t>(i) * 80]);
  std::string header = std::string(lex(269)) + " " + lex(270);
  header.resize(static_cast<size_t>(5 * q + 9), ' ');
  header += "%";
  // The patterns still in the list: their indices into counts and reps.
  TrackedArray<int> left(kMaxPatterns, "classerv", __LINE__);
  if (!left) {
    warn(lex(16));
    return ifsmth(-1, "space") ? -1 : 0;
  }
  for (int i = 0; i < n; ++i) left[i] = i;
  int remaining = n, made = 0, listed = 0;
  for (int c = 0; c < wanted && remaining > 0; ++c) {
    workarea_set();
    char help[200];
    std::snprintf(help, sizeof help, "%s %d%s", lex(410), c + 1, lex(411));
    online_help(help);
    const int r = remaining >= 21 ? 3 : (21 - remaining) / 2 + 3;
    d_write(SCR, header.c_str(), r - 1, c0);
    TrackedArray<char> shown(static_cast<size_t>(remaining) * 80, "classerv", __LINE__);
    if (!shown) {
      warn(lex(16));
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
    if (remaining == 0 && c + 1 < wanted) warn1(lex(413), 3);
  }
  // Every object joins the class of its most similar first object.
  const char* label = lex(50);
  d_write(SCR, label, 23, 30);
  const int col = 31 + static_cast<int>(std::strlen(label));
  online_help(lex(31));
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
  if (extra) warn1(lex(158), 4);
  *k = made + (extra ? 1 : 0);
  fill_members(classOf, NO, *k, sizes, members);
  return 1;
}

// Decision tree (command 12): engines of the chain, the lift criterion and
// the predictor combinations.
#include "multivariate/determ_a.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "database/_alloc.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/globals.h"
#include "tables/table.h"
#include "ui/messages.h"

namespace {

// Category index of var at obj, or IMISVAL when missing, past the
// variable's objects or outside its categories.
int cat_at(int var, int obj) {
  if (obj < 0 || obj >= static_cast<int>(V[var]->nval)) return IMISVAL;
  const int c = get_ival(var, obj);
  if (c < 0 || c >= V[var]->U.Q.grd) return IMISVAL;
  return c;
}

void put(uint16_t* line, int width, int col, int ch, int attr) {
  if (col < 0 || col >= width) return;
  line[col] = static_cast<uint16_t>((ch & 0xFF) | (attr << 8));
}

}  // namespace

int dtree_filter(int* node, int m, int var, int cat) {
  int kept = 0;
  for (int i = 0; i < m; ++i)
    if (cat_at(var, node[i]) == cat) node[kept++] = node[i];
  return kept;
}

void dtree_count(const int* node, int m, int var, int* counts) {
  const int g = V[var]->U.Q.grd;
  std::fill(counts, counts + g, 0);
  for (int i = 0; i < m; ++i) {
    const int c = cat_at(var, node[i]);
    if (c != IMISVAL) ++counts[c];
  }
}

int lamba(int target, int tcat, const int16_t* chain_vars, const int16_t* chain_cats, int k, int ncand,
          const int16_t* cand, int16_t* out_cat, double* out_lift) {
  online_help(lex(23));
  const int n = V[target]->U.Q.grd;
  int mgr = 1;
  for (int i = 0; i < ncand; ++i) mgr = std::max(mgr, V[cand[i]]->U.Q.grd);
  for (;;) {
    TrackedArray<double> tab(static_cast<size_t>(mgr) * n, "determ_a", __LINE__);
    TrackedArray<double> rm(mgr, "determ_a", __LINE__);
    TrackedArray<double> cm(n, "determ_a", __LINE__);
    if (!tab || !rm || !cm) {
      tab.reset();
      rm.reset();
      cm.reset();
      warn(lex(16));
      if (ifsmth(-1, "space") == 0) return -2;
      continue;
    }
    int best = -1;
    double best_lift = 0;
    double best_count = -1;
    int best_cat = 0;
    for (int i = 0; i < ncand; ++i) {
      const int p = cand[i];
      const int g = V[p]->U.Q.grd;
      compcont(p, target, k + 2, chain_vars, chain_cats, tab.get());
      double total = 0;
      comp_margs(tab.get(), g, n, rm.get(), cm.get(), &total);
      if (total <= 0 || cm[tcat] <= 0) continue;
      const double base = cm[tcat] / total;
      for (int j = 0; j < g; ++j) {
        if (rm[j] <= 0) continue;
        const double njt = tab[static_cast<size_t>(j) * n + tcat];
        const double lift = njt / rm[j] - base;
        if (best < 0 || lift > best_lift || (lift == best_lift && njt > best_count)) {
          best = p;
          best_lift = lift;
          best_count = njt;
          best_cat = j;
        }
      }
    }
    if (best >= 0) {
      *out_cat = static_cast<int16_t>(best_cat);
      *out_lift = best_lift;
    }
    return best;
  }
}

void form_derevo(uint16_t* lines, int width, int var, const int* counts, int g, int r, int display, int m,
                 int is_target) {
  const int w = display == 1 ? 8 : 5;
  uint16_t* bracket = lines;
  uint16_t* names = lines + width;
  uint16_t* values = lines + 2 * width;
  for (int c = 0; c < 3 * width; ++c) lines[c] = static_cast<uint16_t>(' ' | (0x71 << 8));
  const int s = std::max(0, r - w * (g - 1));
  put(bracket, width, s + 1, CORNLUP, 0x71);
  const int end = s + 3 + w * (g - 1);
  for (int c = s + 2; c < end; ++c) put(bracket, width, c, HBAR, 0x71);
  put(bracket, width, end, CORNRUP, 0x71);
  for (int k = 1; k <= g - 2; ++k) put(bracket, width, s + 3 + w * k, JOINDN, 0x71);
  if (!is_target && r < width - 3) put(bracket, width, r + 2, JOINUP, 0x71);
  const char* cnm = V[var]->U.Q.cnm;
  for (int k = 0; k < g; ++k) {
    const int at = s + w * k;
    char name[5];
    std::snprintf(name, sizeof name, "%-4.4s", cnm + 13 * k);
    char value[16] = "";
    if (display == 1) {
      // A share of the node; an empty node has none to show.
      if (m > 0) std::snprintf(value, sizeof value, "%7.5f", static_cast<double>(counts[k]) / m);
    } else {
      std::snprintf(value, sizeof value, "%4d ", counts[k]);
    }
    for (int c = 0; c < w; ++c) {
      const int attr = c < w - 1 ? 0x17 : 0x71;
      const char nc = c < 4 ? name[c] : ' ';
      const char vc = c < static_cast<int>(std::strlen(value)) && c < w - 1 ? value[c] : ' ';
      put(names, width, at + c, nc, attr);
      put(values, width, at + c, vc, attr);
    }
  }
}

int dtree_patterns(int target, int k, const int16_t* preds, Patterns* p, bool (*poll)(int obj)) {
  const int n = V[target]->U.Q.grd;
  int room = NO <= 30 ? NO : NO / 10;
  room = std::max(room, 1);
  p->count = 0;
  p->first = TrackedArray<int>(room, "determ_a", __LINE__);
  if (!p->first) return -1;
  auto same = [&](int a, int b) {
    for (int i = 0; i < k; ++i)
      if (cat_at(preds[i], a) != cat_at(preds[i], b)) return false;
    return true;
  };
  auto find = [&](int obj) {
    for (int q = 0; q < p->count; ++q)
      if (same(p->first[q], obj)) return q;
    return -1;
  };
  for (int j = 0; j < NO; ++j) {
    if (poll && !poll(j)) return 0;
    if (find(j) >= 0) continue;
    if (p->count == room) {
      TrackedArray<int> more(static_cast<size_t>(room) * 2, "determ_a", __LINE__);
      if (!more) return -1;
      std::copy(p->first.get(), p->first.get() + room, more.get());
      p->first = std::move(more);
      room *= 2;
    }
    p->first[p->count++] = j;
  }
  p->size = TrackedArray<int>(p->count, "determ_a", __LINE__);
  p->bytcat = TrackedArray<int>(static_cast<size_t>(p->count) * n, "determ_a", __LINE__);
  p->best = TrackedArray<int>(n, "determ_a", __LINE__);
  p->bestp = TrackedArray<int>(n, "determ_a", __LINE__);
  p->occurs = TrackedArray<int>(n, "determ_a", __LINE__);
  if (!p->size || !p->bytcat || !p->best || !p->bestp || !p->occurs) return -1;
  for (int j = 0; j < NO; ++j) {
    if (poll && !poll(j)) return 0;
    const int q = find(j);
    if (q < 0) continue;
    ++p->size[q];
    // An object without a target category counts in its pattern only.
    const int c = cat_at(target, j);
    if (c != IMISVAL) ++p->bytcat[static_cast<size_t>(q) * n + c];
  }
  for (int c = 0; c < n; ++c) {
    p->best[c] = 0;
    p->bestp[c] = -1;
    p->occurs[c] = 0;
    for (int q = 0; q < p->count; ++q) {
      const int v = p->bytcat[static_cast<size_t>(q) * n + c];
      if (v > 0) ++p->occurs[c];
      if (v > p->best[c]) {
        p->best[c] = v;
        p->bestp[c] = q;
      }
    }
  }
  return 1;
}

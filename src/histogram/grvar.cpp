// grvar: the grouping a histogram shows, kept as a new variable.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "database/param.h"
#include "histogram/hist.h"
#include "shell/globals.h"

namespace {

// Turns the grouping on the screen into a new variable. maincred checks for a free slot and a
// usable name, then builds one of three kinds: classes of a continuous variable, normal scores of
// the categories, or the categories in their shown order. The descriptor is filled completely
// before it enters V, and new_regist gets its index before NV grows, so a failed attempt leaves
// the variable list as it was; drop releases what was allocated up to then.
bool name_chars_ok(const char* name) {
  const size_t n = std::strlen(name);
  if (n == 0 || n > 8) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    if (!((ch >= '0' && ch <= 'z') || ch == 31)) return false;
  }
  return valid_varname(name) != 0;
}

// A new descriptor with its own note; null when memory is short.
VARREF* new_descriptor(const char* name, bool cont, int k, const std::string& note) {
  auto* v = static_cast<VARREF*>(_calloc(1, sizeof(VARREF), "grvar", __LINE__));
  if (!v) return nullptr;
  // The extra zeroed byte ends the note, since memcpy copies no terminator.
  v->inf = static_cast<char*>(_calloc(note.size() + 1, 1, "grvar", __LINE__));
  if (!v->inf) {
    _free(v, "grvar", __LINE__);
    return nullptr;
  }
  std::memcpy(v->inf, note.data(), note.size());
  std::snprintf(v->name, sizeof v->name, "%s", name);
  if (cont) {
    std::strcpy(v->scale, "con");
    std::snprintf(v->miss, sizeof v->miss, "%.3f", DMISVAL);
    return v;
  }
  std::strcpy(v->scale, "ord");
  std::snprintf(v->miss, sizeof v->miss, "%d", IMISVAL);
  v->U.Q.grd = k;
  v->U.Q.freq = static_cast<double*>(_calloc(k, sizeof(double), "grvar", __LINE__));
  v->U.Q.z = static_cast<int*>(_calloc(k, sizeof(int), "grvar", __LINE__));
  v->U.Q.cnm = static_cast<char*>(_calloc(k, 13, "grvar", __LINE__));
  std::snprintf(v->U.Q.dep, sizeof v->U.Q.dep, "%s", lex(Lx::none));
  std::snprintf(v->U.Q.indep, sizeof v->U.Q.indep, "%s", lex(Lx::none));
  return v;
}

void drop(VARREF* v) {
  if (!v) return;
  if (is_continuous(v)) {
    _free(v->U.C.ptr, "grvar", __LINE__);
  } else {
    _free(v->U.Q.ptr, "grvar", __LINE__);
    _free(v->U.Q.freq, "grvar", __LINE__);
    _free(v->U.Q.z, "grvar", __LINE__);
    _free(v->U.Q.cnm, "grvar", __LINE__);
  }
  _free(v->inf, "grvar", __LINE__);
  _free(v, "grvar", __LINE__);
}

// A new category variable of k categories with room for nobj values;
// nullptr (nothing left behind) when memory is refused.
VARREF* new_category_variable(const char* name, int k, const std::string& note, int nobj) {
  VARREF* v = new_descriptor(name, false, k, note);
  // new_descriptor returns even when one of these arrays was refused, so they are tested here
  // together.
  if (!v || !v->U.Q.freq || !v->U.Q.z || !v->U.Q.cnm) {
    drop(v);
    return nullptr;
  }
  // At least one element is requested, so a null pointer means lack of memory and not an empty
  // variable.
  v->U.Q.ptr = static_cast<int*>(_calloc(std::max(nobj, 1), sizeof(int), "grvar", __LINE__));
  if (!v->U.Q.ptr) {
    drop(v);
    return nullptr;
  }
  return v;
}

}  // namespace

// Returns 0 when the variable was added, 1 for a bad or taken name, 2 when the list is full, 3
// when memory is short and 4 for too many objects.
int maincred(const HistChart& c, const char* name) {
  if (NV >= kMaxActive) return 2;
  if (!name || !name_chars_ok(name) || searchname(name) >= 0) return 1;
  const HistVar& h = c.v[0];
  const VARREF* src = V[h.var];
  const int nobj = static_cast<int>(src->nval);
  const int k = c.k;
  const std::string from = std::string(" ") + src->name;
  VARREF* v = nullptr;
  if (h.cont) {
    // The classes as an ordinal variable, M1 the lowest.
    v = new_category_variable(name, k, std::string(lex(Lx::classes_of_continuous_variable)) + from, nobj);
    if (!v) return 3;
    for (int j = 0; j < k; ++j) {
      std::snprintf(v->U.Q.cnm + 13 * j, 13, "M%d", j + 1);
      v->U.Q.z[j] = j;
      v->U.Q.freq[j] = h.n > 0 ? h.counts[j] / h.n : 0;
    }
    for (int i = 0; i < nobj; ++i) {
      const int cl = h.cls[i];
      v->U.Q.ptr[i] = cl < 0 ? IMISVAL : cl;
      if (cl < 0) ++v->nmis;
    }
  } else {
    const int* order = shown_order(c);
    std::vector<int> position(static_cast<size_t>(k), -1);
    // The inverse of order: with order 2, 0, 1 category 2 gets position 0, category 0 position 1
    // and category 1 position 2.
    for (int p = 0; p < k; ++p) position[order[p]] = p;
    if (c.normal) {
      if (nobj > kMaxObjects) return 4;
      // Normal scores of the positions.
      double m, s;
      curve_moments(c, &m, &s);
      v = new_descriptor(name, true, 0, std::string(lex(Lx::normal_scores_of_categories)) + from);
      if (!v) return 3;
      v->U.C.ptr = static_cast<double*>(_calloc(std::max(nobj, 1), sizeof(double), "grvar", __LINE__));
      if (!v->U.C.ptr) {
        drop(v);
        return 3;
      }
      // Positions count from 1, as in cat_moments. With m = 3 and s = 1.25 the fifth position
      // scores (5 - 3) / 1.25 = 1.6; without spread everything scores 0.
      auto score = [&](int p) { return s > 0 ? (p + 1 - m) / s : 0.0; };
      for (int i = 0; i < nobj; ++i) {
        const int cat = get_ival(h.var, i);
        if (cat < 0 || cat >= k) {
          v->U.C.ptr[i] = DMISVAL;
          ++v->nmis;
        } else {
          v->U.C.ptr[i] = score(position[cat]);
        }
      }
      int first = -1, last = -1;
      double n = 0, sum = 0;
      for (int p = 0; p < k; ++p) {
        const double cnt = h.counts[order[p]];
        if (cnt > 0) {
          if (first < 0) first = p;
          last = p;
        }
        n += cnt;
        sum += cnt * score(p);
      }
      // Scores rise with the position, so the first and last positions that hold counts give the
      // extremes.
      v->U.C.min = first >= 0 ? score(first) : 0;
      v->U.C.max = last >= 0 ? score(last) : 0;
      v->U.C.mean = n > 0 ? sum / n : 0;
      double q = 0;
      for (int p = 0; p < k; ++p) q += h.counts[order[p]] * (score(p) - v->U.C.mean) * (score(p) - v->U.C.mean);
      const bool computed = c.orders_done && c.order_mode != 0;
      // curve_moments divides by n, so q comes out close to n: a computed order gives a deviation
      // of about 1, while with 50 objects the coded order gives the root of 50/49, about 1.01.
      const double div = computed ? n : n - 1;
      v->U.C.stdev = q > 0 && div > 0 ? std::sqrt(q / div) : 0;
    } else {
      // The categories in the shown order.
      v = new_category_variable(name, k, std::string(lex(Lx::categories_in_new_order)) + from, nobj);
      if (!v) return 3;
      for (int p = 0; p < k; ++p) {
        std::memcpy(v->U.Q.cnm + 13 * p, src->U.Q.cnm + 13 * order[p], 13);
        v->U.Q.z[p] = src->U.Q.z[order[p]];
        v->U.Q.freq[p] = src->U.Q.freq[order[p]];
      }
      for (int i = 0; i < nobj; ++i) {
        const int cat = get_ival(h.var, i);
        // A value outside 0 to k - 1 has no entry in position, so it must be caught before the
        // lookup.
        const bool missing = cat < 0 || cat >= k;
        v->U.Q.ptr[i] = missing ? IMISVAL : position[cat];
        if (missing) ++v->nmis;
      }
    }
  }
  v->nval = static_cast<unsigned>(nobj);
  V[NV] = v;
  new_regist(NV);
  ++NV;
  return 0;
}

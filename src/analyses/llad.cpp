// llad: the model record of the log-linear workbench, the marginal tables
// of its configurations, the configuration and effect lists, and the
// pairwise independence screening.
#include "analyses/llad.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/_alloc.h"
#include "database/globals.h"
#include "database/param.h"
#include "numerics/distr.h"
#include "ui/primit1.h"

namespace {

// Counts objects into contingency tables indexed by variable masks, and keeps the lists of
// configurations, effects and variable pairs built on those masks. LlaTable is the state shared by
// nearly all of it: alloc_lla_arrays sizes its lists, init_pairs and find_order_configurations
// fill them, and make_free_conf releases everything. Tables are counted on demand by count_into,
// either from the objects or by collapsing the full table that def_matr_size stores. Pair
// screening reads the objects itself and leaves a code that str_adv turns into a marked label.
constexpr const char* kModule = "llad";

// Asks for at least one element, so a null result means a failed allocation even when n is 0, as
// for the pairs of a single variable.
template <class T>
T* take(long n) {
  return static_cast<T*>(_calloc(static_cast<size_t>(n > 0 ? n : 1), sizeof(T), kModule, __LINE__));
}
template <class T>
void drop(T*& p) {
  if (p) _free(p, kModule, __LINE__);
  p = nullptr;
}

// Count the observed table over mask into out (cells entries). Objects
// missing on any model variable are left out, so all margins agree with
// the full table. The full table is summed when it is there and has fewer
// cells than there are objects; otherwise the objects are read.
// 0 done, -3 a failed read from disk.
int count_into(const LlaTable& t, uint16_t mask, uint16_t* out, long cells, bool full_if_smaller_than_half) {
  std::memset(out, 0, static_cast<size_t>(cells) * sizeof(uint16_t));
  long stride[kLlaMaxVars];
  lla_strides(t, mask, stride);
  // The full mask must go to the objects: when def_matr_size builds the full table, out is
  // t.full.obs itself, which would otherwise be summed from itself.
  const uint16_t full = lla_full_mask(t.m);
  // With 1000 objects and a full table of 600 cells, the flag decides: without it the table is
  // summed (600 < 1000), with it the objects are read (600 is not below 500).
  const long limit = full_if_smaller_than_half ? t.n / 2 : t.n;
  if (mask != full && t.full.obs && t.full.cells < limit) {
    int c[kLlaMaxVars] = {};
    long idx = 0;
    // The counters c run like an odometer with the first variable fastest, and idx follows.
    // Variables outside the mask have stride 0, so their categories collapse. For categories 2 and
    // 3 with only the second variable in the mask, cells 0 to 5 go to idx 0, 0, 1, 1, 2, 2.
    for (long cell = 0; cell < t.full.cells; ++cell) {
      out[idx] = static_cast<uint16_t>(out[idx] + t.full.obs[cell]);
      for (int k = 0; k < t.m; ++k) {
        idx += stride[k];
        if (++c[k] < t.v[k].g) break;
        idx -= stride[k] * t.v[k].g;
        c[k] = 0;
      }
    }
    return 0;
  }
  // Cleared first, so that the check after the loop reports only failures of this pass.
  clear_disk_failure();
  for (int obj = 0; obj < t.n; ++obj) {
    long idx = 0;
    bool missing = false;
    for (int k = 0; k < t.m; ++k) {
      const int x = cat_value(t.v[k].var, obj);
      if (x == IMISVAL) {
        missing = true;
        break;
      }
      idx += x * stride[k];
    }
    if (!missing) out[idx] = static_cast<uint16_t>(out[idx] + 1);
  }
  return disk_read_failed() ? -3 : 0;
}

int zeros(const uint16_t* a, long n) {
  int z = 0;
  for (long i = 0; i < n; ++i) z += a[i] == 0;
  return z;
}

}  // namespace

// The first variable in the mask varies fastest. Absent variables get stride 0, which lets
// count_into add every variable's term without testing the mask.
void lla_strides(const LlaTable& t, uint16_t mask, long* stride) {
  long s = 1;
  for (int k = 0; k < kLlaMaxVars; ++k) stride[k] = 0;
  for (int k = 0; k < t.m; ++k)
    if (lla_has(t.m, mask, k)) {
      stride[k] = s;
      s *= t.v[k].g;
    }
}

// The limit is exclusive, so callers that accept kLlaMaxCells itself pass one more. Returns 0 for
// an empty mask and -1 at or above the limit, tested after each factor so the product cannot run
// away.
long lla_mask_cells(const LlaTable& t, uint16_t mask, long limit) {
  if (!mask) return 0;
  long cells = 1;
  for (int k = 0; k < t.m; ++k)
    if (lla_has(t.m, mask, k)) {
      cells *= t.v[k].g;
      if (cells >= limit) return -1;
    }
  return cells;
}

// Builds the full table and returns its number of cells; 0 when there are no variables or no
// cells, -1 when there are 32768 cells or more or no memory, -3 after a failed read.
int def_matr_size(LlaTable& t) {
  long cells = 1;
  for (int k = 0; k < t.m; ++k) {
    cells *= t.v[k].g;
    if (cells > 65535 || cells >= 32768) return -1;
  }
  if (t.m == 0 || cells == 0) return 0;
  drop(t.full.obs);
  t.full.mask = lla_full_mask(t.m);
  t.full.cells = static_cast<int>(cells);
  const int r = define_obs_conf(t, t.full);
  if (r < 0) return r == -2 ? 0 : r;
  return t.full.cells;
}

// Returns the number of zero cells, so 0 is a success too; -1 no memory, -2 an empty mask or too
// many cells, -3 a failed read. A nonzero c.cells is taken as already computed and must match
// c.mask.
int define_obs_conf(LlaTable& t, LlaConf& c) {
  if (c.cells == 0) {
    const long cells = lla_mask_cells(t, c.mask, kLlaMaxCells + 1L);
    if (cells <= 0) return -2;
    c.cells = static_cast<int>(cells);
  }
  drop(c.obs);
  c.obs = take<uint16_t>(c.cells);
  if (!c.obs) return -1;
  if (count_into(t, c.mask, c.obs, c.cells, false) < 0) {
    drop(c.obs);
    return -3;
  }
  c.nulls = zeros(c.obs, c.cells);
  return c.nulls;
}

int def1_obs_conf(LlaTable& t, LlaConf& c) { return define_obs_conf(t, c); }

// Sets the size only and counts nothing. Here the limit itself is refused, unlike in
// define_obs_conf.
int def1_conf_size(LlaTable& t, LlaConf& c) {
  const long cells = lla_mask_cells(t, c.mask, kLlaMaxConfCells);
  if (cells <= 0) return -1;
  c.cells = static_cast<int>(cells);
  return c.cells;
}

int def_conf_size(LlaTable& t) {
  if (t.cur < 0 || t.cur >= t.nconf) return -1;
  return def1_conf_size(t, t.conf[t.cur]);
}

// Counts zero cells without keeping the table. The shared t.ibuf is overwritten when it is large
// enough, otherwise a temporary array is used. An empty or oversized mask gives 0, the same as a
// table without zeros; -1 means no memory or a failed read.
int def1_null_numbers(LlaTable& t, uint16_t mask) {
  const long cells = lla_mask_cells(t, mask, kLlaMaxCells + 1L);
  if (cells <= 0) return 0;
  uint16_t* buf = t.ibuf && cells <= t.buf_cells ? t.ibuf : nullptr;
  TrackedArray<uint16_t> own;
  if (!buf) {
    own = TrackedArray<uint16_t>(static_cast<size_t>(cells), kModule, __LINE__);
    if (!own) return -1;
    buf = own.get();
  }
  if (count_into(t, mask, buf, cells, true) < 0) return -1;
  return zeros(buf, cells);
}

// Adds t.pending while keeping two rules: no configuration contains another, and the list runs by
// falling order, then falling mask. Adding ABC to AB, CD removes AB and leaves ABC, CD. t.cur ends
// on the new entry or on the one that already covers it.
int modify_suffconf(LlaTable& t) {
  const uint16_t nm = static_cast<uint16_t>(t.pending & lla_full_mask(t.m));
  if (!nm) return t.nconf;
  // A mask already covered by a configuration adds nothing.
  for (int i = 0; i < t.nconf; ++i)
    if (lla_contains(t.conf[i].mask, nm)) {
      t.cur = i;
      return t.nconf;
    }
  const int order = bitsum(nm);
  int pos = 0;
  while (pos < t.nconf) {
    const int o = bitsum(t.conf[pos].mask);
    if (o > order || (o == order && t.conf[pos].mask > nm)) ++pos;
    else break;
  }
  // Entries contained in the new mask have a lower order, so they all lie
  // after pos: drop them first, then the list has room for the new one.
  int w = pos;
  for (int i = pos; i < t.nconf; ++i) {
    if (lla_contains(nm, t.conf[i].mask)) {
      drop(t.conf[i].obs);
      continue;
    }
    // The copy hands the obs pointer to the lower slot. Slots from nconf on may keep stale copies,
    // so only entries below nconf may be freed.
    t.conf[w++] = t.conf[i];
  }
  t.nconf = w;
  if (t.nconf >= t.conf_cap) return t.nconf;
  for (int i = t.nconf; i > pos; --i) t.conf[i] = t.conf[i - 1];
  // Overwritten without a drop, because a table pointer left in this slot now belongs to an entry
  // that was moved.
  t.conf[pos] = LlaConf{nm, nullptr, 0, 0};
  ++t.nconf;
  t.cur = pos;
  return t.nconf;
}

int find_order_configurations(LlaTable& t) {
  const int count = t.order >= 1 ? acnk(t.order, t.m) : 0;
  if (count <= 0 || count > t.conf_cap) return -1;
  // Must come before nconf is reset, since it walks the list by nconf. The falling masks below
  // give the sequence modify_suffconf relies on.
  free_conf_tables(t);
  t.nconf = 0;
  for (int mask = lla_full_mask(t.m); mask > 0; --mask)
    if (bitsum(static_cast<uint16_t>(mask)) == t.order)
      t.conf[t.nconf++] = LlaConf{static_cast<uint16_t>(mask), nullptr, 0, 0};
  t.cur = 0;
  return 0;
}

// Lists every nonempty subset of mask, highest order first, and returns their number. A larger
// array is obtained before the old one is dropped, so a failed allocation leaves the old list
// intact.
int def_effects(LlaTable& t, uint16_t mask) {
  const int a = bitsum(mask);
  const int count = (1 << a) - 1;
  if (count > t.eff_cap) {
    uint16_t* more = take<uint16_t>(count);
    if (!more) return -1;
    drop(t.eff);
    t.eff = more;
    t.eff_cap = count;
  }
  t.neff = 0;
  for (int order = a; order >= 1; --order)
    for (uint16_t s = mask; s; s = static_cast<uint16_t>((s - 1) & mask))
      if (bitsum(s) == order) t.eff[t.neff++] = s;
  t.cur_eff = 0;
  return t.neff;
}

void delete_conf(LlaTable& t, int i) {
  if (i < 0 || i >= t.nconf) return;
  drop(t.conf[i].obs);
  for (int j = i; j + 1 < t.nconf; ++j) t.conf[j] = t.conf[j + 1];
  --t.nconf;
  if (t.cur >= t.nconf) t.cur = t.nconf > 0 ? t.nconf - 1 : 0;
}

void free_conf_tables(LlaTable& t) {
  for (int i = 0; i < t.nconf; ++i) {
    drop(t.conf[i].obs);
    // Zero makes the next define_obs_conf work out the size again.
    t.conf[i].cells = 0;
    t.conf[i].nulls = 0;
  }
}

// Overwrites the list pointers without freeing them, so earlier arrays must be released first.
// Returns 1, or 0 with all three lists dropped and their capacities at 0.
int alloc_lla_arrays(LlaTable& t) {
  const int m = t.m;
  // The middle binomial coefficient is the largest number of masks of which none contains another,
  // for example 6 for four variables.
  t.conf_cap = acnk(m / 2, m);
  // Room for the effects of a five-variable mask, 31 at most; def_effects enlarges the array for
  // higher orders.
  t.eff_cap = (1 << (m < 5 ? m : 5)) - 1;
  t.npairs = m * (m - 1) / 2;
  t.conf = take<LlaConf>(t.conf_cap);
  t.eff = take<uint16_t>(t.eff_cap);
  t.pairs = take<LlaPair>(t.npairs);
  if (t.conf && t.eff && t.pairs && t.conf_cap > 0) return 1;
  drop(t.conf);
  drop(t.eff);
  drop(t.pairs);
  t.conf_cap = t.eff_cap = t.npairs = 0;
  return 0;
}

void make_free_conf(LlaTable& t) {
  if (t.conf) free_conf_tables(t);
  drop(t.conf);
  drop(t.eff);
  drop(t.pairs);
  drop(t.full.obs);
  drop(t.ibuf);
  drop(t.fbuf);
  drop(t.fitted);
  // The chosen order survives the reset; everything else returns to its defaults.
  const int order = t.order;
  t = LlaTable{};
  t.order = order;
}

void init_pairs(LlaTable& t) {
  int i = 0;
  for (int mask = lla_full_mask(t.m); mask > 0 && i < t.npairs; --mask)
    if (bitsum(static_cast<uint16_t>(mask)) == 2) t.pairs[i++] = LlaPair{static_cast<uint16_t>(mask), kPairUntested, 0};
  t.npairs = i;
}

// Pearson chi-square test of independence for one pair. Objects missing only on other variables
// still count, unlike in count_into. Returns 1 tested, 100 a zero margin, 0 no memory, -1 no pair
// or too many cells, -3 a failed read; pair.code is left as it was on 0 and -3.
int test_undep(LlaTable& t, int i) {
  LlaPair& pair = t.pairs[i];
  int a = -1, b = -1;
  for (int k = 0; k < t.m; ++k)
    if (lla_has(t.m, pair.mask, k)) (a < 0 ? a : b) = k;
  if (a < 0 || b < 0) return -1;
  const int g1 = t.v[a].g, g2 = t.v[b].g;
  const long cells = static_cast<long>(g1) * g2;
  if (cells > kLlaPairMaxCells) {
    pair.code = kPairTooLarge;
    return -1;
  }
  TrackedArray<uint16_t> tab(static_cast<size_t>(cells), kModule, __LINE__);
  TrackedArray<long> rows(static_cast<size_t>(g1), kModule, __LINE__), cols(static_cast<size_t>(g2), kModule, __LINE__);
  if (!tab || !rows || !cols) return 0;
  long n = 0;
  clear_disk_failure();
  for (int obj = 0; obj < t.n; ++obj) {
    const int x = cat_value(t.v[a].var, obj);
    if (x == IMISVAL) continue;
    const int y = cat_value(t.v[b].var, obj);
    if (y == IMISVAL) continue;
    ++tab[static_cast<size_t>(x) + static_cast<size_t>(y) * g1];
    ++rows[x];
    ++cols[y];
    ++n;
  }
  if (disk_read_failed()) return -3;
  // An empty row or column would make an expected value 0 and the division below invalid. This
  // also catches the case of no usable objects, where n is 0.
  for (int r = 0; r < g1; ++r)
    if (!rows[r]) {
      pair.code = kPairZeroMargin;
      pair.p = 0;
      return 100;
    }
  for (int c = 0; c < g2; ++c)
    if (!cols[c]) {
      pair.code = kPairZeroMargin;
      pair.p = 0;
      return 100;
    }
  double x2 = 0;
  for (int r = 0; r < g1; ++r)
    for (int c = 0; c < g2; ++c) {
      // For rows 30, 10 and 10, 30 each margin is 40 and n is 80, so e is 20 everywhere, x2 is 4 *
      // 100 / 20 = 20 and df is 1.
      const double e = static_cast<double>(rows[r]) * cols[c] / n;
      const double d = tab[static_cast<size_t>(r) + static_cast<size_t>(c) * g1] - e;
      x2 += d * d / e;
    }
  const long df = cells - g1 - g2 + 1;
  // A variable with a single category leaves nothing to test.
  if (df < 1) {
    pair.code = -1;
    pair.p = 0;
    return 1;
  }
  double p = 0;
  int ier = 0;
  mdch(x2, static_cast<double>(df), &p, &ier);
  if (ier != kDistrOk && ier != kDistrUnderflow) p = 0;
  pair.p = static_cast<float>(p);
  // p is the probability of a chi-square up to x2, not the tail, so values near 1 speak against
  // independence. The sign of the code gives the direction and 64 the stronger level; str_adv
  // shows positive ones as '-', -2 and -64 as '+', and -1 as blank.
  if (p > 0.95) pair.code = 64;
  else if (p > 0.9) pair.code = 2;
  else if (p >= 0.1) pair.code = -1;
  else if (p >= 0.05) pair.code = -2;
  else pair.code = -64;
  return 1;
}

// Needs 7 bytes in text. The pair of the first and third variable reads "  <AC>" while untested
// and " - AC " with code 64.
char* str_adv(int m, uint16_t mask, char* text, int code) {
  char mark = ' ';
  switch (code) {
    case 2: case 64: mark = '-'; break;
    case kPairTooLarge: mark = 'H'; break;
    case kPairZeroMargin: mark = '!'; break;
    case -2: case -64: mark = '+'; break;
    default: break;
  }
  const bool untested = code == kPairUntested;
  int pos = 3;
  std::memcpy(text, "      ", 7);
  text[1] = mark;
  text[2] = untested ? '<' : ' ';
  for (int k = 0; k < m && pos < 5; ++k)
    if (lla_has(m, mask, k)) text[pos++] = static_cast<char>('A' + k);
  text[5] = untested ? '>' : ' ';
  text[6] = '\0';
  return text;
}

// Writes width characters plus the terminator, padding with blanks and cutting letters that do not
// fit.
char* str_conf(int m, uint16_t mask, char* text, int width) {
  int n = 0;
  for (int k = 0; k < m && n < width; ++k)
    if (lla_has(m, mask, k)) text[n++] = static_cast<char>('A' + k);
  while (n < width) text[n++] = ' ';
  text[width < 0 ? 0 : width] = '\0';
  return text;
}

// Needs width + 1 bytes; a value that is not finite gives an empty string. Surplus decimals are
// cut, not rounded: 123.456789 in width 5 becomes "123.4".
char* a1_double_to_str(double x, char* text, int width) {
  if (width < 1) width = 1;
  text[0] = '\0';
  if (!std::isfinite(x)) return text;
  char tmp[400];
  std::snprintf(tmp, sizeof tmp, "%f", x);
  if (char* dot = std::strchr(tmp, '.')) {
    char* end = tmp + std::strlen(tmp) - 1;
    while (end > dot + 1 && *end == '0') *end-- = '\0';
    const int whole = static_cast<int>(dot - tmp);
    if (whole > width) {
      // The integer part alone does not fit: the exponent form keeps the
      // magnitude right instead of dropping digits.
      for (int prec = width; prec >= 0; --prec) {
        std::snprintf(tmp, sizeof tmp, "%.*e", prec, x);
        if (static_cast<int>(std::strlen(tmp)) <= width) break;
      }
    } else if (whole == width || whole + 1 == width) {
      *dot = '\0';
    }
  }
  std::snprintf(text, static_cast<size_t>(width) + 1, "%s", tmp);
  return text;
}

// The caller supplies var and g with room for t.m entries. The view refers to them and to the
// tables owned by t, so it must not be used after those are freed or rebuilt.
LlaView lla_view(const LlaTable& t, int16_t* var, int16_t* g) {
  for (int k = 0; k < t.m; ++k) {
    var[k] = t.v[k].var;
    g[k] = t.v[k].g;
  }
  return LlaView{t.m, var, g, t.full.obs, t.fitted};
}

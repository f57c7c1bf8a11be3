// vred: the data editor command; chooses the variables, runs the grid and
// hands the edited columns back to the active set. Also the operations on
// whole variables bound to the grid's keys: the statistics of a column,
// the change of kind, renaming, the variable card and its reordering of
// categories.
#include "interchange/vred.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/common6.h"
#include "database/delvar.h"
#include "database/param.h"
#include "database/ref.h"
#include "database/varfile.h"
#include "interchange/se.h"
#include "interchange/se_supp.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "shell/vers0.h"
#include "tables/prttab.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/quest.h"
#include "ui/screen.h"
#include "ui/showhelp.h"

namespace {

// Runs one session of the grid on variables whose values must lie in memory. vred loads the chosen
// variables, brings them to one length and calls the grid until the user leaves; then it fits the
// active variables to a common length, recounts the columns, appends or discards those made in the
// grid, and writes back the others when data stay on disk. The operations on whole variables reach
// the current column through the shared state of se_state(), whose column, fresh and index arrays
// are valid during the session and are cleared at its end.
size_t width_of(const VARREF* v) { return is_continuous(v) ? sizeof(double) : sizeof(int); }
void*& data_of(VARREF* v) {
  return is_continuous(v) ? reinterpret_cast<void*&>(v->U.C.ptr) : reinterpret_cast<void*&>(v->U.Q.ptr);
}

// Objects past the stored length count as missing. The index matters only for a variable whose
// values are still on disk; callers with the values in memory pass -1.
bool missing_at(const VARREF* v, int index, int o) {
  if (o >= static_cast<int>(v->nval)) return true;
  if (is_continuous(v)) return (v->U.C.ptr ? v->U.C.ptr[o] : get_dval(index, o)) == DMISVAL;
  return (v->U.Q.ptr ? v->U.Q.ptr[o] : get_ival(index, o)) == IMISVAL;
}

// v (values in memory) to n values, new ones missing. false: no memory.
bool set_length(VARREF* v, int n) {
  const int old = static_cast<int>(v->nval);
  if (n == old) return true;
  void*& p = data_of(v);
  if (n == 0) {
    _free(p, "vred", __LINE__);
    p = nullptr;
  } else {
    void* q = p ? _realloc(p, width_of(v) * static_cast<size_t>(n)) : _malloc(width_of(v) * static_cast<size_t>(n), "vred", __LINE__);
    if (!q) {
      // A failed reallocation leaves the old block intact, so shrinking goes on in it; growing
      // stops here with the variable unchanged.
      if (n > old) return false;
    } else {
      p = q;
    }
    if (is_continuous(v)) std::fill(v->U.C.ptr + std::min(old, n), v->U.C.ptr + n, DMISVAL);
    else std::fill(v->U.Q.ptr + std::min(old, n), v->U.Q.ptr + n, IMISVAL);
  }
  v->nval = static_cast<unsigned>(n);
  int m = 0;
  for (int o = 0; o < n; ++o) m += missing_at(v, -1, o);
  v->nmis = m;
  return true;
}

// Values of an on-disk variable into memory (ptr set). false on failure.
bool load_values(int index) {
  VARREF* v = V[index];
  if (data_of(v) || v->nval == 0) return true;
  TrackedArray<char> values(width_of(v) * v->nval, "vred", __LINE__);
  if (!values) {
    warn1(lex(Lx::no_memory), 3);
    return false;
  }
  void* arr = values.get();
  // Cleared first so that a failure from an earlier read is not charged to this variable. The flag
  // is tested once after the loop, and on failure the array is freed with the variable unchanged.
  clear_disk_failure();
  for (unsigned o = 0; o < v->nval; ++o) {
    if (is_continuous(v)) static_cast<double*>(arr)[o] = get_dval(index, static_cast<int>(o));
    else static_cast<int*>(arr)[o] = get_ival(index, static_cast<int>(o));
  }
  if (disk_read_failed()) {
    clear_disk_failure();
    return false;
  }
  data_of(v) = values.release();
  return true;
}

// In data-on-disk mode: write variable index (values in memory) back to
// its file atomically and read it from the file again. When the write
// fails the values stay in memory, so nothing is lost.
void write_back(int index) {
  if (!EACHREAD) return;
  VARREF* v = V[index];
  if (!changevar_in_overlay(index)) return;
  if (FV) {
    free_filevar(FV[index]);
    FV[index] = nullptr;
    if (!over_struct(index)) return;  // the values stay in memory
  }
  _free(data_of(v), "vred", __LINE__);
  data_of(v) = nullptr;
}

// A new column joins the active set at V[NV].
void append_column(VARREF* v) {
  V[NV] = v;
  if (EACHREAD) {
    auto** grown = static_cast<FileVar**>(_realloc(FV, sizeof(FileVar*) * static_cast<size_t>(NV + 1)));
    if (grown) {
      FV = grown;
      FV[NV] = nullptr;
      if (newvar_in_overlay()) {
        ++NV;
        _free(data_of(v), "vred", __LINE__);
        data_of(v) = nullptr;
        return;
      }
    } else if (FV) {
      warn1(lex(Lx::no_memory), 3);
      // No room for its file record: the variable is kept in memory only
      // when the table of records can still describe it.
    }
  }
  ++NV;
}

// Releases the variable itself too, so v is invalid afterwards. The category arrays belong to the
// categorical kinds; those fields must not be read from a continuous variable's union.
void discard(VARREF* v) {
  _free(data_of(v), "vred", __LINE__);
  if (!is_continuous(v)) {
    _free(v->U.Q.cnm, "vred", __LINE__);
    _free(v->U.Q.z, "vred", __LINE__);
    _free(v->U.Q.freq, "vred", __LINE__);
  }
  _free(v->inf, "vred", __LINE__);
  _free(v, "vred", __LINE__);
}

}  // namespace

// Walks back from the last object and stops at the first one where a column or another active
// variable has a value: with nobj 50 and the last value in object 41, counted from 0, the result
// is 42. Columns are in memory and are read with index -1; the others may be on disk and need
// their index. If no value is found at all, nobj is returned, so rows of missing values are kept.
int se_common_length(VARREF** columns, int count, int nobj) {
  int last = -1;
  for (int o = nobj - 1; o >= 0 && last < 0; --o) {
    for (int c = 0; c < count && last < 0; ++c)
      if (!missing_at(columns[c], -1, o)) last = o;
    for (int i = 0; i < NV && last < 0; ++i) {
      bool is_col = false;
      for (int c = 0; c < count; ++c) is_col = is_col || columns[c] == V[i];
      if (!is_col && !missing_at(V[i], i, o)) last = o;
    }
  }
  return last < 0 ? nobj : last + 1;
}

// Recounts the statistics of a column whose values must be in memory. For categories, each code
// inside 0 to grd - 1 is counted, any other value adds to nmis, and the counts are divided by the
// number of valid values: 4 of 8 give 0.5. With no valid value the frequencies stay 0 and nothing
// is divided.
void cut_var(int column) {
  SeState& st = se_state();
  if (column < 0 || column >= st.ncol) return;
  VARREF* v = st.col[column];
  if (is_continuous(v)) {
    con_stats(v);
    return;
  }
  const int k = v->U.Q.grd;
  if (k > 0 && v->U.Q.freq) std::fill(v->U.Q.freq, v->U.Q.freq + k, 0.0);
  int n = 0;
  for (unsigned o = 0; o < v->nval; ++o) {
    const int d = v->U.Q.ptr[o];
    if (d < 0 || d >= k) continue;
    if (v->U.Q.freq) v->U.Q.freq[d] += 1;
    ++n;
  }
  v->nmis = static_cast<int>(v->nval) - n;
  if (n > 0 && v->U.Q.freq)
    for (int i = 0; i < k; ++i) v->U.Q.freq[i] /= n;
}

// Drops missing values at the end of a variable: ten values whose last three are missing become
// seven, while gaps further up stay. A variable with no value at all keeps its length. The first
// test relies on nmis being current. If enough() refuses the new size, nothing is changed.
void clean_var(VARREF* v) {
  if (v->nval == 0 || v->nmis >= static_cast<int>(v->nval)) return;
  int n = static_cast<int>(v->nval);
  while (n > 0 && missing_at(v, -1, n - 1)) --n;
  if (n == static_cast<int>(v->nval)) return;
  if (!enough(static_cast<long>(n) * static_cast<long>(width_of(v)))) {
    warn1(lex(Lx::no_memory), 3);
    return;
  }
  set_length(v, n);
}

// order[i] is the new position of category i, and order must be a permutation of 0 to grd - 1.
// With names A, B, C and order 1, 2, 0 the names become C, A, B, and a value 2 becomes 0. Names go
// through a copy because moving them in place would overwrite ones still to be moved. Returns 0,
// with nothing changed, when there is no memory for that copy. Frequencies are not moved here;
// cut_var recounts them.
int update_value_with_new_codes(VARREF* v, const int* order) {
  const int k = v->U.Q.grd;
  TrackedArray<char> names(static_cast<size_t>(13 * std::max(k, 1)), "vred", __LINE__);
  if (!names) return 0;
  for (int i = 0; i < k; ++i)
    if (order[i] >= 0 && order[i] < k) std::memcpy(&names[static_cast<size_t>(13 * order[i])], v->U.Q.cnm + 13 * i, 13);
  std::memcpy(v->U.Q.cnm, names.get(), static_cast<size_t>(13 * k));
  for (unsigned o = 0; v->U.Q.ptr && o < v->nval; ++o) {
    const int d = v->U.Q.ptr[o];
    if (d == IMISVAL || d < 0 || d >= k) continue;
    v->U.Q.ptr[o] = (order[d] >= 0 && order[d] < k) ? order[d] : IMISVAL;
  }
  return 1;
}

// Converts the values of the current column after v->scale has been set to the new kind; old_kind
// is the first letter of the former one. Returns 0, or the number of a message for the user. The
// old values are replaced once every allocation and check has passed, so after a nonzero result
// the caller need only put back the old scale. A change between nominal and ordinal needs no
// conversion.
int se_change_var_type(int old_kind) {
  SeState& st = se_state();
  const int c = st.cur_col;
  VARREF* v = st.col[c];
  const bool to_cont = v->scale[0] == 'c', from_cont = old_kind == 'c';
  if (to_cont == from_cont) return 0;
  const int n = static_cast<int>(v->nval);
  if (from_cont) {
    const double* d = v->U.C.ptr;
    TrackedArray<int> ints(static_cast<size_t>(std::max(n, 1)), "vred", __LINE__);
    if (!ints) return 16;
    std::set<int> distinct;
    for (int o = 0; o < n; ++o) {
      if (std::fabs(d[o]) > 32000 && d[o] != DMISVAL) return 635;
      ints[static_cast<size_t>(o)] = static_cast<int>(d[o] + 0.5);  // toward zero
      if (ints[static_cast<size_t>(o)] != IMISVAL) distinct.insert(ints[static_cast<size_t>(o)]);
    }
    // codes has room for kMaxCats entries, so the number of distinct values is settled before
    // zform fills it.
    if (distinct.size() > static_cast<size_t>(kMaxCats)) return 42;
    int codes[kMaxCats];
    int k = 0;
    if (n > 0 && zform(codes, ints.get(), &k, n) != 1) return 42;
    TrackedArray<char> cnm(static_cast<size_t>(13 * std::max(k, 1)), "vred", __LINE__);
    TrackedArray<int> z(static_cast<size_t>(std::max(k, 1)), "vred", __LINE__);
    TrackedArray<double> freq(static_cast<size_t>(std::max(k, 1)), "vred", __LINE__);
    if (!cnm || !z || !freq) return 16;
    for (int i = 0; i < k; ++i) {
      std::snprintf(&cnm[static_cast<size_t>(13 * i)], 13, "M%d", i + 1);
      z[static_cast<size_t>(i)] = codes[i];
    }
    if (n > 0) recod(ints.get(), codes, k, freq.get(), n);
    // The two kinds share the storage of U, so the continuous pointer must be freed before the
    // category fields are written over it.
    _free(v->U.C.ptr, "vred", __LINE__);
    // Without objects the category part is still set up in full (empty),
    // never left to the bytes of the continuous part.
    v->U.Q.grd = k;
    v->U.Q.cnm = cnm.release();
    v->U.Q.z = z.release();
    v->U.Q.freq = freq.release();
    v->U.Q.ptr = n > 0 ? ints.release() : nullptr;
    std::snprintf(v->U.Q.dep, sizeof v->U.Q.dep, "%s", lex(Lx::none));
    std::snprintf(v->U.Q.indep, sizeof v->U.Q.indep, "%s", lex(Lx::none));
    std::snprintf(v->miss, sizeof v->miss, "%d", IMISVAL);
    st.cont[c] = 0;
    int m = 0;
    for (int o = 0; o < n; ++o) m += v->U.Q.ptr[o] == IMISVAL;
    v->nmis = m;
    return 0;
  }
  TrackedArray<double> vals(static_cast<size_t>(std::max(n, 1)), "vred", __LINE__);
  if (!vals) return 16;
  for (int o = 0; o < n; ++o) {
    const int d = v->U.Q.ptr[o];
    // The category's code is taken, not its position: with codes 10 and 20, value 1 becomes 20.0.
    // A position outside the table becomes missing.
    vals[static_cast<size_t>(o)] = (d >= 0 && d < v->U.Q.grd) ? static_cast<double>(v->U.Q.z[d]) : DMISVAL;
  }
  _free(v->U.Q.ptr, "vred", __LINE__);
  _free(v->U.Q.cnm, "vred", __LINE__);
  _free(v->U.Q.z, "vred", __LINE__);
  _free(v->U.Q.freq, "vred", __LINE__);
  std::memset(&v->U, 0, sizeof v->U);
  v->U.C.ptr = n > 0 ? vals.release() : nullptr;
  std::snprintf(v->miss, sizeof v->miss, "%.3f", DMISVAL);
  st.cont[c] = 1;
  st.digits[c] = 5;
  cut_var(c);
  return 0;
}

// Asks until a valid and unused name is typed or the input is abandoned, which leaves the old
// name. A rejected text stays in work and is passed to the next try.
void se_rename() {
  SeState& st = se_state();
  VARREF* v = st.col[st.cur_col];
  // Columns stand 14 apart on the screen: the third visible one starts at 12 + 28 = 40.
  const int x = 12 + 14 * (st.cur_col - st.first_col);
  char work[16];
  std::snprintf(work, sizeof work, "%s", v->name);
  for (;;) {
    online_help(lex(Lx::type_name_up_to_8_letters));
    fastWrite("        ", 3, x, 0x30);
    if (readwd(work, 3, x, 8) != 1) break;
    if (!valid_varname(work)) {
      warn1(lex(Lx::invalid_character_in_name), 3);
      continue;
    }
    bool taken = false;
    const int other = searchname(work);
    // The column's own entry is no conflict, so the old name may be confirmed. The loop below also
    // covers columns made in the grid, which are not yet in the active set and escape searchname.
    if (other >= 0 && V[other] != v) taken = true;
    for (int c = 0; c < st.ncol; ++c)
      if (st.col[c] != v && strcasecmp(st.col[c]->name, work) == 0) taken = true;
    if (taken) {
      warn1(lex(Lx::name_is_already_used), 3);
      continue;
    }
    std::snprintf(v->name, sizeof v->name, "%.8s", work);
    if (!st.fresh[st.cur_col] && st.nums) new_regist(st.nums[st.cur_col]);
    break;
  }
  print_var_names();
}

void se_kind() {
  SeState& st = se_state();
  VARREF* v = st.col[st.cur_col];
  char former[4];
  std::memcpy(former, v->scale, sizeof former);
  const int x = 12 + 14 * (st.cur_col - st.first_col);
  online_help(lex(Lx::space_change_kind_enter_accept));
  const char* cycle[] = {"nom", "ord", "con"};
  int k = v->scale[0] == 'c' ? 2 : v->scale[0] == 'o' ? 1 : 0;
  for (;;) {
    char t[16];
    std::snprintf(t, sizeof t, "%-12.12s", lex(k == 2 ? Lx::continuous : k == 1 ? Lx::ordinal : Lx::nominal));
    fastWrite(t, 4, x, 0x30);
    const int key = agetch();
    const int c = key & 0xFF;
    if (c == key::kSpace) {
      k = (k + 1) % 3;
    } else if (c == key::kEnter) {
      std::snprintf(v->scale, sizeof v->scale, "%s", cycle[k]);
      break;
    } else if (c == key::kEsc) {
      print_var_names();
      return;
    } else {
      blah();
    }
  }
  if (v->scale[0] == former[0]) return;
  const int r = se_change_var_type(former[0]);
  if (r != 0) {
    warn1(lex(r), 3);
    std::memcpy(v->scale, former, sizeof former);
  } else if (!st.fresh[st.cur_col] && st.nums) {
    new_regist(st.nums[st.cur_col]);
  }
  print_var_names();
}

// Shows the statistics of a continuous variable, or lets the user rename and reorder categories.
// Enter gives an unnumbered category the next number; when all are numbered,
// update_value_with_new_codes applies the order and the loop ends. Esc is refused while only some
// are numbered, since a partial order would not be a permutation. Name edits take effect at once,
// whatever becomes of the numbering.
void short_ref(VARREF* v) {
  char num[32];
  if (is_continuous(v)) {
    online_help(lex(Lx::f9_print));
    set_window_attr(12, 20, 17, 61, 7, 1, 0);
    clear_text_window(SCR, 12, 20, 17, 61);
    frame(12, 20, 17, 61);
    // Must follow the order of the four texts counted from Lx::maximum.
    const double values[] = {v->U.C.max, v->U.C.min, v->U.C.mean, v->U.C.stdev};
    for (int i = 0; i < 4; ++i) {
      fastText(lex(Lx::maximum, i), 13 + i, 22);
      ftoa(values[i], 6, num);
      fastText(num, 13 + i, 44);
    }
    ifsmth(-1, "52");
    return;
  }
  const int k = v->U.Q.grd;
  if (k == 0) {
    warn1(lex(Lx::variable_has_no_categories), 3);
    return;
  }
  std::vector<int> order(static_cast<size_t>(k), -1);
  int given = 0, cur = 0, top = 0, insert = 0, clear = 1;
  const int n = static_cast<int>(v->nval) - v->nmis;
  auto draw = [&] {
    clear_text_window(SCR, 11, 2, 20, 79);
    for (int i = top; i < std::min(k, top + 10); ++i) {
      const int row = 11 + i - top;
      char line[80];
      if (order[static_cast<size_t>(i)] >= 0) std::snprintf(line, sizeof line, "%3d", order[static_cast<size_t>(i)] + 1);
      else std::snprintf(line, sizeof line, "   ");
      fastText(line, row, 16);
      std::snprintf(line, sizeof line, "%-13s", v->U.Q.cnm + 13 * i);
      fastWrite(line, row, 20, i == cur ? 0x30 : 0x17);
      const double f = v->U.Q.freq ? v->U.Q.freq[i] : 0;
      // Turns the share back into a count: 0.5 of 8 valid values gives 4. This needs nmis and freq
      // as cut_var leaves them.
      std::snprintf(line, sizeof line, "%8ld", std::lround(f * n));
      fastText(line, row, 35);
      ftoa(f, 6, num);
      fastText(num, row, 46);
    }
  };
  for (;;) {
    draw();
    char text[16];
    std::snprintf(text, sizeof text, "%s", v->U.Q.cnm + 13 * cur);
    int c = 0, s = 0;
    const int row = 11 + cur - top;
    if (me_weditor(text, row, 20, 31, &insert, 1, &c, &s, &clear)) {
      cut_string(text);
      bool dup = false;
      for (int i = 0; i < k; ++i)
        if (i != cur && std::strcmp(v->U.Q.cnm + 13 * i, text) == 0) dup = true;
      if (dup) warn1(lex(Lx::category_name_is_already_used), 3);
      else std::snprintf(v->U.Q.cnm + 13 * cur, 13, "%.12s", text);
    }
    int to = cur;
    if (c == key::kEnter) {
      if (order[static_cast<size_t>(cur)] < 0) order[static_cast<size_t>(cur)] = given++;
      if (given == k) {
        if (!update_value_with_new_codes(v, order.data())) warn1(lex(Lx::no_memory), 3);
        break;
      }
      to = cur + 1;
    } else if (c == key::kEsc) {
      if (given == 0 || given == k) break;
      warn1(lex(Lx::give_number_to_every_category), 3);
    } else if (c == 0) {
      switch (s) {
        case key::kUp: to = cur - 1; break;
        case key::kDown: to = cur + 1; break;
        case key::kPgUp: to = cur - 10; break;
        case key::kPgDn: to = cur + 10; break;
        case key::kHome: to = 0; break;
        case key::kEnd: to = k - 1; break;
        case key::kF1: help("52"); break;
        default: blah(); break;
      }
    }
    to = std::clamp(to, 0, k - 1);
    if (to != cur) clear = 1;
    cur = to;
    if (cur < top) top = cur;
    // Ten rows fit: moving to 12 with top 0 sets top to 3 and shows 3 to 12.
    if (cur >= top + 10) top = cur - 9;
  }
  for (int i = 0; i < k; ++i) cut_string(v->U.Q.cnm + 13 * i);
}

void se_card() {
  SeState& st = se_state();
  cut_var(st.cur_col);
  VARREF* v = st.col[st.cur_col];
  SavedRect saved(1, 1, 25, 80);
  set_window_attr(2, 1, 23, 80, 7, 1, 0);
  clear_text_window(SCR, 2, 1, 23, 80);
  fastText(lex(Lx::variable_padded), 3, 30);
  fastText(lex(Lx::kind), 5, 30);
  fastText(lex(Lx::number_of_objects), 6, 18);
  fastText(lex(Lx::missing_values), 7, 18);
  fastText(v->name, 3, 45);
  std::string note = v->inf ? v->inf : "";
  if (note.size() > 77) note.resize(77);
  fastText(note.c_str(), 4, 2);
  fastText(lex(is_continuous(v) ? Lx::continuous : v->scale[0] == 'o' ? Lx::ordinal : Lx::nominal), 5, 45);
  char t[16];
  std::snprintf(t, sizeof t, "%u", v->nval);
  fastText(t, 6, 45);
  std::snprintf(t, sizeof t, "%d", v->nmis);
  fastText(t, 7, 45);
  // A copy of the name table is enough to notice both a renaming and a reordering, since
  // reordering moves the names.
  const std::vector<char> before = is_continuous(v) || !v->U.Q.cnm
                                       ? std::vector<char>()
                                       : std::vector<char>(v->U.Q.cnm, v->U.Q.cnm + 13 * v->U.Q.grd);
  short_ref(v);
  const bool changed = !is_continuous(v) && v->U.Q.cnm &&
                       std::vector<char>(v->U.Q.cnm, v->U.Q.cnm + 13 * v->U.Q.grd) != before;
  if (changed && !st.fresh[st.cur_col] && st.nums) new_regist(st.nums[st.cur_col]);
  saved.restore();
  fastWrite(lex(Lx::arrows_pgup_pgdn_move_enter), 22, 1, 0x17);
  fastWrite(lex(Lx::ctrl_ctrl_d_insert_delete_row), 23, 1, 0x17);
}

int vred() {
  TrackedArray<VARREF*> columns(kSeCols, "vred", __LINE__);
  TrackedArray<unsigned char> fresh(kSeCols, "vred", __LINE__);
  TrackedArray<int> nums(kSeCols, "vred", __LINE__);
  TrackedArray<char[9]> names(kSeCols, "vred", __LINE__);
  if (!columns || !fresh || !nums || !names) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return MET;
  }
  int count = 0;
  if (NV > 0) {
    online_help(lex(Lx::choose_variables_to_edit_enter));
    const int k = catal(0, names.get(), 10000, 'g');
    if (k == 0) return 0;
    if (k == -1 || k == -2) return MET;
    if (k > 0) count = k;
  }
  FIRST_CREATE = EDIT_OBJECTS = count == 0;
  std::vector<int> loaded;  // on-disk variables read into memory
  // Only variables loaded here may be dropped, as their values are still on file; those already in
  // memory may have no other copy. Each early return after loading has to call this.
  auto unload = [&] {
    for (int i : loaded) {
      _free(data_of(V[i]), "vred", __LINE__);
      data_of(V[i]) = nullptr;
    }
  };
  for (int c = 0; c < count; ++c) {
    const int i = searchname(names[static_cast<size_t>(c)]);
    if (i < 0) {
      unload();
      return MET;
    }
    if (!data_of(V[i]) && V[i]->nval > 0) {
      if (!load_values(i)) {
        unload();
        return MET;
      }
      loaded.push_back(i);
    }
    columns[static_cast<size_t>(c)] = V[i];
    nums[static_cast<size_t>(c)] = i;
  }
  // Marks the slots for columns made in the grid. The flag later decides between append_column or
  // discard and write_back, and shows where nums holds no index.
  for (int c = count; c < kSeCols; ++c) fresh[static_cast<size_t>(c)] = 1;
  const unsigned char attrs[9] = {
      static_cast<unsigned char>(comp_attr(1, 7, 0)), static_cast<unsigned char>(comp_attr(1, 7, 0)),
      static_cast<unsigned char>(comp_attr(11, 7, 0)), static_cast<unsigned char>(comp_attr(7, 1, 0)),
      static_cast<unsigned char>(comp_attr(0, 3, 0)), static_cast<unsigned char>(comp_attr(0, 14, 0)),
      static_cast<unsigned char>(comp_attr(0, 2, 0)), static_cast<unsigned char>(comp_attr(0, 2, 1)),
      static_cast<unsigned char>(comp_attr(0, 3, 0))};
  SCALE_ROW_ATTR = INFO_ROW_ATTR = NAME_ROW_ATTR = comp_attr(7, 1, 0);
  LAST_VAR_ENTER = 0;
  // Equal lengths, all or nothing.
  if (count > 0) {
    unsigned longest = 0;
    bool differ = false;
    for (int c = 0; c < count; ++c) longest = std::max(longest, columns[static_cast<size_t>(c)]->nval);
    for (int c = 0; c < count; ++c) differ = differ || columns[static_cast<size_t>(c)]->nval != longest;
    if (differ) {
      warn(lex(Lx::variables_differ_in_number));
      if (!ifsmth(-1, " ")) {
        unload();
        return IND4 ? MET : 0;
      }
      std::vector<VARREF*> shorter;
      for (int c = 0; c < count; ++c)
        if (columns[static_cast<size_t>(c)]->nval < longest) shorter.push_back(columns[static_cast<size_t>(c)]);
      std::vector<unsigned> before;
      bool ok = true;
      for (VARREF* v : shorter) {
        before.push_back(v->nval);
        if (!set_length(v, static_cast<int>(longest))) {
          ok = false;
          break;
        }
      }
      if (!ok) {
        // The last entry of before belongs to the variable whose growth failed and which still has
        // its old length, so it is left out. Lengths go back before unload, because unload drops
        // values without touching nval.
        for (size_t i = 0; i + 1 < before.size(); ++i) set_length(shorter[i], static_cast<int>(before[i]));
        warn(lex(Lx::no_memory));
        ifsmth(-1, "space");
        unload();
        return MET;
      }
    }
    NO = static_cast<int>(longest);
  }
  online_help(" ");
  fastWrite(lex(Lx::arrows_pgup_pgdn_move_enter), 22, 1, attrs[3]);
  fastWrite(lex(Lx::ctrl_ctrl_d_insert_delete_row), 23, 1, attrs[3]);
  set_window_attr(25, 1, 25, 80, 7, 0, 0);
  clear_text_window(SCR, 25, 1, 25, 80);
  fastWrite(lex(Lx::editor_status_line), 25, 1, 7);
  int first = 1, result = MET;
  se_state().nums = nums.get();
  for (;;) {
    int ascii = 0, scan = 0;
    count = tavo_editor(columns.get(), count, attrs, &first, 0, kSeCols - count, fresh.get(), &ascii, &scan);
    bool leave = false;
    if (ascii == 0) {
      if (scan == key::kAltX) {
        // Quit from the editor: every column joins the active set first.
        leave = true;
        result = -1;
      } else if (scan == key::kF2) {
        const int c = se_get_col();
        if (c < count) {
          VARREF* v = columns[static_cast<size_t>(c)];
          const bool tmp = fresh[static_cast<size_t>(c)] && NV < kMaxVars;
          // ref is given a name, not a pointer, so a fresh column is entered in the active set for
          // the duration of the call. It must come out again, or append_column would later add it
          // twice.
          if (tmp) V[NV++] = v;
          SavedRect saved(1, 1, 25, 80);
          ref(v->name);
          if (tmp) V[--NV] = nullptr;
        }
      } else if (scan == key::kF10) {
        leave = true;
        result = 0;
      } else {
        CL = 0;
        CH = scan;
        // A code of 0 or more is another command: the grid ends without the question and the code
        // is returned after the hand-back. Otherwise the grid continues.
        const int code = what_comm();
        if (code >= 0) {
          result = code;
          break;
        }
      }
    } else if (ascii == key::kEsc) {
      leave = true;
    }
    if (!leave) continue;
    // Alt-X asks its own question (and about unsaved variables only when
    // there are any): the editor does not ask whether to leave first.
    if (result == -1) break;
    if (IND3) beep(); else blah();
    if (yes_no(lex(Lx::do_you_want_to_leave)) == 1 && !IND4) break;
    result = MET;
  }
  // Hand back: new columns join the active set; every variable keeps the
  // same number of objects.
  SeState& st = se_state();
  // Measured over all variables before any is resized; trimming by the columns alone could cut off
  // values of the others.
  const int length = se_common_length(columns.get(), count, st.nobj);
  for (int c = 0; c < count; ++c) set_length(columns[static_cast<size_t>(c)], length);
  for (int i = 0; i < NV; ++i) {
    bool is_col = false;
    for (int c = 0; c < count; ++c) is_col = is_col || columns[static_cast<size_t>(c)] == V[i];
    if (is_col || static_cast<int>(V[i]->nval) == length) continue;
    if (!load_values(i)) continue;
    if (set_length(V[i], length)) {
      new_regist(i);
      if (EACHREAD) write_back(i);
    }
  }
  for (int c = 0; c < count; ++c) {
    cut_var(c);
    VARREF* v = columns[static_cast<size_t>(c)];
    if (fresh[static_cast<size_t>(c)]) {
      if (NV >= kMaxActive || v->nval == 0) {
        // Nothing typed (or no room in the active set): the column goes.
        if (v->nval != 0) warn1(lex(Lx::too_many_variables), 3);
        discard(v);
        continue;
      }
      const bool has_value = v->nmis < static_cast<int>(v->nval);
      append_column(v);
      // append_column has raised NV, so the new column is at NV - 1. One with nothing but missing
      // values joins without being registered.
      if (has_value) new_regist(NV - 1);
    } else if (EACHREAD) {
      write_back(nums[static_cast<size_t>(c)]);
    }
  }
  if (NV > 0) NO = length;
  // Runs downward so that entries moved into a deleted slot have already been tested.
  for (int i = NV - 1; i >= 0; --i)
    if (V[i]->nval == 0) delete_var(i);
  if (NV == 0) NO = 0;
  // cut_var needed the state until here. The arrays behind it are freed when vred returns, so no
  // pointer to them may stay.
  st.col = nullptr;
  st.fresh = nullptr;
  st.nums = nullptr;
  st.ncol = 0;
  if (result == -1) {
    // Called after the hand-back, so that quit() finds the edited columns in the active set. If it
    // returns nonzero, the editor's own command code is returned.
    if (quit() != 0) result = Cmd::data_editor;
  }
  return result;
}

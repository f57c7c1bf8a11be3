// Bookkeeping of unsaved variables, renaming and describing new variables,
// removing empty categories, statistics of continuous variables, and the
// comma-separated name lists kept in dep and indep.
#include "database/common5.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/common6.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/varfile.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/stred.h"

// Registering an index twice has no effect, so callers need not check first.
void new_regist(int index) {
  for (int i = 0; i < NEW; ++i)
    if (NEW_NUMBS[i] == index) return;
  // The result goes to a separate pointer because a failed realloc leaves the old block valid, and
  // NEW_NUMBS must keep pointing at it.
  auto* grown = static_cast<int*>(_realloc(NEW_NUMBS, sizeof(int) * static_cast<size_t>(NEW + 1)));
  if (!grown) {
    // NEW stays as it is, so quitting still asks to save.
    warn1(lex(Lx::no_memory), 3);
    return;
  }
  NEW_NUMBS = grown;
  NEW_NUMBS[NEW++] = index;
}

// Expects a successful sinit with at least nv.k categories and NV not yet raised, as freq, z and
// cnm are filled without a size check. The order matters: fill the slot, count it, let the user
// name it, write the disk record, then register it.
KeepClassVar keep_class_var(const NewClassVar& nv) {
  VARREF* v = V[NV];
  const size_t len = std::strlen(nv.note);
  // A failed allocation costs only the note; the variable is still made with the old inf block.
  if (auto* inf = static_cast<char*>(_realloc(v->inf, len + 1))) {
    v->inf = inf;
    std::memcpy(v->inf, nv.note, len + 1);
  } else {
    warn1(lex(Lx::note_cannot_be_stored), 3);
  }
  if (nv.name) std::snprintf(v->name, 9, "%s", nv.name);
  v->nval = static_cast<unsigned>(NO);
  int missing = 0;
  // Changes the caller's array itself, so the missing marks remain there even when the variable is
  // dropped later.
  for (int o = 0; o < NO; ++o)
    if (nv.classes[o] < 0) {
      nv.classes[o] = IMISVAL;
      ++missing;
    }
  v->nmis = missing;
  for (int j = 0; j < nv.k; ++j) {
    const int code = nv.codes ? nv.codes[j] : j;
    // The share is of all NO objects, those without a class included: 30 of 120 gives 0.25.
    v->U.Q.freq[j] = NO > 0 ? static_cast<double>(nv.sizes[j]) / NO : 0.0;
    v->U.Q.z[j] = code;
    // Without codes the stored code counts from 0 and the label from 1, so class 0 is labelled 1.
    std::snprintf(v->U.Q.cnm + 13 * j, 13, "%d", nv.codes ? code : j + 1);
  }
  v->U.Q.ptr = nv.classes;
  // Counted before the dialogue because changeref and delete_var both refuse an index that is not
  // below NV.
  ++NV;
  // On a way out the slot goes, but the classes stay with the caller.
  auto drop = [&]() {
    v->U.Q.ptr = nullptr;
    delete_var(NV - 1);
  };
  if (!changeref(0x1F, NV - 1)) {
    const bool esc = IND4;
    drop();
    return esc ? KeepClassVar::kEscaped : KeepClassVar::kRefused;
  }
  if (EACHREAD) {
    // During this call the new variable sits at V[NV] again, the place where sinit puts it, and is
    // counted once more afterwards whatever the result.
    --NV;
    const int ok = newvar_in_overlay();
    ++NV;
    if (!ok) {
      drop();
      return KeepClassVar::kFailed;
    }
  }
  new_regist(NV - 1);
  return KeepClassVar::kKept;
}

// Only drops the entry; the other indices keep their values, as no variable moves here. Delete_var
// does its own renumbering.
void unregist(int index) {
  int k = 0;
  for (int i = 0; i < NEW; ++i)
    if (NEW_NUMBS[i] != index) NEW_NUMBS[k++] = NEW_NUMBS[i];
  NEW = k;
  if (NEW == 0 && NEW_NUMBS) {
    _free(NEW_NUMBS, "common5", 508);
    NEW_NUMBS = nullptr;
  }
}

int valid_varname(const char* name) {
  const size_t n = std::strlen(name);
  if (n == 0 || n > 8) return 0;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // The range test already refuses blanks, dots, hyphens and bytes above z. So a_1 passes and
    // a-1 does not.
    if (c < '0' || c > 'z' || std::strchr("\\/:*?<>|\"", c)) return 0;
  }
  return 1;
}

// Edits a copy, so the buffer keeps its old name until a valid, unused one is accepted. After a
// refusal the rejected text stays in the field for correction.
int change_name(char* buffer, int row, int col) {
  char work[9];
  std::snprintf(work, sizeof work, "%s", buffer);
  for (;;) {
    fastWrite(work, row, col, 0x17);
    online_help(lex(Lx::type_name_up_to_8_letters));
    if (readwd(work, row, col, 8) != 1) return 0;
    const int other = searchname(work);
    if (!valid_varname(work)) {
      warn1(lex(Lx::invalid_character_in_name), 3);
      continue;
    }
    // Keeping the name being edited is no clash, even when buffer is a copy.
    if (other >= 0 && V[other]->name != buffer && std::strncmp(V[other]->name, buffer, 8) != 0) {
      warn1(lex(Lx::name_is_already_used), 3);
      continue;
    }
    std::snprintf(buffer, 9, "%s", work);
    return 1;
  }
}

// Returns 0 for a bad index or when the name field is left. Once name and note are done the result
// is 1, however the category list is left.
int changeref(int attr, int index) {
  if (index < 0 || index >= NV) return 0;
  VARREF* v = V[index];
  const bool cont = is_continuous(v);
  const int top = 5, bottom = cont ? 10 : 20, left = 5, right = 76;
  SavedRect saved(top - 1, left - 1, bottom + 1, right + 1);
  set_window_attr(top, left, bottom, right, attr & 0x0F, (attr >> 4) & 0x0F, 0);
  clear_text_window(SCR, top, left, bottom, right);
  frame(top, left, bottom, right);
  for (;;) {
    fastWrite(lex(Lx::variable_name), top + 1, left + 2, attr);
    fastWrite(v->name, top + 1, left + 3 + static_cast<int>(std::strlen(lex(Lx::variable_name))), attr);
    fastWrite(lex(Lx::note), top + 3, left + 2, attr);
    online_help(lex(Lx::type_name_up_to_8_letters));
    char name[9];
    std::snprintf(name, sizeof name, "%s", v->name);
    if (!change_name(name, top + 1, left + 3 + static_cast<int>(std::strlen(lex(Lx::variable_name))))) return 0;
    // Stored before the note is edited, so going back with Esc offers the new name.
    std::snprintf(v->name, sizeof v->name, "%s", name);
    online_help(lex(Lx::type_note_enter_accept_esc));
    const int key = stredit(&v->inf, top + 4, left + 2, right - 2);
    if (key == 0x011B) continue;  // Esc: back to the name
    break;
  }
  if (cont) return 1;
  // The category names: a list with at most six visible lines.
  const int k = v->U.Q.grd;
  const int lt = top + 6, visible = k < 6 ? k : 6;
  fastWrite(lex(Lx::categories_heading), lt, left + 2, attr);
  online_help(lex(Lx::type_category_name_enter));
  int cur = 0, first = 0;
  for (;;) {
    for (int i = 0; i < visible; ++i) {
      char line[14];
      // Padding to 12 columns wipes the rest of a longer label shown in that row before.
      std::snprintf(line, sizeof line, "%-12s", v->U.Q.cnm + 13 * (first + i));
      fastWrite(line, lt + 1 + i, left + 4, first + i == cur ? 0x30 : attr);
    }
    if (!ifsmth(index, " ")) break;
    if (CL == key::kEnter || CL == key::kEsc) break;
    if (CH == key::kUp && cur > 0) --cur;
    else if (CH == key::kDown && cur < k - 1) ++cur;
    else if (CH == key::kHome) cur = 0;
    else if (CH == key::kEnd) cur = k - 1;
    else if (CL >= 32) {
      char buf[13];
      std::snprintf(buf, sizeof buf, "%s", v->U.Q.cnm + 13 * cur);
      if (readwd(buf, lt + 1 + (cur - first), left + 4, 12) == 1)
        std::snprintf(v->U.Q.cnm + 13 * cur, 13, "%s", buf);
    }
    if (cur < first) first = cur;
    if (cur >= first + visible) first = cur - visible + 1;
  }
  return 1;
}

// For each category variable it counts the values, removes unused categories and renumbers the
// values. Values that live on disk are loaded, changed and written back; a variable left without
// categories is offered for deletion.
void zerfreq(int row, int left, int right) {
  process();
  online_help(lex(Lx::please_wait));
  int line = row + 1;
  auto report = [&](const std::string& text) {
    // Twenty lines fill the report area; after the pause, writing starts again at its first row.
    if (line > row + 20) {
      honatick(1);
      line = row + 1;
    }
    std::string t = text.substr(0, static_cast<size_t>(right - left + 1));
    fastWrite(t.c_str(), line++, left, 0x17);
  };
  for (int d = 0; d < NV; ++d) {
    VARREF* v = V[d];
    if (is_continuous(v)) continue;
    // Counted from the values, not from stored frequencies.
    TrackedArray<int> vals;
    int* data = v->U.Q.ptr;
    if (!data) {
      vals = TrackedArray<int>(v->nval, "common5", 590);
      if (!vals) {
        warn1(lex(Lx::no_memory), 3);
        continue;
      }
      // Cleared first so that the later test speaks only of this variable's reads. After a failed
      // read the variable is skipped unchanged, since false counts could remove used categories.
      clear_disk_failure();
      for (unsigned o = 0; o < v->nval; ++o) vals[o] = get_ival(d, static_cast<int>(o));
      if (disk_read_failed()) continue;
      data = vals.get();
    }
    std::vector<int> counts(static_cast<size_t>(v->U.Q.grd), 0);
    for (unsigned o = 0; o < v->nval; ++o)
      if (data[o] >= 0 && data[o] < v->U.Q.grd) ++counts[static_cast<size_t>(data[o])];
    bool changed = false;
    // Runs from the top down so that the counts of lower categories still match their indices
    // after a removal. Counts 4, 0, 3 drop category 1, and values of 2 become 1.
    for (int h = v->U.Q.grd - 1; h >= 0; --h) {
      if (counts[static_cast<size_t>(h)] != 0) continue;
      if (!changed) report(std::string("\"") + v->name + "\"");
      report(std::string(lex(Lx::category)) + (v->U.Q.cnm + 13 * h) + lex(Lx::is_empty_and_is_removed));
      const int k = v->U.Q.grd;
      // Source and target overlap, hence memmove. For the last category the length is 0.
      std::memmove(v->U.Q.cnm + 13 * h, v->U.Q.cnm + 13 * (h + 1), static_cast<size_t>(13 * (k - h - 1)));
      std::memmove(v->U.Q.z + h, v->U.Q.z + h + 1, sizeof(int) * static_cast<size_t>(k - h - 1));
      std::memmove(v->U.Q.freq + h, v->U.Q.freq + h + 1, sizeof(double) * static_cast<size_t>(k - h - 1));
      --v->U.Q.grd;
      for (unsigned o = 0; o < v->nval; ++o)
        if (data[o] != IMISVAL && data[o] > h) --data[o];
      changed = true;
    }
    if (changed && v->U.Q.grd > 0 && !v->U.Q.ptr) {
      // The values are lent to the variable for the write only. The pointer must be null again
      // before delete_var or the end of the round, because vals frees the same block.
      v->U.Q.ptr = data;
      const int ok = changevar_in_overlay(d);
      v->U.Q.ptr = nullptr;
      if (!ok) {
        // The next variable has moved into slot d, so stepping back keeps the loop from skipping
        // it.
        delete_var(d--);
        continue;
      }
    }
    if (v->U.Q.grd == 0) {
      // Only after the user agrees: the variable may be new and unsaved.
      std::string q = std::string("\"") + lex(Lx::variable) + v->name + lex(Lx::has_no_values_left_removed);
      honatick(2);
      if (yes_no(q.c_str()) == 1) delete_var(d--);
    }
  }
  wt();
}

// Extremes start from the first present value; the variance is taken about
// the mean in a second pass, so large values keep their digits.
void con_stats(VARREF* v) {
  // Needs the values in memory. For 2, 4, 6 and one missing value it gives nmis 1, mean 4, squared
  // deviations 8, variance 8 / 2 = 4 and stdev 2.
  int n = 0;
  double sum = 0, mx = 0, mn = 0;
  for (unsigned o = 0; o < v->nval; ++o) {
    const double x = v->U.C.ptr[o];
    if (x == DMISVAL) continue;
    if (n == 0) mx = mn = x;
    mx = std::max(mx, x);
    mn = std::min(mn, x);
    sum += x;
    ++n;
  }
  v->nmis = static_cast<int>(v->nval) - n;
  v->U.C.max = mx;
  v->U.C.min = mn;
  v->U.C.mean = n > 0 ? sum / n : 0;
  double ss = 0;
  for (unsigned o = 0; o < v->nval; ++o)
    if (v->U.C.ptr[o] != DMISVAL) ss += (v->U.C.ptr[o] - v->U.C.mean) * (v->U.C.ptr[o] - v->U.C.mean);
  const double var = n > 1 ? ss / (n - 1) : 0;
  v->U.C.stdev = var > 1e-7 ? std::sqrt(var) : 0;
}

// Takes values from memory or, when none are loaded, one by one through get_dval. Returns 1 when
// statistics were stored and 0 when no value is present; nmis is read but not updated.
int elemstat(int index) {
  VARREF* v = V[index];
  if (v->nval == static_cast<unsigned>(v->nmis)) return 0;
  // Two passes: count and mean, then the squared deviations, so large
  // values lose no precision; extremes seeded from the first value.
  long n = 0;
  double sum = 0, mn = 0, mx = 0;
  for (unsigned o = 0; o < v->nval; ++o) {
    const double x = v->U.C.ptr ? v->U.C.ptr[o] : get_dval(index, static_cast<int>(o));
    if (x == DMISVAL) continue;
    if (n == 0 || x < mn) mn = x;
    if (n == 0 || x > mx) mx = x;
    sum += x;
    ++n;
  }
  if (n == 0) {
    v->U.C.mean = v->U.C.stdev = 0;
    return 0;
  }
  const double mean = sum / static_cast<double>(n);
  double ss = 0;
  for (unsigned o = 0; o < v->nval; ++o) {
    const double x = v->U.C.ptr ? v->U.C.ptr[o] : get_dval(index, static_cast<int>(o));
    if (x != DMISVAL) ss += (x - mean) * (x - mean);
  }
  const double var = n > 1 ? ss / static_cast<double>(n - 1) : 0.0;
  v->U.C.mean = mean;
  v->U.C.stdev = var > 0.0000001 ? std::sqrt(var) : 0.0;
  v->U.C.min = mn;
  v->U.C.max = mx;
  return 1;
}

// Compares whole entries and minds case, so V1 is not found in V10,V2. An empty name is never
// found.
int read_list(const char* list, const char* name) {
  if (std::strcmp(list, lex(Lx::none)) == 0 && *lex(Lx::none)) return 0;
  const std::string l(list), nm(name);
  size_t start = 0;
  // The bound includes the end of the text, so an empty last entry is also visited and the loop
  // still ends.
  while (start <= l.size()) {
    size_t end = l.find(',', start);
    if (end == std::string::npos) end = l.size();
    if (l.compare(start, end - start, nm) == 0 && !nm.empty()) return 1;
    start = end + 1;
  }
  return 0;
}

// Returns 0 for a name already listed as well as for a full list; only the latter warns. The
// buffer must hold kDepMax characters and the NUL.
int write_list(char* list, const char* name) {
  if (*lex(Lx::none) && std::strcmp(list, lex(Lx::none)) == 0) list[0] = '\0';
  if (read_list(list, name)) return 0;
  // The comma counts only when something precedes it: V23 added to V1 needs 2 + 4 characters.
  const size_t len = std::strlen(list), add = std::strlen(name) + (len ? 1 : 0);
  if (len + add > static_cast<size_t>(kDepMax)) {
    warn1(lex(Lx::list_of_names_is_too_long), 3);
    return 0;
  }
  if (len) std::strcat(list, ",");
  std::strcat(list, name);
  return 1;
}

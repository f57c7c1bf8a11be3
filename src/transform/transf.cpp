// transf: selection (22) and deletion (23) of the objects that satisfy a
// condition on category variables, in every active variable at once, and
// the combination (25) of category variables into a new variable whose
// categories are defined by conditions.
#include "transform/transf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/common6.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr int kNoteCap = 320;  // longest note a variable holds

constexpr int kList = 0x17, kCursor = 0x67, kChosen = 0x14, kChosenCursor = 0x6C;

}  // namespace

// The lists are alternatives within one variable and the variables are joined by "and": with V in
// {0, 2} and W in {1}, an object with V=2 and W=1 passes, one with V=2 and W=0 fails at the second
// variable.
int ifconda(int obj, int count, const int* vars, const int* counts, const int (*lists)[kCondCats]) {
  for (int i = 0; i < count; ++i) {
    const VARREF* v = V[vars[i]];
    // The range is tested for each variable, since variables may differ in length; the sign test
    // comes first because a negative obj cast to unsigned would be a huge number.
    if (obj < 0 || static_cast<unsigned>(obj) >= v->nval || !v->U.Q.ptr) return 0;
    const int x = v->U.Q.ptr[obj];
    if (x == IMISVAL) return 0;
    bool in = false;
    for (int k = 0; k < counts[i] && !in; ++k) in = lists[i][k] == x;
    if (!in) return 0;
  }
  // A condition without variables is met by no object, although the loop found nothing against it.
  return count > 0;
}

std::string cat_text(const VARREF* v, int i) {
  // Names lie in slots of 13 bytes; the limit of 12 keeps the scan inside the slot even when no
  // terminator is found there.
  std::string s(v->U.Q.cnm + 13 * i, strnlen(v->U.Q.cnm + 13 * i, 12));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string condition_text(const Condition& c, bool deletion) {
  std::string t = " / ";
  for (int i = 0; i < c.n; ++i) {
    const VARREF* v = V[c.vars[i]];
    if (i) t += " & ";
    t += v->name;
    // In the deletion form no blank follows character 216, so the first category name touches it;
    // the selection form has a blank on both sides of the equals sign.
    t += deletion ? std::string(" ") + static_cast<char>(216) : std::string(" = ");
    for (int k = 0; k < c.counts[i]; ++k) {
      if (k) t += " U ";
      t += cat_text(v, c.lists[i][k]);
    }
  }
  return t;
}


int keep_objects(const unsigned char* keep) {
  TrackedArray<int> work(2 * kMaxCats, "transf", __LINE__);
  if (!work) return 0;
  keep_objects(keep, work.get());
  return 1;
}

// For each variable the kept values are moved to the front, then its categories are renumbered
// without gaps. keep needs an entry for every object of the longest active variable. The first
// half of work counts objects per old category, the second half maps old category numbers to new
// ones.
void keep_objects(const unsigned char* keep, int* work) {
  int* counts = work;
  int* map = work + kMaxCats;
  // Stays -1 until the first variable has been compacted; that variable's new length becomes NO.
  // With no active variables NO is left alone.
  int kept_all = -1;
  for (int d = 0; d < NV; ++d) {
    VARREF* v = V[d];
    unsigned w = 0;
    if (is_continuous(v)) {
      // w never exceeds o, so a value is read before its place can be overwritten, and the kept
      // values stay in order.
      for (unsigned o = 0; o < v->nval; ++o)
        if (keep[o]) v->U.C.ptr[w++] = v->U.C.ptr[o];
      v->nval = w;
      // The statistics are taken after nval has been lowered, so that they cover the kept values
      // only.
      con_stats(v);
    } else {
      int* p = v->U.Q.ptr;
      const int k = v->U.Q.grd;
      for (int i = 0; i < k; ++i) counts[i] = 0;
      for (unsigned o = 0; o < v->nval; ++o) {
        if (!keep[o]) continue;
        const int x = p[o];
        p[w++] = x;
        // Codes outside 0..k-1, the missing ones among them, are kept as objects but not counted;
        // they end up in nmis.
        if (x >= 0 && x < k) ++counts[x];
      }
      v->nval = w;
      // Categories that still occur, in their old order.
      int used = 0, present = 0;
      // With counts 3, 0, 2 the map becomes 0, -1, 1 and used ends at 2: the third category moves
      // into the second slot with its name, its z value and its count.
      for (int i = 0; i < k; ++i) {
        // The map entry must be set before counts[used] is written below. Since used is at most i,
        // that write touches only entries already dealt with.
        map[i] = counts[i] ? used : -1;
        if (!counts[i]) continue;
        // memmove, because source and destination are the same slot as long as no category has
        // been dropped.
        std::memmove(v->U.Q.cnm + 13 * used, v->U.Q.cnm + 13 * i, 13);
        v->U.Q.z[used] = v->U.Q.z[i];
        counts[used] = counts[i];
        present += counts[i];
        ++used;
      }
      // The values can be renumbered only now that the map is complete. A kept object's category
      // was counted above, so a valid code never meets a -1 here.
      for (unsigned o = 0; o < w; ++o) p[o] = p[o] >= 0 && p[o] < k ? map[p[o]] : IMISVAL;
      // Shares refer to the objects with a valid value: counts 3 and 2 give 0.6 and 0.4, however
      // many are missing. When present is 0, used is 0 too and the division is not reached.
      for (int i = 0; i < used; ++i) v->U.Q.freq[i] = static_cast<double>(counts[i]) / present;
      v->U.Q.grd = used;
      v->nmis = static_cast<int>(w) - present;
    }
    if (kept_all < 0) kept_all = static_cast<int>(w);
  }
  if (kept_all >= 0) NO = kept_all;
}

// Works on the slot just past the active variables, so it must run before NV is raised. Emptying
// the slot turns a second call into a no-op.
void discard_new() {
  VARREF* v = V[NV];
  if (!v) return;
  _free(v->U.Q.ptr, "transf", __LINE__);
  _free(v->U.Q.freq, "transf", __LINE__);
  _free(v->U.Q.z, "transf", __LINE__);
  _free(v->U.Q.cnm, "transf", __LINE__);
  _free(v->inf, "transf", __LINE__);
  _free(v, "transf", __LINE__);
  V[NV] = nullptr;
}

int set_note(VARREF* v, const std::string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(kNoteCap));
  // The new block is obtained before the old one is freed, so a refusal of memory leaves the
  // variable with its old note.
  TrackedArray<char> p(n + 1, "transf", __LINE__);
  if (!p) return 0;
  std::memcpy(p.get(), text.data(), n);
  p[n] = '\0';
  _free(v->inf, "transf", __LINE__);
  v->inf = p.release();
  return 1;
}

// All or nothing: a text that does not fit is not shortened. The comparison is strict, so a limit
// of 319 allows a note of at most 318 characters.
int append_note(VARREF* v, const std::string& text, size_t limit) {
  const std::string old = v->inf ? v->inf : "";
  if (old.size() + text.size() >= limit) return 0;
  return set_note(v, old + text);
}

void result_box(int top, const std::string& text) {
  const std::string t = text.substr(0, 56);
  // Two columns on each side hold the border and a blank. A text of 20 characters gives left 28
  // and right 51, with the text in columns 30 to 49.
  const int left = 40 - static_cast<int>(t.size()) / 2 - 2, right = left + static_cast<int>(t.size()) + 3;
  set_window_attr(top, left, top + 2, right, 7, 1, 0);
  clear_text_window(SCR, top, left, top + 2, right);
  frame(top, left, top + 2, right);
  fastWrite(t.c_str(), top + 1, left + 2, kList);
}

int refusal(const std::string& text, int f2_var, const char* topic) {
  warn(text.c_str());
  // The wait counts as "go on" when ifsmth returns nonzero, or when it returns 0 with IND4 set,
  // which marks Esc. The conditional applies to the whole "or" expression.
  return ifsmth(f2_var, topic) || IND4 ? 1 : 0;
}

int choose_names(const char* title, const char* names, int count, int max, int top, int left, int f2_var,
                 int* chosen) {
  if (count <= 0) return 0;
  // The title row, the names and the border must end by row 23: from top 6 at most 15 names show
  // and the bottom border lies on row 23. Longer lists scroll.
  const int visible = std::max(1, std::min(count, 21 - top));
  const int bottom = top + visible + 2, right = left + 15;
  SavedRect saved(top, left, bottom, right);
  set_window_attr(top, left, bottom, right, 7, 1, 0);
  clear_text_window(SCR, top, left, bottom, right);
  frame(top, left, bottom, right);
  char head[16];
  std::snprintf(head, sizeof head, "%.8s=", title);
  fastWrite(head, top + 1, left + 2, kList);
  online_help(lex(Lx::ins_add_or_remove_category));
  int n = 0, cur = 0, first = 0;
  // chosen is kept in marking order, not sorted, hence the linear search.
  auto is_chosen = [&](int i) { return std::find(chosen, chosen + n, i) != chosen + n; };
  for (;;) {
    // The list scrolls by no more than is needed to show the cursor: with 5 visible rows, moving
    // to position 5 makes first 1.
    if (cur < first) first = cur;
    if (cur >= first + visible) first = cur - visible + 1;
    for (int r = 0; r < visible; ++r) {
      const int i = first + r;
      char line[14];
      std::snprintf(line, sizeof line, "%-12.12s", i < count ? names + 13 * i : "");
      const bool c = i < count && is_chosen(i);
      const int a = i == cur ? (c ? kChosenCursor : kCursor) : (c ? kChosen : kList);
      fastWrite(line, top + 2 + r, left + 2, a);
    }
    // chosen may already hold marks at this point; callers must go by the returned 0 and not read
    // it.
    if (!ifsmth(f2_var, " ")) {
      // Esc gives up; F10 and hot keys leave (IND4 clear).
      saved.restore();
      return 0;
    }
    // Enter is accepted only with at least one mark, so a positive result is never an empty
    // choice. After the refusal the loop goes on with the same cursor.
    if (CL == key::kEnter) {
      if (n > 0) {
        saved.restore();
        return n;
      }
      if (!refusal(lex(Lx::no_category_chosen))) {
        saved.restore();
        return 0;
      }
      online_help(lex(Lx::ins_add_or_remove_category));
      continue;
    }
    // CH is looked at only when CL is 0; other character keys are turned down here.
    if (CL != 0) {
      blah();
      continue;
    }
    switch (CH) {
      case key::kUp: if (cur > 0) --cur; else blah(); break;
      case key::kDown: if (cur < count - 1) ++cur; else blah(); break;
      case key::kPgUp: cur = std::max(0, cur - visible); break;
      case key::kPgDn: cur = std::min(count - 1, cur + visible); break;
      case key::kHome: cur = 0; break;
      case key::kEnd: cur = count - 1; break;
      // Ins toggles the mark. Removing one closes the gap and keeps the order of the rest: Ins on
      // 1 in 4, 1, 6 leaves 4, 6. At max marks a further one is refused and the cursor stays.
      case key::kIns: {
        auto* at = std::find(chosen, chosen + n, cur);
        if (at != chosen + n) {
          std::copy(at + 1, chosen + n, at);
          --n;
        } else if (n < max) {
          chosen[n++] = cur;
        } else {
          blah();
          break;
        }
        // The cursor steps on so that repeated Ins marks neighbouring names; once all are marked
        // it returns to the top.
        if (n == count) cur = 0;
        else if (cur < count - 1) ++cur;
        break;
      }
      case 0: break;  // a global key ifsmth handled
      default: blah(); break;
    }
  }
}

int fixcatsa(int var, int* chosen, int max, int top, int left) {
  const VARREF* v = V[var];
  return choose_names(v->name, v->U.Q.cnm, v->U.Q.grd, max, top, left, var, chosen);
}

// With 5 active variables the search starts at V6 and goes to V7 if V6 is taken. The upper limit
// keeps the name within 8 characters (V9999999), so name must have room for 9 bytes.
void default_vname(char* name) {
  for (int k = NV + 1; k < 10000000; ++k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "V%d", k);
    if (searchname(buf) >= 0) continue;
    std::snprintf(name, 9, "%.8s", buf);
    return;
  }
}

int ask_vname(char* name, int row, int col) {
  fastWrite(lex(Lx::variable_name), row, col, kList);
  const int r = change_name(name, row, col + static_cast<int>(std::strlen(lex(Lx::variable_name))));
  // Anything but 1 from change_name ends the question; IND4 then separates Esc (-1) from leaving
  // the command (0).
  if (r == 1) return 1;
  return IND4 ? -1 : 0;
}

int ask_count(int lo, int hi, int row, int col) {
  for (;;) {
    fastWrite(lex(Lx::number_of_categories), row, col, kList);
    online_help(lex(Lx::type_number_of_categories_range));
    const int n = readnum(row, col + static_cast<int>(std::strlen(lex(Lx::number_of_categories))));
    // The cancel value is tested before the range, so that giving up is never answered with the
    // message for an invalid number.
    if (n == kReadCancel) return IND4 ? -1 : 0;
    if (n >= lo && n <= hi) return n;
    if (!refusal(lex(Lx::invalid_number))) return 0;
  }
}

namespace {

// The common refusals of the object commands: 1 go on, else the next
// command code is in *code.
int object_checks(int cmd, bool same_length, int* code) {
  // After each refusal *code is cmd, which starts the command again, or 0 when the user left
  // during the wait.
  if (nql() == 0) {
    *code = refusal(lex(Lx::not_enough_suitable_variables), -1, "data") ? cmd : 0;
    return 0;
  }
  if (EACHREAD) {
    *code = refusal(lex(Lx::not_possible_while_data), -1, "space") ? cmd : 0;
    return 0;
  }
  // A single array of keep flags is applied to all variables by object number, so selection and
  // deletion need them all as long as V[0].
  if (same_length)
    for (int i = 1; i < NV; ++i)
      if (V[i]->nval != V[0]->nval) {
        *code = refusal(std::string(lex(Lx::different_number_of_objects_in)) + V[i]->name + "\"", i) ? cmd : 0;
        return 0;
      }
  return 1;
}

// One line of a condition: V=A U B, cut with "U ..." past width.
std::string condition_line(const VARREF* v, const int* list, int count, size_t width, const char* eq,
                           const char* join) {
  std::string t = std::string(v->name) + eq;
  for (int k = 0; k < count; ++k) {
    const std::string piece = (k ? std::string(join) : std::string()) + cat_text(v, list[k]);
    // The cut falls between categories, never inside a name. The closing join and "..." come on
    // top of width, so with width 46 and "U" up to 50 characters can result.
    if (t.size() + piece.size() > width) {
      t += std::string(join) + "...";
      break;
    }
    t += piece;
  }
  return t;
}

// Shows the first done variables, one per row: for 2 of them the frame spans rows 3 to 6 and the
// lines are on rows 4 and 5.
void draw_condition(const Condition& c, int done) {
  if (done == 0) return;
  set_window_attr(3, 5, 4 + done, 75, 7, 1, 0);
  clear_text_window(SCR, 3, 5, 4 + done, 75);
  frame(3, 5, 4 + done, 75);
  for (int i = 0; i < done; ++i)
    fastWrite(condition_line(V[c.vars[i]], c.lists[i], c.counts[i], 46, "=", "U").c_str(), 4 + i, 7, kList);
}

// The categories of each variable named in c (c.n set, c.vars set), the
// condition shown as it grows. 1 done; -1 Esc on the first variable; 0 leave.
int condition_categories(Condition& c, int top, int left, bool step_rows) {
  int i = 0;
  while (i < c.n) {
    if (step_rows) draw_condition(c, i);
    // With step_rows the chooser moves down a row per variable and stays below the growing box:
    // after 3 variables the box ends at row 7 and a chooser started from top 6 opens at row 9.
    const int r = fixcatsa(c.vars[i], c.lists[i], kCondCats, step_rows ? top + i : top, left);
    if (r > 0) {
      c.counts[i++] = r;
      continue;
    }
    if (!IND4) return 0;
    if (i == 0) return -1;
    // Esc goes back one variable, whose categories are then chosen afresh and replace the earlier
    // list.
    --i;
  }
  return 1;
}

// A condition from the user: 1 built; -1 Esc at the variables; 0 leave.
int build_condition(char (*names)[9], Condition& c) {
  for (;;) {
    workarea_set();
    online_help(lex(Lx::choose_variables_of_condition));
    const int k = catal(0, names, 1000 + kCondVars, 'q');
    if (k == 0) return 0;
    if (k < 0) return -1;
    // The arrays in Condition hold kCondVars entries, so a larger count must not get through.
    c.n = std::min(k, kCondVars);
    bool ok = true;
    for (int i = 0; i < c.n; ++i) {
      c.vars[i] = searchname(names[i]);
      if (c.vars[i] < 0 || is_continuous(V[c.vars[i]])) ok = false;
    }
    // A name that is not found or belongs to a continuous variable sends the user back to the
    // variable list. The same happens further down after Esc at the first category list.
    if (!ok) continue;
    const int r = condition_categories(c, 6, 30, true);
    if (r == 1) {
      draw_condition(c, c.n);
      return 1;
    }
    if (r == 0) return 0;
  }
}

// Selection (deletion set: deletion) of the objects of a condition.
int objects_command(bool deletion) {
  const int cmd = deletion ? Cmd::delete_objects : Cmd::select_objects;
  workarea_set();
  int code = cmd;
  if (!object_checks(cmd, true, &code)) return code;
  const unsigned n = V[0]->nval;
  // All work memory is obtained before the first question, so the compaction after the user's
  // choice needs none.
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "transf", __LINE__);
  TrackedArray<unsigned char> keep(n, "transf", __LINE__);
  TrackedArray<int> work(2 * kMaxCats, "transf", __LINE__);
  if (!slots || !keep || !work) return refusal(lex(Lx::no_memory), -1, "space") ? cmd : 0;
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  Condition c;
  for (;;) {
    const int b = build_condition(names, c);
    if (b == 0) return 0;
    if (b < 0) return cmd;
    unsigned kept = 0;
    for (unsigned o = 0; o < n; ++o) {
      const bool meets = ifconda(static_cast<int>(o), c);
      // Selection keeps the objects that meet the condition, deletion keeps the others; one
      // comparison serves both.
      keep[o] = meets != deletion;
      kept += keep[o];
    }
    if (deletion && kept == 0) {
      // Every object would go: only the whole database can be emptied.
      const int answer = yes_no(lex(Lx::every_object_meets_condition));
      if (answer == 1) {
        process();
        while (NV > 0) delete_var(NV - 1);
        NO = 0;
        return cmd;
      }
      // Esc returns to building a condition; any other answer but yes starts the command again
      // with the data unchanged.
      if (answer == key::kEsc) continue;
      return cmd;
    }
    if (!deletion && kept == 0) {
      // Keeping no object would empty every variable: nothing changes.
      if (!refusal(std::string(lex(Lx::objects_selected)) + " 0")) return 0;
      continue;
    }
    break;
  }
  process();
  // The text must be made before keep_objects runs: c holds category numbers, and the compaction
  // moves names to other numbers.
  const std::string text = condition_text(c, deletion);
  bool refused = false;
  // A note without room for the text stays as it was and the command still goes on; one warning
  // covers all variables.
  for (int d = 0; d < NV; ++d)
    if (!append_note(V[d], text, 319)) refused = true;
  if (refused) warn1(lex(deletion ? Lx::no_memory : Lx::note_cannot_be_stored), 4);
  keep_objects(keep.get(), work.get());
  // Every variable now differs from its file: quitting offers to save the
  // whole set, so a database never holds variables of different lengths.
  for (int d = 0; d < NV; ++d) new_regist(d);
  wt();
  workarea_set();
  result_box(10, std::string(lex(deletion ? Lx::objects_left : Lx::objects_selected)) + " " + std::to_string(NO));
  online_help(lex(Lx::press_any_key));
  // 0 with IND4 clear means the user left the command; the objects have been removed by then
  // either way.
  if (!ifsmth(-1, " ") && !IND4) return 0;
  workarea_set();
  zerfreq(7, 20, 60);
  return cmd;
}

}  // namespace

int sel_obj() { return objects_command(false); }
int del_obj() { return objects_command(true); }

namespace {

constexpr int kCombine = 25;

// The part of the combination's note for one category's condition.
std::string combine_piece(const Condition& c) {
  // The compact form of a condition, such as V=AUB&W=C, without the blanks that condition_text
  // puts in.
  std::string t;
  for (int i = 0; i < c.n; ++i) {
    const VARREF* v = V[c.vars[i]];
    if (i) t += "&";
    t += std::string(v->name) + "=";
    for (int k = 0; k < c.counts[i]; ++k) t += (k ? "U" : "") + cat_text(v, c.lists[i][k]);
  }
  return t;
}

// Appends to the note until it would pass 319 characters; then cuts it
// once with " ..." and takes no more.
void grow_note(std::string& note, bool& full, const std::string& piece) {
  if (full) return;
  if (note.size() + piece.size() > 319) {
    warn1(lex(Lx::note_cannot_be_stored), 4);
    // 314 characters and the 4 of " ..." make 318, within the limit. Later categories are still
    // formed; only their text is left out.
    note = note.substr(0, std::min(note.size(), static_cast<size_t>(314))) + " ...";
    full = true;
    return;
  }
  note += piece;
}

// The condition of category j: 1 placed; -1 Esc (ask the name again); 0 leave.
int place_category(int j, int* out, int* count, int* nobj, bool* first_set, char (*names)[9], Condition& c) {
  // Loops until a condition fits: unsuitable variables, differing lengths, Esc in the first
  // category list and an overlap all lead back to the choice of variables for the same category.
  for (;;) {
    clear_text_window(SCR, 8, 1, 23, 80);
    online_help(lex(Lx::choose_variables_of_condition));
    const int k = catal(0, names, 1000 + kCondVars, 'q');
    if (k == 0) return 0;
    if (k < 0) return -1;
    c.n = std::min(k, kCondVars);
    int bad = -1;
    for (int i = 0; i < c.n; ++i) {
      c.vars[i] = searchname(names[i]);
      if (c.vars[i] < 0 || is_continuous(V[c.vars[i]])) bad = i;
    }
    if (bad >= 0) continue;
    // The first condition fixes the number of objects through its first variable; later conditions
    // must use variables of that length.
    const int want = *first_set ? *nobj : static_cast<int>(V[c.vars[0]]->nval);
    for (int i = 0; i < c.n && bad < 0; ++i)
      if (static_cast<int>(V[c.vars[i]]->nval) != want) bad = i;
    if (bad >= 0) {
      warn1((std::string(lex(Lx::different_number_of_objects_in)) + V[c.vars[bad]]->name + "\"").c_str(), 3);
      continue;
    }
    const int r = condition_categories(c, 10, 30, false);
    if (r == 0) return 0;
    if (r < 0) continue;
    std::string shown = combine_piece(c);
    if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
    clear_text_window(SCR, 8, 1, 8, 80);
    fastWrite(shown.c_str(), 8, 30, kList);
    // nobj comes in as the length of the longest category variable, the size out was allocated
    // for, so want cannot exceed it.
    if (!*first_set) {
      *nobj = want;
      *first_set = true;
    }
    *count = 0;
    bool overlap = false;
    for (int o = 0; o < *nobj && !overlap; ++o) {
      if (!ifconda(o, c)) continue;
      // A value other than missing shows that an earlier category took the object. Categories must
      // not share objects, so the whole condition is refused.
      if (out[o] != IMISVAL) {
        overlap = true;
        break;
      }
      out[o] = j;
      ++*count;
    }
    if (!overlap) return 1;
    // Undoes the partial placement. If category 0 holds object 2 and this condition meets 1 and 2,
    // object 1 was already marked and is freed again; entries of other categories are untouched.
    for (int o = 0; o < *nobj; ++o)
      if (out[o] == j) out[o] = IMISVAL;
    *count = 0;
    warn1(lex(Lx::categories_overlap), 3);
  }
}

}  // namespace

int combine() {
  workarea_set();
  if (nql() < 2) return refusal(lex(Lx::not_enough_suitable_variables), -1, "data") ? kCombine : 0;
  if (EACHREAD) return refusal(lex(Lx::not_possible_while_data), -1, "space") ? kCombine : 0;
  int nobj = 0;
  // Which variables the user will choose is not known yet, so the longest category variable sets
  // the size.
  for (int i = 0; i < NV; ++i)
    if (!is_continuous(V[i])) nobj = std::max(nobj, static_cast<int>(V[i]->nval));
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "transf", __LINE__);
  TrackedArray<int> counts(kMaxCats, "transf", __LINE__);
  if (!slots || !counts) return refusal(lex(Lx::no_memory), -1, "space") ? kCombine : 0;
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  char name[9];
  default_vname(name);
  set_window_attr(3, 19, 6, 61, 7, 1, 0);
  clear_text_window(SCR, 3, 19, 6, 61);
  frame(3, 19, 6, 61);
  const int nr = ask_vname(name, 4, 21);
  if (nr <= 0) return nr < 0 ? kCombine : 0;
  // Each pass starts again from the number of categories; the name of the variable is kept.
  for (;;) {
    clear_text_window(SCR, 7, 1, 23, 80);
    const int m = ask_count(2, kMaxCats, 5, 21);
    if (m <= 0) return m < 0 ? kCombine : 0;
    const int s = sinit(m);
    if (s != 1) return s == 0 ? 0 : kCombine;
    VARREF* v = V[NV];
    std::snprintf(v->name, sizeof v->name, "%s", name);
    v->U.Q.ptr = static_cast<int*>(_calloc(static_cast<size_t>(std::max(nobj, 1)), sizeof(int), "transf", __LINE__));
    auto drop = [] { discard_new(); };
    if (!v->U.Q.ptr) {
      drop();
      return refusal(lex(Lx::no_memory), -1, "space") ? kCombine : 0;
    }
    int* out = v->U.Q.ptr;
    // The zeros from _calloc would mean category 0; missing is the mark for "not placed yet" that
    // the overlap test and the rest category rely on.
    std::fill(out, out + nobj, IMISVAL);
    std::string note = std::string(lex(Lx::combination_label)) + " ";
    bool full = false, first_set = false, again = false;
    int grd = m;
    Condition c;
    for (int j = 0; j < m; ++j) {
      char cname[13];
      std::snprintf(cname, sizeof cname, "M%d", j + 1);
      const std::string label = std::string(lex(Lx::category_numbered)) + " " + std::to_string(j + 1) + ": ";
      clear_text_window(SCR, 7, 1, 23, 80);
      fastWrite(label.c_str(), 7, 21, kList);
      online_help(lex(j == 0 ? Lx::type_category_name_enter : Lx::type_name_of_next_category_esc));
      // Esc here drops the half-built variable with all categories placed so far and asks for
      // their number again.
      if (readwd(cname, 7, 21 + static_cast<int>(label.size()), 12) != 1) {
        drop();
        if (!IND4) return 0;
        again = true;
        break;
      }
      std::snprintf(v->U.Q.cnm + 13 * j, 13, "%s", cname);
      v->U.Q.z[j] = j;
      // Typing the lexicon's word for the rest ends the list early. The second test keeps an empty
      // lexicon entry from matching an empty name.
      if (std::strcmp(cname, lex(Lx::rest)) == 0 && *lex(Lx::rest)) {
        // The rest: every object not placed yet.
        counts[j] = 0;
        for (int o = 0; o < nobj; ++o)
          if (out[o] == IMISVAL) {
            out[o] = j;
            ++counts[j];
          }
        grow_note(note, full, std::string(j ? " / " : "") + cname + ":" + lex(Lx::rest_all_other_categories));
        // The rest closes the variable: typed as the third of 5 planned categories it gives grd 3.
        grd = j + 1;
        break;
      }
      const int r = place_category(j, out, &counts[j], &nobj, &first_set, names, c);
      if (r == 0) {
        drop();
        return 0;
      }
      if (r < 0) {
        // The loop's increment cancels this, so j stays the same and the name is overwritten by
        // the new answer.
        --j;  // the same category's name again
        continue;
      }
      grow_note(note, full, std::string(j ? " / " : "") + cname + ":" + combine_piece(c));
    }
    if (again) continue;
    v->U.Q.grd = grd;
    v->nval = static_cast<unsigned>(nobj);
    int nmis = 0;
    for (int o = 0; o < nobj; ++o) nmis += out[o] == IMISVAL;
    v->nmis = nmis;
    // Shares refer to the placed objects: 10 objects with 2 missing and 4 in a category give 0.5.
    // If nothing was placed the share is 0 rather than a division by zero.
    for (int i = 0; i < grd; ++i) v->U.Q.freq[i] = nobj > nmis ? static_cast<double>(counts[i]) / (nobj - nmis) : 0;
    if (!set_note(v, note)) warn1(lex(Lx::note_cannot_be_stored), 4);
    NO = nobj;
    clear_text_window(SCR, 7, 1, 23, 80);
    result_box(12, std::string(lex(Lx::objects_with_missing_values)) + std::to_string(nmis));
    online_help(lex(Lx::press_any_key));
    // The new variable has index NV until the increment, after which it is active and found at NV
    // - 1.
    new_regist(NV);
    ++NV;
    if (!ifsmth(NV - 1, " ") && !IND4) return 0;
    workarea_set();
    zerfreq(7, 25, 55);
    return kCombine;
  }
}

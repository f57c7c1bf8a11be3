// Import (command 45): the user describes the shape of a text file of
// numbers (records of F numbers, each record an object or a variable) and
// the new variables (name, position, kind, missing text, note); the file is
// read by the token reader, category codes become categories "M1", "M2",
// ... which the user may rename. Any failure removes every new variable.
#include "interchange/import.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/common6.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "interchange/pickfile.h"
#include "interchange/txtdata.h"
#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/stred.h"

namespace {

// Number of active variables when the command started. The new ones take the places from NOLD to
// NV - 1, and every cleanup and later pass relies on that range.
int NOLD = 0;

// Deletes from the end, so the older variables keep their indices. The loop relies on delete_var
// lowering NV each time.
void drop_new() {
  while (NV > NOLD) delete_var(NV - 1);
}

void show_box(const std::string& file) {
  set_window_attr(4, 19, 6, 61, 7, 1, 0);
  frame(4, 19, 6, 61);
  std::string line = std::string(lex(Lx::path)) + pc::utf8_to_cp(file);
  // The frame leaves 40 columns for the text, 21 to 60, so a longer line is cut to 37 characters
  // plus the dots. Its length is taken after the conversion to the code page, where it matches the
  // screen cells.
  if (line.size() > 40) line = line.substr(0, 37) + "...";
  fastText(line.c_str(), 5, 21);
}

void show_progress(int n) {
  // Draws at 1, 129, 257 and so on, not for each object.
  if (n % 128 != 1) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  fastText(buf, 23, 30 + int(std::strlen(lex(Lx::object))));
}

// A number from 1 to upper typed after a label; -999 on Esc or leave.
// A number from 1 to `upper`; one above it is answered with lexicon entry
// `above` (the limit's own message), any other with "invalid number".
int ask_number(const char* label, int row, int upper, Lx above = Lx::invalid_number) {
  for (;;) {
    fastText(label, row, 20);
    int n = readnum_any(row, 21 + int(std::strlen(label)));
    // Tested before the range, because the cancel value would otherwise be answered as an invalid
    // number.
    if (n == kReadCancel) return n;
    if (n >= 1 && n <= upper) return n;
    warn1(lex(n > upper ? above : Lx::invalid_number), 4);
  }
}

// The category-name editor of one variable: 1 next, -1 previous (names
// reset), 0 leave.
int edit_names(VARREF* v) {
  const int n = v->U.Q.grd;
  const int shown = std::min(n, 12);
  // Centres short lists: 4 categories start at row 13, 12 at row 9. Longer lists also start at row
  // 9 and scroll within 12 rows.
  const int top = n <= 12 ? (20 - n) / 2 + 5 : 9;
  int first = 0, cur = 0;
  for (;;) {
    set_window_attr(top - 3, 29, top + shown, 52, 0, 7, 0);
    frame(top - 3, 29, top + shown, 52);
    fastText(v->name, top - 2, 31);
    fastText(lex(Lx::code_name_heading), top - 1, 31);
    for (int i = 0; i < shown; ++i) {
      int k = first + i;
      char line[40];
      std::snprintf(line, sizeof line, "%-8d %-12.12s", v->U.Q.z[k], v->U.Q.cnm + 13 * k);
      fastText(line, top + i, 31);
    }
    dset_attr_with_char(SCR ? SCR : pc::text_page(), top + cur - first, 30, top + cur - first, 51, 0x30);
    if (!ifsmth(-1, " ")) {
      // Esc goes back to the previous variable and gives up all names typed here, the default ones
      // M1, M2 and so on being restored. Leaving any other way keeps what was typed so far.
      if (!IND4) return 0;
      for (int k = 0; k < n; ++k) std::snprintf(v->U.Q.cnm + 13 * k, 13, "M%d", k + 1);
      return -1;
    }
    if (CL == key::kEnter) return 1;
    int step = 0;
    bool edit = false;
    // A zero in CL marks a key without a character, whose code is in CH.
    if (CL == 0) {
      switch (CH) {
        case key::kUp: step = -1; break;
        case key::kDown: step = 1; break;
        case key::kPgUp: step = -12; break;
        case key::kPgDn: step = 12; break;
        case key::kRight: case key::kEnd: edit = true; break;
        default: break;
      }
    } else if (CL >= 32) {
      edit = true;
      // The typed character is put back so that readwd receives it as the first one of the new
      // name.
      unagetch();
    }
    if (edit) {
      // The edit works on a copy, so a cancelled one leaves the stored name alone.
      char buf[13];
      std::snprintf(buf, sizeof buf, "%s", v->U.Q.cnm + 13 * cur);
      if (readwd(buf, top + cur - first, 40, 12) == 1) std::snprintf(v->U.Q.cnm + 13 * cur, 13, "%s", buf);
      // The bar moves down after an edit, whether it was accepted or cancelled, so a list can be
      // typed straight through.
      step = 1;
    }
    // Needs at least one category, or the upper bound would fall below the lower; import_ passes
    // only variables that have some. The clamp also stops a page step at either end.
    cur = std::clamp(cur + step, 0, n - 1);
    if (cur < first) first = cur;
    // Scrolls just far enough to show the bar: with 20 categories and cur at 12, first becomes 1.
    if (cur >= first + shown) first = cur - shown + 1;
  }
}

}  // namespace

int import_() {
  const int code = MET;
  workarea_set();
  if (EACHREAD) {
    warn1(lex(Lx::not_possible_while_data), 4);
    return code;
  }
  NOLD = NV;
  std::string file;
  bool by_objects = true;
  int R = 0, F = 0;
  int step = 1;
  // Runs as a small state machine: 1 chooses the file, 2 the layout, 3 the numbers of rows and
  // columns, and 4 goes on to the variables. Esc returns to an earlier question, while leaving by
  // another key ends the command with 0. No variable exists yet, so nothing has to be removed.
  for (;;) {
    if (step == 1) {
      workarea_set();
      int r = pick_file("*.*", file);
      if (r != 1) return r == 0 ? 0 : code;
      // Opened only to find out early whether it can be read; it is closed at once and opened
      // again when all variables are described.
      FILE* f = pc::fopen_dos(file, "rb");
      if (!f) {
        warn(lex(Lx::file_cannot_be_opened));
        if (!ifsmth(-1, "path")) return 0;
        continue;
      }
      std::fclose(f);
      step = 2;
    }
    workarea_set();
    show_box(file);
    if (step == 2) {
      online_help(lex(Lx::how_are_data_laid_out_in_file));
      set_window_attr(8, 19, 9, 61, 7, 1, 0);
      fastText(lex(Lx::objects_by_records_one_object), 8, 21);
      fastText(lex(Lx::variables_by_records), 9, 21);
      // The bar starts on the earlier choice when the user comes back to this question.
      int row = select(1, 8, 19, 9, 61, by_objects ? 8 : 9);
      if (row == 0) {
        if (!IND4) return 0;
        step = 1;
        continue;
      }
      by_objects = row == 8;
      step = 3;
      continue;
    }
    if (step == 3) {
      online_help(lex(Lx::give_number_of_rows));
      // Records and tokens per record: whichever counts the objects stops
      // at the database's limit with its message.
      R = ask_number(lex(Lx::rows), 8, kMaxObjects, by_objects ? Lx::too_many_objects_for_analysis : Lx::invalid_number);
      if (R == kReadCancel) {
        if (!IND4) return 0;
        step = 2;
        continue;
      }
      F = ask_number(lex(Lx::columns), 9, kMaxObjects, by_objects ? Lx::invalid_number : Lx::too_many_objects_for_analysis);
      if (F == kReadCancel) {
        if (!IND4) return 0;
        // step stays 3, so Esc at the columns asks for the rows again.
        continue;
      }
      const int objects = by_objects ? R : F;
      // Active variables must all have NO objects. With NO at 150, a file of 120 rows with one
      // object each is refused here.
      if (NV > 0 && objects != NO) {
        // The active variables have another number of objects: the shape
        // must be given again.
        warn(lex(Lx::variables_differ_in_number));
        if (!ifsmth(-1, " ")) return 0;
        continue;
      }
      step = 4;
      continue;
    }
    break;
  }

  // Step 4: the new variables.
  const int objects = by_objects ? R : F;
  // Number of positions, and so the most variables the file can give. With 200 rows and 5 columns,
  // a file by objects has 200 objects and limit 5; a file by variables has 5 objects and limit
  // 200.
  const int limit = by_objects ? F : R;
  std::vector<bool> used(size_t(limit), false);
  for (;;) {
    if (NV >= kMaxActive) {
      warn(lex(Lx::too_many_variables));
      if (!ifsmth(-1, " ")) {
        drop_new();
        return 0;
      }
      // Variables already described are kept, and the command goes on to read them.
      break;
    }
    workarea_set();
    show_box(file);
    char label[40];
    std::snprintf(label, sizeof label, "%s %d", lex(Lx::import_variable_numbered), NV + 1);
    fastText(label, 8, 20);
    // The default name: "V" and the first free number from NV + 1 on.
    char name[16] = "V";  // room for any number; names stay within 8 characters
    // With 3 active variables the search starts at V4, and if that name is taken V5 is tried.
    for (int k = NV + 1; k < 100000; ++k) {
      std::snprintf(name, sizeof name, "V%d", k);
      if (searchname(name) < 0) break;
    }
    if (change_name(name, 8, 22 + int(std::strlen(label))) != 1) {
      // Saved before drop_new runs, so that the answer reflects how the user left the name field.
      bool esc = IND4;
      drop_new();
      return esc ? code : 0;
    }
    int pos = 0;
    for (;;) {
      online_help(lex(by_objects ? Lx::give_field_of_variable : Lx::give_record_that_holds));
      std::string pl = std::string(lex(by_objects ? Lx::field_of : Lx::record_of)) + " " + name + ":";
      pos = ask_number(pl.c_str(), 10, limit);
      // The cancel value is tested first because it is no valid index into used.
      if (pos == kReadCancel || !used[size_t(pos - 1)]) break;
      warn1(lex(Lx::invalid_number), 3);  // a position is read once only
    }
    if (pos == kReadCancel) {
      if (!IND4) {
        drop_new();
        return 0;
      }
      // Nothing has been added for this variable yet, so Esc simply starts its description again
      // from the name.
      continue;
    }
    online_help(lex(Lx::choose_kind_of_variable));
    set_window_attr(12, 19, 14, 61, 7, 1, 0);
    fastText(lex(Lx::nominal), 12, 21);
    fastText(lex(Lx::ordinal), 13, 21);
    fastText(lex(Lx::continuous), 14, 21);
    int krow = select(1, 12, 19, 14, 61, 12);
    if (krow == 0) {
      if (!IND4) {
        drop_new();
        return 0;
      }
      continue;
    }
    set_window_attr(12, 19, 14, 61, 7, 1, 0);
    const bool continuous = krow == 14;
    std::string kind = std::string(lex(Lx::kind)) + ": " + lex(krow == 12 ? Lx::nominal : krow == 13 ? Lx::ordinal : Lx::continuous);
    fastText(kind.c_str(), 12, 20);
    if (continuous && objects > kMaxObjects) {
      warn1(lex(Lx::too_many_objects_for_analysis), 3);
      continue;
    }
    online_help(lex(Lx::type_text_that_marks_missing));
    fastText(lex(Lx::missing_value), 14, 20);
    char miss[9] = "9999";
    if (readwd(miss, 14, 21 + int(std::strlen(lex(Lx::missing_value))), 8) != 1) {
      if (!IND4) {
        drop_new();
        return 0;
      }
      continue;
    }
    // Prepares the entry at V[NV], which does not count as active until NV is raised below;
    // category space is asked for only when the variable is not continuous.
    if (sinit(continuous ? 0 : kMaxCats) != 1) {
      ifsmth(-1, "space");
      drop_new();
      return code;
    }
    VARREF* v = V[NV];
    std::snprintf(v->name, sizeof v->name, "%.8s", name);
    std::snprintf(v->scale, sizeof v->scale, "%s", continuous ? "con" : krow == 12 ? "nom" : "ord");
    std::snprintf(v->miss, sizeof v->miss, "%s", miss);
    v->nmis = 0;
    v->nval = unsigned(objects);
    void* data = continuous ? _calloc(size_t(objects), sizeof(double), "import", __LINE__)
                            : _calloc(size_t(objects), sizeof(int), "import", __LINE__);
    // The pointer is stored and NV raised before data is tested, so that drop_new also removes a
    // variable whose array could not be had.
    if (continuous) v->U.C.ptr = static_cast<double*>(data); else v->U.Q.ptr = static_cast<int*>(data);
    // The number of categories stays 0 until the codes in the file are known.
    if (!continuous) v->U.Q.grd = 0;
    ++NV;  // from here delete_var can take it back
    if (!data) {
      warn(lex(Lx::no_memory));
      ifsmth(-1, "space");
      drop_new();
      return code;
    }
    std::string note = std::string(lex(by_objects ? Lx::column : Lx::row)) + " " + std::to_string(pos) + " " +
                       lex(Lx::of_file) + " " + file + ";";
    TrackedArray<char> inf(note.size() + 1, "import", __LINE__);
    // A note that cannot be stored costs only the note; the variable itself goes on.
    if (!inf) {
      warn1(lex(Lx::note_cannot_be_stored), 3);
    } else {
      std::memcpy(inf.get(), note.c_str(), note.size() + 1);
      _free(v->inf, "import", __LINE__);
      // release hands the text to the variable, after the old note was freed, so the local holder
      // no longer frees it.
      v->inf = inf.release();
    }
    bool dropped = false;
    int more = 0;
    for (;;) {
      online_help(lex(Lx::type_note_enter_accept_esc));
      set_window_attr(16, 20, 16, 60, 0, 7, 0);
      int key = stredit(&v->inf, 16, 20, 60);
      // 0x011B is Esc, scan code 1 with character 27. Only this variable is removed, and its
      // position was not yet marked as used, so it can be given again.
      if (key == 0x011B) {
        delete_var(NV - 1);
        dropped = true;
        break;
      }
      // With every position taken there is nothing more to describe, so the question is left out.
      if (NV - NOLD == limit) break;
      more = yes_no(lex(Lx::describe_another_variable));
      // Esc at the question, 27, returns to the note for another edit.
      if (more != 27) break;
    }
    if (dropped) continue;
    // ARRI runs parallel to V and keeps the position counted from zero, so column 3 is stored as
    // 2.
    ARRI[NV - 1] = int16_t(pos - 1);
    used[size_t(pos - 1)] = true;
    if (NV - NOLD == limit || more != 1) break;
  }
  if (NV == NOLD) return code;

  // Step 5: sort the new variables by position.
  online_help(lex(Lx::reading_variables_into_memory));
  // A Shell sort of the new variables only. ARRI and V must be swapped together, or a variable
  // would be read from another one's position.
  for (int gap = (NV - NOLD) / 2; gap > 0; gap /= 2)
    for (int i = NOLD + gap; i < NV; ++i)
      for (int j = i - gap; j >= NOLD && ARRI[j] > ARRI[j + gap]; j -= gap) {
        std::swap(ARRI[j], ARRI[j + gap]);
        std::swap(V[j], V[j + gap]);
      }
  // Done after the sort, because the function is given an index and the swaps change which
  // variable stands there.
  for (int i = NOLD; i < NV; ++i) new_regist(i);

  // Reading.
  std::vector<ImportColumn> cols;
  for (int i = NOLD; i < NV; ++i) {
    ImportColumn c;
    c.pos = ARRI[i];
    c.continuous = is_continuous(V[i]);
    c.miss = V[i]->miss;
    // The reader gets the variable's own array and fills it directly, so no variable may be
    // deleted before import_read returns.
    c.dval = c.continuous ? V[i]->U.C.ptr : nullptr;
    c.ival = c.continuous ? nullptr : V[i]->U.Q.ptr;
    cols.push_back(c);
  }
  workarea_set();
  if (by_objects) {
    fastText(lex(Lx::object), 23, 30);
  }
  process();
  FILE* f = pc::fopen_dos(file, "rb");
  if (!f) {
    warn(lex(Lx::file_cannot_be_opened));
    ifsmth(-1, "path");
    drop_new();
    return code;
  }
  ImportResult res = import_read(f, by_objects, R, F, cols, F * 12, by_objects ? show_progress : nullptr);
  std::fclose(f);
  // cols[k] still belongs to V[NOLD + k], as nothing has been moved or deleted since the list was
  // built.
  for (size_t k = 0; k < cols.size(); ++k) V[NOLD + int(k)]->nmis = cols[k].nmis;
  if (res.long_tokens) warn1(lex(Lx::number_is_too_long), 3);
  int odd = 0, unconverted = 0;
  for (const auto& c : cols) {
    odd += c.odd_missing;
    unconverted += c.unconverted;
  }
  if (res.glued_tokens || unconverted)
    warn1(lex(Lx::numbers_joined_to_letters), 3);
  if (odd) warn1(lex(Lx::missing_codes_taken_as_missing), 3);

  // Objects actually kept; a file that ends too early can lower it below the number given.
  int nobj = objects;
  switch (res.status) {
    case kImportNoMemory:
      warn1(lex(Lx::no_memory), 3);
      drop_new();
      return code;
    case kImportCodeRange: {
      std::string msg = std::string(lex(Lx::row)) + "# " + std::to_string(res.bad_record) + " " +
                        lex(Lx::column) + "# " + std::to_string(res.bad_field) + " " + lex(Lx::invalid_number);
      warn(msg.c_str());
      ifsmth(-1, " ");
      drop_new();
      return code;
    }
    case kImportShort:
      if (by_objects) {
        warn1(lex(Lx::unexpected_end_of_file), 3);
        // Older active variables fix the number of objects, so a short file is then refused whole.
        // Without them at least 3 complete objects are needed: of 100 announced rows, 40 found
        // give 40 objects, while 2 remove everything.
        if (NOLD > 0 || res.complete < 3) {
          drop_new();
          return code;
        }
        nobj = res.complete;
      } else {
        int k = res.short_column;
        std::string msg = std::string(lex(Lx::unexpected_end_of_file)) + ", " + lex(Lx::variable) + V[NOLD + k]->name + "\"";
        warn1(msg.c_str(), 3);
        // As with objects, the number cannot shrink while older variables are active.
        if (NOLD > 0) {
          drop_new();
          return code;
        }
        // Decides whether the variable at which the file ended is kept. With F at 50 and the third
        // variable (k = 2) holding 30 values, three variables stay and all are cut to 30 objects.
        // With only one value there, the first two stay with all 50.
        int first_dropped = res.short_values > 1 ? k + 1 : k;
        nobj = res.short_values > 1 ? res.short_values : F;
        while (NV > NOLD + first_dropped) delete_var(NV - 1);
        if (NV == NOLD) return code;
      }
      break;
    case kImportDone:
      break;
  }

  // Finishing: statistics, categories from the codes found.
  for (int i = NV - 1; i >= NOLD; --i) {
    VARREF* v = V[i];
    v->nval = unsigned(nobj);
    // When the file is by variables and complete, the counts from the reader stand; in the other
    // cases they are taken again over the kept objects.
    if (by_objects || nobj != objects) {
      // Values beyond the objects kept do not count as missing.
      int nm = 0;
      for (int o = 0; o < nobj; ++o)
        nm += is_continuous(v) ? v->U.C.ptr[o] == DMISVAL : v->U.Q.ptr[o] == IMISVAL;
      v->nmis = nm;
    }
    // A continuous variable whose statistics fail is removed. The loop runs downwards, so a
    // deletion does not shift those still to be visited.
    if (is_continuous(v) && !elemstat(i)) delete_var(i);
  }
  // Runs upwards without a step in its head: after a deletion the next variable stands at the same
  // index i.
  for (int i = NOLD; i < NV;) {
    VARREF* v = V[i];
    if (is_continuous(v)) {
      ++i;
      continue;
    }
    int codes[kMaxCats];
    int count = 0;
    int z = zform(codes, v->U.Q.ptr, &count, nobj);
    if (z != 1) {
      // A result of 0 removes this categorical variable and every later one, from the end so that
      // indices hold. Continuous variables and the categorical ones already finished stay. Any
      // other failure costs only this variable.
      if (z == 0) {
        for (int j = NV - 1; j >= i; --j)
          if (!is_continuous(V[j])) delete_var(j);
        break;
      }
      delete_var(i);
      continue;
    }
    v->U.Q.grd = count;
    for (int k = 0; k < count; ++k) {
      // Codes found as 1, 2, 5 in this order are kept in z and named M1, M2, M3.
      v->U.Q.z[k] = codes[k];
      std::snprintf(v->U.Q.cnm + 13 * k, 13, "M%d", k + 1);
    }
    // Comes last because it gets the same codes and count that were just stored, so values and
    // categories agree.
    recod(v->U.Q.ptr, codes, count, v->U.Q.freq, nobj);
    ++i;
  }
  if (NV == NOLD) return code;
  // Set only when new variables remain. With older ones active this changes nothing, since any
  // other number was refused above.
  NO = nobj;
  online_help(lex(Lx::press_any_key));
  warn1(lex(Lx::done), 4);
  workarea_set();
  wt();
  online_help(lex(Lx::type_category_name_enter));
  // The indices stay valid through the editing, which changes names but neither adds nor removes
  // variables.
  std::vector<int> cats;
  for (int i = NOLD; i < NV; ++i)
    if (!is_continuous(V[i]) && V[i]->U.Q.grd > 0) cats.push_back(i);
  for (size_t k = 0; k < cats.size();) {
    workarea_set();
    int r = edit_names(V[cats[k]]);
    // The variables are complete by now, so leaving the editor keeps them with the names they
    // have.
    if (r == 0) break;
    if (r < 0) {
      // Going back from the first variable ends the editing, as there is none before it.
      if (k == 0) break;
      --k;
      continue;
    }
    ++k;
  }
  return code;
}

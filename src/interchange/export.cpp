// Export (command 9): writes chosen variables to a text file, one line per
// object. The file is written under a temporary name and renamed only when
// every line and the close succeeded, so a cancel or a failure leaves an
// existing file as it was.
#include "interchange/export.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "interchange/pickfile.h"
#include "interchange/txtdata.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

void show_object(int n) {
  // Draws for objects 1, 257, 513 and so on, which keeps screen output from slowing the writing.
  if (n % 256 != 1) return;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  fastText(buf, 23, 30 + int(std::strlen(lex(Lx::object))));
}

// Leave after a warning: the next code by how the user left it.
int after(int code) { return ifsmth(-1, " ") ? code : 0; }

}  // namespace

int choose_export_variables(int code, std::vector<int>* chosen) {
  chosen->clear();
  workarea_set();
  if (NV == 0) {
    warn(lex(Lx::not_enough_suitable_variables));
    ifsmth(-1, "data");
    return code;
  }
  online_help(lex(Lx::choose_variables_to_save_enter));
  // One slot per active variable, each with room for 8 characters and the terminator.
  TrackedArray<char[9]> names(size_t(NV), "export", __LINE__);
  if (!names) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return code;
  }
  int k = catal(1, names.get(), 10000, 'g');
  // Zero means the user left, and a negative answer goes back with the command's code.
  if (k <= 0) return k == 0 ? 0 : code;
  for (int i = 0; i < k; ++i) {
    int v = searchname(names[size_t(i)]);
    if (v >= 0) chosen->push_back(v);
  }
  // -1 says only that the choice was made. The list may still be empty when no name was found, so
  // callers must test it before using its first element.
  return -1;
}

int export_() {
  const int code = MET;
  std::vector<int> idx;
  const int chose = choose_export_variables(code, &idx);
  if (chose != -1) return chose;
  if (idx.empty()) return code;
  // The first variable sets the number that all others must match; the test for an empty list
  // above makes idx[0] valid.
  const int objects = int(V[idx[0]]->nval);
  for (int v : idx)
    if (int(V[v]->nval) != objects) {
      warn(lex(Lx::variables_differ_in_number));
      return after(code);
    }

  // Values of every chosen variable, in memory or read from disk.
  std::vector<TrackedArray<double>> dvals(idx.size());
  // Both lists have a slot for every column, used or not, so that index c fits throughout. They
  // own the values read from disk, while cols holds bare pointers, so they must live until
  // export_write has returned.
  std::vector<TrackedArray<int>> ivals(idx.size());
  std::vector<ExportColumn> cols(idx.size());
  bool any_category = false;
  for (size_t c = 0; c < idx.size(); ++c) {
    VARREF* v = V[idx[c]];
    ExportColumn& col = cols[c];
    col.continuous = is_continuous(v);
    col.miss = v->miss;
    if (col.continuous) {
      // Values in memory are used in place without a copy. Only a null pointer leads to a buffer,
      // filled through get_dval.
      col.dval = v->U.C.ptr;
      if (!col.dval) {
        dvals[c] = TrackedArray<double>(size_t(objects), "export", __LINE__);
        if (!dvals[c]) {
          warn(lex(Lx::no_memory));
          ifsmth(-1, "space");
          return code;
        }
        for (int o = 0; o < objects; ++o) dvals[c][size_t(o)] = get_dval(idx[c], o);
        col.dval = dvals[c].get();
      }
    } else {
      any_category = true;
      col.grd = v->U.Q.grd;
      col.z = v->U.Q.z;
      col.cnm = v->U.Q.cnm;
      col.ival = v->U.Q.ptr;
      // Codes follow the same rule as the continuous values: a buffer is made only when the
      // variable has none in memory.
      if (!col.ival) {
        ivals[c] = TrackedArray<int>(size_t(objects), "export", __LINE__);
        if (!ivals[c]) {
          warn(lex(Lx::no_memory));
          ifsmth(-1, "space");
          return code;
        }
        for (int o = 0; o < objects; ++o) ivals[c][size_t(o)] = get_ival(idx[c], o);
        col.ival = ivals[c].get();
      }
    }
  }
  // One test covers all the reads above. It comes before the file is chosen, so values from a
  // failed read never reach a file.
  if (disk_read_failed()) {
    clear_disk_failure();
    return code;
  }

  std::string file;
  for (;;) {
    int r = pick_file("*.*", file);
    if (r != 1) return r == 0 ? 0 : code;
    int rep = confirm_replace(file);
    // Any other answer asks for a file again, so the loop ends only with a confirmed name or by
    // leaving.
    if (rep == 1) break;
  }

  bool names_wanted = false;
  if (any_category) {
    workarea_set();
    int left = 30, right = 50;
    int w = int(std::max(std::strlen(lex(Lx::category_codes)), std::strlen(lex(Lx::category_names))));
    // With a longest label of 20 characters left becomes 29 and right 52, leaving a margin on both
    // sides of the text.
    left = (80 - w) / 2 - 1;
    right = left + w + 3;
    set_window_attr(7, left, 10, right, 0, 7, 0);
    frame(7, left, 10, right);
    fastText(lex(Lx::category_codes), 8, left + 2);
    fastText(lex(Lx::category_names), 9, left + 2);
    online_help(lex(Lx::up_down_choose_esc_back));
    int row = select(1, 8, left + 1, 9, right - 1, 8);
    if (row == 0) return IND4 ? code : 0;
    names_wanted = row == 9;
  }

  pc::AtomicFile out;
  // Opened only after the last question, so leaving any of the menus has nothing to undo.
  if (!out.open(file, false)) {
    warn(lex(Lx::file_cannot_be_opened));
    ifsmth(-1, "path");
    return code;
  }
  workarea_set();
  online_help(lex(Lx::writing_file_esc_stop));
  fastText(lex(Lx::object), 23, 30);
  process();
  bool ok = export_write(out.file(), cols, objects, names_wanted, show_object);
  // commit is tried only when every line was written; a failure of either one ends in abort.
  if (!ok || !out.commit()) {
    out.abort();
    warn(lex(Lx::write_error_output));
    return after(code);
  }
  warn1(lex(Lx::done), 2);
  return code;
}

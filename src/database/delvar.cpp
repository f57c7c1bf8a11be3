// Removing variables from the active set, and command 54, which deletes
// chosen variables or the ready-made table.
#include "database/delvar.h"

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/messages.h"

// Frees the variable with its values and moves all later ones down by one, so indices held by a
// caller may be stale afterwards. An index out of range, such as the -1 of searchname, does
// nothing.
void delete_var(int index) {
  if (index < 0 || index >= NV) return;
  VARREF* v = V[index];
  --NV;
  if (is_continuous(v)) {
    _free(v->U.C.ptr, "delvar", 0);
  } else {
    _free(v->U.Q.ptr, "delvar", 0);
    _free(v->U.Q.freq, "delvar", 0);
    _free(v->U.Q.z, "delvar", 0);
    _free(v->U.Q.cnm, "delvar", 0);
  }
  _free(v->inf, "delvar", 0);
  _free(v, "delvar", 0);
  // NV is already lowered, so V[i + 1] reaches the old last entry and no further. Deleting 1 of 5
  // moves slots 2 to 4 down and clears slot 4.
  for (int i = index; i < NV; ++i) V[i] = V[i + 1];
  V[NV] = nullptr;
  if (FV) {
    free_filevar(FV[index]);
    for (int i = index; i < NV; ++i) FV[i] = FV[i + 1];
    FV[NV] = nullptr;
  }
  // Keep the unsaved list in step with the new numbering.
  int k = 0;
  for (int i = 0; i < NEW; ++i) {
    if (NEW_NUMBS[i] == index) continue;
    // Deleting index 2 turns the list 1, 2, 4 into 1, 3.
    NEW_NUMBS[k++] = NEW_NUMBS[i] > index ? NEW_NUMBS[i] - 1 : NEW_NUMBS[i];
  }
  NEW = k;
  if (NEW == 0 && NEW_NUMBS) {
    _free(NEW_NUMBS, "common5", 508);
    NEW_NUMBS = nullptr;
  }
}

int delvar() {
  workarea_set();
  // With no variables the command still runs if IND5 is set, as the table can be deleted.
  if (NV == 0 && !IND5) {
    warn1(lex(Lx::not_enough_suitable_variables), 3);
    return MET;
  }
  for (;;) {
    // The extra slot keeps the request above zero when NV is 0.
    TrackedArray<char[9]> names(static_cast<size_t>(NV) + 1, "delvar", 60);
    if (!names) {
      warn(lex(Lx::no_memory));
      return ifsmth(-1, " ") || IND4 ? Cmd::remove_variables : 0;
    }
    online_help(lex(Lx::ins_mark_variable_enter_accept));
    const int saved_ind2 = IND2;
    IND2 = 1;  // the ready-made table is offered here
    const int r = catal(0, names.get(), 10000, 'g');
    IND2 = saved_ind2;
    if (r == -1) return Cmd::remove_variables;
    if (r == 0) return 0;
    if (r == -2) {
      if (NV == 0 && yes_no(lex(Lx::delete_ready_made_table)) != 1) return MET;
      _free(MATR, "delvar", 0);
      _free(RNAMES, "delvar", 0);
      _free(CNAMES, "delvar", 0);
      MATR = nullptr;
      RNAMES = CNAMES = nullptr;
      ROWS = COLUMNS = 0;
      IND5 = 0;
      if (NV == 0) return MET;
      // Variables remain, so the list is offered again.
      continue;
    }
    process();
    // Looked up by name each time, because every deletion renumbers the variables behind it.
    for (int i = 0; i < r; ++i) delete_var(searchname(names[static_cast<size_t>(i)]));
    warn1(lex(Lx::done), 2);
    workarea_set();
    wt();
    return Cmd::remove_variables;
  }
}

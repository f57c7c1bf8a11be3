// Chains of category variables that record the same thing at successive
// times: choosing them and bringing them to one common category set.
#include "database/selchn.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/varfile.h"
#include "shell/globals.h"
#include "ui/messages.h"

// Lets the user pick category variables with equal object counts and gives them all the union of
// their category codes. selct_chain runs the dialogue, then calls dummycat in two passes: the
// first gathers the codes in the first variable, the second hands that full set to the others.
// dummycat changes V[a] in place and also rewrites its variable file when the values are on disk.
// Both share WRN: nonzero makes dummycat ask before adding, and selct_chain clears it after the
// first extension and restores it before the second pass.
int WRN = 1;

// Adds to a the codes that only b has; b is not changed. Returns 1 when nothing was missing, 2
// when a was extended, and 0 or -1 when the work stopped.
int dummycat(int a, int b) {
  VARREF* va = V[a];
  VARREF* vb = V[b];
  const int ga = va->U.Q.grd, gb = vb->U.Q.grd;
  if (ga == gb && std::equal(va->U.Q.z, va->U.Q.z + ga, vb->U.Q.z)) return 1;
  int missing = 0;
  for (int j = 0; j < gb; ++j)
    if (std::find(va->U.Q.z, va->U.Q.z + ga, vb->U.Q.z[j]) == va->U.Q.z + ga) ++missing;
  if (missing == 0) return 1;
  if (WRN) {
    warn((std::string(lex(Lx::categories_are_added_to)) + va->name + "\"").c_str());
    if (!ifsmth(-1, " ") && !IND4) return 0;
  }
  process();
  online_help(lex(Lx::please_wait));
  const int gn = ga + missing;
  TrackedArray<int> z(static_cast<size_t>(gn), "selchn", 40);
  TrackedArray<double> fr(static_cast<size_t>(gn), "selchn", 41);
  TrackedArray<char> cnm(static_cast<size_t>(13 * gn), "selchn", 42);
  TrackedArray<int> vals;
  const bool on_disk = va->U.Q.ptr == nullptr;
  if (z && fr && cnm && on_disk) vals = TrackedArray<int>(va->nval, "selchn", 44);
  if (!z || !fr || !cnm || (on_disk && !vals)) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, " ") ? -1 : 0;
  }
  // The values are indexes into z, not codes.
  int* data = va->U.Q.ptr;
  if (on_disk) {
    clear_disk_failure();
    for (unsigned o = 0; o < va->nval; ++o) vals[o] = get_ival(a, static_cast<int>(o));
    if (disk_read_failed()) return -1;
    data = vals.get();
  }
  std::copy(va->U.Q.z, va->U.Q.z + ga, z.get());
  std::copy(va->U.Q.freq, va->U.Q.freq + ga, fr.get());
  std::memcpy(cnm.get(), va->U.Q.cnm, static_cast<size_t>(13 * ga));
  int g = ga;
  for (int j = 0; j < gb; ++j) {
    const int code = vb->U.Q.z[j];
    if (std::find(z.get(), z.get() + g, code) != z.get() + g) continue;
    // Insert where the codes stay ascending, whatever order b has.
    int k = 0;
    while (k < g && z[static_cast<size_t>(k)] < code) ++k;
    // The three arrays are parallel, so each opens the same gap at k.
    std::memmove(z.get() + k + 1, z.get() + k, sizeof(int) * static_cast<size_t>(g - k));
    std::memmove(fr.get() + k + 1, fr.get() + k, sizeof(double) * static_cast<size_t>(g - k));
    std::memmove(cnm.get() + 13 * (k + 1), cnm.get() + 13 * k, static_cast<size_t>(13 * (g - k)));
    z[static_cast<size_t>(k)] = code;
    fr[static_cast<size_t>(k)] = 0;
    std::memcpy(cnm.get() + 13 * k, vb->U.Q.cnm + 13 * j, 13);
    ++g;
    // Indexes at or above the gap move up with their categories. With codes 1, 3 and new code 2, k
    // is 1, so an object with index 1 (code 3) becomes index 2.
    for (unsigned o = 0; o < va->nval; ++o)
      if (data[o] != IMISVAL && data[o] >= k) ++data[o];
  }
  // The old arrays go only now, when no allocation or read can fail any more.
  _free(va->U.Q.z, "selchn", 0);
  _free(va->U.Q.freq, "selchn", 0);
  _free(va->U.Q.cnm, "selchn", 0);
  va->U.Q.z = z.release();
  va->U.Q.freq = fr.release();
  va->U.Q.cnm = cnm.release();
  va->U.Q.grd = g;
  // changevar_in_overlay writes the values found at ptr, so the buffer is lent for that call. vals
  // frees it on return, hence the reset.
  if (on_disk) {
    va->U.Q.ptr = data;
    changevar_in_overlay(a);
    va->U.Q.ptr = nullptr;
  }
  return 2;
}

int selct_chain(int* count, int* numbers) {
  TrackedArray<char[9]> slots(static_cast<size_t>(NV) + 1, "selchn", 100);
  if (!slots) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, " ") ? -1 : 0;
  }
  const int w = *count == 2 ? 2002 : *count == 3 ? 3 : 2003;
  const int need = *count == 2 ? 2 : 3;
  // Too few category variables for a chain: say what a chain is (the
  // ready-made table, when there is one, is still offered by catal).
  if (nql() < need && !(IND2 && IND5)) {
    warn(lex(need == 2 ? Lx::need_chain_of_two : Lx::need_chain_of_three));
    if (ifsmth(-1, "chain")) return -1;
    return IND4 ? -1 : 0;
  }
  for (;;) {
    online_help(lex(Lx::choose_variables_of_chain));
    int r = catal(0, slots.get(), -w, 'q');
    if (r == 0 || r == -1 || r == -2) return r;
    if (r < need) {
      warn1(lex(Lx::too_few_variables_marked), 3);
      continue;
    }
    if (MET == Cmd::trajectories && r > 15) r = 15;
    for (int i = 0; i < r; ++i) numbers[i] = searchname(slots[static_cast<size_t>(i)]);
    process();
    online_help(lex(Lx::please_wait));
    const unsigned nval = V[numbers[0]]->nval;
    bool same = true;
    for (int i = 1; i < r && same; ++i) {
      if (V[numbers[i]]->nval != nval) {
        same = false;
        warn((std::string(lex(Lx::different_number_of_objects_in)) + V[numbers[i]]->name + "\"").c_str());
        if (!ifsmth(-1, " ") && !IND4) return 0;
      }
    }
    // Unequal object counts reopen the selection.
    if (!same) continue;
    NO = static_cast<int>(nval);
    // With code sets 1 2, 2 3 and 1 4, this pass turns the first variable into 1 2 3 4; the next
    // loop then extends the other two to match.
    for (int i = 1; i < r; ++i) {
      const int d = dummycat(numbers[0], numbers[i]);
      if (d == 0 || d == -1) {
        WRN = 1;
        return d;
      }
      if (d == 2) WRN = 0;
    }
    WRN = 1;
    for (int i = 1; i < r; ++i) {
      const int d = dummycat(numbers[i], numbers[0]);
      if (d == 0 || d == -1) return d;
    }
    wt();
    *count = r;
    return 1;
  }
}

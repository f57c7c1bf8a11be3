// logmul: the joint variable (command 18): a new category variable whose
// categories are the combinations of two variables' categories, so that
// two variables can enter a log-linear model as one.
#include <cstdio>
#include <cstring>
#include <string>

#include "analyses/logmul.h"

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/globals.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "tables/table.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

constexpr int kCommand = Cmd::joint_variable;
constexpr int kAttr = 0x17;

// The new descriptor at V[NV] is dropped.
void discard_new() {
  VARREF* v = V[NV];
  if (!v) return;
  _free(v->U.Q.ptr, "logmul", __LINE__);
  _free(v->U.Q.freq, "logmul", __LINE__);
  _free(v->U.Q.z, "logmul", __LINE__);
  _free(v->U.Q.cnm, "logmul", __LINE__);
  _free(v->inf, "logmul", __LINE__);
  _free(v, "logmul", __LINE__);
  V[NV] = nullptr;
}

// After a message: 1 ask again, 0 leave.
int again() { return ifsmth(-1, " ") == 0 && !IND4 ? 0 : 1; }

// The proposed name: "V" and the smallest number above NV that no
// variable uses.
void propose_name(char* name) {
  for (int k = NV + 1; k < 10000000; ++k) {
    const std::string s = "V" + std::to_string(k);
    if (searchname(s.c_str()) < 0) {
      std::snprintf(name, 9, "%s", s.c_str());
      return;
    }
  }
}

}  // namespace

// Code of the combination of codes a and b: 100 a + b while every code of
// the second variable lies in 0..99, else a larger power of ten, so that
// distinct combinations never share a code; codes that would not fit an
// int become the combination's number (from 1).
void joint_codes(const int* z1, int k1, const int* z2, int k2, int* out) {
  long long scale = 100;
  for (int j = 0; j < k2; ++j) {
    if (z2[j] < 0) scale = 0;
    while (scale && z2[j] >= scale) scale *= 10;
  }
  bool fits = scale != 0;
  for (int i = 0; i < k1 && fits; ++i)
    for (int j = 0; j < k2 && fits; ++j) {
      const long long c = scale * z1[i] + z2[j];
      if (c > 2147483647LL || c < -2147483647LL || z1[i] < 0) fits = false;
    }
  for (int i = 0; i < k1; ++i)
    for (int j = 0; j < k2; ++j)
      out[i * k2 + j] = fits ? static_cast<int>(scale * z1[i] + z2[j]) : i * k2 + j + 1;
}

int logmul() {
  workarea_set();
  MTR = 0;
  if (EACHREAD) {
    warn(lex(Lx::not_possible_while_data));
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : kCommand;
  }
  TrackedArray<char> slots(static_cast<size_t>(9) * (NV + 1), "logmul", __LINE__);
  if (!slots) {
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") == 0 && !IND4 ? 0 : kCommand;
  }
  auto names = reinterpret_cast<char(*)[9]>(slots.get());
  int a = -1, b = -1;
  for (;;) {
    online_help(lex(Lx::choose_two_vars_to_combine));
    const int k = catal(0, names, 2, 'q');
    if (k == 0) return 0;
    if (k < 0) return kCommand;
    a = searchname(names[0]);
    b = searchname(names[1]);
    if (a < 0 || b < 0) return kCommand;
    if (V[a]->nval != V[b]->nval) {
      warn(lex(Lx::variables_differ_in_number));
      if (!again()) return 0;
      continue;
    }
    if (static_cast<long>(V[a]->U.Q.grd) * V[b]->U.Q.grd >= kMaxCats) {
      warn(lex(Lx::too_many_categories));
      if (!again()) return 0;
      continue;
    }
    break;
  }
  const VARREF* va = V[a];
  const VARREF* vb = V[b];
  const int k1 = va->U.Q.grd, k2 = vb->U.Q.grd, cats = k1 * k2;
  const int nobj = static_cast<int>(va->nval);
  const int s = sinit(cats);
  if (s != 1) return s == 0 ? 0 : kCommand;
  VARREF* v = V[NV];
  const std::string note = std::string(lex(Lx::combination_of)) + va->name + lex(Lx::and_quoted) + vb->name + "\"";
  TrackedArray<char> inf(note.size() + 1, "logmul", __LINE__);
  TrackedArray<int> data(static_cast<size_t>(nobj > 0 ? nobj : 1), "logmul", __LINE__);
  if (!inf || !data) {
    discard_new();
    warn(lex(Lx::no_memory));
    return ifsmth(-1, "space") == 0 && !IND4 ? 0 : kCommand;
  }
  std::memcpy(inf.get(), note.c_str(), note.size() + 1);
  _free(v->inf, "logmul", __LINE__);
  v->inf = inf.release();
  int* const cells = data.release();
  v->U.Q.ptr = cells;
  SavedRect box(6, 19, 8, 61);
  set_window_attr(6, 19, 8, 61, kAttr & 0x0F, kAttr >> 4, 0);
  clear_text_window(SCR, 6, 19, 8, 61);
  frame(6, 19, 8, 61);
  fastWrite(lex(Lx::variable_name), 7, 21, kAttr);
  char name[9];
  propose_name(name);
  std::snprintf(v->name, sizeof v->name, "%s", name);
  if (!change_name(v->name, 7, 22 + static_cast<int>(std::strlen(lex(Lx::variable_name))))) {
    discard_new();
    return IND4 ? kCommand : 0;
  }
  const bool nominal = va->scale[0] == 'n' || vb->scale[0] == 'n';
  const bool ordinal = va->scale[0] == 'o' || vb->scale[0] == 'o';
  std::strcpy(v->scale, !nominal && ordinal ? "ord" : "nom");
  std::snprintf(v->miss, sizeof v->miss, "%s", va->miss);
  for (int i = 0; i < k1; ++i)
    for (int j = 0; j < k2; ++j)
      std::snprintf(v->U.Q.cnm + 13 * (i * k2 + j), 13, "%.5s_%.6s", va->U.Q.cnm + 13 * i, vb->U.Q.cnm + 13 * j);
  joint_codes(va->U.Q.z, k1, vb->U.Q.z, k2, v->U.Q.z);
  int present = 0;
  v->nmis = 0;
  for (int c = 0; c < cats; ++c) v->U.Q.freq[c] = 0;
  for (int obj = 0; obj < nobj; ++obj) {
    const int x = cat_value(a, obj), y = cat_value(b, obj);
    if (x == IMISVAL || y == IMISVAL) {
      cells[obj] = IMISVAL;
      ++v->nmis;
      continue;
    }
    cells[obj] = x * k2 + y;
    v->U.Q.freq[x * k2 + y] += 1;
    ++present;
  }
  // With every object missing the frequencies stay 0.
  if (present)
    for (int c = 0; c < cats; ++c) v->U.Q.freq[c] /= present;
  v->nval = static_cast<unsigned>(nobj);
  new_regist(NV);
  ++NV;
  char line[40];
  std::snprintf(line, sizeof line, "%s%d", lex(Lx::number_of_categories), cats);
  fastWrite(std::string(line).substr(0, 40).c_str(), 8, 21, kAttr);
  online_help(lex(Lx::press_any_key));
  const int key = ifsmth(NV - 1, " ");
  box.restore();
  zerfreq(7, 20, 60);
  return key || IND4 ? kCommand : 0;
}

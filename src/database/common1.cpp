// Making, finding and counting active variables, and the routines that turn
// raw codes into category indices.
#include "database/common1.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/_alloc.h"
#include "database/globals.h"
#include "shell/globals.h"
#include "ui/messages.h"

namespace {

// After a reported failure: -1 when the user left the key with Esc, else 0.
int after_warning() {
  ifsmth(-1, " ");
  return IND4 ? -1 : 0;
}

}  // namespace

// Tries numbers upward from NV and leaves the first free name in the 9-byte buffer. With NV at 3
// and V3 already taken, the result is V4.
void free_vname(char* name) {
  // "V<NV>" unless another variable already carries it: then the first free
  // number from NV on, so no two variables ever share a file name.
  for (int k = NV; k < 9999999; ++k) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "V%d", k);
    std::memcpy(name, buf, 9);
    name[8] = '\0';
    if (searchname(name) < 0) return;
  }
}

// Each block stays with its local owner until all allocations have succeeded, so a refusal leaves
// V untouched. The caller has to raise NV to keep the variable, because the next call writes to
// the same slot V[NV].
int sinit(int k) {
  if (NV >= kMaxActive) {
    warn(lex(Lx::too_many_variables));
    return after_warning();
  }
  // A negative or too large k is not an error: it gives a variable with room for kMaxCats
  // categories.
  if (k < 0 || k > kMaxCats) k = kMaxCats;
  TrackedArray<VARREF> made(1, "common1", 428);
  if (!made) {
    warn(lex(Lx::no_memory));
    return after_warning();
  }
  TrackedArray<char> inf(2, "common1", 435);
  if (!inf) {
    made.reset();
    warn(lex(Lx::no_memory));
    return after_warning();
  }
  VARREF* v = made.get();
  free_vname(v->name);
  v->nmis = 0;
  if (k == 0) {
    std::strcpy(v->scale, "con");
    std::snprintf(v->miss, sizeof v->miss, "%.3f", DMISVAL);
    v->U.C.ptr = nullptr;
  } else {
    std::strcpy(v->scale, "nom");
    std::snprintf(v->miss, sizeof v->miss, "%d", IMISVAL);
    TrackedArray<double> freq(static_cast<size_t>(k), "common1", 469);
    TrackedArray<int> z(static_cast<size_t>(k), "common1", 470);
    TrackedArray<char> cnm(static_cast<size_t>(k) * 13, "common1", 471);
    if (!freq || !z || !cnm) {
      freq.reset();
      z.reset();
      cnm.reset();
      inf.reset();
      made.reset();
      warn(lex(Lx::no_memory));
      return after_warning();
    }
    v->U.Q.freq = freq.release();
    v->U.Q.z = z.release();
    v->U.Q.cnm = cnm.release();
    // Each label slot is 13 bytes, 12 characters and the NUL, so label i starts at cnm + 13 * i.
    // The first one reads M1.
    for (int i = 0; i < k; ++i) std::snprintf(v->U.Q.cnm + 13 * i, 13, "M%d", i + 1);
    v->U.Q.grd = k;
    std::snprintf(v->U.Q.dep, sizeof v->U.Q.dep, "%s", lex(Lx::none));
    std::snprintf(v->U.Q.indep, sizeof v->U.Q.indep, "%s", lex(Lx::none));
    v->U.Q.ptr = nullptr;
  }
  v->inf = inf.release();
  V[NV] = made.release();
  return 1;
}

// Only the first 8 characters count, and empty slots are skipped. Callers use the -1 both as a
// free name and as nothing to delete.
int searchname(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < NV; ++i)
    if (V[i] && strncasecmp(V[i]->name, name, 8) == 0) return i;
  return -1;
}

int nql() {
  int n = 0;
  for (int i = 0; i < NV; ++i)
    if (!is_continuous(V[i])) ++n;
  return n;
}

int nqt() {
  int n = 0;
  for (int i = 0; i < NV; ++i)
    if (is_continuous(V[i])) ++n;
  return n;
}

void strncop(char* dst, const char* src, int len) {
  int i = 0;
  for (; i < len && src[i]; ++i) dst[i] = src[i];
  for (; i < len; ++i) dst[i] = ' ';
}

// Collects each value at its first appearance and sorts at the end. Values 3, 1, 3 and a missing
// one give codes 1, 3 and a count of 2.
int zform(int* codes, const int* data, int* count, int n) {
  if (n < 0) n = NO;
  *count = 0;
  for (int i = 0; i < kMaxCats; ++i) codes[i] = 9876;
  for (int o = 0; o < n; ++o) {
    const int x = data[o];
    if (x == IMISVAL) continue;
    bool found = false;
    for (int j = 0; j < *count; ++j)
      if (codes[j] == x) {
        found = true;
        break;
      }
    if (found) continue;
    // Tested before storing, so exactly kMaxCats distinct values still fit. On this way out the
    // codes are left unsorted.
    if (*count >= kMaxCats) {
      warn(lex(Lx::too_many_categories));
      return ifsmth(-1, " ") || IND4 ? -1 : 0;
    }
    codes[(*count)++] = x;
  }
  shell(codes, *count);
  return 1;
}

void shell(int* a, int n) {
  // The gap halves down to 1, where the pass is a plain insertion sort; for n = 5 the gaps are 2
  // and 1. With n below 2 nothing runs.
  for (int gap = n / 2; gap > 0; gap /= 2)
    for (int i = gap; i < n; ++i)
      for (int j = i - gap; j >= 0 && a[j] > a[j + gap]; j -= gap) {
        int t = a[j];
        a[j] = a[j + gap];
        a[j + gap] = t;
      }
}

// Works in place, so a second call on the same data would take indices for codes. With codes 1, 3
// the data 3, 1, 3, missing become 1, 0, 1, missing, and freq becomes 1/3, 2/3.
void recod(int* data, const int* codes, int k, double* freq, int n) {
  if (n < 0) n = NO;
  for (int i = 0; i < k; ++i) freq[i] = 0;
  int missing = 0;
  for (int o = 0; o < n; ++o) {
    if (data[o] == IMISVAL) {
      ++missing;
      continue;
    }
    int idx = -1;
    for (int i = 0; i < k; ++i)
      if (codes[i] == data[o]) {
        idx = i;
        break;
      }
    if (idx < 0) {  // not a known code: missing rather than a stray index
      data[o] = IMISVAL;
      ++missing;
      continue;
    }
    data[o] = idx;
    freq[idx] += 1;
  }
  const int counted = n - missing;
  // Shares refer to the non-missing values only. When all are missing, the zeros stay and no
  // division by zero occurs.
  if (counted > 0)
    for (int i = 0; i < k; ++i) freq[i] /= counted;
}

// Bookkeeping of unsaved variables, renaming and describing new variables,
// keeping a command's classes as a new variable, removing empty categories,
// statistics of continuous variables and the comma-separated name lists of
// dep and indep.
#pragma once

struct VARREF;

void new_regist(int index);

// A category variable made by a command (clusters, classes): completes the
// slot sinit() prepared at V[NV], lets the user rename and describe it, and
// registers it as unsaved. `classes` holds the class of each of the NO
// objects (negative: none, becomes missing) and turns into the values.
struct NewClassVar {
  const char* note = "";          // its description
  const char* name = nullptr;     // its name, nullptr to keep the one sinit gave
  int k = 0;                      // number of classes
  const int* sizes = nullptr;     // objects in each class
  const int* codes = nullptr;     // code and label of each class; nullptr: 0..k-1, labelled 1..k
  int* classes = nullptr;
};
enum class KeepClassVar {
  kKept,     // the variable points at `classes` now; the caller decides who frees them
  kRefused,  // the user left the naming dialogue (F10); the slot is gone
  kEscaped,  // the same by Esc
  kFailed,   // the on-disk record could not be made; the slot is gone
};
KeepClassVar keep_class_var(const NewClassVar& nv);
// Remove index from the unsaved list (after it was saved).
void unregist(int index);
int change_name(char* buffer, int row, int col);
int changeref(int attr, int index);
void zerfreq(int row, int left, int right);
int elemstat(int index);
// Statistics of a continuous variable over its values in memory other than
// DMISVAL: nmis, mean, sample standard deviation (0 unless the variance
// exceeds 1e-7), extremes seeded from the first value.
void con_stats(VARREF* v);
int write_list(char* list, const char* name);
int read_list(const char* list, const char* name);
// A name that may become a file name: 1 to 8 characters from "0".."z",
// none of \ / : * ? < > | " and never "." or "..".
int valid_varname(const char* name);

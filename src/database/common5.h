// Bookkeeping of unsaved variables, renaming and describing new variables,
// removing empty categories, statistics of continuous variables and the
// comma-separated name lists of dep and indep.
#pragma once

struct VARREF;

void new_regist(int index);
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

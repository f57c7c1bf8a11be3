// aggreg: the aggregation command (24), which merges the categories of a
// category variable into fewer categories of a new variable.
#pragma once

// The merge table: m lists of old category indices, g entries each (free
// entries -1), counts[i] entries used in list i.
// Index of an old category that stands in two lists, or -1.
int merge_overlap(const int* lists, const int* counts, int m, int g);
// Each object's old index src[o] goes to the new category whose list holds
// it; else to the rest category m when rest is set (missing objects too),
// else IMISVAL. freq (m, or m + 1 with a rest) gets the relative
// frequencies over the objects placed. Returns the number missing.
int merge_values(const int* src, int n, const int* lists, const int* counts, int m, int g, bool rest, int* out,
                 double* freq);
// Whether the merge keeps the order of an ordinal variable with codes z:
// no old category of new category j + 1 has a smaller code than one of
// new category j.
bool merge_keeps_order(const int* z, const int* lists, const int* counts, int m, int g);
// The user picks old categories for one new category from the remaining
// ones (*remaining of them, indices in `left`). Chosen indices into chosen;
// they leave the list. Number chosen; 0 given up.
int agrcats(int var, int* left, int* remaining, int* chosen, int top, int col);

// The table viewer of every analysis, its format dialogue, and the number
// formatter of all reports.
#pragma once

// x in at most width characters (1..80); a whole number of exactly width
// digits keeps its trailing point, so buffer needs width + 2 bytes.
// Infinity gives width letters "E", NaN width blanks.
void ftoa(double x, int width, char* buffer);
// Characters of the integer part of x (digits of floor(|x| + 1e-11), 0 for
// 0, one more for the sign of a negative x).
int chars(double x);
// Blank everything from the first "." on.
void killzer(char* text);

// Show one table (layouts 1, 3) or two interleaved tables (layouts 2, 4).
// Labels are 13-byte names. A margin vector whose first element is
// EXCLUDED_CELL is not shown. Returns 0 leave the analysis, 1 close the
// viewer, 62 change the format (F4), 63 next layer / recompute (F5),
// 64 chart (F6), -1 not enough memory. Cells equal to EXCLUDED_CELL are
// set to 0 in the caller's tables on return.
int prttab(const char* rlabels, const char* clabels, int nr, int nc, double* t1, double* t2, double* rm1,
           double* rm2, double* cm1, double* cm2, double* total1, double* total2, int layout, int extremes,
           int decimals, const char* status);

// The format dialogue: 1 accepted or Esc (codes unchanged), 0 left.
int change_format(int* extremes, int* decimals, int* layout);

// categ: the categorisation command (21), which cuts a continuous variable
// into intervals that become the categories of a new variable.
#pragma once

// Index of an earlier interval (of k) that [lo, hi] overlaps: its lower
// bound lies in [low_i, high_i) or its upper bound in (low_i, high_i], or
// it encloses interval i. -1 when none.
int interval_overlap(double lo, double hi, const double (*iv)[2], int k);
// Each value goes to the first interval with low <= x <= high (in input
// order); DMISVAL and a value in no interval become IMISVAL. freq gets the
// relative frequencies over the values placed. Returns the number missing.
int categorize(const double* x, int n, const double (*iv)[2], int k, int* out, double* freq);

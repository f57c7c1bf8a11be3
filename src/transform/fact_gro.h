// fact_gro: command 26, factor grouping. Means and standard deviations of up
// to five continuous variables within the categories of one category
// variable (the factor), shown in the table viewer and as polygon charts.
#pragma once

// Means and standard deviations of the f continuous variables vars over the
// w categories of the category variable factor, for objects 0..n-1. means
// and devs are f x w, row-major (row = variable); count has w entries and is
// left at 0. Objects whose factor value is missing (or outside 0..w-1) or
// whose value is missing are skipped; an empty category keeps 0 in both
// cells, a category of one object has standard deviation 0, and a variance
// below 1e-6 gives 0. Values come from memory, or with get_ival/get_dval
// while data are on disk.
void group_means(const int* vars, int f, int factor, int w, int n, int* count, double* means, double* devs);

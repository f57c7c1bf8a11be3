// The charts the table commands offer (F6): a three-dimensional bar chart
// of a table and, for profiles, polygon charts. The text screen is the same
// after the chart as before it.
#pragma once

// 1 drawn (CH holds the key that left it), 0 failed.
int table_hist3d(const double* t, int nr, int nc, const char* rlabels, const char* clabels, const char* title,
                 const char* rname, const char* cname, const char* chart_title);
int table_poligons(const double* t, int nr, int nc, const char* rlabels, const char* clabels, const char* title);

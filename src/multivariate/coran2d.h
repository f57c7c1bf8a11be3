// coran2d: the two-axis correspondence maps. mdisp_dia shows the rows and
// columns of the ready-made table, disp_dia the objects, the categories
// of the analysed variables and those of a supplementary variable. Both
// have the cross-hair cursor with its information lines, polylines,
// labels that can be deleted and moved in a label mode, help, information
// screens, capture and the yes/no question on leaving.
#pragma once

#include <string>

#include "multivariate/coran1t.h"

// The label of a pixel group of a table's points on the two-axis map:
// the name for one point, two names joined by ", ", the number for more.
// names holds 13-byte fields; members the indices of the group's points.
std::string table_group_label(const char* names, const int* members, int count);

// The spread of points that share a pixel (the label mode of the map of
// variables): within each group of equal pixels, in index order, the k-th
// later point moves 2k pixels towards the middle of the screen (left when
// its x is beyond mid, else right); a point that would leave [lo, hi]
// goes 2 pixels inside that limit and the count starts again.
void filtr(DevPoint* points, int n, int mid, int lo, int hi);

// Objects whose single-precision pairs are equal form one group. group
// receives, per object, its group's number (groups in order of their
// first object); the result is the number of groups, -1 when the working
// memory is refused.
int group_objects(const WorldPoint* points, int n, int* group);

// The map of a table's rows and columns on axes a and b (0-based): x and
// y hold the analysis rows, then the analysis columns (the table's rows
// are the second block when the table was transposed). 1 left with Esc,
// 0 after a confirmed F10 or Alt+X (then CH is 45), -1 when it cannot be
// shown.
int mdisp_dia(const double* x, const double* y, int a, int b);

// The map of objects (NO points), categories (J points, of the Q
// analysed variables varidx[0..Q-1] with offsets cum) and supplementary
// categories (of varidx[Q]) on axes a and b; X and Y hold the present
// blocks one after the other. 1 left with Esc (or Alt+X confirmed, CH 45),
// 0 after a confirmed F10, -1 when J < 0 or Q >= 15, -2 when the working
// tables are refused.
int disp_dia(int J, const double* X, const double* Y, int a, int b, const int* varidx, const int* cum,
             bool showObjects, bool showCategories, bool showSupplementary, int Q);

// Axis titles of the two-axis maps: the map's title, axis a + 1 under the
// map and axis b + 1 written upwards at its left.
void draw_first_dd(int a, int b);

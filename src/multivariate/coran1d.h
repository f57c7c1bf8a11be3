// coran1d: the one-axis display of correspondence points of variables:
// object groups (objects on one pixel), the categories of the analysed
// variables and those of a supplementary variable on a horizontal axis,
// with a selection box naming what it holds, a histogram of the object
// groups, erasable labels that can be deleted and moved, a listing of the
// points in the box, print, help and information screens.
#pragma once

// Objects on one x pixel form a group: group receives, per object, its
// group's number (groups in order of their first object). Returns the
// number of groups.
int pixel_x_groups(const int* px, int n, int* group);

// The lines of the listing of the points in the box (20 lines of 80
// characters, blanked first): the categories (at most 7, then "more"), the
// supplementary categories (to line 15, then "more"), then the object
// numbers 13 to a line (to line 19, then "more" on line 20). cats and sups
// hold the texts of the categories and supplementary categories inside,
// objs the object indices inside. Returns the number of lines used.
int list_lines_1d(const char* const* cats, int ncats, const char* const* sups, int nsups, const int* objs,
                  int nobjs, char* lines);

// objects (NO values), categories (J values of the Q analysed variables
// varidx[0..Q-1] with offsets cum) and supplementary categories (of
// variable suppvar) on axis `axis` (0-based); a block not shown may be
// null. 1 left with Esc (or a leave confirmed inside a label mover), 0
// after a confirmed F10, -1 when nothing can be shown (all values equal,
// no memory, no graphics) or memory was lost during the display.
int coran1d(const double* objects, const double* categories, const double* supplementary, int J, const int* varidx,
            const int* cum, int Q, int suppvar, int axis, bool showObjects, bool showCategories,
            bool showSupplementary);

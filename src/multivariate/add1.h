// add1: the choice menus of correspondence analysis (the axis list and the
// multiple-choice line menu over text on the screen, also used by the
// two-way table) and the hand-over of points to the maps.
#pragma once

struct CorrRun;

// The list window of axes: naxes lines "<names><number>" (names is the
// label before the number), at most maxsel marked. The chosen axis indices
// (0-based) go to out in the order marked. Number chosen; 0 cancelled.
int mselct(int naxes, int maxsel, const char* names, int* out);

// Multiple choice over the screen rows top..bottom (text in columns
// left..right), starting on row current, at most n choices. The chosen
// screen rows go to out in the order chosen. Number chosen; 0 cancelled.
int mulselct(int page, int top, int left, int bottom, int right, int current, int n, int* out);

// One map request of the results menu. X and Y (Y only with two axes)
// hold, one after the other, the blocks of points asked for: the objects
// (nobj), the categories (ncat) and the categories of the supplementary
// variable (nsup); a block not asked for has 0 points.
struct CorrMap {
  const CorrRun* run = nullptr;
  int axes = 1;          // 1 or 2
  int a = 0, b = 0;      // axis indices
  bool objects = false, categories = false, supplementary = false;
  int supvar = -1;       // index into V of the supplementary variable
  const double* X = nullptr;
  const double* Y = nullptr;
  int nobj = 0, ncat = 0, nsup = 0;
};

// Shows the map on one axis or two: 0 the user left the command (F10), 1
// left with Esc, a negative value when it cannot be shown.
int corr_display(const CorrMap& map);

// add: the results menu of correspondence analysis: the eigenvalue table,
// the point arrays of the maps, the per-axis reports and the saving of
// object scores as new continuous variables.
#pragma once

struct CorrRun;

// The results menu loop over a finished analysis; the command's result
// (15 back to the command's item, 0 to the menu's first node).
int corr_results(CorrRun& run);

// Points of one axis for the maps and the saved scores (out has room for
// the blocks asked for, in the order objects, categories, supplementary
// categories). d is the divisor of the object scores; an object with no
// category present gets `absent`. Returns the number of points written.
int corr_points(const CorrRun& run, int axis, double d, bool objects, bool categories, int supvar, double absent,
                double* out);

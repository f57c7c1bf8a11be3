// Decision tree: the chain of predictor categories that narrows the objects
// towards a target category, the lift criterion and the predictor
// combinations report.
#pragma once
#include <cstdint>

#include "base/_alloc.h"

// Lift criterion: over the candidates, the predictor and category whose
// share of target category tcat (within the objects that satisfy the k
// chain conditions) exceeds the base share the most. Returns the predictor,
// -1 when none qualifies, -2 when its work arrays cannot be allocated and
// the user leaves. An equal lift wins only with a larger target count.
int lamba(int target, int tcat, const int16_t* chain_vars, const int16_t* chain_cats, int k, int ncand,
          const int16_t* cand, int16_t* out_cat, double* out_lift);

// Keeps in node[0..m-1] the objects whose value of var is cat (a missing
// value never matches); returns the new size.
int dtree_filter(int* node, int m, int var, int cat);
// Counts the node over the categories of var (counts has grd entries).
void dtree_count(const int* node, int m, int var, int* counts);

// One level of the tree picture: three lines of width cells each
// (character | attribute << 8). Writes outside the line are dropped.
void form_derevo(uint16_t* lines, int width, int var, const int* counts, int g, int r, int display, int m,
                 int is_target);

// Value patterns of the predictors and their spread over the target.
struct Patterns {
  int count = 0;               // number of patterns
  TrackedArray<int> first;     // first object of each pattern
  TrackedArray<int> size;      // objects per pattern
  TrackedArray<int> bytcat;    // pattern x target category counts
  TrackedArray<int> best;      // per target category: largest count
  TrackedArray<int> bestp;     // first pattern that reaches it (-1: none)
  TrackedArray<int> occurs;    // patterns in which the category occurs
};
// Fills p; poll(obj) returning false stops (result 0). Result 1 when done,
// -1 when memory is refused.
int dtree_patterns(int target, int k, const int16_t* preds, Patterns* p, bool (*poll)(int obj));

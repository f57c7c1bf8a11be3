// cluster: command 51, cluster analysis of the objects on continuous
// variables by nearest-centre iterations from centres the user picks.
#pragma once
#include "base/_alloc.h"

// The working data of one analysis: q values per object (row-major),
// whether each object takes part, and the variables' indices.
struct ClusterInput {
  int q;
  const int* vars;
  const double* x;
  const unsigned char* use;
};

// The partition: centres chosen, iterated; k clusters with their first-given
// numbers, sizes, within-cluster variances, the between sum of squares and
// the correlation ratio. assign holds NO entries (kNoClass for objects left
// out). Returns k (>= 1), 0 the user left, -1 cancelled or no memory.
int macqueen(const ClusterInput& in, int* assign, TrackedArray<int>& sizes, TrackedArray<int>& numbers,
             TrackedArray<double>& within, double* B, double* ratio);

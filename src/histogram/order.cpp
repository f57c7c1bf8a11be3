// order: orders of the categories of a histogram by their counts.
#include <vector>

#include "histogram/hist.h"

void make_order(const double* counts, int k, int mode, int* order) {
  if (k <= 0) return;
  if (mode == 0) {
    for (int i = 0; i < k; ++i) order[i] = i;
    return;
  }
  // Ascending by selection: the smallest count left, the lower index
  // first among equal counts.
  std::vector<int> asc;
  std::vector<bool> used(static_cast<size_t>(k), false);
  for (int p = 0; p < k; ++p) {
    int best = -1;
    for (int i = 0; i < k; ++i)
      if (!used[i] && (best < 0 || counts[i] < counts[best])) best = i;
    used[best] = true;
    asc.push_back(best);
  }
  if (mode == 1) {
    for (int i = 0; i < k; ++i) order[i] = asc[i];
  } else if (mode == 2) {
    for (int i = 0; i < k; ++i) order[i] = asc[k - 1 - i];
  } else {
    // Bell: the ascending counts placed alternately from both ends, so the
    // largest stands in the middle.
    int left = 0, right = k - 1;
    for (int i = 0; i < k; ++i) order[i % 2 == 0 ? left++ : right--] = asc[i];
  }
}

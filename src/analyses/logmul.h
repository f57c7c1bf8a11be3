// logmul: the joint variable of two category variables.
#pragma once

// Codes of the k1 x k2 combinations (index i * k2 + j) of codes z1 and z2:
// 100 z1[i] + z2[j] while the second codes lie in 0..99, else a larger
// power of ten; combinations that would not fit get their number from 1.
void joint_codes(const int* z1, int k1, const int* z2, int k2, int* out);

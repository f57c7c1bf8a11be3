// The largest eigenpairs of a symmetric tridiagonal matrix, by LAPACK.
// The eigenvalues come from the representation stage of the relatively
// robust representations (dqds, all of them at once); vectors are made
// only for the wanted index range. When most pairs are wanted, or that
// path cannot be taken (a small matrix, a norm outside the range it works
// in, a failure of either stage), divide and conquer gives every pair and
// the wanted ones are kept.
#pragma once

// d holds the n diagonal entries, e the n - 1 subdiagonal ones (neither
// is changed). The pairs whose eigenvalue is at least floor, at most m of
// them, largest first: values[k] and column k of z (n rows, column-major,
// unit length; z has room for n columns, the extra ones are scratch).
// Returns the number of pairs, -1 when the working memory is refused, -2
// when both methods fail.
int tridiag_top(int n, const double* d, const double* e, int m, double floor, double* values, double* z);

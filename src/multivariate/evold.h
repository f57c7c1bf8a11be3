// evold: commands 34 and 35, tests of a chain of category variables -
// homogeneity in time of the transition probabilities, and first order.
#pragma once

#include "lexicon_ids.h"

// Value of a significance level that could not be computed.
constexpr double EV_NO_P = 1e31;

// First-order test over nobj objects with past x, present y and future z
// (category indices 0..k-1; anything else is missing). contrib (k x k)
// receives the cell contributions summed over the layers of y. 1, or -1
// when an expected count of a non-empty layer is below 5.
int markov_counts(int k, int nobj, const int* x, const int* y, const int* z, double* contrib, long long* df,
                  double* chi2);
// The past-by-future counts (k x k) of the objects whose present is s.
void markov_layer(int k, int nobj, const int* x, const int* y, const int* z, int s, double* table);
// The same test on the chain's three variables (numbers into V): 1, -1 as
// above; on missing memory entry 16 is shown, then MET after a key, 0
// after F10.
int markov(const int* chain, double* table, double* contrib, long long* df, double* chi2);
// Its degrees of freedom k (k - 1)^2, beyond 32 bits for large k.
long long markov_df(int k);
// Lexicon entry of the verdict for significance level p.
Lx evol_verdict(double p);

int evhyp();

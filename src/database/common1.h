// Making, finding and counting active variables, and the routines that turn
// raw codes into category indices.
#pragma once

// New descriptor at V[NV] with k categories (0: continuous). 1 made; 0
// refused or no memory (reported, user left ifsmth); -1 Esc there.
// NV is not changed.
int sinit(int k);
// Index of the active variable named name (8 characters, any case), or -1.
int searchname(const char* name);
int nql();  // active category variables
int nqt();  // active continuous variables
// Copy at most len characters of src and pad with blanks to len (no NUL).
void strncop(char* dst, const char* src, int len);
// Distinct non-missing values of data (n entries, NO when n < 0) into codes
// (room for 320), sorted; their number into *count. 1 done; after the
// too-many-categories warning -1 (Esc or stayed) or 0 (left).
int zform(int* codes, const int* data, int* count, int n = -1);
// Sort n integers ascending (Shell's method).
void shell(int* array, int n);
// Replace each non-missing value of data by its index in codes and fill
// freq with the relative frequency of each index. A value that is not
// among the codes becomes missing. n entries (NO when n < 0).
void recod(int* data, const int* codes, int k, double* freq, int n = -1);
// First name "V<number>" not used by an active variable (buffer of 9).
void free_vname(char* name);

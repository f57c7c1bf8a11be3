// The active variables and the shared data of the analyses: variable
// descriptors, missing codes, the data-on-disk mode, unsaved-variable
// bookkeeping, iteration settings and the ready-made table.
#pragma once
#include <cstdint>

constexpr int IMISVAL = -777;
constexpr double DMISVAL = -777.777;
constexpr int kMaxVars = 320;     // slots of V
constexpr int kMaxActive = 319;   // at most NV
constexpr int kMaxCats = 320;
constexpr int kMaxObjects = 32767;

struct VARREF {
  char* inf;       // free-text note (own allocation)
  char name[9];
  char scale[4];   // "nom", "ord", "con", "int"
  char miss[9];
  int nmis;
  unsigned nval;
  union {
    struct {
      int grd;       // number of categories
      char* cnm;     // grd names of 13 bytes
      int* z;        // grd codes
      double* freq;  // grd relative frequencies
      char dep[90];
      char indep[90];
      int* ptr;      // per object: category index or IMISVAL; null on disk
    } Q;
    struct {
      double mean, stdev, max, min;
      double* ptr;   // per object: value or DMISVAL; null on disk
    } C;
  } U;
};

inline bool is_continuous(const VARREF* v) { return v->scale[0] == 'c'; }

extern VARREF* V[kMaxVars];
extern int NV;
extern int NO;
extern int NEW;
extern int* NEW_NUMBS;
extern int ITER1, ITER2, ITER3, ITER4;
extern double EPS1, EPS2, EPS3, EPS4;
extern int LLAITER;
extern double LLAEPS;

// The ready-made table.
extern double* MATR;
extern char* RNAMES;
extern char* CNAMES;
extern int ROWS, COLUMNS;
extern int IND5;  // a ready-made table exists
extern int MTR;   // the running command works on it

extern int16_t ARRI[320];

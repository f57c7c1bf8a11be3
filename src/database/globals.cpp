// Storage of the shared data of the active variables.
#include "database/globals.h"

VARREF* V[kMaxVars];
int NV = 0;
int NO = 0;
int NEW = 0;
int* NEW_NUMBS = nullptr;
int ITER1 = 40, ITER2 = 200, ITER3 = 1000, ITER4 = 3000;
double EPS1 = 0.1, EPS2 = 0.01, EPS3 = 0.001, EPS4 = 0.0001;
int LLAITER = 10;
double LLAEPS = 0.001;

double* MATR = nullptr;
char* RNAMES = nullptr;
char* CNAMES = nullptr;
int ROWS = 0, COLUMNS = 0;
int IND5 = 0;
int MTR = 0;

int16_t ARRI[320];

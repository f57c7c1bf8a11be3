// Placeholder until the print routines land: printing reports failure.
#include "tables/tprint.h"

int prscr(int) { return 0; }
int prtext(const char*, int) { return 0; }

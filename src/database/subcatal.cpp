// The variable selection dialogue over a list of variable numbers given
// by the caller.
#include "database/subcatal.h"

#include "database/catal.h"

int subcatal(int screen, char (*names)[9], int wanted, int kind, const int* numbers, int count) {
  static const int kNone = -1;
  return catal_core(screen, names, wanted, kind, numbers ? numbers : &kNone, numbers ? count : 0);
}

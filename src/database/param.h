// Data-on-disk access: the on-disk records of the active variables, the
// buffered value readers and the switch between memory and disk.
#pragma once
#include <string>

#include "database/globals.h"

// On-disk record of one variable.
struct FileVar {
  std::string path;  // the variable file
  long offset;       // data offset in the file
  int first;         // object number of the first buffered value
  void* buffer;      // tracked allocation of capacity values, held as ints (category indices) or doubles
  int capacity;      // values the buffer holds (the whole variable when memory allows)
  int count;         // values now in the buffer
};
extern FileVar** FV;

// The readers below in full: the value array, the buffer, or the file.
int get_ival_full(int var, int obj);
double get_dval_full(int var, int obj);

// Value of object obj of category (continuous) variable var. Reads the
// value array when it is in memory, else the variable file through the
// buffer. A failed read gives the missing code; only the first failure
// after clear_disk_failure() is reported.
// The common cases (values in memory or in the buffer) are inline, so a
// pass over a variable costs a few instructions per value.
inline int get_ival(int var, int obj) {
  if (var >= 0 && var < NV) {
    const VARREF* v = V[var];
    if (obj >= 0 && obj < static_cast<int>(v->nval)) {
      if (v->U.Q.ptr) return v->U.Q.ptr[obj];
      const FileVar* f = FV ? FV[var] : nullptr;
      if (f && obj >= f->first && obj < f->first + f->count) return static_cast<const int*>(f->buffer)[obj - f->first];
    }
  }
  return get_ival_full(var, obj);
}
inline double get_dval(int var, int obj) {
  if (var >= 0 && var < NV) {
    const VARREF* v = V[var];
    if (obj >= 0 && obj < static_cast<int>(v->nval)) {
      if (v->U.C.ptr) return v->U.C.ptr[obj];
      const FileVar* f = FV ? FV[var] : nullptr;
      if (f && obj >= f->first && obj < f->first + f->count)
        return static_cast<const double*>(f->buffer)[obj - f->first];
    }
  }
  return get_dval_full(var, obj);
}
// Set once a disk read failed since the last clear: the running command
// should stop and show nothing as a result.
int disk_read_failed();
void clear_disk_failure();

int varread(int var);
void frmem();
int prep_read();
int over_struct(int var);
// Free the on-disk record of var (not the FV slot itself).
void free_filevar(FileVar* f);

// Data-on-disk access: the on-disk records of the active variables, the
// buffered value readers and the switch between memory and disk.
#pragma once
#include <string>

// On-disk record of one variable.
struct FileVar {
  std::string path;  // the variable file
  long offset;       // data offset in the file
  int first;         // object number of the first buffered value
  void* buffer;      // tracked allocation of capacity values
  int capacity;      // values the buffer holds (100 when memory allows)
  int count;         // values now in the buffer
};
extern FileVar** FV;

// Value of object obj of category (continuous) variable var. Reads the
// value array when it is in memory, else the variable file through the
// buffer. A failed read gives the missing code; only the first failure
// after clear_disk_failure() is reported.
int get_ival(int var, int obj);
double get_dval(int var, int obj);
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

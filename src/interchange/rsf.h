// Loading variable files into the active set and deleting variable files.
#pragma once

#include "database/varfile.h"

// The name part of a catalog line (up to the first blank, 8 characters).
void copy_name(char* name, const char* line);
// Load variable file `name` of PATHSD as V[NV] (in memory, or with its
// on-disk record while EACHREAD). 1 loaded (NV raised); 2 loaded, a short
// real file padded with missing values; 0 refused with a message (memory,
// too many variables); -1 unreadable or bad file; -2 another number of
// objects than the active variables.
int load_var(const char* name);

// vred: the data editor command; chooses the variables, runs the grid and
// hands the edited columns back to the active set.
#pragma once
#include "database/globals.h"

// The length every active variable gets when the columns are handed back:
// the editor's number of objects without the trailing objects that hold
// no value in any column nor in any other active variable (kept when
// nothing holds a value at all).
int se_common_length(VARREF** columns, int count, int nobj);

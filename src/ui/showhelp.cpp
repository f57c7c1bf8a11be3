// Placeholder until the help viewer lands: help.tvo is treated as absent.
#include "ui/showhelp.h"

int help(const char*) { return -1; }

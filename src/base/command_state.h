// The state of the command loop that the commands read: the running
// command and how its data are held.
#pragma once

extern int MET;       // current menu node / command code (base/command_codes.h)
extern int IND2;      // the running command's lists offer the ready-made table
extern int EACHREAD;  // values read from the variable files on demand

// Choosing the file of an exchange command: the path dialogue on the last
// import/export path, with the file panel when a directory or a pattern is
// given.
#pragma once
#include <string>

#include "shell/globals.h"

// mask: the panel's pattern ("*.*", "*.sys"); a list such as "*.csv;*.sav".
// On 1, `file` is the chosen path and `stored` (an 80-byte path setting:
// PATHIMP, PATHTAB) its copy; the dialogue starts on `stored`. 0 the user
// left (F10 or a hot key), -1 Esc.
int pick_file(const char* mask, std::string& file, char* stored = PATHIMP);

// Asks whether to replace `file` when it exists: 1 go on (also when it does
// not exist), 0 choose again, -1 leave.
int confirm_replace(const std::string& file);

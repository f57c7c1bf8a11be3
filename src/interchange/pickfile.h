// Choosing the file of an exchange command: the path dialogue on the last
// import/export path, with the file panel when a directory or a pattern is
// given.
#pragma once
#include <string>

// mask: the panel's pattern ("*.*", "*.sys"); a list such as "*.csv;*.sav". On 1, `file` is the chosen
// path and PATHIMP its copy. 0 the user left (F10 or a hot key), -1 Esc.
int pick_file(const char* mask, std::string& file);

// Asks whether to replace `file` when it exists: 1 go on (also when it does
// not exist), 0 choose again, -1 leave.
int confirm_replace(const std::string& file);

// Command 9: the values of chosen variables into a text file.
#pragma once

#include <vector>

// The variables an export writes, chosen in the catalogue (with the
// warnings when there are none or no memory for the list): -1 when some
// were chosen, their indices in *chosen in the order chosen (names no longer
// found are passed over); otherwise what the command returns, 0 when the
// user left it, code to go back.
int choose_export_variables(int code, std::vector<int>* chosen);

int export_();

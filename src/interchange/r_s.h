// Command 48: variables of an SPSS/PC+ system file into the active set.
#pragma once
int read_sys();

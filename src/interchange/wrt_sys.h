// Command 10: chosen variables into an SPSS/PC+ system file.
#pragma once
int wrt_sys();

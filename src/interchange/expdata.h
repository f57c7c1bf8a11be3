// Command 57: chosen active variables to a CSV, SPSS (.sav) or Stata
// (.dta) file.
#pragma once
int expdata();

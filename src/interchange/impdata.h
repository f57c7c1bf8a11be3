// Command 50: a data file of another program (CSV, TSV, SPSS, Stata,
// SAS) into new variables of a database, after a preview of its columns.
#pragma once
int impdata();

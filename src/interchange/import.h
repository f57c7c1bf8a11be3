// Command 45: numbers of a text file into new variables.
#pragma once
int import_();

// Command 9: the values of chosen variables into a text file.
#pragma once
int export_();

// mulcont: the multi-way table command. The two-way table of a row and a
// column variable within one layer of any number of control variables.
#pragma once
#include <cstdint>
#include <string>

// Title of a layer: "ROW x COLUMN/C1=cat;C2=cat;..." with "..." once the
// title is longer than 45 characters before a further control variable;
// at most 80 characters.
std::string mulcont_title(int row, int col, int k, const int16_t* controls, const int16_t* cats);

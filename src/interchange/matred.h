// matred: the matrix editor command.
#pragma once
// Both dimensions from 2 to 319 and fewer than 32000 cells.
// 0 good; 81 a dimension out of range; 415 too many cells.
int matred_check(int rows, int columns);

// The variable selection dialogue over a given list of variable numbers.
#pragma once

int subcatal(int screen, char (*names)[9], int wanted, int kind, const int* numbers, int count);

// Number readers on the bounded field editor. Bounds: upper first, then
// lower; equal bounds mean no bounds.
#pragma once
#include <cstdint>

double read_double(const char* prompt, double* value, int* cancelled, int length,
                   double upper, double lower, int tab_ends, int row, int col, int attr);
int32_t read_long(const char* prompt, int32_t* value, int* cancelled, int length,
                  int32_t upper, int32_t lower, int tab_ends, int row, int col, int attr);

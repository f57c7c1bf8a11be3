// Marking lines of a text list.
#pragma once

// lines: count lines of 80 characters back to back; columns left..right
// shown from row top. Marked line numbers into chosen in marking order.
// Number marked; -1 Esc; 0 left.
int selline(const char* lines, int count, int top, int left, int right, int* chosen);

// Printing of text screens and text blocks to the printer or print file.
#pragma once

int prscr(int screen);                    // 1 printed, 0 not
int prtext(const char* lines, int count); // count lines of 80 characters

// se_supp: the one-cell line editor of the spreadsheets, the number check
// and the number display.
#pragma once

// Remove trailing blanks and line ends; the former length.
int cut_string(char* text);
// Edit text (room for end - start + 2 bytes) in place on row, columns
// start..end. *insert is the shared insert mode (Ins toggles it). type 1
// any character from a blank up, 2 a number, 3 digits, '-' and blank.
// *clear set: the edit position starts at 0 (and *clear is cleared). The
// key that ended the edit comes back in *ascii / *scan (Left at the first
// position gives scan 15, Right at the last gives ascii 9). 1 when the
// text was changed.
int me_weditor(char* text, int row, int start, int end, int* insert, int type, int* ascii, int* scan,
               int* clear);
// 1 when text is acceptable for type (only numbers, type 2, are examined):
// one word that reads as a whole decimal number.
int legal_input(const char* text, int type);
// One character into the text page at row, column (from 1).
void d_putch(unsigned char* screen, int character, int row, int column);
// value in at most width characters with digits significant figures
// (text needs width + 8 bytes).
void print_number(double value, char* text, int width, int digits);
// Keep count characters of the mantissa text[0..end), rounding half up on
// the first dropped one; point: index of the decimal point or -1. The rest
// (an exponent) moves down after the kept part; trailing zeros of the
// decimals and a final point go.
void cut(char* text, int end, int point, int count);

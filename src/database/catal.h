// The variable selection dialogue and the small choosers.
#pragma once

// Names of chosen variables into 9-byte slots. See the wanted encoding in
// catal.cpp. Count chosen; 0 left; -1 Esc or error; -2 ready-made table;
// -3 Enter with nothing marked in the data editor.
int catal(int screen, char (*names)[9], int wanted, int kind);
// One of the rows top..bottom already on screen; the row, or 0 to leave.
int select(int screen, int top, int left, int bottom, int right, int row);
// 1 when the first text is chosen, 0 for the second.
int confirm(const char* first, const char* second);

// The dialogue behind catal and subcatal: numbers (count of them) limits
// the list to those variables when not null.
int catal_core(int screen, char (*names)[9], int wanted, int kind, const int* numbers, int count);

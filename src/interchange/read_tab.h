// Table files: a frequency table with its row and column names.
#pragma once
#include <cstdio>

// Writes the ready-made table: 1 written, 2 the user kept the existing
// file, 27 it could not be created, 93 a write failed (0 when the user then
// left the dialogue).
int wrttab(const char* path);
// Read a table file that begins with the at sign into the ready-made
// table. 1 read; 0 refused with its message (the ready-made table stays as
// it was); -1 the file is a plain stream of numbers (f is rewound).
int read_tab_file(FILE* f);
// Read the next number of f into the work buffer (finp_buffer()).
// 1 read; -1 end of file; -2 a character that may not stand in a number;
// 0 the user gave up after an overlong number.
int finp(FILE* f);
const char* finp_buffer();

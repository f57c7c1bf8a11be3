// Reading the installation files.
#pragma once
#include <cstdio>

int re_data();          // number of menu nodes; ends the program on fatal errors
int read_lex(FILE* f);  // entries read, -1 read error, -2 no memory
int pict();
// Write pth.tvo atomically; false when it could not be written.
bool write_pth();

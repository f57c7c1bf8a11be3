// The one key reader of the program, with push-back, buffer flushing, the
// menu's key splitter and the stop poll of long computations.
#pragma once

int agetch();
void unagetch();
void erase_kb_buffer();
void keycode(int* character, int* scan);
int stopit();

// The one key reader of the program, with push-back, buffer flushing, the
// menu's key splitter and the stop poll of long computations.
#pragma once

int agetch();
void unagetch();
void erase_kb_buffer();
void keycode(int* character, int* scan);
int stopit();
// Set while the quit question is asked: Ctrl-C then answers it with no
// instead of asking again.
void set_quit_asked(bool asked);

// The lexicon: every text the program shows, read from lexicon.tvo at
// start-up.
#pragma once
#include <cstdint>

// Entry k is the NUL-terminated string at TXT + FRKEY[k].
extern char* TXT;
extern uint32_t* FRKEY;
extern int LEXCOUNT;  // number of entries read
// Entry k, or "" when the lexicon has no such entry.
const char* lex(int k);

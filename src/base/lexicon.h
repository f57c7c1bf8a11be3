// The lexicon: every text the program shows, read from lexicon.tvo at
// start-up.
#pragma once
#include <cstdint>

#include "lexicon_ids.h"  // generated from install/lexicon.txt

// Entry k is the NUL-terminated string at TXT + FRKEY[k].
extern char* TXT;
extern uint32_t* FRKEY;
extern int LEXCOUNT;  // number of entries read
// Entry k, or "" when the lexicon has no such entry.
const char* lex(int k);
// The entry named id (code names entries by id, not by number).
inline const char* lex(Lx id) { return lex(static_cast<int>(id)); }
// The entry offset places after first, for a run of consecutive entries
// chosen by a count or a kind (the kinds' names, a menu's items).
inline const char* lex(Lx first, int offset) { return lex(static_cast<int>(first) + offset); }
// The number of the entry named id, for tables and checks that keep numbers.
constexpr int lex_number(Lx id) { return static_cast<int>(id); }

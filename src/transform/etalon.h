// etalon: command 38, reference cases, and the pattern search behind it
// (also used for the pattern classes of the cluster analysis).
#pragma once

constexpr int kMaxPatterns = 32;

// The most frequent response patterns of the count category variables
// (indices into V, all with the same nval). counts and representatives have
// room for 32 entries: entry i is the number of objects of pattern i and its
// first object, most frequent first (ties: earlier first object first). A
// pattern is kept only when more than 1 + nval div 100 objects share it.
// Returns the number of patterns (1..32), -2 when none is frequent enough,
// -1 or 0 when memory ran out (-1: stay in the command, 0: leave it).
// Esc confirmed during the scan keeps what was scanned so far.
int etalon(int count, const int* variables, int* counts, int* representatives);

// The list text of n patterns of the m variables vars: the top frame, the
// header, the header rule, n pattern lines and the bottom frame, each of 80
// characters (no terminators), into lines ((n + 5) * 80 bytes, blanked
// first). Shares are counts * 100 / objects.
void etalon_lines(int m, const int* vars, int n, const int* counts, const int* reps, int objects, char* lines);

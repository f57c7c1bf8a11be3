// marchar: command 41, Markov chain analysis of category variables
// observed at successive times (or of a square ready-made table).
#pragma once

// Set at the start of the command; cleared when absorbing states exist or
// the limiting matrix has a zero element.
extern int regular;

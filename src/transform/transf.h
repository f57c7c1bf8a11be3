// transf: the object commands (22 selection, 23 deletion) and the
// combination of category variables by conditions (25), with the pieces
// the transformation commands share: the category chooser, the new
// variable's name and number of categories, and the engines behind them.
#pragma once
#include <string>

#include "database/globals.h"

constexpr int kCondVars = 12;  // variables of one condition
constexpr int kCondCats = 7;   // categories of one variable in a condition

// A condition: for each of n variables (indices into V) the chosen
// category indices.
struct Condition {
  int n = 0;
  int vars[kCondVars] = {};
  int counts[kCondVars] = {};
  int lists[kCondVars][kCondCats] = {};
};

// 1 when object obj is in every variable's set (a missing value is in none).
int ifconda(int obj, int count, const int* vars, const int* counts, const int (*lists)[kCondCats]);
inline int ifconda(int obj, const Condition& c) { return ifconda(obj, c.n, c.vars, c.counts, c.lists); }

// Text of a condition appended to notes: " / V = A U B & W = C"; with
// deletion set, a blank and the character 216 stand between V and its
// first category.
std::string condition_text(const Condition& c, bool deletion);

// Every active variable keeps the objects whose keep flag is set (nval
// entries each), in their order. Category variables lose the categories
// that no longer occur; continuous ones get new statistics; NO follows.
// The compaction works in place, so it cannot fail half-way. 1 done, 0 no
// memory for the work table (nothing changed).
int keep_objects(const unsigned char* keep);
// The same with a work table of 2 * kMaxCats integers, so nothing can fail.
void keep_objects(const unsigned char* keep, int* work);


// Appends text to v's note when the result stays below limit characters
// and memory allows. 1 appended, 0 left as it was.
int append_note(VARREF* v, const std::string& text, size_t limit);
// Replace v's note by text (cut to 320 characters). 0 when memory is refused.
int set_note(VARREF* v, const std::string& text);

// Free the category variable sinit made at V[NV] and never registered.
void discard_new();

// Category name i of v without trailing blanks.
std::string cat_text(const VARREF* v, int i);

// A framed list of names (13 bytes each) under "title=" at (top, left) in
// which Ins marks up to max of them. Chosen positions into chosen in
// marking order. Number chosen; 0 given up (IND4 tells Esc from leaving).
// F2 shows variable f2_var.
int choose_names(const char* title, const char* names, int count, int max, int top, int left, int f2_var,
                 int* chosen);
// The categories of a variable for a condition (at most max of them).
int fixcatsa(int var, int* chosen, int max, int top, int left);

// The default name of a new variable: "V" and the first number from NV + 1
// that no active variable uses.
void default_vname(char* name);
// Name of a new variable after label 163 at (row, col): 1 accepted; -1
// Esc; 0 leave the command.
int ask_vname(char* name, int row, int col);
// Number of categories lo..hi after label 165 at (row, col), asked again
// after entry 81 while out of range: the number; -1 Esc; 0 leave.
int ask_count(int lo, int hi, int row, int col);
// A framed one-line box from row top, centred on the screen.
void result_box(int top, const std::string& text);
// The hint-and-key wait after a refusal shown with warn: 1 go on (any key,
// Esc), 0 the user left the command.
int refusal(const std::string& text, int f2_var = -1, const char* topic = " ");

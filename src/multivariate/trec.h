// Trajectories: the paths of the objects through a chain of category
// variables observed at successive times, drawn as segments between the
// (time, category) points of a grid.
#pragma once

#include <cstdint>

// An object is drawn ("in") exactly when its mask is all ones.
inline constexpr uint16_t kTrecIn = 0xFFFF;
inline constexpr int kTrecMaxTimes = 15;
inline constexpr int kTrecMaxCats = 16;
inline constexpr int kTrecMaxListed = 234;  // numbers in the object list
inline constexpr int kTrecListPerLine = 13;

// Chain values: `values` holds n rows of `no` category indices, row t the
// variable of time t; a missing value is IMISVAL.
void init_trec_masks(int no, int n, const int* values, uint16_t* masks);
// Clears the bits of `mask`'s zeros in every object whose value of `var`
// (one row of the chain) differs from `category`.
void correct_val_vector(int no, uint16_t* masks, const int* var, int category, uint16_t mask);
// Sets `bits` in every mask.
void restore_val_vector(int no, uint16_t* masks, uint16_t bits);
// Segment table: 16 words per time t < n - 1; bit b of word (t, a) says
// that an object that is in goes from a at t to b at t + 1.
void count_traject_vector(int no, int n, const int* values, const uint16_t* masks, uint16_t* table);
// Objects that are in and have `category` in row `var`.
int count_obj(int no, const uint16_t* masks, const int* var, int category);
// Their 1-based numbers as "%5u " fields, 13 to a line of 80 characters
// (blank-padded, no terminators), at most 234 of them; `buf` has room for
// 18 lines. Returns the number of lines.
int obj_list(int no, const uint16_t* masks, const int* var, int category, char* buf);

// The plot box and its grid.
struct TrecBox {
  int x0, y0, x1, y1;  // box corners
  int r;               // row height of one category
  int s;               // step of one time
};
// From the longest category name `longest`, font1's cell w x h, the
// screen extents, the number of categories g and times n. False when the
// screen leaves no room for a row or a step.
bool count_graph_window(int longest, int w, int h, int xmax_, int ymax_, int g, int n, TrecBox* box);
inline int trec_y(const TrecBox& b, int c) { return b.y1 - b.r / 2 - b.r * c; }
inline int trec_x(const TrecBox& b, int t) { return b.x0 + b.s * t; }

// The state of the cursor and the pins, and the refiltering after a key.
struct TrecState {
  int n, g, no;
  const int* values;
  uint16_t* masks;
  int fixed[kTrecMaxTimes];  // 0 none, else 1 + pinned category
  int time, cat;             // cursor
  bool filter;               // the cursor filter
};
// Starts the state (cursor at time 1, category 1 or the only one, filter
// on, no pins) and filters at the cursor.
void trec_start(TrecState& st);
// Applies the cursor filter or the pin at the cursor's point.
void trec_apply_cursor(TrecState& st);
// Filtering again after the cursor left time `left`.
void trec_refilter(TrecState& st, int left);
// Moves the cursor by (dt, dc) within the grid; a time with a pin takes
// the pinned category. Returns true when the cursor moved.
bool trec_move(TrecState& st, int dt, int dc);
// Enter: pin or unpin at the cursor's time.
void trec_toggle_pin(TrecState& st);
// F4: the cursor filter on or off.
void trec_toggle_filter(TrecState& st);
// F6: no pins, every time bit set again.
void trec_clear_pins(TrecState& st);

int trec();

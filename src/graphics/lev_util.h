// lev_util: the kit of small graphics operations the charts share: saving
// and restoring the graphics state, title, help and value bars, and the
// numeric helpers that fit numbers into fields.
#pragma once

#include <initializer_list>

#include "graphics/graph.h"

// Extents of the graphics screen, recorded by a chart when it opens graphics.
extern int devmax_x, devmax_y;
// Current write mode (0 copy, 1 exclusive-or) as set through setwrmode.
extern int wrmode;

// The saved graphics state.
struct GraphSettings {
  int wrmode, color, bkcolor, linestyle;
  unsigned linepattern;
  int thickness, fillpattern, fillcolor;
  int font, direction, charsize, hjust, vjust;
  int f1size, f1width, f1height, f2size, f2width, f2height;
};

void setwrmode(int mode_);
// which = 1: fill `s` from the library and the fonts; otherwise apply it.
void graphsett(int which, GraphSettings* s);

// Bar over (x, y)-(x + width, y + height) with the pattern and colour; the
// graphics state is left as it was.
void fill_area(GraphArea area, int pattern, int colour);
// Title bar across the top (font2) and help bar at the bottom (font1);
// text too long for the screen is cut and ends in "#". -1 when the screen
// holds 10 or fewer, or more than 130, characters of the font (nothing is
// drawn; "Error" is shown).
int out_titl(const char* text, int colour, int fillcolour);
int out_helpline(const char* text, int colour, int fillcolour);
// The longest text out_helpline shows whole.
int helpline_chars();
// A labelled field: the label (cut to fit beside `reserve` characters of
// value) and ":", over a solid fill, framed one pixel outside the area.
void out_const(GraphArea area, const char* text, int reserve, int fillcolour, int colour, int framecolour);
// The value part at the right end of a field: `chars` characters, "#" as
// the last one when the text is longer.
void out_var(GraphArea area, const char* text, int chars, int colour, int fillcolour);
// The characters of value a field keeps for names of at most `longest`
// characters (at most 12) so that its label is shown whole: fewer when
// the field is too narrow for both (the names are then cut), never below 1.
int field_chars(GraphArea area, const char* label, int longest);
// The longest of `count` names in 13-byte fields (12 characters at most).
int longest_name(const char* names, int count);

double signf(double x);
// Rounds half away from zero.
double nearroundf(double x);
// A text longer than len is cut to len; a shorter one is right-aligned in
// exactly len characters. `buf` has room for len + 1 bytes.
void jastright(char* buf, int len);
// x in at most `width` characters (1..80); `buf` has room for width + 10.
void ftoa1(double x, int width, char* buf);
void min_max_arr(const double* values, int n, double* min, double* max);

// All of the state at once; of `font` the number and size are used.
void set_gr_sets(int mode_, int colour, int bkcolour, int linestyle, unsigned pattern, int thickness,
                 int fillpattern, int fillcolour, GraphFont font, int direction, int hjust, int vjust);

// The one selection box of the maps: position, size, the limits it moves
// within, its minimum size and its pen. It is drawn in the caller's write
// mode (exclusive-or, so that drawing it again erases it).
struct SelectBox {
  int x, y, w, h;
  int x1, y1, x2, y2;
  int minw, minh;
  int colour, style;
  unsigned pattern;
  int thickness;
};
extern SelectBox box;

// Size, minimum and pen; the limits become corMain's.
void box_init(int w, int h, int minw, int minh, int colour, int style, unsigned pattern, int thickness);
void box_init_all(int x1, int y1, int x2, int y2, int w, int h, int minw, int minh, int colour, int style,
                  unsigned pattern, int thickness);
void draw_box();
void draw_box_xy(int x, int y);
// Moves and resizes erase the box, change it and draw it again.
void box_up();
void box_down();
void box_left();
void box_right();
void box_grow_y();
void box_grow_x();
void box_compr_y();
void box_compr_x();
// 1 when (px, py) lies strictly inside the box.
int point_in_box(int px, int py);

// Erasable labels and marks: exclusive-or, solid thin lines; every setting
// they change is put back.
void out_textmark(int x, int y, const char* text, int colour);
void out_textmarkj(int x, int y, const char* text, int colour);
void draw_undline(int x, int y, int colour, const char* text);
void draw_undlinej(int x, int y, int colour, const char* text);
// Frame around a label being moved.
void dr_end_eff(int x, int y, const char* text, int colour);
// Dotted leader from a label's first anchor to its new place, with the
// underline under the label; nothing for moves under 60 pixels across and
// 35 down.
void dr_dash_line(int x1, int y1, int x2, int y2, const char* text, int colour);
// An opaque label in font2 over a bar in colour bg (copy mode).
void out_clr_textxy(int x, int y, const char* text, int fg, int bg);

// One remembered label: where it was first drawn (the key) and where it is.
struct PointNode {
  int keyx, keyy;
  int newx, newy;
  PointNode* next;
};
// Labels deleted, moved and marked by the box; each list has a fixed head
// and a tail pointer (at the head when the list is empty).
extern PointNode head_del, head_shift, head_inbox;
extern PointNode *tail_del, *tail_shift, *tail_inbox;

// The node whose key is (*x, *y), with *x, *y replaced by its position;
// null when there is none.
PointNode* point_in_list(int* x, int* y, PointNode* head);
// Appends a node: 1, or -2 when no memory is left (the list is unchanged).
int add_point_to_list(int newx, int newy, int keyx, int keyy, PointNode** tail);
void del_point_fr_list(PointNode* node, PointNode* head, PointNode** tail);
void free_list(PointNode* head);
void free_all_list();

// Deletes (erases) the label anchored at (x, y) when the anchor is inside
// the box and not deleted yet: 1 deleted, 0 left alone, -2 no memory (the
// label stays).
int del_point_in_box(int x, int y, const char* text, int colour);
// Moves the label anchored at (x, y) with the keyboard: 1 accepted or
// cancelled, 0 when the user chose to leave the chart (F10, yes), -2 when
// the new place could not be remembered (no memory).
int move_marker(int x, int y, const char* text, int colour);
// Yes/no box over the chart: 1 yes (the box stays: the caller leaves), 0 no
// (the screen under the box is put back). When the screen under the box
// cannot be saved the answer is no, so the chart is never left unasked.
int graph_yes_no(const char* question);

// Blanks the help line at the bottom of the screen.
void clear_help_area();
// fill_area with, when shadow is 1, a black shadow to the right and below.
void draw_window(GraphArea area, int pattern, int colour, int shadow);

// 1 while either Shift key is held.
int shift_down();
void repeat(int count, void (*fn)());
// At most len characters of src, padded with blanks to len, then suffix;
// dst has room for len + strlen(suffix) + 1 bytes.
void copyname(char* dst, const char* src, int len, const char* suffix);
// Extremes over several arrays; empty parts (no array or n <= 0) are
// skipped. 0 when every part was empty (min and max unchanged).
struct MinMaxPart {
  const double* values;
  int n;
};
int multi_minmax(double* min, double* max, std::initializer_list<MinMaxPart> parts);
int max_int_arr(const short* values, int n);

// Switches to graphics for a chart: true with devmax_x and devmax_y set;
// false, with the library's reason shown in a warning box, when it cannot.
bool open_chart_graphics();

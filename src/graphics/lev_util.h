// lev_util: the kit of small graphics operations the charts share: saving
// and restoring the graphics state, title, help and value bars, and the
// numeric helpers that fit numbers into fields.
#pragma once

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
// A labelled field: the label (cut to fit beside `reserve` characters of
// value) and ":", over a solid fill, framed one pixel outside the area.
void out_const(GraphArea area, const char* text, int reserve, int fillcolour, int colour, int framecolour);
// The value part at the right end of a field: `chars` characters, "#" as
// the last one when the text is longer.
void out_var(GraphArea area, const char* text, int chars, int colour, int fillcolour);

double signf(double x);
// Rounds half away from zero.
double nearroundf(double x);
// A text longer than len is cut to len; a shorter one is right-aligned in
// exactly len characters. `buf` has room for len + 1 bytes.
void jastright(char* buf, int len);
// x in at most `width` characters (1..80); `buf` has room for width + 10.
void ftoa1(double x, int width, char* buf);
void min_max_arr(const double* values, int n, double* min, double* max);

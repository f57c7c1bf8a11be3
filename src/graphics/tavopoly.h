// tavopoly: polygon charts (the rows of a small matrix as line charts over
// its columns, with a cursor on one point of the current row) and the frame
// operations they build on, which the three-dimensional chart shares: the
// vertical caption band and the scale values.
#pragma once

// values: b rows (1..10) by c columns (2..350), row-major; rownames and
// colnames: b and c fields of 13 bytes. Returns 1 when left with Enter, Esc
// (IND4 set) or Alt+X (CH = 45), 0 with F10, -1 when refused or failed
// (the reason has been shown).
int poligons(const double* values, int b, int c, const char* rownames, const char* colnames, const char* title,
             const char* helptext, const char* verticalcaption, const char* bottomcaption);

// Vertical caption band at the left edge, from y = 2*h2 + h2/2 + 7 down to
// devmax_y - 2*h1 - h2 - 1, h2/4 + h2 wide, the text in font2 written
// upwards against its right edge and centred on its height. -1 (nothing
// drawn) when the band holds 10 or fewer, or more than 130, characters.
int out_vert(const char* text, int colour, int fillcolour);
// Caption band along the bottom, above the help line; -1 (nothing drawn)
// when the screen holds fewer than 11 or more than 130 characters of font2.
int out_24line(const char* text, int colour, int fillcolour);
// Column names under the plot, from 13-byte fields. `step` gets the
// distance between names in characters; when only some fit, *count drops
// to the number shown and `indices` (room for *count entries) lists their
// columns. -1 (nothing drawn) when the band holds fewer than 11 or more
// than 130 characters.
int out_colnames(const char* names, int* count, int* step, int* indices, int colour, int fillcolour);
// Value axis with its scale, the ticks of `count` columns `step`
// characters apart and the plot frame; sets plot_rect. -1 (nothing drawn,
// plot_rect empty) when the band is shorter than 11 or longer than 130
// characters.
int out_vertnums(double min, double max, int count, int step, int colour, int fillcolour);

// The plot rectangle out_vertnums set, in screen pixels.
struct PlotRect {
  int left, top, right, bottom;
};
extern PlotRect plot_rect;

// Point markers (circles of half a character's width, only for 25 points
// or fewer) at c points given as x, y pairs relative to plot_rect's corner.
void drawpoints(const int* points, int c, int colour);
// The cross-hair cursor, drawn in exclusive-or mode (again to erase it).
void drawcurs(int x, int y, int colour);

// Scale values between min and max: at most 15 multiples of a round step
// (0.1, 0.5 or 1 times a power of ten), followed by a 0; `n` gets their
// number. `ticks` has room for 16 values. -1 when max - min is not positive.
int defscarr(double min, double max, double* ticks, int* n);

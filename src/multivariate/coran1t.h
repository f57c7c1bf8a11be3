// coran1t: the one-axis display of correspondence points: row and column
// points on a horizontal axis, a selection box that names what it holds,
// erasable labels that can be deleted and moved, print and help.
#pragma once

#include <string>

// Pixel of value v on the axis: (v - min) * scale + 5, truncated.
int axis_pixel(double v, double min, double scale);

// Labels of points that share an x pixel: count[i] is the number of points
// in i's group when i is the first of it (in index order), 0 otherwise.
void label_groups(const int* px, int n, int* count);

// The label of a group led by point i: its name (a 13-byte field of names)
// for one point, the number of points for more.
std::string group_label(const char* names, int i, int count);

// Shows rows points (names: 13-byte fields) and cols points on the axis
// numbered axis + 1. 1 left with Esc, 0 the user chose to leave the command
// (F10), -1 when nothing can be shown (no memory, all values equal, no
// graphics) or memory was lost during the display.
int coran1t(const double* rowcoord, int rows, const char* rnames, const double* colcoord, int cols,
            const char* cnames, int axis);

// The maps of correspondence analysis draw in exclusive-or; these save the
// picture (F12) and print the map with its message area (F9) in copy mode
// and go back to exclusive-or.
void map_save_picture();
void map_print();

// The next key of a map into CL (character) and CH (scan code); true when
// Shift is held with it.
bool map_read_key();

// F1 (help), F2 and F3 (the information screens) over a map: graphics
// are closed and the screen shown; the caller opens the map again.
void map_help_or_info(int ch);

// The selection box keys of the one-axis displays (the box of the plot
// kit, drawn in exclusive-or): the digits 7, 1, 4, 6, 3, 9 and the
// extended Left, Right, Ctrl+Left, Ctrl+Right, PgUp, PgDn, Home and End
// move it, or resize it with Shift. cl, ch: the key's character and scan
// code. true when the key was taken (any digit 1-9 is), false when the
// display handles it itself.
bool axis_box_key(int cl, int ch, bool shift);

// The label mover of the one-axis displays: the label (text, centred on
// *lx, with its leader from the point (px, py)), drawn at (*lx, *ly) in
// exclusive-or, moves with the keyboard within the screen; Enter or Ins
// accepts, Esc puts it back, F10 asks whether to leave. *lx, *ly receive
// where it stays (drawn there). false when the user chose to leave.
bool move_markert(int px, int py, int* lx, int* ly, const char* text, int colour);

struct CorrMap;
// A one-axis map request of correspondence analysis: rows are the objects
// and the rows of the analysed table, columns the categories (or the
// table's columns) and the supplementary categories.
int corr_show_axis(const CorrMap& map);

// The world window of the two-axis maps: the world coordinates at the
// left and top edges of corMain and the pixels per world unit.
extern float xstart, ystart, xsize, ysize;

struct WorldPoint {
  float x, y;
};
struct DevPoint {
  short x, y;
};

// Extents of n points, always including the origin; a range of 0 becomes
// 0.01, and each extent is widened by a twentieth of its range on both
// sides. min and max receive (x, y).
void cmmm(const WorldPoint* points, int n, WorldPoint* min, WorldPoint* max);
// Maps the window (xmin, ymin)-(xmax, ymax) onto corMain.
void setworld(float xmin, float ymin, float xmax, float ymax);
// Pixels of n points in the current window, truncated.
void getdevcoor(DevPoint* pixels, const WorldPoint* points, int n);

// Axes of the two-axis maps through the pixel (x0, y0), across corMain.
void draw_axis1(int x0, int y0);
// The cross-hair cursor of the two-axis maps: centre and half-sizes.
extern int cursx, cursy, cursXsize, cursYsize;
// Draws the cursor rectangle in exclusive-or (edges outside corMain are
// left out, the others clipped one pixel inside its frame) and records it;
// delcursor draws the recorded one again, erasing it.
void setcursor(int cx, int cy, int hx, int hy);
void delcursor();

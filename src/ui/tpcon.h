// Framed text windows that save what they cover, line drawing that joins
// existing frames, and the scroll indicator.
#pragma once
#include <cstdint>

struct TextWindow {
  uint8_t x1, y1, x2, y2;  // screen columns and rows from 1
  uint8_t attr;            // foreground + 16 * background
  uint8_t flags;           // kFramed | kShadow | kAnimate | kShown
  unsigned char* buffer;   // saved cells (rectangle, then shadow strips)
};

enum : uint8_t { kFramed = 1, kShadow = 2, kAnimate = 4, kShown = 8 };

// Single-line frame set: top-left, top-right, top, bottom-left,
// bottom-right, bottom, left, right.
extern const char kSingleFrame[9];

// Video state of the kit.
extern int VIDEOSEGMENT, CURRENTWIDTH, MAPCOLORS, CURRENTMODE, DIRECTVIDEO, CHECKSNOW;
// Sets the video state of the kit for the adapter in use.
void alik_text_init();
// The attribute to use for `attr` in the black-and-white and monochrome modes (attr itself otherwise).
int MapColor(int attr);

// A window with its save buffer (shadow strips too when `shadow`), not yet
// shown. Null when the rectangle is not a valid part of the screen or memory
// is short (then nothing stays allocated).
TextWindow* set_window(int x1, int y1, int x2, int y2, int background, int foreground, int shadow);
// A window record without a buffer, for drawing inside a region.
TextWindow set_boxw(int x1, int y1, int x2, int y2, int background, int foreground);
// Saves what the window covers and shows it, framed when frame_chars is given, growing when `animate`.
void init_window(TextWindow* w, const char* frame_chars, int frame_attr, int animate);
// Puts back what the window covered: 1 done, 0 when it was not shown.
int restore_window(TextWindow* w);
// Restores the window and frees it (nothing for null).
void del_window(TextWindow* w);
// Saves what the window (and its shadow) covers into its buffer.
void save_window(TextWindow* w);
// Copies the cells of a rectangle to `cursor`; returns the byte after the last.
unsigned char* SaveRectangle(int x1, int y1, int x2, int y2, unsigned char* cursor);
// Puts back cells from `cursor`; returns the byte after the last one read.
const unsigned char* RestoreRectangle(int x1, int y1, int x2, int y2, const unsigned char* cursor);

// Sets the attribute of a rectangle, keeping its characters.
void SetRectangleAttribute(int x1, int y1, int x2, int y2, int attr);
// Blanks a rectangle in an attribute.
void DisplayRectangle(int x1, int y1, int x2, int y2, int attr);
// Draws a frame of the given characters (nothing for a frame without inside).
void DrawFrame(int x1, int y1, int x2, int y2, int attr, const char* frame_chars);
// DrawFrame at coordinates inside the window's frame.
void DrawFrame_in_window(const TextWindow* w, int x1, int y1, int x2, int y2, int attr,
                         const char* frame_chars);
// Blanks the inside of the window in its attribute.
void clear_window(const TextWindow* w);
// Writes text on a row of the window from col, cut at its right edge (attr 0 keeps the colours).
void fast_write_window(const TextWindow* w, int row, int col, int attr, const char* text);
// Sets the attribute of the window's inside.
void change_window_attr(const TextWindow* w, int attr);
// Sets the attribute of `length` cells of a row of the window.
void change_in_window_attr(const TextWindow* w, int row, int col, int length, int attr);
// Columns inside the window's frame.
int window_width(const TextWindow* w);
// Rows inside the window's frame.
int window_height(const TextWindow* w);
// Draws a horizontal line that joins the vertical lines it meets.
void draw_hline(int row, int x1, int x2, int attr);
// Draws a vertical line that joins the horizontal lines at its ends.
void draw_vline(int y1, int y2, int col, int attr);
// draw_hline at coordinates inside the window.
void draw_in_window_hline(const TextWindow* w, int row, int x1, int x2, int attr);
// draw_vline at coordinates inside the window.
void draw_in_window_vline(const TextWindow* w, int y1, int y2, int col, int attr);
// Writes a title centred on the window's top row (attr 0 keeps the colours).
void write_window_title(const TextWindow* w, const char* text, int attr);
// Draws the scroll indicator of position current of total in a column from y1 to y2.
void flow(int total, int current, int y1, int y2, int col, int attr);

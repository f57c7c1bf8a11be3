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
void alik_text_init();
int MapColor(int attr);

// Null when the rectangle is not a valid part of the screen or memory is
// short (then nothing stays allocated).
TextWindow* set_window(int x1, int y1, int x2, int y2, int background, int foreground, int shadow);
TextWindow set_boxw(int x1, int y1, int x2, int y2, int background, int foreground);
void init_window(TextWindow* w, const char* frame_chars, int frame_attr, int animate);
int restore_window(TextWindow* w);
void del_window(TextWindow* w);
void save_window(TextWindow* w);
unsigned char* SaveRectangle(int x1, int y1, int x2, int y2, unsigned char* cursor);
const unsigned char* RestoreRectangle(int x1, int y1, int x2, int y2, const unsigned char* cursor);

void SetRectangleAttribute(int x1, int y1, int x2, int y2, int attr);
void DisplayRectangle(int x1, int y1, int x2, int y2, int attr);
void DrawFrame(int x1, int y1, int x2, int y2, int attr, const char* frame_chars);
void DrawFrame_in_window(const TextWindow* w, int x1, int y1, int x2, int y2, int attr,
                         const char* frame_chars);
void clear_window(const TextWindow* w);
void fast_write_window(const TextWindow* w, int row, int col, int attr, const char* text);
void change_window_attr(const TextWindow* w, int attr);
void change_in_window_attr(const TextWindow* w, int row, int col, int length, int attr);
int window_width(const TextWindow* w);
int window_height(const TextWindow* w);
void draw_hline(int row, int x1, int x2, int attr);
void draw_vline(int y1, int y2, int col, int attr);
void draw_in_window_hline(const TextWindow* w, int row, int x1, int x2, int attr);
void draw_in_window_vline(const TextWindow* w, int y1, int y2, int col, int attr);
void write_window_title(const TextWindow* w, const char* text, int attr);
void flow(int total, int current, int y1, int y2, int col, int attr);

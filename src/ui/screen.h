// Cell-level operations on the 80x25 text screen: rectangles of colour,
// strings without colour, colours without characters, packed save blocks,
// merging single-line frames, the cursor, and the monochrome translation.
// Rows and columns count from 1; rectangles are inclusive and are clipped
// to the screen (an empty rectangle does nothing).
#pragma once

void set_video_mode(int mode);
int get_video_mode();
int get_current_page();
// The active display page reported by get_current_page (0 normally; an
// information screen may mark its own page while it is open).
void set_current_page(int page);
// The page the rectangle routines draw on: SCR, or the platform's text page
// when SCR is not set yet.
unsigned char* visible_page();
int comp_attr(int fg, int bg, int blink);

void d_write(unsigned char* screen, const char* text, int row, int col);
void set_window_attr(int top, int left, int bottom, int right, int fg, int bg, int blink);
void aset_window_attr(int top, int left, int bottom, int right, int attr);
void dset_attr_with_char(unsigned char* screen, int top, int left, int bottom, int right, int attr);
void scroll_window_up(int top, int left, int bottom, int right, int lines, int attr);
void scroll_window_down(int top, int left, int bottom, int right, int lines, int attr);
void read_text_window(unsigned char* screen, int top, int left, int bottom, int right, char* dst);
void write_text_window(unsigned char* screen, int top, int left, int bottom, int right, const char* src);
void clear_text_window(unsigned char* screen, int top, int left, int bottom, int right);
void read_window(unsigned char* screen, int top, int left, int bottom, int right, unsigned char* dst);
void write_window(unsigned char* screen, int top, int left, int bottom, int right, const unsigned char* src);

void set_cursor(int row, int col);
void hide_cursor();
void restore_cursor();
void set_big_cursor();

int trcolor_ega_herc3(int fg, int bg, int blink);
int trcolor_ega_herc1(int attr);

void fastWrite(const char* text, int row, int col, int attr);
void fastWriteWindow(const char* text, int row, int col, int attr);
void fastText(const char* text, int row, int col);
void fastRead(int len, int row, int col, char* dst);
void changeAttribute(int len, int row, int col, int attr);
void moveScreen(int save, unsigned char* buffer, int row, int col, int len);

void frame(int top, int left, int bottom, int right);

// A dialogue's own save block for a rectangle of cells (so nested
// dialogues never overwrite each other's saved screen).
class SavedRect {
 public:
  SavedRect(int top, int left, int bottom, int right);  // saves the visible page
  ~SavedRect();                                          // restores it
  SavedRect(const SavedRect&) = delete;
  SavedRect& operator=(const SavedRect&) = delete;
  void restore();  // restore now (and not again on destruction)
 private:
  int top_, left_, bottom_, right_;
  bool done_ = false;
  unsigned char* cells_;
};

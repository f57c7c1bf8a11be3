// Cell-level operations on the 80x25 text screen: rectangles of colour,
// strings without colour, colours without characters, packed save blocks,
// merging single-line frames, the cursor, and the monochrome translation.
// Rows and columns count from 1; rectangles are inclusive and are clipped
// to the screen (an empty rectangle does nothing).
#pragma once

// Sets the BIOS video mode.
void set_video_mode(int mode);
// The current BIOS video mode.
int get_video_mode();
// The active display page (0 on a monochrome adapter).
int get_current_page();
// The active display page reported by get_current_page (0 normally; an
// information screen may mark its own page while it is open).
void set_current_page(int page);
// The page the rectangle routines draw on: SCR, or the platform's text page
// when SCR is not set yet.
unsigned char* visible_page();
// The attribute byte of a foreground, background and blink.
int comp_attr(int fg, int bg, int blink);

// Writes characters without colour from (row, col), running on to the next rows.
void d_write(unsigned char* screen, const char* text, int row, int col);
// Blanks a rectangle of the visible page in the colours given.
void set_window_attr(int top, int left, int bottom, int right, int fg, int bg, int blink);
// Blanks a rectangle in a ready attribute.
void aset_window_attr(int top, int left, int bottom, int right, int attr);
// Sets the attribute of a rectangle of `screen`, keeping its characters.
void dset_attr_with_char(unsigned char* screen, int top, int left, int bottom, int right, int attr);
// Scrolls a rectangle up by `lines` (all of it blanked when lines is 0 or the height).
void scroll_window_up(int top, int left, int bottom, int right, int lines, int attr);
// Scrolls a rectangle down by `lines`, the same way.
void scroll_window_down(int top, int left, int bottom, int right, int lines, int attr);
// Copies the characters of a rectangle into dst, row by row (blanks off the screen).
void read_text_window(unsigned char* screen, int top, int left, int bottom, int right, char* dst);
// Writes characters from src into a rectangle, keeping the colours.
void write_text_window(unsigned char* screen, int top, int left, int bottom, int right, const char* src);
// Blanks the characters of a rectangle, keeping the colours.
void clear_text_window(unsigned char* screen, int top, int left, int bottom, int right);
// Saves the cells (character and attribute) of a rectangle into dst.
void read_window(unsigned char* screen, int top, int left, int bottom, int right, unsigned char* dst);
// Puts back cells saved by read_window.
void write_window(unsigned char* screen, int top, int left, int bottom, int right, const unsigned char* src);

// Moves the cursor and shows it.
void set_cursor(int row, int col);
// Hides the cursor.
void hide_cursor();
// Shows the normal underline cursor.
void restore_cursor();
// Shows the full-block cursor (insert mode).
void set_big_cursor();

// The monochrome attribute standing for a colour pair (0x8F when blinking).
int trcolor_ega_herc3(int fg, int bg, int blink);
// The monochrome attribute standing for a colour attribute.
int trcolor_ega_herc1(int attr);

// Writes text with an attribute from (row, col), running on to the next rows.
void fastWrite(const char* text, int row, int col, int attr);
// The same as fastWrite.
void fastWriteWindow(const char* text, int row, int col, int attr);
// Writes text without colour (d_write on the visible page).
void fastText(const char* text, int row, int col);
// Reads `len` characters from (row, col) into dst (blanks off the screen).
void fastRead(int len, int row, int col, char* dst);
// Sets the attribute of `len` cells from (row, col).
void changeAttribute(int len, int row, int col, int attr);
// Saves (`save` != 0) or restores `len` cells from (row, col) to or from buffer.
void moveScreen(int save, unsigned char* buffer, int row, int col, int len);

// Draws a single-line frame, joining the frames it meets.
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

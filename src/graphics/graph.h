// The graphics screen shared by every chart: its layout (computed once at
// start-up), the two stroked fonts, colours and marks, text on named areas,
// erasable exclusive-or text and the screen-capture commands.
#pragma once
#include <cstddef>
#include <string>

// One text style: BGI font number, character size, and the width and
// height of "H" in pixels in that style.
struct GraphFont {
  int font;
  int size;
  int width;
  int height;
};

// A screen rectangle: top-left pixel, width and height.
struct GraphArea {
  int x;
  int y;
  int width;
  int height;
};

extern GraphFont font1;  // small_font (number 2), size 4
extern GraphFont font2;  // triplex_font (number 1), size 4

extern GraphArea headArea, corMain, corMessage, corVMessage, helpArea;
extern GraphArea histHelp, histEdit, histEditHead, histEditPrompt, histEditName;
extern GraphArea histMain, histNames, histHead, histStat, histLink, histErr, histRes;
extern GraphArea histMessage, histDelim;

extern int maxColor, headColor, helpColor, borderColor, textColor, cursorColor;

// The state of the graphics screen every chart shares, under one name so
// that its short names stay apart from the charts' own.
namespace graph {
extern GraphArea message;  // the message line under the heading
extern int colors[3];      // the three colours of the charts
extern int fills[2];       // the two fill patterns of the charts
extern int rcircle, xcursor, ycursor;  // sizes of the point mark and the cursor
extern int xmax, ymax;     // the last pixel column and row
extern int driver, mode;   // the graphics driver and mode detected
extern int errorCode;      // the graphics library's last error
}  // namespace graph

// The two stroked fonts, linked into the program (made at build time from
// the Hershey glyphs). A file of the same name in the installation
// directory is used instead when present.
extern const unsigned char small_font[];
extern const std::size_t small_font_size;
extern const unsigned char triplex_font[];
extern const std::size_t triplex_font_size;
// File names of the two stroked fonts in the installation directory.
inline constexpr const char* kSmallFontFile = "small.chr";
inline constexpr const char* kTriplexFontFile = "triplex.chr";

// Start-up: registers the fonts, probes the graphics mode, measures the
// fonts and computes the layout. A failure prints the library's error text
// and ends the program with status 1 (it runs before the main menu).
void setupGraph();
// The same without ending the program: 0, or the library's error code
// with its text in `error`.
int setup_graph_checked(std::string& error);
// The layout and colours for a screen of xmax x ymax with the fonts'
// metrics (h1, w1 of font1; h2 of font2), as setupGraph computes them.
void set_graph_layout(int xmax_, int ymax_, int maxcolor_, int h1, int w1, int h2);

// Text operations. setFont returns 0, or the library's error code when the
// style cannot be set (the chart then closes graphics and leaves).
int setFont(GraphFont font);
void outText(GraphArea area, int justify, const char* text);
void clearText(GraphArea area, int justify, int width);
void clearArea(GraphArea area);
void outHead(const char* text);
void outHelp(int justify, const char* text);
void outMessage(int justify, const char* text, int colour);
void _setwritemode(int mode_);
void _outtextxy(int x, int y, const char* text);
// Exclusive-or text flag and text cursor of _outtextxy.
bool xor_text_mode();
void xor_text_cursor(int& x, int& y);

// Screen capture to the printer (print) or, for the three-dimensional
// chart with printing to a file on, into the picture file aqualN.pcx
// (print3dh).
void print(int x1, int y1, int x2, int y2);
void print3dh(int x1, int y1, int x2, int y2);
// The next capture file name in `dir`: "aqual" + (largest N of the
// existing aqualN + `ext` files, any case, + 1) + `ext`.
std::string next_capture_name(const std::string& dir, const char* ext = ".pcx");

// The key that saves the picture of any chart or map (F12, scan code), the
// help bar text `help` with that key added, and the saving itself: the
// whole graphics screen as the next aqualN.png in the directory of the
// print file, with a message that says where (or that it failed).
inline constexpr int kSavePictureScan = 0x86;
// With `limit` (characters the bar holds) a bar too full for ", key" gets
// the key without blanks, or none when even that does not fit.
std::string help_with_save(const char* help, int limit = 0);
void save_picture();
// The directory that holds the print file ("." when its name has none).
std::string print_file_dir();
// Writes the screen rectangle as a 16-colour PCX file (atomically);
// false when the file cannot be written.
bool write_pcx(const std::string& path, int x1, int y1, int x2, int y2);

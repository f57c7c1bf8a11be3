// The graphics library: the BGI calls the charts use, drawn into an indexed
// 16-colour framebuffer (VGA 640x480 by default; EGA 640x350, CGA 640x200 or
// 320x200 and Hercules 720x348 with TAVO_GRAPH=ega|cga|cgalo|herc).
// Coordinates are relative to the viewport; everything is clipped to the
// screen, and to the viewport when its clip flag is set. Failures leave a
// code for graphresult(); no call ever throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Drivers (initgraph) and their modes.
enum graphics_drivers {
  DETECT = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMONO = 5,
  IBM8514 = 6, HERCMONO = 7, ATT400 = 8, VGA = 9, PC3270 = 10
};
enum graphics_modes {
  CGAC0 = 0, CGAC1 = 1, CGAC2 = 2, CGAC3 = 3, CGAHI = 4,
  EGALO = 0, EGAHI = 1,
  VGALO = 0, VGAMED = 1, VGAHI = 2,
  HERCMONOHI = 0
};

// Result codes of graphresult().
enum graphics_errors {
  grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
  grInvalidDriver = -4, grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7,
  grFontNotFound = -8, grNoFontMem = -9, grInvalidMode = -10, grError = -11,
  grIOerror = -12, grInvalidFont = -13, grInvalidFontNum = -14,
  grInvalidVersion = -18
};

enum COLORS {
  BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY, DARKGRAY,
  LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

enum line_styles { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum line_widths { NORM_WIDTH = 1, THICK_WIDTH = 3 };  // 2 draws two pixels wide

enum fill_patterns {
  EMPTY_FILL, SOLID_FILL, LINE_FILL, LTSLASH_FILL, SLASH_FILL, BKSLASH_FILL,
  LTBKSLASH_FILL, HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL,
  CLOSE_DOT_FILL, USER_FILL
};

// Write modes: setwritemode takes COPY_PUT or XOR_PUT; putimage all five.
enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

enum font_names {
  DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3,
  GOTHIC_FONT = 4
};
enum { HORIZ_DIR = 0, VERT_DIR = 1 };
enum { USER_CHAR_SIZE = 0 };
enum text_just { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };

struct viewporttype { int left, top, right, bottom, clip; };
struct linesettingstype { int linestyle; unsigned upattern; int thickness; };
struct fillsettingstype { int pattern; int color; };
struct textsettingstype { int font, direction, charsize, horiz, vert; };
struct palettetype { unsigned char size; signed char colors[16]; };

// Start and end.
void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
void closegraph();
void restorecrtmode();
void setgraphmode(int mode);
int getgraphmode();
void graphdefaults();
int graphresult();                   // last code, then reset to grOk
const char* grapherrormsg(int errorcode);
int getmaxx();
int getmaxy();
int getmaxcolor();
int getmaxmode();
void getaspectratio(int* xasp, int* yasp);

// Viewport and screen.
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(viewporttype* vp);
void clearviewport();
void cleardevice();

// Colours and palette (setbkcolor changes palette entry 0).
void setcolor(int color);
int getcolor();
void setbkcolor(int color);
int getbkcolor();
void setpalette(int colornum, int color);    // color: EGA 6-bit code
void getpalette(palettetype* palette);
void getdefaultpalette(palettetype* palette);

// Line, fill and write settings.
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void getlinesettings(linesettingstype* ls);
void setfillstyle(int pattern, int color);
void setfillpattern(const char* upattern, int color);
void getfillsettings(fillsettingstype* fs);
void getfillpattern(char* pattern);
void setwritemode(int mode);
int getwritemode();

// Current position and drawing.
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx();
int gety();
void line(int x1, int y1, int x2, int y2);
void lineto(int x, int y);
void linerel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
void drawpoly(int numpoints, const int* polypoints);
void fillpoly(int numpoints, const int* polypoints);
void bar(int left, int top, int right, int bottom);
void bar3d(int left, int top, int right, int bottom, int depth, int topflag);
void circle(int x, int y, int radius);
void arc(int x, int y, int stangle, int endangle, int radius);
void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius);
void fillellipse(int x, int y, int xradius, int yradius);
void pieslice(int x, int y, int stangle, int endangle, int radius);
void floodfill(int x, int y, int border);
void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);

// Images: a header of width-1 and height-1 (16 bits each, little endian),
// then per row the colour planes of the mode ((w+7)/8 bytes each, leftmost
// pixel in the high bit), then 2 spare bytes. imagesize is
// 6 + (w+7)/8 * planes * h, planes = 4 (16 colours), 2 (4) or 1 (2). It is
// not capped at 64 KB, so a whole-screen save gets a buffer of its real size.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

// Text.
void settextstyle(int font, int direction, int charsize);
void gettextsettings(textsettingstype* ts);
void settextjustify(int horiz, int vert);
void setusercharsize(int multx, int divx, int multy, int divy);
void outtext(const char* text);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// Stroked fonts. registerbgifont takes a font file image in memory (it is
// parsed and copied: the caller may free it) and returns the font number
// the name in the file's header gives (1 for TRIP, 2 for LITT, ...; 11 and
// up for other names), or a negative code. installuserfont reads a font
// file and registers it.
int registerbgifont(const void* font);
int registerfarbgifont(const void* font);
// The same with the image's length known, so nothing is read beyond it.
int registerbgifont_sized(const void* font, size_t length);
int installuserfont(const char* name);

// Glyph access for callers that work on the strokes themselves: the
// extreme stroke coordinates over all glyphs of a registered font
// (x to the right, y upwards from the baseline). False when the font
// number has no stroked font.
bool bgi_font_extent(int font, int* minx, int* miny, int* maxx, int* maxy);

// For the printer layer and the front ends: the BIOS video mode the current
// graphics mode corresponds to (4 for CGA 320x200, 6 for CGA 640x200, 7
// for Hercules, 0x10 EGA, 0x12 VGA; 0 when graphics are closed), and the
// colour index of an absolute screen pixel (0 outside the screen).
int bgi_bios_mode();
int bgi_screen_pixel(int x, int y);
// The 8x8 bit pattern of a standard fill style 0-11, one byte a row with
// the leftmost pixel in the high bit; null for any other style.
const unsigned char* bgi_fill_pattern(int style);

// The text layer: every text written with outtextxy/outtext on the current
// graphics screen, for front ends that show text as characters (a terminal
// without pixel graphics). An entry lasts while most of the pixels it drew
// still show what it drew: text blanked, drawn over, or drawn a second time
// in exclusive-or mode drops out, and comes back when putimage restores it.
// Characters outside the clip rectangle in force when it was drawn are left
// out. The screen is cleared of entries by initgraph, setgraphmode,
// cleardevice and closegraph.
struct BgiText {
  std::string text;    // the characters kept, in the code page of the fonts
  int x1, y1, x2, y2;  // absolute box of the characters kept (inclusive)
  int anchor;          // LEFT_TEXT, CENTER_TEXT or RIGHT_TEXT: the end that
                       // stays in place when a front end's characters are
                       // wider or narrower than the picture's
  int color;           // palette index
  bool vertical;       // written upwards, the first character at the bottom
};
// The entries now visible, in the order drawn; with `pixels`, the screen
// pixels (y * width + x) those entries drew are put there as well.
const std::vector<BgiText>& bgi_text_layer(std::vector<uint32_t>* pixels = nullptr);

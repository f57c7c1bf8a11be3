// hist3d: the three-dimensional bar chart of a table: a floor in oblique
// projection, a value scale on the walls, one pillar per cell, and a cell
// cursor moved with the arrow keys.
#include "graphics/hist3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "graphics/lev_util.h"
#include "graphics/tavopoly.h"
#include "platform/bgi/graphics.h"
#include "platform/keyboard.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/showhelp.h"

namespace {

// Checks a table, draws it as pillars on an oblique floor and then serves keys until the user
// leaves. hist3d finds the largest value, gets the pixel geometry from hist3d_layout, opens
// graphics and fills a Chart, which the drawing functions share. The cursor is drawn over the
// finished picture: show_cursor saves the pixels beneath it and hide_cursor puts them back, so a
// move must hide before it shows. A new thickness or a return from help repeats layout, buffer
// allocation and drawing, in that order, because the buffer size and the picture depend on the
// layout.
std::string field_name(const char* names, int i) {
  const char* f = names ? names + 13 * i : "";
  return std::string(f, strnlen(f, 12));
}

// Holds one chart's state. The pointers are borrowed from the caller of hist3d and must stay valid
// until it returns; the block in under is owned here. The strings in shown repeat what the three
// fields display, so unchanged text is not drawn again.
struct Chart {
  const double* v = nullptr;
  int R = 0, K = 0;
  const char* rownames = nullptr;
  const char* colnames = nullptr;
  const char* title = nullptr;
  const char* rowcaption = nullptr;
  const char* colcaption = nullptr;
  const char* scalecaption = nullptr;
  double max = 0;
  int namelen = 0;
  int thickness = 3;
  Hist3dLayout L{};
  bool mono = false;
  int wallpattern = SOLID_FILL, wallcolor = 3, textcolor = 0;
  int captioncolor = 7;  // the captions stand on the black screen
  int chars[3] = {12, 12, 8};  // characters of value in each field
  GraphArea fields[3]{};
  std::string shown[3];
  // Screen under the cursor's outline.
  TrackedArray<unsigned char> under;
  unsigned under_size = 0;
  int ux = 0, uy = 0;
  bool saved = false;

  // Colours as the screen has them: on two- and four-colour screens every
  // colour but 0 is the largest one.
  int col(int c) const { return maxColor >= 15 ? c : (c ? maxColor : 0); }
  double value(int i, int j) const { return v[size_t(i) * size_t(K) + size_t(j)]; }
};

// Front-face corners and height of the pillar of cell (i, j).
struct Pillar { int x1, x2, y, h, p; };

// Row 0 is the rearmost: X0 and Y0 are the centre of its first cell, and each further row moves r
// pixels left and m down. The front face is shifted left and down by half the depth, so the whole
// solid is centred on its cell: p = 8 gives x - 12 to x + 4 with the base at y + 3, and the depth
// adds 8 right and 6 up. Height is cut to whole pixels, so a tiny positive value may give 0.
Pillar pillar_of(const Chart& c, int i, int j) {
  const Hist3dLayout& L = c.L;
  int X0 = (L.u + L.r) / 2 + (c.R - 1) * L.r + L.Xl;
  int Y0 = L.Yb - L.m / 2 - (c.R - 1) * L.m;
  int x = X0 + j * L.u - i * L.r, y = Y0 + i * L.m;
  int h = c.max > 0 ? int(c.value(i, j) * L.H / c.max) : 0;
  int p = L.p;
  return {x - p - p / 2, x + p - p / 2, y + 3 * p / 8, h, p};
}

void draw_pillar(const Pillar& b, int front_pat, int front_col, int side_pat, int side_col, int top_pat,
              int top_col, int outline) {
  // Depth runs 4 pixels right for 3 up, the same slope as the floor's side edges, so pillars look
  // parallel to the grid.
  const int d = b.p, dy = 3 * b.p / 4;
  setcolor(outline);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setfillstyle(front_pat, front_col);
  // bar fills without a border, hence the rectangle after it; fillpoly outlines its own faces in
  // the current colour.
  bar(b.x1, b.y - b.h, b.x2, b.y);
  rectangle(b.x1, b.y - b.h, b.x2, b.y);
  int side[] = {b.x2, b.y, b.x2 + d, b.y - dy, b.x2 + d, b.y - dy - b.h, b.x2, b.y - b.h};
  setfillstyle(side_pat, side_col);
  fillpoly(4, side);
  int top[] = {b.x1, b.y - b.h, b.x2, b.y - b.h, b.x2 + d, b.y - b.h - dy, b.x1 + d, b.y - b.h - dy};
  setfillstyle(top_pat, top_col);
  fillpoly(4, top);
}

// Positions come only from the layout, so calling this again with another colour repaints the
// captions exactly in place.
void draw_captions(const Chart& c, int colour) {
  const Hist3dLayout& L = c.L;
  const int w1 = font1.width, h1 = font1.height;
  setFont(font1);
  setcolor(colour);
  // The row caption climbs beside the sloping edge of the name band, one
  // character at a time; it starts far enough to the right that no glyph
  // reaches into the band (the edge leans S/D pixels right per pixel up).
  settextjustify(LEFT_TEXT, BOTTOM_TEXT);
  const char* rc = c.rowcaption ? c.rowcaption : "";
  const int lean = L.D > 0 ? h1 * L.S / L.D : 0;
  int x = L.Xl + L.T + c.namelen * w1 + L.r / 2 + 2 * w1 + lean;
  for (int k = 0; rc[k]; ++k) {
    char ch[2] = {rc[k], 0};
    int cx = x + k * w1;
    // Climbs along the floor's slope: with D 90, S 120 and w1 8, each character sits 6 pixels
    // above the one before. The test of S avoids a division by zero.
    int cy = L.Yb - (L.S > 0 ? k * w1 * L.D / L.S : 0);
    // Characters that would cross the right screen edge are dropped, along with the rest of the
    // caption.
    if (cx + w1 > devmax_x) break;
    outtextxy(cx, cy, ch);
  }
  settextjustify(CENTER_TEXT, TOP_TEXT);
  outtextxy(L.Xl + L.T / 2, L.Yb + h1 + 4, c.colcaption ? c.colcaption : "");
}

// Needs a positive maximum, since tick heights are divided by it; hist3d turns away tables without
// one.
void draw_scale(const Chart& c) {
  const Hist3dLayout& L = c.L;
  const int w1 = font1.width, h1 = font1.height;
  double ticks[16];
  int n = 0;
  defscarr(0, c.max, ticks, &n);
  setFont(font1);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  setcolor(c.col(7));
  char label[96] = "0";
  jastright(label, 7);
  outtextxy(L.Xl - 8 * w1, L.Yb, label);
  // Labels need h1 rows each. With 12 ticks, h1 10 and H 100, the 11 steps would need 110 rows, so
  // every second tick is skipped.
  int every = L.H < (n - 1) * h1 ? 2 : 1;
  for (int k = 0; k < n; k += every) {
    int y = L.Yb - int(ticks[k] * L.H / c.max);
    setlinestyle(DASHED_LINE, 0, NORM_WIDTH);
    setcolor(c.col(15));
    // Each tick line follows the slope of the left wall, then runs level across the back wall.
    line(L.Xl, y, L.Xl + L.S, y - L.D);
    line(L.Xl + L.S, y - L.D, L.Xl + L.S + L.T, y - L.D);
    ftoa1(ticks[k], 8, label);
    if (std::strlen(label) < 7) jastright(label, 7);
    setcolor(c.col(7));
    outtextxy(L.Xl - 8 * w1, y, label);
  }
  // Puts back solid lines so that the dashes do not carry over into later drawing.
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

void draw_chart(Chart& c) {
  const Hist3dLayout& L = c.L;
  const int w1 = font1.width, h1 = font1.height;
  cleardevice();
  out_titl(c.title, c.col(15), 0);
  // Three fields with gaps of four characters before, between and after them: at devmax_x 639 and
  // w1 8 each is 170 wide, starting at 32, 234 and 436.
  const int fw = (devmax_x - 16 * w1) / 3;
  const Lx labels[3] = {Lx::row, Lx::column, Lx::value};
  const int longest[3] = {longest_name(c.rownames, c.R), longest_name(c.colnames, c.K), 8};
  for (int i = 0; i < 3; ++i) {
    c.fields[i] = {4 * w1 + i * (fw + 4 * w1), L.stripy, fw, L.striph};
    c.chars[i] = field_chars(c.fields[i], lex(labels[i]), longest[i]);
    out_const(c.fields[i], lex(labels[i]), c.chars[i], 0, c.col(7), c.col(7));
    c.shown[i].assign(1, '\x01');  // nothing shown yet
  }
  out_helpline(help_with_save(lex(Lx::arrows_choose_pillar_thickness), helpline_chars()).c_str(), c.col(7), 0);
  if (out_vert(c.scalecaption, c.col(7), 0) != 0) wrn_prn(lex(Lx::threshold_cannot_separate), 3);

  // Floor, left and back walls, and the band for the row names.
  const int namew = c.namelen * w1;
  setcolor(c.col(15));
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  setfillstyle(c.wallpattern, c.col(c.wallcolor));
  // The front edge lies on row Yb and is T wide; the rear edge is the same length, moved S right
  // and D up. The walls rise H from the left and rear edges.
  int floor[] = {L.Xl, L.Yb, L.Xl + L.T, L.Yb, L.Xl + L.T + L.S, L.Yb - L.D, L.Xl + L.S, L.Yb - L.D};
  fillpoly(4, floor);
  int left[] = {L.Xl, L.Yb, L.Xl + L.S, L.Yb - L.D, L.Xl + L.S, L.Yb - L.D - L.H, L.Xl, L.Yb - L.H};
  fillpoly(4, left);
  int back[] = {L.Xl + L.S, L.Yb - L.D, L.Xl + L.S + L.T, L.Yb - L.D, L.Xl + L.S + L.T, L.Yb - L.D - L.H,
                L.Xl + L.S, L.Yb - L.D - L.H};
  fillpoly(4, back);
  setfillstyle(SOLID_FILL, c.col(c.wallcolor));
  const int bandw = namew + L.r / 2 + w1;  // room for the names at their offset
  int band[] = {L.Xl + L.T, L.Yb, L.Xl + L.T + L.S, L.Yb - L.D, L.Xl + L.T + L.S + bandw, L.Yb - L.D,
                L.Xl + L.T + bandw, L.Yb};
  fillpoly(4, band);

  // Grid on the floor.
  setcolor(c.col(15));
  for (int j = 0; j <= c.K; ++j) line(L.Xl + j * L.u, L.Yb, L.Xl + j * L.u + L.S, L.Yb - L.D);
  for (int i = 0; i <= c.R; ++i) line(L.Xl + i * L.r, L.Yb - i * L.m, L.Xl + L.T + i * L.r, L.Yb - i * L.m);

  // Column names under the front edge, row names along the band.
  setFont(font1);
  setcolor(c.col(7));
  settextjustify(CENTER_TEXT, TOP_TEXT);
  // Column names are cut to the characters that fit the column width, at least one: u = 50 and w1
  // = 8 leave 6.
  const size_t fit = size_t(std::max(1, L.u / w1));
  for (int j = 0; j < c.K; ++j) {
    std::string name = field_name(c.colnames, j).substr(0, fit);
    outtextxy(L.Xl + j * L.u + L.u / 2, L.Yb + 2, name.c_str());
  }
  setcolor(c.textcolor);
  settextjustify(LEFT_TEXT, CENTER_TEXT);
  for (int i = 0; i < c.R; ++i) {
    // Counts rows from the front edge, so the last row's name is lowest and each name lines up
    // with the pillars of its row.
    int back_steps = c.R - 1 - i;
    outtextxy(L.Xl + L.T + back_steps * L.r + L.r / 2 + w1 / 2, L.Yb - back_steps * L.m - L.m / 2,
              field_name(c.rownames, i).c_str());
  }
  draw_captions(c, c.captioncolor);
  draw_scale(c);

  // Pillars, back rows first and left to right, so nearer faces cover.
  for (int i = 0; i < c.R; ++i)
    for (int j = 0; j < c.K; ++j)
      if (c.value(i, j) > 0)
        draw_pillar(pillar_of(c, i, j), CLOSE_DOT_FILL, c.col(5), LTBKSLASH_FILL, c.col(7), INTERLEAVE_FILL,
                 c.col(4), c.col(7));
  (void)h1;
  // The screen was cleared, so any block saved earlier no longer matches it and must not be put
  // back.
  c.saved = false;
}

// The cursor: the pillar's outline in colour 14 over a saved copy of the
// screen under it.
void show_cursor(Chart& c, int i, int j) {
  Pillar b = pillar_of(c, i, j);
  const int d = b.p, dy = 3 * b.p / 4;
  // The block starts one pixel outside the outline and its height uses the full scale height H,
  // not this pillar's h. That makes it the same size for every cell, equal to what allocate_under
  // reserved; change both extents together. The copy must be taken before the outline is drawn. A
  // zero cell has no pillar but still gets a flat outline here.
  c.ux = b.x1 - 1;
  c.uy = b.y - b.h - dy - 1;
  getimage(c.ux, c.uy, c.ux + 3 * b.p + 3, c.uy + c.L.H + dy + 3, c.under.get());
  c.saved = true;
  const int hl = c.col(14);
  setcolor(hl);
  setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
  rectangle(b.x1, b.y - b.h, b.x2, b.y);
  // drawpoly does not close a figure by itself, so the first corner is repeated as a fifth point.
  int side[] = {b.x2, b.y, b.x2 + d, b.y - dy, b.x2 + d, b.y - dy - b.h, b.x2, b.y - b.h, b.x2, b.y};
  drawpoly(5, side);
  int top[] = {b.x1, b.y - b.h, b.x2, b.y - b.h, b.x2 + d, b.y - b.h - dy, b.x1 + d, b.y - b.h - dy};
  setfillstyle(SOLID_FILL, hl);
  fillpoly(4, top);
}

// Does nothing unless a block is saved, and clears the flag so that a second call cannot paste it
// again.
void hide_cursor(Chart& c) {
  if (c.saved) putimage(c.ux, c.uy, c.under.get(), COPY_PUT);
  c.saved = false;
}

void show_fields(Chart& c, int i, int j) {
  char num[96];
  ftoa(c.value(i, j), 8, num);
  const std::string texts[3] = {field_name(c.rownames, i), field_name(c.colnames, j), num};
  for (int k = 0; k < 3; ++k) {
    // A move along a row leaves the row name as it is, so that field is skipped and does not
    // flicker.
    if (texts[k] == c.shown[k]) continue;
    out_var(c.fields[k], texts[k].c_str(), c.chars[k], c.col(7), 0);
    c.shown[k] = texts[k];
  }
}

bool open_graphics(Chart& c) {
  if (!open_chart_graphics()) return false;
  // On two-colour screens the walls stay unfilled and the row names turn from black to the
  // brightest colour; otherwise they would vanish against the background.
  c.mono = ADAPTER == 2 || maxColor == 1 || getgraphmode() == CGAHI;
  c.wallpattern = c.mono ? EMPTY_FILL : SOLID_FILL;
  c.wallcolor = c.mono ? 0 : 3;
  c.textcolor = c.mono ? c.col(15) : 0;
  c.captioncolor = c.mono ? c.col(15) : c.col(7);
  return true;
}

// Call after each layout change, since the size depends on p and H. The old block is freed before
// the new one is requested, so both are never held at once.
bool allocate_under(Chart& c) {
  c.under.reset();
  const int d = c.L.p;
  c.under_size = imagesize(0, 0, 3 * d + 3, c.L.H + 3 * d / 4 + 3);
  c.under = TrackedArray<unsigned char>(c.under_size ? c.under_size : 1, "hist3d", __LINE__);
  return static_cast<bool>(c.under);
}

}  // namespace

// Example with xmax 639, ymax 479, w1 8, h1 10, h2 20, 5 rows, 4 columns, names of 10 and
// thickness 3: Yb is 409, A 353, m 35, D 175, S 233 and H 177. The width left is 639 - 82 - 233 -
// 80 = 244, so u is 61 and p is 9.
Hist3dLayout hist3d_layout(int R, int K, int namelen, int thickness) {
  Hist3dLayout L{};
  const int w1 = font1.width, h1 = font1.height, h2 = font2.height;
  L.Yb = graph::ymax - 3 * h1 - 2 * h2;
  L.Xl = 9 * w1 + h1;
  L.stripy = 2 * h2 - h1 / 2 - 1;
  L.striph = h1 + 2;
  L.A = L.Yb - L.stripy - L.striph - h1;
  L.m = R > 0 ? (L.A / 2) / R : 0;
  L.D = R * L.m;
  L.S = R * L.m * 4 / 3;
  L.H = L.A - L.A / 2;
  L.u = K > 0 ? (graph::xmax - L.Xl - L.S - w1 * namelen) / K : 0;
  L.T = K * L.u;
  L.r = L.m * 4 / 3;
  // Thickness is the front width in tenths of a column, and p is half that width: at 10 the front
  // nearly fills its column.
  L.p = thickness * L.u / 10 / 2;
  // Keeps a pillar's depth smaller than its row, so it does not reach into the next one: m = 10
  // and p = 14 would rise 10 pixels, so p becomes 10, which rises 7. The next line guards very
  // small rows.
  if (L.p * 3 / 4 >= L.m) L.p = (4 * L.m - 8) / 3;
  if (L.p < 1) L.p = 1;
  // Asks for four characters of width per column and a text line of height per row. h1 is tested
  // before it divides. Names too long for the screen make T negative and fail here too.
  L.fits = L.T >= 4 * K * w1 && h1 > 0 && L.D / h1 >= R && L.A > 0;
  return L;
}

int hist3d(const double* values, int R, int K, const char* rownames, const char* colnames, const char* title,
           const char* rowcaption, const char* colcaption, const char* scalecaption) {
  if (!values || R < 1 || R > 10 || K < 2 || K > 35) {
    warn1(lex(Lx::too_many_categories), 3);
    return -1;
  }
  // Enter and Esc both return 1; clearing this first lets the caller tell them apart, as only Esc
  // sets it.
  IND4 = 0;
  Chart c;
  c.v = values;
  c.R = R;
  c.K = K;
  c.rownames = rownames;
  c.colnames = colnames;
  c.title = title;
  c.rowcaption = rowcaption;
  c.colcaption = colcaption;
  c.scalecaption = scalecaption;
  bool positive = false;
  for (int k = 0; k < R * K; ++k) {
    if (values[k] < 0) {
      warn1(lex(Lx::table_holds_negative_value), 3);
      return -1;
    }
    if (values[k] > 0) positive = true;
    c.max = std::max(c.max, values[k]);
  }
  if (!positive) {
    warn1(lex(Lx::table_has_no_positive_value), 3);
    return -1;
  }
  for (int i = 0; i < R; ++i) c.namelen = std::max(c.namelen, int(field_name(rownames, i).size()));
  devmax_x = graph::xmax;
  devmax_y = graph::ymax;
  c.L = hist3d_layout(R, K, c.namelen, c.thickness);
  // Tested before graphics opens, so the warning needs no mode change.
  if (!c.L.fits) {
    warn1(lex(Lx::too_many_categories), 3);
    return -1;
  }
  if (!open_graphics(c)) return -1;
  // Frees the buffer and closes graphics on every return below. It is declared after c and
  // therefore destroyed first, while its reference is still valid.
  struct Release {
    Chart& c;
    ~Release() {
      c.under.reset();
      closegraph();
    }
  } release{c};
  if (!allocate_under(c)) {
    // Graphics is closed before the warning, because the destructor would run only after it.
    closegraph();
    warn1(lex(Lx::no_memory), 3);
    return -1;
  }
  draw_chart(c);
  int row = 0, colm = 0;
  show_cursor(c, row, colm);
  show_fields(c, row, colm);
  for (;;) {
    uint16_t key = pc::read_key();
    // The last key stays in CL and CH after the return, where the caller can recognise Alt+X.
    CL = key & 0xFF;
    CH = key >> 8;
    int nr = row, nc = colm;
    bool redraw = false;
    if (CL == 0 || CL == 0xE0) {
      // Here break goes on to the redraw and move code after the key tests, while continue waits
      // for the next key at once.
      switch (CH) {
        // Adding K - 1 instead of subtracting 1 keeps the remainder from going negative: with 4
        // columns, 0 wraps to 3.
        case key::kLeft: nc = (colm + K - 1) % K; break;          // Left
        case key::kRight: nc = (colm + 1) % K; break;              // Right
        case key::kUp: nr = (row + R - 1) % R; break;           // Up
        case key::kDown: nr = (row + 1) % R; break;               // Down
        case key::kHome: nr = 0; nc = 0; break;                   // Home
        case key::kPgUp: nr = 0; nc = K - 1; break;               // PgUp
        case key::kEnd: nr = R - 1; nc = 0; break;               // End
        case key::kPgDn: nr = R - 1; nc = K - 1; break;           // PgDn
        case key::kF10: return 0;                                // F10
        case key::kAltX: return 1;                                // Alt+X: the caller quits
        case kSavePictureScan: save_picture(); continue;  // F12
        case key::kF9: {                                        // F9
          // The cursor is taken off so that it is not captured, and comes back only after the
          // captions have their normal colour again.
          hide_cursor(c);
          draw_captions(c, c.col(10));
          print3dh(0, 0, graph::xmax, devmax_y - font2.height);
          draw_captions(c, c.captioncolor);
          show_cursor(c, row, colm);
          continue;
        }
        case key::kF1: {                                        // F1
          // Help runs with graphics closed, which loses the picture; hence the reopening and full
          // redraw, with the cursor on the same cell.
          closegraph();
          int h = help("3DChart");
          if (h == -3) warn1(lex(Lx::no_memory), 2);
          else if (h < 0) warn1(lex(Lx::help_is_not_available), 2);
          if (!open_graphics(c)) return -1;
          redraw = true;
          break;
        }
        default: continue;
      }
    } else if (CL == key::kEnter) {
      return 1;
    } else if (CL == key::kEsc) {
      IND4 = 1;
      return 1;
    } else if (CL == '+' || CL == '=') {
      // Thickness stays within 1 to 10; at a limit the key is ignored without a redraw.
      if (c.thickness >= 10) continue;
      ++c.thickness;
      redraw = true;
    } else if (CL == '-' || CL == '_') {
      if (c.thickness <= 1) continue;
      --c.thickness;
      redraw = true;
    } else {
      continue;
    }
    if (redraw) {
      // The fits flag needs no second test, because thickness changes only p and the flag does not
      // depend on it.
      c.L = hist3d_layout(R, K, c.namelen, c.thickness);
      if (!allocate_under(c)) {
        closegraph();
        warn1(lex(Lx::no_memory), 3);
        return -1;
      }
      draw_chart(c);
      show_cursor(c, nr, nc);
      row = nr;
      colm = nc;
      show_fields(c, row, colm);
      continue;
    }
    // With a single row, Up and Down lead back to the same cell and nothing is redrawn.
    if (nr != row || nc != colm) {
      hide_cursor(c);
      row = nr;
      colm = nc;
      show_cursor(c, row, colm);
      show_fields(c, row, colm);
    }
  }
}

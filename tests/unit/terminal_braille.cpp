// Pictures in character terminals: the graphics library's text layer (what
// outtextxy wrote, for as long as the screen shows it), Braille rendering
// of the framebuffer with that text on top, the kitty encoder, the choice of
// the picture form, and the PNG file a chart saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/terminal/braille.h"
#include "frontends/terminal/kitty.h"
#include "frontends/terminal/sixel.h"
#include "frontends/terminal/terminal.h"
#include "graphics/graph.h"
#include "platform/bgi/graphics.h"
#include "platform/png.h"
#include "platform/video.h"
#include "shell/globals.h"

#ifdef TAVO_HAVE_PNG
#include <png.h>
#endif

namespace fs = std::filesystem;
using term::Cell;
using term::CellGrid;
using term::DisplayBuffer;

namespace {

// Reduces the layer to its strings in layer order, so one comparison checks content, order and
// number of entries together.
std::vector<std::string> layer_texts() {
  std::vector<std::string> out;
  for (const BgiText& t : bgi_text_layer()) out.push_back(t.text);
  return out;
}

// The font is registered once for the suite, but every test opens and closes its own graphics
// mode, so no text or pixels carry over from one test to the next.
class TextLayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { small = installuserfont(TAVO_FONT_DIR "/small.chr"); }
  void SetUp() override {
    // The tests draw at coordinates up to 639,479, so a TAVO_GRAPH left in the environment must
    // not select another screen.
    unsetenv("TAVO_GRAPH");
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
    // Font numbers from installuserfont are positive on success. Checking here stops each test
    // before it measures text in a wrong font.
    ASSERT_GT(small, 0);
    settextstyle(small, HORIZ_DIR, 4);
    setcolor(15);
  }
  void TearDown() override { closegraph(); }
  static int small;
};
// Stays 0 until SetUpTestSuite has run, and 0 fails the check in SetUp.
int TextLayer::small = 0;

TEST_F(TextLayer, TextIsKeptWithItsBoxColourAndAnchor) {
  settextjustify(RIGHT_TEXT, TOP_TEXT);
  setcolor(14);
  outtextxy(300, 100, "Value:");
  const std::vector<BgiText>& l = bgi_text_layer();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].text, "Value:");
  EXPECT_EQ(l[0].color, 14);
  EXPECT_EQ(l[0].anchor, RIGHT_TEXT);
  EXPECT_FALSE(l[0].vertical);
  // With RIGHT_TEXT the anchor x is one past the box: text written at 300 ends in column 299, and
  // x2 - x1 + 1 is its full width.
  EXPECT_EQ(l[0].x2, 299);
  EXPECT_EQ(l[0].x2 - l[0].x1 + 1, textwidth("Value:"));
  EXPECT_GE(l[0].y1, 100);
  // Blanks alone and empty text are no entries.
  outtextxy(10, 10, "   ");
  outtextxy(10, 10, "");
  EXPECT_EQ(bgi_text_layer().size(), 1u);
}

TEST_F(TextLayer, TextGoesWhenTheScreenNoLongerShowsIt) {
  // Each change runs after "Hello" was written in colour 15 at 100,100; stays tells whether that
  // very entry must survive. A thin line leaves the text readable, so it stays, while blanking or
  // overwriting removes it.
  struct Case {
    const char* name;
    void (*change)();
    bool stays;
  } cases[] = {
      {"untouched", [] {}, true},
      {"blanked with a bar", [] { setfillstyle(EMPTY_FILL, 0); bar(90, 90, 400, 130); }, false},
      {"a line across it", [] { setcolor(4); line(90, 105, 400, 105); }, true},
      {"drawn over in another colour", [] { setcolor(2); outtextxy(100, 100, "Hello"); }, false},
      {"the screen cleared", [] { cleardevice(); }, false},
      {"the viewport cleared",
       [] {
         // The viewport from 50,50 to 500,300 encloses the text, so clearing it wipes the word.
         // The full viewport is set again because it would otherwise shift the coordinates of
         // whatever is drawn next.
         setviewport(50, 50, 500, 300, 1);
         clearviewport();
         setviewport(0, 0, 639, 479, 1);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one screen, and some leave another colour behind, so the screen,
    // justification and colour are set anew each time.
    cleardevice();
    settextjustify(LEFT_TEXT, TOP_TEXT);
    setcolor(15);
    outtextxy(100, 100, "Hello");
    c.change();
    const std::vector<std::string> t = layer_texts();
    // The string alone is not enough: the case that writes over it in colour 2 leaves a "Hello"
    // too, and only colour 15 marks the first one. The find comes first so that front() is not
    // called on an empty layer.
    const bool found = std::find(t.begin(), t.end(), "Hello") != t.end() &&
                       bgi_text_layer().front().color == 15;
    EXPECT_EQ(found, c.stays);
  }
}

TEST_F(TextLayer, RestoredImageBringsTheTextBackAndRedrawingReplacesIt) {
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(100, 100, "Black");
  std::vector<unsigned char> under(imagesize(80, 80, 300, 140));
  // The image is taken while "Black" is still visible; it is what later has to bring the entry
  // back.
  getimage(80, 80, 300, 140, under.data());
  // A message box over the text, then the screen under it put back.
  setfillstyle(SOLID_FILL, 5);
  // The bar covers exactly the saved rectangle, so "Black" disappears completely and only the text
  // written on the box remains.
  bar(80, 80, 300, 140);
  outtextxy(90, 90, "Saved");
  EXPECT_EQ(layer_texts(), std::vector<std::string>{"Saved"});
  // One putimage has to do both: drop "Saved", whose pixels it overwrites, and show "Black" again.
  putimage(80, 80, under.data(), COPY_PUT);
  EXPECT_EQ(layer_texts(), std::vector<std::string>{"Black"});
  // A value field written anew many times keeps one entry.
  for (int i = 0; i < 3000; ++i) {
    // Blanking the field takes the previous number off the layer. Without that the layer would
    // grow by one entry a round; instead only 2999, the last of the 3000, is left beside "Black".
    setfillstyle(SOLID_FILL, 0);
    bar(400, 300, 600, 330);
    outtextxy(400, 300, std::to_string(i).c_str());
  }
  EXPECT_EQ(layer_texts(), (std::vector<std::string>{"Black", "2999"}));
}

TEST_F(TextLayer, ExclusiveOrTextDrawnTwiceIsGone) {
  // The area gives the exclusive-or a background other than 0: colour 12 over 3 shows as 15, and
  // 12 over 15 gives 3 again. "label" at x = 400 lies outside the bar and covers the black
  // background.
  setfillstyle(SOLID_FILL, 3);
  bar(0, 0, 200, 200);  // on a coloured area, too
  settextjustify(CENTER_TEXT, CENTER_TEXT);
  setwritemode(XOR_PUT);
  setcolor(12);
  outtextxy(100, 100, "AXA");
  outtextxy(400, 100, "label");
  EXPECT_EQ(layer_texts(), (std::vector<std::string>{"AXA", "label"}));
  // The second writing restores the pixels, so it must remove the first entry and not add another.
  // "label" is untouched until it is written twice as well.
  outtextxy(100, 100, "AXA");
  EXPECT_EQ(layer_texts(), std::vector<std::string>{"label"});
  outtextxy(400, 100, "label");
  EXPECT_TRUE(layer_texts().empty());
  setwritemode(COPY_PUT);
}

TEST_F(TextLayer, ClippedCharactersAndBackgroundTextAreLeftOut) {
  settextjustify(LEFT_TEXT, TOP_TEXT);
  setviewport(0, 0, 100, 479, 1);
  // 8 pixels a character: the middle of the 13th lies past x = 100.
  outtextxy(4, 10, "ABCDEFGHIJKLMNOP");
  setviewport(0, 0, 639, 479, 1);
  ASSERT_EQ(bgi_text_layer().size(), 1u);
  const BgiText t = bgi_text_layer()[0];
  // The 12th character covers x = 92 to 99 and is kept; the 13th starts at 4 + 12 * 8 = 100, so
  // its middle is outside the viewport.
  EXPECT_EQ(t.text, "ABCDEFGHIJKL");
  EXPECT_EQ(t.anchor, LEFT_TEXT) << "cut at its end, the start stays";
  // Colour 0 on the black screen erases; on a filled band it is read.
  setcolor(0);
  outtextxy(300, 300, "hidden");
  setfillstyle(SOLID_FILL, 3);
  bar(300, 400, 420, 430);
  outtextxy(305, 405, "Blond");
  EXPECT_EQ(layer_texts(), (std::vector<std::string>{"ABCDEFGHIJKL", "Blond"}));
  // Vertical text reads upwards.
  setcolor(7);
  settextstyle(small, VERT_DIR, 4);
  outtextxy(600, 300, "Counts");
  // New entries go to the end of the layer, so back() is the text just written.
  const BgiText v = bgi_text_layer().back();
  EXPECT_TRUE(v.vertical);
  EXPECT_EQ(v.text, "Counts");
  EXPECT_EQ(v.y2 - v.y1 + 1, textwidth("Counts")) << "the whole length along the text";
}

// ---------------------------------------------------------------------------
// Braille

const uint32_t kPal[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST(Braille, GridFillsAn80x25ScreenAndKeeps4To3Beyond) {
  // A cell is 2 dots wide and 4 high, so a 4:3 picture takes 8 columns for 3 rows. 30 rows need 80
  // columns, which on 120 start at (120 - 80) / 2 = 20; 50 rows give 133 columns, starting at 33.
  // At 25 x 80 the whole screen is used, although 4:3 would need fewer columns.
  struct Case {
    int rows, cols;
    CellGrid want;
  } cases[] = {
      {25, 80, {0, 0, 25, 80}},
      {50, 200, {0, 33, 49, 133}},
      {30, 80, {0, 0, 30, 80}},
      {30, 120, {0, 20, 30, 80}},
      {24, 80, {0, 0, 24, 80}},  // too small: all of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    const CellGrid g = term::braille_grid(c.rows, c.cols);
    EXPECT_EQ(g.row0, c.want.row0);
    EXPECT_EQ(g.col0, c.want.col0);
    EXPECT_EQ(g.rows, c.want.rows);
    EXPECT_EQ(g.cols, c.want.cols);
  }
}

TEST(Braille, DotsColoursBlocksAndShades) {
  // 160x100 pixels on 80x25 cells: one pixel a dot.
  const int w = 160, h = 100;
  std::vector<uint8_t> f(size_t(w) * h, 0);
  f[0] = 12;                                     // cell (0,0): top-left dot
  f[size_t(3) * w + 1] = 12;                     // cell (0,0): bottom-right dot
  for (int y = 8; y < 12; ++y)                   // cell (2,1): solid
    for (int x = 2; x < 4; ++x) f[size_t(y) * w + x] = 4;
  // x = 6 is the left dot column of cell column 3, and y = 8 to 11 are the four dot rows of cell
  // row 2.
  for (int y = 8; y < 12; ++y) f[size_t(y) * w + 6] = 2;  // cell (2,3): left column
  DisplayBuffer d;
  d.resize(25, 80);
  term::draw_braille(d, term::braille_grid(25, 80), f.data(), w, h, kPal, false);
  // Braille characters start at U+2800 and add one bit for each dot: 0x01 is the top left dot and
  // 0x80 the bottom right one.
  EXPECT_EQ(d.get(0, 0).ch, char32_t(0x2800 + 0x01 + 0x80));
  EXPECT_EQ(d.get(0, 0).fg, 12u);
  // With all eight dots in one colour the cell becomes a full block instead of the Braille
  // character with eight dots.
  EXPECT_EQ(d.get(2, 1).ch, U'\u2588');
  EXPECT_EQ(d.get(2, 1).fg, 4u);
  // The left column from top to bottom has the bits 0x01, 0x02, 0x04 and 0x40; the lowest dot is
  // out of sequence because the fourth row was added to Braille later in the numbering.
  EXPECT_EQ(d.get(2, 3).ch, char32_t(0x2800 + 0x01 + 0x02 + 0x04 + 0x40));
  EXPECT_EQ(d.get(2, 3).fg, 2u);
  // A cell without lit dots is a plain blank, not the empty pattern U+2800.
  EXPECT_EQ(d.get(10, 10).ch, U' ');
  // Hidden pixels (text shown as characters) are background.
  term::draw_braille(d, term::braille_grid(25, 80), f.data(), w, h, kPal, false, {0, uint32_t(3 * w + 1)});
  // Hidden pixels are given as framebuffer indices y * w + x. Indices 0 and 3 * 160 + 1 = 481 are
  // the only lit dots of this cell, so nothing is left to draw.
  EXPECT_EQ(d.get(0, 0).ch, U' ');
  // Black glyph pixels on a filled box (a dialogue's question, wider in
  // pixels than in characters): hidden, the cells beyond the characters
  // stay the fill, not a pattern of holes.
  std::vector<uint8_t> box(size_t(w) * h, 5);
  std::vector<uint32_t> glyphs;
  // The pixels x = 40 to 47, y = 40 to 43 fill the cells of row 10, columns 20 to 23, which are
  // checked below.
  for (int y = 40; y < 44; ++y)
    for (int x = 40; x < 48; ++x)
      if ((x + y) % 3 == 0) {
        // Each hole is also listed as hidden, so the renderer has to take the surrounding fill for
        // it rather than colour 0.
        box[size_t(y) * w + x] = 0;
        glyphs.push_back(uint32_t(y * w + x));
      }
  term::draw_braille(d, term::braille_grid(25, 80), box.data(), w, h, kPal, false, glyphs);
  for (int c = 20; c < 24; ++c) {
    EXPECT_EQ(d.get(10, c).ch, U'\u2588') << c;
    EXPECT_EQ(d.get(10, c).fg, 5u) << c;
  }
}

TEST(Braille, TextLandsInTheNearestCellsByItsAnchor) {
  DisplayBuffer d;
  d.resize(25, 80);
  std::vector<uint8_t> f(640 * 480, 0);
  for (int y = 225; y < 275; ++y)
    for (int x = 0; x < 640; ++x) f[size_t(y) * 640 + x] = 3;  // a solid band over row 12
  // On this grid a cell is 640 / 80 = 8 pixels wide and 480 / 25 = 19.2 high; the expected cells
  // below follow from these two sizes.
  const CellGrid g = term::braille_grid(25, 80);
  term::draw_braille(d, g, f.data(), 640, 480, kPal, false);
  const std::vector<BgiText> texts = {
      {"Row:", 40, 38, 71, 49, LEFT_TEXT, 7, false},        // 8 pixels a column
      {"68", 534, 38, 549, 49, LEFT_TEXT, 15, false},
      {"HAIR X EYE", 246, 0, 392, 21, CENTER_TEXT, 15, false},
      {"     10", 20, 379, 75, 390, LEFT_TEXT, 7, false},    // blanks leave the cell
      {"12.5", 600, 100, 631, 111, LEFT_TEXT, 7, false},  // under the newer 1.5
      {"1.5", 600, 100, 639, 111, RIGHT_TEXT, 7, false},
      {"Red", 296, 241, 319, 252, LEFT_TEXT, 0, false},     // black on the band
      {"Counts", 6, 215, 27, 276, CENTER_TEXT, 7, true},
      {"far right", 630, 400, 701, 411, LEFT_TEXT, 7, false},
      {"old", 100, 300, 123, 311, LEFT_TEXT, 7, false},
      {"newer", 112, 300, 151, 311, LEFT_TEXT, 14, false},  // over "old"
  };
  term::draw_text_layer(d, g, 640, 480, texts, kPal, false, nullptr);
  auto row_text = [&](int r, int c, int n) {
    std::u32string s;
    for (int k = 0; k < n; ++k) s += d.get(r, c + k).ch;
    return s;
  };
  // x = 40 / 8 gives column 5, and the middle of the box, about y = 43.5, falls in row 43.5 / 19.2
  // = 2.
  EXPECT_EQ(row_text(2, 5, 4), U"Row:");
  // 534 / 8 = 66.75 is rounded to column 67; cutting it off would put the number one column too
  // far left.
  EXPECT_EQ(row_text(2, 67, 2), U"68");
  EXPECT_EQ(d.get(2, 67).fg, 15u);
  // Centred text is placed by its middle: about 319 / 8 = 39.9, less half of ten characters, gives
  // column 35.
  EXPECT_EQ(row_text(0, 35, 10), U"HAIR X EYE");
  EXPECT_EQ(row_text(20, 3, 7), U"     10");
  // Right-anchored text keeps its end: the box ends at the screen edge, column 80, so three
  // characters start at 77.
  EXPECT_EQ(row_text(5, 77, 3), U"1.5");
  EXPECT_EQ(row_text(12, 37, 3), U"Red");
  EXPECT_EQ(d.get(12, 37).fg, 0u);
  EXPECT_EQ(d.get(12, 37).bg, 3u) << "on a block the block's colour is the background";
  // Upwards from the bottom, in one column.
  std::u32string up;
  // The six letters are centred on the box's middle, about y = 245.5, and so take rows 10 to 15.
  // Reading from row 15 up gives the word in its order.
  for (int r = 15; r >= 10; --r) up += d.get(r, 2).ch;
  EXPECT_EQ(up, U"Counts");
  // 630 / 8 = 78.75 rounds to column 79, the last one, so only the first letter has a cell.
  EXPECT_EQ(row_text(21, 79, 1), U"f") << "cut at the screen's edge";
  // Texts falling on each other: the newest whole, the older left out.
  EXPECT_EQ(row_text(15, 14, 5), U"newer");
  EXPECT_EQ(d.get(15, 13).ch, U' ') << "nothing of old";
  // "12.5" would begin in column 75. The blanks before "1.5" show that no digit of it is left to
  // be misread as part of the newer value.
  EXPECT_EQ(row_text(5, 74, 6), U"   1.5");
}

// ---------------------------------------------------------------------------
// Kitty and the choice of the picture form

#ifdef TAVO_HAVE_PNG
// A PNG image in memory, decoded to RGB.
bool decode_png(const std::string& data, int& w, int& h, std::vector<uint32_t>& rgb) {
  // libpng's simplified interface needs the structure zeroed and the version set before reading
  // begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  // The format is chosen between begin and finish, so the pixels arrive as three bytes each
  // whatever the file stores. PNG_IMAGE_SIZE depends on it and must come after.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> px(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, px.data(), 0, nullptr)) return false;
  w = int(image.width);
  h = int(image.height);
  rgb.clear();
  for (size_t i = 0; i + 2 < px.size(); i += 3)
    rgb.push_back(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
  return true;
}

// Collects six bits a character and gives out a byte whenever eight are there. For "TWE=", T = 19
// and W = 22 make 1238, and 1238 >> 4 = 77 is 'M'; E adds the bits for 'a'. The '=' is skipped and
// the two bits left over are dropped. Older bits in v do no harm, as each byte is masked.
std::string unbase64(const std::string& s) {
  std::string out;
  uint32_t v = 0;
  int bits = 0;
  for (char c : s) {
    int d = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26
          : c >= '0' && c <= '9' ? c - '0' + 52 : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (d < 0) continue;
    v = v << 6 | uint32_t(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((v >> bits) & 255);
    }
  }
  return out;
}

TEST(Kitty, FrameIsAChunkedPngOverTheCellsAndUnchangedFramesSendNothing) {
  const int w = 640, h = 480;
  std::vector<uint8_t> f(size_t(w) * h);
  uint32_t seed = 12345;  // noise, so the PNG needs many chunks
  for (uint8_t& p : f) {
    seed = seed * 1103515245u + 12345u;
    // Four bits keep each pixel a valid index into the 16 colours, and the fixed seed makes the
    // same picture on every run.
    p = uint8_t((seed >> 16) & 15);
  }
  // One encoder serves all three calls, since recognising an unchanged frame depends on what it
  // sent before.
  term::KittyEncoder enc;
  std::string out;
  ASSERT_TRUE(enc.encode(f.data(), w, h, kPal, 80, 30, false, out));
  // rfind with position 0 tests for a prefix. In the kitty protocol q=2 suppresses the terminal's
  // replies, which would otherwise arrive as input, and C=1 leaves the cursor where it is.
  ASSERT_EQ(out.rfind("\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,c=80,r=30,m=", 0), 0u) << out.substr(0, 80);
  // Commands of at most 4096 bytes of data; all but the last say more come.
  std::string data;
  size_t at = 0, commands = 0;
  while ((at = out.find("\x1b_G", at)) != std::string::npos) {
    // The first ';' ends the keys and the escape with a backslash ends the command; what lies
    // between is the chunk.
    const size_t semi = out.find(';', at), end = out.find("\x1b\\", at);
    ASSERT_LT(semi, end);
    const std::string keys = out.substr(at + 3, semi - at - 3), chunk = out.substr(semi + 1, end - semi - 1);
    EXPECT_LE(chunk.size(), term::KittyEncoder::kChunk);
    const bool last = out.find("\x1b_G", end) == std::string::npos;
    EXPECT_NE(keys.find(last ? "m=0" : "m=1"), std::string::npos) << keys;
    // The chunks are pieces of a single base64 stream, so they are joined before decoding.
    data += chunk;
    at = end;
    ++commands;
  }
  EXPECT_GT(commands, 1u);
  int dw = 0, dh = 0;
  std::vector<uint32_t> rgb;
  ASSERT_TRUE(decode_png(unbase64(data), dw, dh, rgb));
  ASSERT_EQ(dw, w);
  ASSERT_EQ(dh, h);
  for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(rgb[i], kPal[f[i]]) << i;
  std::string again;
  ASSERT_TRUE(enc.encode(f.data(), w, h, kPal, 80, 30, false, again));
  // An unchanged frame is a success with no output, not a failure.
  EXPECT_EQ(again, "");
  // A changed frame takes the old image off first.
  f[0] ^= 1;
  ASSERT_TRUE(enc.encode(f.data(), w, h, kPal, 80, 30, false, again));
  // The deletion must precede the new image.
  EXPECT_EQ(again.rfind("\x1b_Ga=d,d=I,i=1,q=2\x1b\\", 0), 0u);
}
#endif

TEST(Kitty, TmuxPassthroughDoublesEveryEscape) {
  // The escapes inside are doubled, but those that open and close the passthrough itself stay
  // single.
  EXPECT_EQ(term::tmux_wrap("\x1b_Ga=d\x1b\\"), "\x1bPtmux;\x1b\x1b_Ga=d\x1b\x1b\\\x1b\\");
  EXPECT_EQ(term::base64("Man"), "TWFu");
  EXPECT_EQ(term::base64("Ma"), "TWE=");
  EXPECT_EQ(term::base64("M"), "TQ==");
}

TEST(Pictures, ForcedFormsAndTheTerminalsAnswers) {
  term::TerminalAnswers none, sixel, kitty;
  sixel.sixel = true;
  kitty.kitty = true;
  using term::Pictures;
  // A form whose library is not built in falls back to Braille, so the expected values depend on
  // the build.
  const Pictures png_kitty = pc::png_built() ? Pictures::kKitty : Pictures::kBraille;
  const Pictures lib_sixel = term::sixel_built() ? Pictures::kSixel : Pictures::kBraille;
  // A forced "kitty" holds even in tmux without passthrough and without an answer from the
  // terminal, whereas a detected kitty needs the passthrough there.
  struct Case {
    const char* forced;
    const term::TerminalAnswers* a;
    bool tmux, passthrough;
    Pictures want;
  } cases[] = {
      {"", &none, false, false, Pictures::kBraille},
      {"", &sixel, false, false, lib_sixel},
      {"", &kitty, false, false, png_kitty},
      {"", &kitty, true, false, Pictures::kBraille},  // tmux without passthrough
      {"", &kitty, true, true, png_kitty},
      {"braille", &sixel, false, false, Pictures::kBraille},
      {"blocks", &kitty, false, false, Pictures::kBlocks},
      {"sixel", &none, false, false, lib_sixel},
      {"kitty", &none, true, false, png_kitty},
      {"nonsense", &none, false, false, Pictures::kBraille},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.forced) + (c.tmux ? " tmux" : ""));
    EXPECT_EQ(term::choose_pictures(c.forced, *c.a, c.tmux, c.passthrough), c.want);
  }
}

TEST(Pictures, KittyRepliesAreTakenOut) {
  term::TerminalAnswers a;
  // Two replies stand between typed characters. take_answers edits the string in place and must
  // leave just the keys, "xy".
  std::string in = "x\x1b_Gi=31;OK\x1b\\\x1b[?62;22cy";
  term::take_answers(in, a);
  EXPECT_TRUE(a.kitty);
  EXPECT_TRUE(a.answered);
  EXPECT_EQ(in, "xy");
  term::TerminalAnswers b;
  in = "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\";
  term::take_answers(in, b);
  // A reply other than OK means no kitty graphics, yet it is removed all the same so that it is
  // not read as typing.
  EXPECT_FALSE(b.kitty);
  EXPECT_EQ(in, "");
}

// ---------------------------------------------------------------------------
// The saved picture

#ifdef TAVO_HAVE_PNG
TEST_F(TextLayer, SavedPictureIsTheNextPngBesideThePrintFileAndDecodesToTheFrame) {
  // mkdtemp writes the name into its argument, so this has to be a writable array.
  char tmpl[] = "/tmp/tavo_save_XXXXXX";
  const fs::path dir = mkdtemp(tmpl);
  fs::create_directories(dir / "out");
  // The name in capitals still counts as number 2, so the next picture is 3; "aqualx.png" has no
  // number and must not disturb the count.
  std::FILE* old = std::fopen((dir / "out" / "AQUAL2.PNG").c_str(), "w");
  std::fclose(old);
  std::FILE* other = std::fopen((dir / "out" / "aqualx.png").c_str(), "w");
  std::fclose(other);
  char keep[80];
  // PATHSAVE is global. It is put back right after saving, before the first ASSERT that could
  // leave the test early.
  std::memcpy(keep, PATHSAVE, sizeof keep);
  std::snprintf(PATHSAVE, sizeof PATHSAVE, "%s/out/print.txt", dir.c_str());
  setfillstyle(SOLID_FILL, 9);
  bar(10, 10, 300, 200);
  setcolor(14);
  line(0, 479, 639, 0);
  outtextxy(320, 240, "saved");
  std::vector<uint8_t> frame(640 * 480);
  // The pixels are copied before saving, as save_picture shows a message on the same screen.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame[size_t(y) * 640 + x] = uint8_t(bgi_screen_pixel(x, y));
  EXPECT_EQ(print_file_dir(), (dir / "out").string());
  save_picture();  // its message goes with the next key (none here)
  std::memcpy(PATHSAVE, keep, sizeof keep);
  const fs::path saved = dir / "out" / "aqual3.png";
  ASSERT_TRUE(fs::exists(saved));
  std::FILE* fp = std::fopen(saved.c_str(), "rb");
  std::string data;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) data.append(buf, n);
  std::fclose(fp);
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
  ASSERT_TRUE(decode_png(data, w, h, rgb));
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  const pc::GraphicsFrame* f = pc::graphics_frame();
  ASSERT_NE(f, nullptr);
  // The file holds colours and the copy holds indices, so the palette of the current frame links
  // the two.
  for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(rgb[i], f->palette[frame[i]]) << i;
  // The screen is as before the message.
  for (size_t i = 0; i < frame.size(); ++i) ASSERT_EQ(f->pixels[i], frame[i]) << i;
  fs::remove_all(dir);
}
#endif

}  // namespace

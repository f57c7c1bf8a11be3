// The generated stroked-font files and the font loader: header fields,
// character ranges, glyph outlines, and damaged images refused cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bgi/graphics.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error. The tests therefore assert the
// size or a successful registration before they index fixed offsets.
std::vector<uint8_t> read_file(const std::string& name) {
  std::ifstream in(std::string(TAVO_FONT_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 16-bit read: bytes 0x80 0x00 give 128. Both bytes are promoted to int, so the
// result runs from 0 to 65535. There is no bounds check; at + 1 must lie inside the vector.
int u16(const std::vector<uint8_t>& d, size_t at) { return d[at] | d[at + 1] << 8; }

// Finds the 0x1A that ends the text banner. The search starts after the four signature bytes, so 0
// can never be a real position and serves as "not found".
size_t eof_mark(const std::vector<uint8_t>& d) {
  for (size_t i = 4; i < d.size(); ++i)
    if (d[i] == 0x1A) return i;
  return 0;
}

class FontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable selects the adapter, so a value inherited from the shell would change the
    // screen these pixel pictures are drawn on.
    unsetenv("TAVO_GRAPH");
    int d = DETECT, m = 0;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
  }
  void TearDown() override { closegraph(); }
  // Both corners are inclusive: (0, 0, 7, 8) gives nine rows of eight characters. Any nonzero
  // colour becomes '#', so the drawing colour does not matter.
  static std::string picture(int x1, int y1, int x2, int y2) {
    std::string s;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) s += bgi_screen_pixel(x, y) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

TEST_F(FontFiles, HeadersDescribeTheFonts) {
  struct Case { const char* file; const char* name; int number; };
  const Case cases[] = {{"small.chr", "LITT", SMALL_FONT}, {"triplex.chr", "TRIP", TRIPLEX_FONT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<uint8_t> d = read_file(c.file);
    ASSERT_GT(d.size(), 200u);
    EXPECT_EQ(std::memcmp(d.data(), "PK\b\bBGI ", 8), 0);
    size_t p = eof_mark(d);
    // The header fields below are counted from the mark; with p at 0 they would be read out of the
    // banner.
    ASSERT_GT(p, 0u);
    EXPECT_EQ(u16(d, p + 1), 128) << "header size";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d[p + 3]), 4), c.name);
    // The stored size leaves out the 128-byte header, so a file of 5128 bytes has to say 5000.
    EXPECT_EQ(size_t(u16(d, p + 7)), d.size() - 128) << "size of the font data";
    EXPECT_EQ(d[128], '+');
    // The font data starts at byte 128 with '+', then holds the character count at 129, the first
    // code at 132, the stroke offset at 133 and three signed heights at 136 to 138.
    int count = u16(d, 129), first = d[132];
    EXPECT_EQ(first, 32);
    EXPECT_EQ(count, 240 - 32);
    // Counted from byte 128: 16 bytes of fixed fields, then two offset bytes and one width byte
    // per character. For 208 characters that is 16 + 624 = 640.
    EXPECT_EQ(u16(d, 133), 16 + 3 * count) << "strokes follow the offsets and widths";
    // The cast keeps the sign: a descender byte of 0xF9 has to read as -7, not 249.
    int cap = int8_t(d[136]), base = int8_t(d[137]), dec = int8_t(d[138]);
    EXPECT_GT(cap, 0);
    EXPECT_EQ(base, 0);
    EXPECT_LT(dec, 0);
    // Latin, then Cyrillic at 128-175 and 224-239; the box characters between
    // are left empty.
    auto width = [&](int code) { return d[144 + 2 * size_t(count) + size_t(code - first)]; };
    // The widths follow the offsets, so they start at 144 + 2 * 208 = 560, and 'A' (65) has its
    // width at 560 + 33 = 593.
    for (int code : {int('A'), int('z'), int('0'), 0x80, 0x9F, 0xA0, 0xAF, 0xE0, 0xEF}) EXPECT_GT(width(code), 0) << code;
    for (int code : {0xB0, 0xC5, 0xDF}) EXPECT_EQ(width(code), 0) << code;
    EXPECT_EQ(registerbgifont_sized(d.data(), d.size()), c.number);
  }
}

TEST_F(FontFiles, GlyphOutlinesOfTheSmallFont) {
  std::vector<uint8_t> d = read_file("small.chr");
  ASSERT_EQ(registerbgifont_sized(d.data(), d.size()), SMALL_FONT);
  std::fill(d.begin(), d.end(), 0);  // the library keeps its own copy
  settextstyle(SMALL_FONT, HORIZ_DIR, 4);
  // The advance is 8 columns and the line height 12 rows; the pictures below take only the first 9
  // of those rows.
  EXPECT_EQ(textwidth("H"), 8);
  EXPECT_EQ(textheight("H"), 12);
  settextjustify(LEFT_TEXT, TOP_TEXT);
  outtextxy(0, 0, "H");
  EXPECT_EQ(picture(0, 0, 7, 8),
            ".#.....#\n"
            ".#.....#\n"
            ".#.....#\n"
            ".#.....#\n"
            ".#######\n"
            ".#.....#\n"
            ".#.....#\n"
            ".#.....#\n"
            ".#.....#\n");
  // Without this the H would still show under the next letter.
  cleardevice();
  outtextxy(0, 0, "\x92");  // Cyrillic capital TE: a bar over a stem
  EXPECT_EQ(picture(0, 0, 7, 8),
            ".#######\n"
            ".#..#..#\n"
            ".#..#..#\n"
            "....#...\n"
            "....#...\n"
            "....#...\n"
            "....#...\n"
            "....#...\n"
            "...###..\n");
}

TEST_F(FontFiles, DamagedImagesAreRefused) {
  const std::vector<uint8_t> good = read_file("small.chr");
  ASSERT_GT(good.size(), 300u);
  const size_t p = eof_mark(good);
  // The second argument of spoil is the position of the 0x1A mark, which the cases damaging header
  // fields need; the others ignore it and use fixed offsets in the font data.
  struct Case { const char* what; void (*spoil)(std::vector<uint8_t>&, size_t); int code; };
  // Each entry breaks one thing. A first code of 200 with 208 characters would end at 407, and the
  // offset at 144 + 2 * 40 belongs to code 72, 'H'. The banner case also cuts the file just after
  // the old mark, so that no 0x1A in the later data can be taken for it.
  const Case cases[] = {
      {"signature", [](std::vector<uint8_t>& d, size_t) { d[1] = 'X'; }, grInvalidFont},
      {"no end of banner", [](std::vector<uint8_t>& d, size_t p) { std::fill(d.begin() + 4, d.begin() + long(p) + 1, uint8_t(0x78)); d.resize(p + 1); }, grInvalidFont},
      {"cut in the header", [](std::vector<uint8_t>& d, size_t) { d.resize(100); }, grInvalidFont},
      {"cut in the glyphs", [](std::vector<uint8_t>& d, size_t) { d.resize(d.size() - 3); }, grInvalidFont},
      {"version", [](std::vector<uint8_t>& d, size_t p) { d[p + 9] = 3; }, grInvalidVersion},
      {"header size past the end", [](std::vector<uint8_t>& d, size_t p) { d[p + 1] = 0xFF; d[p + 2] = 0xFF; }, grInvalidFont},
      {"stroke mark", [](std::vector<uint8_t>& d, size_t) { d[128] = '-'; }, grInvalidFont},
      {"no characters", [](std::vector<uint8_t>& d, size_t) { d[129] = 0; d[130] = 0; }, grInvalidFont},
      {"codes past 255", [](std::vector<uint8_t>& d, size_t) { d[132] = 200; }, grInvalidFont},
      {"stroke table past the end", [](std::vector<uint8_t>& d, size_t) { d[133] = 0xFF; d[134] = 0x7F; }, grInvalidFont},
      {"glyph offset past the end", [](std::vector<uint8_t>& d, size_t) { d[144 + 2 * 40] = 0xFF; d[145 + 2 * 40] = 0xFF; }, grInvalidFont},
      {"data size shorter than the glyphs", [](std::vector<uint8_t>& d, size_t p) { d[p + 7] = 64; d[p + 8] = 0; }, grInvalidFont},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps damages from adding up, so the code returned belongs to
    // this one alone.
    std::vector<uint8_t> d = good;
    c.spoil(d, p);
    EXPECT_EQ(registerbgifont_sized(d.data(), d.size()), c.code) << c.what;
    // The error has to arrive both ways, as the return value and through graphresult().
    EXPECT_EQ(graphresult(), c.code) << c.what;
  }
  // A null pointer with a length and a good pointer with length 0 are separate cases; neither may
  // be read.
  EXPECT_EQ(registerbgifont_sized(nullptr, 10), grInvalidFont);
  EXPECT_EQ(registerbgifont_sized(good.data(), 0), grInvalidFont);
  // The unsized form reads the length from the header.
  EXPECT_EQ(registerbgifont(good.data()), SMALL_FONT);
}

TEST_F(FontFiles, ExtentCoversEveryGlyph) {
  std::vector<uint8_t> d = read_file("triplex.chr");
  ASSERT_EQ(registerbgifont_sized(d.data(), d.size()), TRIPLEX_FONT);
  int minx, miny, maxx, maxy;
  ASSERT_TRUE(bgi_font_extent(TRIPLEX_FONT, &minx, &miny, &maxx, &maxy));
  EXPECT_LE(minx, 0);
  EXPECT_LT(miny, 0);
  // The extent has y growing upwards, as in the font data: descenders take miny below zero, and
  // maxy has to reach at least the capital height stored in byte 136.
  EXPECT_GT(maxy, int8_t(d[136]) - 1);
  EXPECT_GT(maxx, 10);
  // No font has number 19, so the call reports failure instead of an extent.
  EXPECT_FALSE(bgi_font_extent(19, &minx, &miny, &maxx, &maxy));
}

}  // namespace

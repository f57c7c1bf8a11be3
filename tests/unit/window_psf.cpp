// Console font reading for the window front end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontends/window/psf.h"
#include "platform/codepage.h"

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A PSF2 font of two 8x2 glyphs; glyph 1 is also "A" and, as a sequence
// only, "B" + combining mark (which must not map "B").
std::vector<uint8_t> tiny_psf2(bool with_table) {
  std::vector<uint8_t> v = {0x72, 0xB5, 0x4A, 0x86};
  put32(v, 0);                    // version
  put32(v, 32);                   // header size
  put32(v, with_table ? 1 : 0);   // flags
  put32(v, 2);                    // glyphs
  put32(v, 2);                    // bytes a glyph
  put32(v, 2);                    // height
  put32(v, 8);                    // width
  v.insert(v.end(), {0x00, 0xFF, 0x81, 0x42});
  if (with_table) {
    v.insert(v.end(), {'0', 0xFF});
    v.insert(v.end(), {'A', 0xE2, 0x94, 0x80, 0xFE, 'B', 0xCC, 0x81, 0xFF});
  }
  return v;
}

TEST(WindowPsf, Psf2WithUnicodeTable) {
  pc::PsfFont f;
  ASSERT_TRUE(pc::parse_psf(tiny_psf2(true), f));
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(f.glyph_of(U'0'), 0);
  EXPECT_EQ(f.glyph_of(U'A'), 1);
  EXPECT_EQ(f.glyph_of(U'\u2500'), 1);  // multi-byte UTF-8 entry
  EXPECT_EQ(f.glyph_of(U'B'), -1);      // only part of a sequence
  EXPECT_EQ(f.row(1, 0)[0], 0x81);
}

TEST(WindowPsf, Psf2WithoutTableMapsByIndex) {
  pc::PsfFont f;
  ASSERT_TRUE(pc::parse_psf(tiny_psf2(false), f));
  EXPECT_EQ(f.glyph_of(1), 1);
  EXPECT_EQ(f.glyph_of(2), -1);
}

TEST(WindowPsf, RefusesDamagedFonts) {
  struct Case { const char* what; std::vector<uint8_t> data; };
  std::vector<uint8_t> truncated = tiny_psf2(false);
  truncated.resize(34);
  std::vector<uint8_t> lying = tiny_psf2(false);
  lying[16] = 0xFF;  // claims 255 glyphs
  std::vector<uint8_t> psf1_short = {0x36, 0x04, 0x00, 16, 1, 2, 3};
  const Case cases[] = {
      {"empty", {}}, {"not a font", {1, 2, 3, 4, 5}}, {"truncated glyphs", truncated},
      {"glyph count beyond the data", lying}, {"psf1 without its glyphs", psf1_short}};
  for (const auto& c : cases) {
    pc::PsfFont f;
    EXPECT_FALSE(pc::parse_psf(c.data, f)) << c.what;
  }
}

TEST(WindowPsf, Psf1WithTable) {
  std::vector<uint8_t> v = {0x36, 0x04, 0x02, 1};
  for (int g = 0; g < 256; ++g) v.push_back(static_cast<uint8_t>(g));
  for (int g = 0; g < 256; ++g) {
    uint16_t u = g == 0xC4 ? 0x2500 : static_cast<uint16_t>(g);
    v.push_back(u & 0xFF); v.push_back(u >> 8);
    v.push_back(0xFF); v.push_back(0xFF);
  }
  pc::PsfFont f;
  ASSERT_TRUE(pc::parse_psf(v, f));
  EXPECT_EQ(f.glyph_of(U'\u2500'), 0xC4);
  EXPECT_EQ(f.row(0x41, 0)[0], 0x41);
}

TEST(WindowPsf, EveryByteOfBothCodePagesHasAGlyph) {
  for (int codepage : {437, 866}) {
    pc::CodePageFont f;
    if (!pc::build_codepage_font(pc::codepage_table(codepage), f))
      GTEST_SKIP() << "console-setup fonts not installed";
    EXPECT_EQ(f.missing, 0) << "code page " << codepage;
    // The drawn blocks: upper half, lower half, and the pointer of the menu.
    EXPECT_EQ(f.rows[0xDF][0], 0xFF);
    EXPECT_EQ(f.rows[0xDF][15], 0x00);
    EXPECT_EQ(f.rows[0xDC][15], 0xFF);
    EXPECT_EQ(f.rows[0xDB][7], 0xFF);
  }
  pc::CodePageFont f;
  pc::build_codepage_font(pc::codepage_table(437), f);
  EXPECT_EQ(f.rows[0x10][7], 0xFC);  // right pointer: widest in the middle
  EXPECT_EQ(f.rows[0x11][7], 0x3F);
}

}  // namespace

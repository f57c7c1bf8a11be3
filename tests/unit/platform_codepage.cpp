// Code pages 437 and 866: the glyphs the PC shows and the way back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/codepage.h"
#include "platform/env.h"

namespace {

// Checks that the glyph table of a page and the reverse lookup agree, and that whole strings
// convert both ways. The table tests ask for a page by number. The reverse tests work on the
// active page, which TAVO_CODEPAGE selects once reload_env has run. That page is process-wide
// state, so those tests unset the variable and reload before they end.
TEST(CodePage, ControlRangeShowsThePcGlyphs) {
  const char32_t* t = pc::codepage_table(437);
  const char32_t low[] = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  // low[0] is a space that only fills the place of byte 0, so low[b] lines up with byte b. Byte 0
  // itself is not compared.
  for (int b = 1; b < 32; ++b) EXPECT_EQ(t[b], low[b]) << b;
  EXPECT_EQ(t[0x7F], U'⌂');
  EXPECT_EQ(t[0x41], U'A');
}

TEST(CodePage, SamplesOfBothTables) {
  const struct { int cp; int byte; char32_t u; } cases[] = {
      {437, 0x80, U'Ç'}, {437, 0x9E, U'₧'}, {437, 0xB3, U'│'}, {437, 0xC4, U'─'},
      {437, 0xDA, U'┌'}, {437, 0xDB, U'█'}, {437, 0xE1, U'ß'}, {437, 0xE6, U'µ'},
      {437, 0xFE, U'■'}, {437, 0xFF, U'\u00A0'},
      {866, 0x80, U'А'}, {866, 0x9F, U'Я'}, {866, 0xA0, U'а'}, {866, 0xAF, U'п'},
      {866, 0xB3, U'│'}, {866, 0xE0, U'р'}, {866, 0xEF, U'я'}, {866, 0xF0, U'Ё'},
      {866, 0xF1, U'ё'}, {866, 0xFC, U'№'}, {866, 0x01, U'☺'},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::codepage_table(c.cp)[c.byte], c.u) << c.cp << " " << c.byte;
}

TEST(CodePage, EveryByteShowsADistinctCharacter) {
  for (int cp : {437, 866}) {
    std::set<char32_t> seen;
    const char32_t* t = pc::codepage_table(cp);
    // insert reports false for a glyph already seen. The reverse lookup depends on this: two bytes
    // with one glyph could not both map back.
    for (int b = 1; b < 256; ++b) EXPECT_TRUE(seen.insert(t[b]).second) << cp << " byte " << b;
  }
}

TEST(CodePage, TypedCharactersMapBackToTheirBytes) {
  for (int cp : {437, 866}) {
    setenv("TAVO_CODEPAGE", cp == 866 ? "866" : "437", 1);
    pc::reload_env();
    const char32_t* t = pc::active_codepage();
    for (int b = 1; b < 256; ++b) EXPECT_EQ(pc::unicode_to_cp(t[b]), b) << cp << " " << b;
    // The euro sign is in neither page, and -1 can't be mistaken for a byte.
    EXPECT_EQ(pc::unicode_to_cp(U'€'), -1);
  }
  unsetenv("TAVO_CODEPAGE");
  pc::reload_env();
}

TEST(CodePage, Utf8OfPageBytes) {
  const uint8_t bytes[] = {'A', 0xC9, 0xCD, 0xBB, 0x01};
  EXPECT_EQ(pc::cp_to_utf8(bytes, sizeof bytes), "A╔═╗☺");
  std::string s;
  pc::append_utf8(s, U'\U0001F600');
  EXPECT_EQ(s, "\xF0\x9F\x98\x80");
}

TEST(CodePage, Utf8NamesShownInThePage) {
  // Letters the page lacks and bytes outside a valid sequence become the
  // black square (0xFE in both pages).
  const struct { int cp; const char* utf8; const char* want; } cases[] = {
      {437, "plain.txt", "plain.txt"},
      {437, "\xC3\xA9 \xC3\xBC.txt", "\x82 \x81.txt"},     // e acute, u umlaut
      {437, "\xD0\xB6.txt", "\xFE.txt"},                     // Cyrillic zhe: missing
      {866, "\xD0\xB6.txt", "\xA6.txt"},                     // ... present in 866
      {866, "\xC3\xA9.txt", "\xFE.txt"},                     // e acute: missing in 866
      {437, "a\xE9" "b", "a\xFE" "b"},                         // a Latin-1 byte
      {437, "\xC3", "\xFE"},                                  // a cut sequence
      {437, "\xC0\xAF", "\xFE\xFE"},                         // an overlong slash
      {437, "\xF0\x9F\x98\x80!", "\xFE!"},                   // outside the page
  };
  // A valid character that the page lacks gives one square for its whole sequence, but stray bytes
  // give one each: F0 9F 98 80 becomes one FE, C0 AF becomes two.
  for (const auto& c : cases) {
    setenv("TAVO_CODEPAGE", c.cp == 866 ? "866" : "437", 1);
    pc::reload_env();
    EXPECT_EQ(pc::utf8_to_cp(c.utf8), c.want) << c.cp << " " << c.utf8;
  }
  unsetenv("TAVO_CODEPAGE");
  pc::reload_env();
}

}  // namespace

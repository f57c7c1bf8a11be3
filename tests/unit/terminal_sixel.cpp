// Sixel graphics in the terminal: the terminal's answers, where a picture
// goes, the encoder's stream and its band diffing, and the front end on a
// pseudo-terminal that answers as a sixel terminal does (or does not).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/terminal/keydecode.h"
#include "frontends/terminal/sixel.h"
#include "frontends/terminal/terminal.h"
#include "platform/frontend.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "platform/video.h"
#include "support/png_read.h"
#include "support/pty.h"

#ifdef TAVO_HAVE_SIXEL
#include <sixel.h>
#endif

namespace fs = std::filesystem;
using term::PicturePlace;
using term::SixelEncoder;
using term::TerminalAnswers;

namespace {

// ---------------------------------------------------------------------------
// Replies of the terminal

struct AnswerCase {
  const char* name;
  std::string input;
  bool answered, sixel;
  int cell_w, cell_h;
  std::string left;  // what stays for the key decoder
};

TEST(SixelAnswers, RepliesAreTakenOutAndEverythingElseStaysInOrder) {
  const AnswerCase cases[] = {
      {"sixel terminal", "\x1b[?62;4;22c", true, true, 0, 0, ""},
      {"feature 42 is not 4", "\x1b[?62;42;22c", true, false, 0, 0, ""},
      {"class 4 alone is no feature", "\x1b[?4;6c", true, false, 0, 0, ""},
      {"plain VT100", "\x1b[?1;2c", true, false, 0, 0, ""},
      {"cell size then attributes", "\x1b[6;17;9t\x1b[?64;1;4;6c", true, true, 9, 17, ""},
      {"keys around the replies", "a\x1b[A\x1b[6;16;8tb\x1b[?62;4cc", true, true, 8, 16,
       "a\x1b[Abc"},
      {"unfinished reply waits", "x\x1b[?62;4", false, false, 0, 0, "x\x1b[?62;4"},
      {"other window reports are not ours", "\x1b[4;400;640t", false, false, 0, 0,
       "\x1b[4;400;640t"},
      {"a key, not a reply", "\x1b[1;5A", false, false, 0, 0, "\x1b[1;5A"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalAnswers a;
    std::string in = c.input;
    term::take_answers(in, a);
    EXPECT_EQ(a.answered, c.answered);
    EXPECT_EQ(a.sixel, c.sixel);
    EXPECT_EQ(a.cell_w, c.cell_w);
    EXPECT_EQ(a.cell_h, c.cell_h);
    EXPECT_EQ(in, c.left);
  }
}

TEST(SixelAnswers, AReplySplitAcrossReadsIsTakenWhenComplete) {
  TerminalAnswers a;
  std::string in = "\x1b[?6";
  term::take_answers(in, a);
  EXPECT_FALSE(a.answered);
  in += "2;4c";
  term::take_answers(in, a);
  EXPECT_TRUE(a.answered);
  EXPECT_TRUE(a.sixel);
  EXPECT_EQ(in, "");
}

TEST(SixelAnswers, RepliesComingAfterTheWaitAreNoKeys) {
  // A slow terminal's replies reach the key decoder: they must give no key,
  // and the key typed after them still comes.
  for (const char* late : {"\x1b[?62;4;22c", "\x1b[6;16;8t", "\x1b[?1;2c", "\x1b_Gi=31;OK\x1b\\",
                           "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\"}) {
    SCOPED_TRACE(late + 1);
    term::KeyDecoder dec;
    std::vector<term::DecodedKey> keys;
    dec.feed(std::string(late) + "a", keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code & 0xFF, 'a');
    EXPECT_FALSE(dec.pending());
  }
}

// ---------------------------------------------------------------------------
// Placement and scaling

TEST(SixelPlace, PictureFitsAboveTheLastRowIn4To3) {
  struct Case {
    int rows, cols, cw, ch;
    PicturePlace want;
  } cases[] = {
      // 80x25 of 8x16: 24 rows free give 384 pixels of height.
      {25, 80, 8, 16, {512, 384, 0, 8}},
      // Room for 640x480 exactly: shown 1:1.
      {31, 80, 8, 16, {640, 480, 0, 0}},
      // More room, but not twice: still 1:1, centred.
      {40, 200, 10, 20, {640, 480, 7, 68}},
      // Twice as large fits.
      {70, 240, 10, 20, {1280, 960, 10, 56}},
      // Unknown cell size, or no room: nothing.
      {25, 80, 0, 16, {0, 0, 0, 0}},
      {1, 80, 8, 16, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    PicturePlace p = term::place_picture(c.rows, c.cols, c.cw, c.ch);
    EXPECT_EQ(p.width, c.want.width);
    EXPECT_EQ(p.height, c.want.height);
    EXPECT_EQ(p.row, c.want.row);
    EXPECT_EQ(p.col, c.want.col);
    if (p.width > 0) {
      // Never into the last row, never past the right edge.
      EXPECT_LE(p.row * c.ch + p.height, (c.rows - 1) * c.ch);
      EXPECT_LE(p.col * c.cw + p.width, c.cols * c.cw);
    }
  }
}

TEST(SixelPlace, NearestNeighbourScalingKeepsIndicesInThePalette) {
  const uint8_t src[4] = {1, 2, 3, 0x1F};  // 2x2, the last index out of range
  std::vector<uint8_t> dst;
  term::scale_indexed(src, 2, 2, 4, 4, dst);
  const std::vector<uint8_t> want = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 15, 15, 3, 3, 15, 15};
  EXPECT_EQ(dst, want);
  term::scale_indexed(src, 2, 2, 1, 1, dst);
  EXPECT_EQ(dst, std::vector<uint8_t>{1});
}

#ifdef TAVO_HAVE_SIXEL

// ---------------------------------------------------------------------------
// The encoder's stream

const uint32_t kPalette[16] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080,
                               0x400000, 0x004000, 0x000040, 0x404040, 0x800000, 0x008000,
                               0x000080, 0xC0C0C0, 0xFFFF00, 0x00FFFF};

// A frame of stripes and blocks in several colours.
std::vector<uint8_t> test_frame(int w, int h) {
  std::vector<uint8_t> f(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f[size_t(y) * w + x] = uint8_t((x / 5 + y / 7) % 16);
  return f;
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> palette;
};

// The image as a terminal sees it, decoded by libsixel.
bool decode(const std::string& s, Decoded& d) {
  unsigned char *px = nullptr, *pal = nullptr;
  int w = 0, h = 0, n = 0;
  std::string copy = s;
  if (SIXEL_FAILED(sixel_decode_raw(reinterpret_cast<unsigned char*>(copy.data()), int(copy.size()),
                                    &px, &w, &h, &pal, &n, nullptr)))
    return false;
  d.width = w;
  d.height = h;
  d.pixels.assign(px, px + size_t(w) * h);
  d.palette.clear();
  for (int i = 0; i < n; ++i)
    d.palette.push_back(uint32_t(pal[3 * i]) << 16 | uint32_t(pal[3 * i + 1]) << 8 | pal[3 * i + 2]);
  std::free(px);
  std::free(pal);
  return true;
}

// The data of the image after the header and palette.
std::string body_of(const std::string& s) {
  size_t k = s.rfind("#15;2;");
  if (k == std::string::npos) return "";
  k = s.find_first_not_of("0123456789;", k + 6);
  return s.substr(k, s.size() - 2 - k);
}

TEST(SixelEncoder, AFrameIsOneImageWithHeaderPaletteBandsAndTerminator) {
  SixelEncoder enc;
  const int w = 16, h = 12;
  std::vector<uint8_t> f = test_frame(w, h);
  std::string out;
  ASSERT_EQ(enc.encode(f.data(), w, h, kPalette, out), 1);
  // Device control string, pixels without data keep their colour, square
  // pixels of the frame's size.
  EXPECT_EQ(out.rfind("\x1bP0;1;0q\"1;1;16;12", 0), 0u) << out;
  EXPECT_EQ(out.substr(out.size() - 2), "\x1b\\");
  EXPECT_EQ(out.find("\x1bP", 1), std::string::npos) << "one image only";
  // Every colour register in RGB percentages.
  for (const char* reg : {"#0;2;0;0;0", "#1;2;100;100;100", "#2;2;100;0;0", "#14;2;100;100;0",
                          "#15;2;0;100;100"})
    EXPECT_NE(out.find(reg), std::string::npos) << reg;
  // Two sixel rows: one graphics new line between them.
  EXPECT_EQ(std::count(out.begin(), out.end(), '-'), 1);
  Decoded d;
  ASSERT_TRUE(decode(out, d));
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  for (size_t i = 0; i < f.size(); ++i) ASSERT_EQ(kPalette[d.pixels[i]], kPalette[f[i]]) << i;
}

TEST(SixelEncoder, FullFrameDecodesToThePicture) {
  // 640x480 and a height that is not a whole number of bands.
  for (int h : {480, 350, 100}) {
    SCOPED_TRACE(h);
    SixelEncoder enc;
    std::vector<uint8_t> f = test_frame(640, h);
    std::string out;
    EXPECT_EQ(enc.encode(f.data(), 640, h, kPalette, out), (h + 47) / 48);
    Decoded d;
    ASSERT_TRUE(decode(out, d));
    ASSERT_EQ(d.width, 640);
    ASSERT_EQ(d.height, h);
    size_t wrong = 0;
    for (size_t i = 0; i < f.size(); ++i) wrong += kPalette[d.pixels[i]] != kPalette[f[i]];
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(SixelEncoder, OnlyChangedBandsAreResent) {
  SixelEncoder enc;
  const int w = 640, h = 480;
  std::vector<uint8_t> f = test_frame(w, h);
  std::string full;
  ASSERT_EQ(enc.encode(f.data(), w, h, kPalette, full), 10);

  std::string same;
  EXPECT_EQ(enc.encode(f.data(), w, h, kPalette, same), 0);
  EXPECT_EQ(same, "") << "an unchanged frame sends nothing";

  // One pixel in band 3 (rows 144-191), then one in the first and one in
  // the last band.
  struct Change {
    int x, y;
    int band;
  } changes[] = {{100, 150, 3}, {0, 0, 0}, {639, 479, 9}};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.band);
    f[size_t(c.y) * w + c.x] ^= 1;
    std::string part;
    ASSERT_EQ(enc.encode(f.data(), w, h, kPalette, part), 1);
    EXPECT_LT(part.size() * 5, full.size());
    // Still a whole image with its palette (terminals with private colour
    // registers start each image afresh).
    EXPECT_EQ(part.rfind("\x1bP0;1;0q\"1;1;640;480", 0), 0u);
    EXPECT_NE(part.find("#15;2;"), std::string::npos);
    // Graphics new lines down to the band, its eight sixel rows, nothing after.
    std::string body = body_of(part);
    EXPECT_EQ(body.find_first_not_of('-'), size_t(c.band * 8));
    EXPECT_EQ(std::count(body.begin(), body.end(), '-'), c.band * 8 + 7);
    Decoded d;
    ASSERT_TRUE(decode(part, d));
    for (int y = c.band * 48; y < c.band * 48 + 48; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(kPalette[d.pixels[size_t(y) * w + x]], kPalette[f[size_t(y) * w + x]])
            << x << "," << y;
  }
}

TEST(SixelEncoder, NewPaletteSizeOrResetSendsEveryBand) {
  const int w = 64, h = 100;  // three bands, the last one short
  std::vector<uint8_t> f = test_frame(w, h);
  uint32_t other[16];
  std::memcpy(other, kPalette, sizeof other);
  other[5] = 0x123456;
  std::vector<uint8_t> g = test_frame(w, h - 10);
  struct Step {
    const char* name;
    const std::vector<uint8_t>* frame;
    int height;
    const uint32_t* palette;
    bool reset;
    int bands;
  } steps[] = {
      {"first", &f, h, kPalette, false, 3},
      {"same", &f, h, kPalette, false, 0},
      {"palette", &f, h, other, false, 3},
      {"same again", &f, h, other, false, 0},
      {"size", &g, h - 10, other, false, 2},
      {"reset", &g, h - 10, other, true, 2},
  };
  SixelEncoder enc;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.reset) enc.reset();
    std::string out;
    EXPECT_EQ(enc.encode(s.frame->data(), w, s.height, s.palette, out), s.bands);
    EXPECT_EQ(out.empty(), s.bands == 0);
  }
}

TEST(SixelEncoder, EmptyFrameSendsNothing) {
  SixelEncoder enc;
  std::string out;
  EXPECT_EQ(enc.encode(nullptr, 0, 0, kPalette, out), 0);
  EXPECT_EQ(out, "");
}

#endif  // TAVO_HAVE_SIXEL

// ---------------------------------------------------------------------------
// The front end on a pseudo-terminal

using ptytest::Child;
using ptytest::read_for;
using ptytest::read_until;

std::vector<uint8_t> g_pixels;
pc::GraphicsFrame g_frame;
const pc::GraphicsFrame* frame_source() { return &g_frame; }

void write_hello() {
  const char* text = "HELLO";
  for (int i = 0; text[i]; ++i) pc::text_page()[160 * 3 + 10 + i * 2] = uint8_t(text[i]);
}

// In the child: a text page, a 640x480 frame, the same frame with one pixel
// changed, then the same text page again; each picture waits for a key.
// Exits with the character of the first key.
const char* g_termgfx = nullptr;  // TAVO_TERMGFX of the child

[[noreturn]] void child_shows_frames() {
  if (g_termgfx) setenv("TAVO_TERMGFX", g_termgfx, 1);
  else unsetenv("TAVO_TERMGFX");
  unsetenv("TMUX");
  pc::reload_env();
  pc::FrontEnd* fe = make_terminal_frontend();
  if (!fe) _exit(100);
  pc::set_frontend(fe);
  write_hello();
  fe->present();
  g_pixels.assign(640 * 480, 1);
  for (int y = 200; y < 260; ++y)
    for (int x = 100; x < 300; ++x) g_pixels[size_t(y) * 640 + x] = 4;
  g_frame.width = 640;
  g_frame.height = 480;
  g_frame.pixels = g_pixels.data();
  for (int i = 0; i < 16; ++i) g_frame.palette[i] = term::kPcRgb[i];
  pc::set_graphics_frame_source(&frame_source);
  pc::set_video_mode(0x12);
  // Shown at once: a key typed early does not skip the picture.
  fe->present();
  uint16_t first = pc::read_key();
  g_pixels[size_t(300) * 640 + 320] = 14;  // band 6
  fe->present();
  pc::read_key();
  pc::set_video_mode(3);
  write_hello();
  pc::read_key();
  std::exit(first & 0xFF);
}

Child start_child(int rows, int cols, int xpixel, int ypixel) {
  return ptytest::start_on_pty(rows, cols, child_shows_frames, xpixel, ypixel);
}

TEST(SixelPty, FrameChangedBandAndTextRestoredOnASixelTerminal) {
  if (!term::sixel_built()) GTEST_SKIP() << "built without libsixel";
  // 31 rows of 16 pixels: the 640x480 frame fits 1:1.
  Child c = start_child(31, 80, 640, 31 * 16);
  ASSERT_GT(c.pid, 0);
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, term::kTerminalQuery)) << got;
  // The query holds a string terminator of its own.
  got.erase(0, got.find(term::kTerminalQuery) + std::strlen(term::kTerminalQuery));
  // The reply, and a key typed right after it.
  const std::string reply = "\x1b[6;16;8t\x1b[?62;4;22cx";
  ASSERT_EQ(write(c.master, reply.data(), reply.size()), ssize_t(reply.size()));
  ASSERT_TRUE(read_until(c.master, got, "HELLO")) << got;
  ASSERT_TRUE(read_until(c.master, got, "\x1b\\")) << "no sixel image";
  size_t start = got.find("\x1bP0;1;0q\"1;1;640;480");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(got.find("\xe2\x96\x80"), std::string::npos) << "no half blocks on a sixel terminal";
  EXPECT_NE(got.rfind("\x1b[1;1H", start), std::string::npos) << "placed at the top-left cell";
  // The typed x moved the child on: the second image holds one band only.
  ASSERT_TRUE(read_until(c.master, got, "\x1bP", 3000, start + 2));
  const size_t second = got.find("\x1bP", start + 2);
  ASSERT_TRUE(read_until(c.master, got, "\x1b\\", 3000, second));
  const size_t end = got.find("\x1b\\", second);
  const std::string part = got.substr(second, end + 2 - second);
  const size_t dashes = size_t(std::count(part.begin(), part.end(), '-'));
  EXPECT_EQ(dashes, 6u * 8 + 7) << "band 6 only";
  // Back to text: the picture is cleared and the page drawn again in full,
  // though it equals the page shown before the pictures.
  got.clear();
  ASSERT_EQ(write(c.master, "y", 1), 1);
  ASSERT_TRUE(read_until(c.master, got, "HELLO")) << got;
  EXPECT_NE(got.find("\x1b[2J"), std::string::npos);
  ASSERT_EQ(write(c.master, "z", 1), 1);
  EXPECT_EQ(c.wait_exit(), 'x') << "the first key is the typed one, not the reply";
}

TEST(SixelPty, WithoutSixelOrCellSizeThePictureIsCharacters) {
  struct Case {
    const char* name;
    const char* reply;  // null: the terminal stays silent
    int xpixel, ypixel;
  } cases[] = {
      {"no sixel feature", "\x1b[?62;42;22c", 640, 31 * 16},
      {"sixel but no cell size", "\x1b[?62;4;22c", 0, 0},
      {"silent terminal", nullptr, 640, 31 * 16},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Child c = start_child(31, 80, k.xpixel, k.ypixel);
    ASSERT_GT(c.pid, 0);
    std::string got;
    if (term::sixel_built()) {
      ASSERT_TRUE(read_until(c.master, got, term::kTerminalQuery)) << got;
    }
    if (k.reply) {
      ASSERT_GT(write(c.master, k.reply, std::strlen(k.reply)), 0);
    }
    // The silent terminal costs the wait of the query, no more. The blue
    // frame with its red block is solid: blocks.
    EXPECT_TRUE(read_until(c.master, got, "\xe2\x96\x88", 2000)) << "no blocks";
    EXPECT_EQ(got.find("\x1bP"), std::string::npos);
    EXPECT_EQ(got.find("\x1b_Ga=T"), std::string::npos);
  }
}

#ifdef TAVO_HAVE_PNG
// The PNG data of the kitty image commands in `s` from `from` up to the
// first command that says no more data follows; false when none is complete.
bool kitty_image(const std::string& s, size_t from, std::string& png, size_t& end) {
  std::string b64;
  for (size_t at = s.find("\x1b_G", from); at != std::string::npos; at = s.find("\x1b_G", at + 3)) {
    const size_t semi = s.find(';', at), st = s.find("\x1b\\", at);
    if (st == std::string::npos || semi > st) return false;
    const std::string keys = s.substr(at + 3, semi - at - 3);
    if (keys.find("a=d") != std::string::npos) continue;
    b64 += s.substr(semi + 1, st - semi - 1);
    if (keys.find("m=0") != std::string::npos) {
      end = st + 2;
      png = pngread::unbase64(b64);
      return true;
    }
  }
  return false;
}

std::vector<uint32_t> png_pixels(const std::string& data, int& w, int& h) {
  pngread::Image im;
  if (!pngread::read_memory(data, im)) return {};
  w = im.width;
  h = im.height;
  return im.rgb;
}

TEST(KittyPty, FrameAsPngImageThenTheChangedFrameThenTextAgain) {
  g_termgfx = nullptr;
  Child c = start_child(31, 80, 640, 31 * 16);
  ASSERT_GT(c.pid, 0);
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, term::kTerminalQuery)) << got;
  got.erase(0, got.find(term::kTerminalQuery) + std::strlen(term::kTerminalQuery));
  // A kitty terminal without sixel, and a key typed after the replies.
  const std::string reply = "\x1b[6;16;8t\x1b_Gi=31;OK\x1b\\\x1b[?62;22cx";
  ASSERT_EQ(write(c.master, reply.data(), reply.size()), ssize_t(reply.size()));
  ASSERT_TRUE(read_until(c.master, got, "HELLO")) << got;
  ASSERT_TRUE(read_until(c.master, got, "m=0;")) << "no kitty image";
  ASSERT_TRUE(read_until(c.master, got, "\x1b\\", 3000, got.find("m=0;")));
  const size_t first = got.find("\x1b_Ga=T,f=100,i=1,p=1,q=2,C=1,c=80,r=30,");
  ASSERT_NE(first, std::string::npos) << "640x480 over 80x30 cells of 8x16";
  EXPECT_NE(got.rfind("\x1b[1;1H", first), std::string::npos) << "placed at the top-left cell";
  EXPECT_EQ(got.find("\x1bP"), std::string::npos) << "no sixel";
  std::string png;
  size_t end = 0;
  ASSERT_TRUE(kitty_image(got, first, png, end));
  int w = 0, h = 0;
  std::vector<uint32_t> rgb = png_pixels(png, w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  size_t wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool red = y >= 200 && y < 260 && x >= 100 && x < 300;
      wrong += rgb[size_t(y) * 640 + x] != term::kPcRgb[red ? 4 : 1];
    }
  EXPECT_EQ(wrong, 0u);
  // The typed x moved the child on: the old image goes, the new one has the
  // yellow pixel.
  ASSERT_TRUE(read_until(c.master, got, "\x1b_Ga=d,d=I,i=1,q=2\x1b\\", 3000, end));
  const size_t second = got.find("\x1b_Ga=T", end);
  ASSERT_TRUE(read_until(c.master, got, "m=0;", 3000, second));
  ASSERT_TRUE(read_until(c.master, got, "\x1b\\", 3000, got.find("m=0;", second)));
  ASSERT_TRUE(kitty_image(got, second, png, end));
  rgb = png_pixels(png, w, h);
  ASSERT_EQ(rgb.size(), size_t(640 * 480));
  EXPECT_EQ(rgb[size_t(300) * 640 + 320], term::kPcRgb[14]);
  // Back to text: the image is taken off and the page drawn again.
  got.clear();
  ASSERT_EQ(write(c.master, "y", 1), 1);
  ASSERT_TRUE(read_until(c.master, got, "HELLO")) << got;
  EXPECT_NE(got.find("\x1b_Ga=d,d=I,i=1,q=2\x1b\\"), std::string::npos);
  EXPECT_NE(got.find("\x1b[2J"), std::string::npos);
  ASSERT_EQ(write(c.master, "z", 1), 1);
  EXPECT_EQ(c.wait_exit(), 'x');
}
#endif

TEST(TermGfx, AForcedFormWinsOverTheTerminalsAnswer) {
  struct Case {
    const char* forced;
    const char* reply;  // null: silent, or no query is sent
    bool asks;          // the queries are sent
    const char* want;   // what the picture is sent as
    const char* never;
  } cases[] = {
      {"braille", nullptr, false, "\xe2\x96\x88", "\x1bP"},
      {"BLOCKS", nullptr, false, "\xe2\x96\x80", "\x1bP"},
      {"sixel", "\x1b[?62;22c", true, "\x1bP0;1;0q", "\xe2\x96\x88"},
      {"kitty", nullptr, true, "\x1b_Ga=T,f=100", "\x1bP"},
      {"", "\x1b[?62;4;22c\x1b_Gi=31;OK\x1b\\", true, "\x1bP0;1;0q", "\x1b_Ga=T"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("TAVO_TERMGFX=") + k.forced);
    if (std::strcmp(k.forced, "sixel") == 0 && !term::sixel_built()) continue;
    if (std::strcmp(k.forced, "kitty") == 0 && !pc::png_built()) continue;
    if (!*k.forced && !term::sixel_built()) continue;
    g_termgfx = k.forced;
    Child c = start_child(31, 80, 640, 31 * 16);
    g_termgfx = nullptr;
    ASSERT_GT(c.pid, 0);
    std::string got;
    if (k.asks) {
      ASSERT_TRUE(read_until(c.master, got, term::kTerminalQuery)) << got;
      got.erase(0, got.find(term::kTerminalQuery) + std::strlen(term::kTerminalQuery));
      if (k.reply) {
        ASSERT_GT(write(c.master, k.reply, std::strlen(k.reply)), 0);
      }
    }
    EXPECT_TRUE(read_until(c.master, got, k.want, 2000)) << got.substr(0, 400);
    EXPECT_EQ(got.find(k.never), std::string::npos);
    if (!k.asks) {
      EXPECT_EQ(got.find("\x1b[c"), std::string::npos) << "no query";
    }
  }
}

// The whole program on a sixel terminal: the start-up picture (mode 4)
// comes as sixel, stays until a key although the terminal's replies came
// in, and the menu is drawn in full after it.
TEST(SixelPty, ProgramShowsTheSplashAsSixel) {
  if (!term::sixel_built()) GTEST_SKIP() << "built without libsixel";
  if (!fs::exists(TAVO_EXE)) GTEST_SKIP() << "tavo is not built";
  char tmpl[] = "/tmp/tavo_sixel_XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  fs::copy(TAVO_INSTALL_TREE, dir, fs::copy_options::recursive);
  Child c = ptytest::start_program(dir, 80 * 10, 25 * 20);
  std::string got;
  ASSERT_TRUE(read_until(c.master, got, term::kTerminalQuery)) << got;
  got.erase(0, got.find(term::kTerminalQuery) + std::strlen(term::kTerminalQuery));
  const std::string reply = "\x1b[?63;1;2;4;6;9;15;22c";
  ASSERT_EQ(write(c.master, reply.data(), reply.size()), ssize_t(reply.size()));
  ASSERT_TRUE(read_until(c.master, got, "\x1b\\")) << "no sixel splash";
  // 24 rows of 20 pixels: 640x480 fits exactly.
  EXPECT_NE(got.find("\x1bP0;1;0q\"1;1;640;480"), std::string::npos);
  EXPECT_EQ(got.find("\xe2\x96\x80"), std::string::npos);
  read_for(c.master, got, 300);
  EXPECT_EQ(got.find("Data"), std::string::npos) << "the splash went without a key";
  // Nothing is drawn over the picture while it is shown.
  const std::string after = got.substr(got.find("\x1b\\") + 2);
  EXPECT_EQ(after.find_first_not_of(std::string("\x1b[?25l", 6)), std::string::npos)
      << "cells sent over the picture";
  got.clear();
  ASSERT_EQ(write(c.master, "\r", 1), 1);
  EXPECT_TRUE(read_until(c.master, got, "Data")) << got.substr(0, 2000);
  EXPECT_NE(got.find("\x1b[2J"), std::string::npos) << "the picture is cleared";
  kill(c.pid, SIGTERM);
  c.wait_exit();
  fs::remove_all(dir);
}

}  // namespace

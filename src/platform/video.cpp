// The emulated video hardware: text page, BIOS mode, cursor, CGA memory and
// the graphics library's framebuffer hook.
#include "platform/video.h"

#include <cstring>

#include "platform/bgi/bgi_internal.h"
#include "platform/cga.h"
#include "platform/env.h"

namespace pc {
namespace {

// Holds the state of the emulated display in one object, which vid() builds on first use and the
// functions below read and change. A mode set resets the text page, cursor and recorded CGA texts
// together; mode and cursor changes bump the generation counter. Graphics frames are not stored
// here but fetched through the registered source on request.
struct Video {
  uint8_t page[4096];
  uint8_t cga[kCgaBytes];
  int mode = 3;
  int cur_row = 0, cur_col = 0;
  int shape_start = 6, shape_end = 7;
  uint64_t generation = 1;
  GraphicsFrameSource frame_source = nullptr;

  // The mode must be set before normal_shape, which picks the cursor lines by it.
  Video() {
    mode = env().mono ? 7 : 3;
    normal_shape();
    clear_page();
    std::memset(cga, 0, sizeof cga);
  }
  void normal_shape() {
    if (mode == 7) { shape_start = 11; shape_end = 12; }
    else { shape_start = 6; shape_end = 7; }
  }
  void clear_page() {
    for (int i = 0; i < kPageBytes; i += 2) {
      page[i] = ' ';
      page[i + 1] = 0x07;
    }
    std::memset(page + kPageBytes, 0, sizeof page - kPageBytes);
  }
};

Video& vid() {
  static Video v;
  return v;
}

bool text_mode_number(int mode) { return mode == 0 || mode == 1 || mode == 2 || mode == 3 || mode == 7; }

// What cga_text wrote since the last mode set.
std::vector<BgiText>& cga_texts() {
  static std::vector<BgiText> texts;
  return texts;
}

}  // namespace

const uint32_t kCgaPalette[4] = {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF};

uint8_t* text_page() { return vid().page; }

int video_mode() { return vid().mode; }

bool mono_adapter() { return env().mono; }

void set_video_mode(int mode) {
  Video& v = vid();
  // A text mode on the monochrome adapter is mode 7; the colour adapter has
  // no mode 7.
  if (text_mode_number(mode)) mode = mono_adapter() ? 7 : (mode == 7 ? 3 : mode);
  v.mode = mode;
  // As the BIOS does, a mode set clears the video memory and homes the cursor.
  v.clear_page();
  if (mode == 4) std::memset(v.cga, 0, sizeof v.cga);
  cga_texts().clear();
  v.cur_row = v.cur_col = 0;
  // Depends on v.mode, so it must follow the assignment above.
  v.normal_shape();
  ++v.generation;
}

bool is_text_mode() { return text_mode_number(vid().mode); }

uint8_t* cga_memory() { return vid().cga; }

const std::vector<BgiText>& cga_text_layer() { return cga_texts(); }

void cga_text(uint8_t* mem, int x, int y, const char* text, int colour) {
  const int n = static_cast<int>(std::strlen(text));
  // Records the text with its inclusive box beside the pixels: two characters at x = 10 end at 10
  // + 16 - 1 = 25.
  if (n > 0) cga_texts().push_back(BgiText{text, x, y, x + 8 * n - 1, y + 7, CENTER_TEXT, colour & 3, false});
  // Clear glyph bits are drawn as colour 0, so each 8x8 cell overwrites what was behind it.
  for (; *text; ++text, x += 8) {
    const unsigned char* glyph = bgi::font8x8[static_cast<unsigned char>(*text)];
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) set_cga_pixel(mem, x + c, y + r, (glyph[r] & (0x80 >> c)) ? colour : 0);
  }
}

void set_cursor(int row, int col) {
  Video& v = vid();
  // Out-of-range positions are clamped, so row 30 becomes 24.
  v.cur_row = row < 0 ? 0 : (row >= kRows ? kRows - 1 : row);
  v.cur_col = col < 0 ? 0 : (col >= kCols ? kCols - 1 : col);
  ++v.generation;
}

// The values are stored unclamped, because bit 0x20 of start must survive for cursor_visible.
void set_cursor_shape(int start, int end) {
  Video& v = vid();
  v.shape_start = start;
  v.shape_end = end;
  ++v.generation;
}

void get_cursor(int& row, int& col) {
  row = vid().cur_row;
  col = vid().cur_col;
}

void get_cursor_shape(int& start, int& end) {
  start = vid().shape_start;
  end = vid().shape_end;
}

bool cursor_visible() { return (vid().shape_start & 0x20) == 0; }

uint64_t video_generation() { return vid().generation; }

void set_graphics_frame_source(GraphicsFrameSource src) { vid().frame_source = src; }

// Asks the source anew on each call; the result is null while none is registered, so callers must
// test it.
const GraphicsFrame* graphics_frame() {
  return vid().frame_source ? vid().frame_source() : nullptr;
}

}  // namespace pc

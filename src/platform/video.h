// The PC's video hardware as the system sees it: one 80x25 text page of
// character/attribute cells, the cursor, the BIOS video mode, the CGA
// mode-4 memory used by the splash picture, and the hook through which the
// graphics library exposes its framebuffer to the front ends.
#pragma once
#include <cstdint>

namespace pc {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kPageBytes = kRows * kCols * 2;  // 4000
constexpr int kCgaBytes = 16384;

// The visible text page (kPageBytes bytes, followed by 96 spare bytes so a
// 4096-byte copy of it stays inside the block). Cell (r, c), both from 0, is
// at byte r*160 + c*2: character, then attribute.
uint8_t* text_page();

// BIOS video mode: 3 colour text, 7 mono text, 4 CGA 320x200x4, or the
// graphics mode the graphics library set (any other value).
int video_mode();
void set_video_mode(int mode);
bool is_text_mode();

// Mode-4 video memory (two interleaved banks, 2 bits a pixel).
uint8_t* cga_memory();

// Cursor of page 0, row and column from 0; shape as BIOS start/end scan
// lines (start bit 0x20 hides it).
void set_cursor(int row, int col);
void set_cursor_shape(int start, int end);
void get_cursor(int& row, int& col);
void get_cursor_shape(int& start, int& end);
bool cursor_visible();

// True when the monochrome adapter is emulated (TAVO_MONO=1).
bool mono_adapter();

// Counter bumped by every write through the platform's mutators, so front
// ends can skip a present() when nothing changed. Direct writes into
// text_page() are found by the front ends' diff instead.
uint64_t video_generation();

// Graphics framebuffer of the graphics library: an indexed image with a
// 16-entry palette (0xRRGGBB). The library registers its source; front ends
// call graphics_frame() while !is_text_mode() and video_mode() != 4.
struct GraphicsFrame {
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;  // width*height palette indices
  uint32_t palette[16] = {};
};
using GraphicsFrameSource = const GraphicsFrame* (*)();
void set_graphics_frame_source(GraphicsFrameSource src);
const GraphicsFrame* graphics_frame();  // null when none registered

// The four colours of mode 4 as 0xRRGGBB (palette 1, high intensity:
// black, light cyan, light magenta, white).
extern const uint32_t kCgaPalette[4];

}  // namespace pc

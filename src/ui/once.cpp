// Video mode, display page and cursor services, and the fast routines that
// write, read and colour runs of cells on the visible page. A run continues
// on the next row like the screen memory does and stops at the last cell.
#include <cstring>

#include "base/screen_state.h"
#include "platform/video.h"
#include "ui/screen.h"

namespace {

constexpr int kCells = 25 * 80;

int active_page = 0;

// Linear cell index of (row, col), or -1 when the start is off the screen.
int start_cell(int row, int col) {
  if (row < 1 || row > 25 || col < 1 || col > 80) return -1;
  return (row - 1) * 80 + (col - 1);
}

int adapter_attr(int attr) {
  return ADAPTER == 2 ? trcolor_ega_herc1(attr & 0xFF) : (attr & 0xFF);
}

void set_run_attr(int len, int row, int col, int attr) {
  int pos = start_cell(row, col);
  if (pos < 0 || len <= 0) return;
  unsigned char* page = visible_page();
  const auto a = static_cast<unsigned char>(adapter_attr(attr));
  for (int i = 0; i < len && pos < kCells; ++i, ++pos) page[pos * 2 + 1] = a;
}

bool mono() { return ADAPTER == 2 || get_video_mode() == 7; }

}  // namespace

void set_video_mode(int mode) { pc::set_video_mode(mode); }

int get_video_mode() { return pc::video_mode(); }

int get_current_page() { return ADAPTER == 2 ? 0 : active_page; }

void set_current_page(int page) { active_page = page; }

void set_cursor(int row, int col) {
  pc::set_cursor(row - 1, col - 1);
  restore_cursor();
}

void hide_cursor() { pc::set_cursor_shape(0x20, 0); }

void restore_cursor() {
  if (mono()) pc::set_cursor_shape(11, 12);
  else pc::set_cursor_shape(6, 7);
}

void set_big_cursor() {
  if (mono()) pc::set_cursor_shape(0, 12);
  else pc::set_cursor_shape(0, 7);
}

void fastWrite(const char* text, int row, int col, int attr) {
  if (!text) return;
  set_run_attr(static_cast<int>(std::strlen(text)), row, col, attr);
  d_write(visible_page(), text, row, col);
}

void fastWriteWindow(const char* text, int row, int col, int attr) { fastWrite(text, row, col, attr); }

void fastText(const char* text, int row, int col) { d_write(visible_page(), text, row, col); }

void fastRead(int len, int row, int col, char* dst) {
  if (!dst || len <= 0) return;
  int pos = start_cell(row, col);
  const unsigned char* page = visible_page();
  for (int i = 0; i < len; ++i) {
    bool on = pos >= 0 && pos + i < kCells;
    dst[i] = on ? static_cast<char>(page[(pos + i) * 2]) : ' ';
  }
}

void changeAttribute(int len, int row, int col, int attr) { set_run_attr(len, row, col, attr); }

void moveScreen(int save, unsigned char* buffer, int row, int col, int len) {
  int pos = start_cell(row, col);
  if (!buffer || pos < 0 || len <= 0) return;
  if (len > kCells - pos) len = kCells - pos;
  unsigned char* page = visible_page() + pos * 2;
  if (save) std::memcpy(buffer, page, static_cast<size_t>(len) * 2);
  else std::memcpy(page, buffer, static_cast<size_t>(len) * 2);
}

// The terminal front end.
#include "frontends/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontends/terminal/braille.h"
#include "frontends/terminal/image.h"
#include "frontends/terminal/tty.h"
#include "platform/cga.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/env.h"
#include "platform/keyboard.h"
#include "platform/png.h"
#include "platform/video.h"

namespace term {
namespace {

constexpr char kTooSmall[] = "Please enlarge the terminal to at least 80x25";
// How long the terminal has to answer the queries at start.
constexpr int kAnswerMs = 200;

void write_all(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t w = write(fd, s.data() + off, s.size() - off);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;
    }
    off += size_t(w);
  }
}

// Whether tmux lets escape sequences through to the terminal outside.
bool tmux_passthrough_allowed() {
  FILE* p = popen("tmux show-options -gqv allow-passthrough 2>/dev/null", "r");
  if (!p) return false;
  char buf[32] = {};
  const size_t n = std::fread(buf, 1, sizeof buf - 1, p);
  pclose(p);
  const std::string v(buf, n);
  return v.rfind("on", 0) == 0 || v.rfind("all", 0) == 0;
}

}  // namespace

Pictures choose_pictures(const std::string& forced, const TerminalAnswers& a, bool in_tmux,
                         bool passthrough) {
  if (forced == "blocks") return Pictures::kBlocks;
  if (forced == "braille") return Pictures::kBraille;
  if (forced == "sixel") return sixel_built() ? Pictures::kSixel : Pictures::kBraille;
  if (forced == "kitty") return pc::png_built() ? Pictures::kKitty : Pictures::kBraille;
  if (a.sixel && sixel_built()) return Pictures::kSixel;
  if (a.kitty && pc::png_built() && (!in_tmux || passthrough)) return Pictures::kKitty;
  return Pictures::kBraille;
}

TerminalFrontEnd::TerminalFrontEnd(int in_fd, int out_fd)
    : in_(in_fd), out_(out_fd), writer_(bytes_, pc::env().truecolor) {}

TerminalFrontEnd::~TerminalFrontEnd() {
  if (started_) tty_leave();
}

bool TerminalFrontEnd::start() {
  if (!tty_enter(in_, out_)) return false;
  started_ = true;
  const std::string& forced = pc::env().termgfx;
  const char* tmux_env = std::getenv("TMUX");
  const bool in_tmux = tmux_env && *tmux_env;
  const bool characters = forced == "braille" || forced == "blocks";
  // tmux answers the queries itself; its passthrough reaches the terminal
  // outside only when allowed.
  bool passthrough = false;
  if (in_tmux && (forced.empty() || forced == "kitty"))
    passthrough = forced == "kitty" || tmux_passthrough_allowed();
  if (!characters && (sixel_built() || pc::png_built())) {
    // Keys typed before the replies came are kept; the replies are not keys.
    std::string typed;
    answers_ = ask_terminal(in_, out_, kAnswerMs, typed, passthrough);
    if (!typed.empty()) {
      std::vector<DecodedKey> keys;
      decoder_.feed(typed, keys);
      deliver(keys);
      if (decoder_.pending()) pending_since_ = pc::monotonic_ms();
    }
  }
  pictures_ = choose_pictures(forced, answers_, in_tmux, passthrough);
  tmux_ = in_tmux && pictures_ == Pictures::kKitty;
  if (pictures_ == Pictures::kSixel) {
    encoder_ = std::make_unique<SixelEncoder>();
    // Forced on a terminal that did not say its cell size: a common one.
    if (!answers_.sixel && answers_.cell_w <= 0) {
      answers_.cell_w = 8;
      answers_.cell_h = 16;
    }
  }
  rows_ = cols_ = 0;
  check_size();
  return true;
}

void TerminalFrontEnd::check_size() {
  int r = 25, c = 80;
  if (!tty_size(out_, r, c)) {
    r = 25;
    c = 80;
  }
  // A sixel picture is placed in pixels: it needs the size of a cell.
  int cw = answers_.cell_w, ch = answers_.cell_h, pw = 0, ph = 0;
  if (tty_pixels(out_, pw, ph)) {
    cw = pw / c;
    ch = ph / r;
  }
  sixel_ = encoder_ && cw > 0 && ch > 0;
  if (r == rows_ && c == cols_ && cw == cell_w_ && ch == cell_h_) return;
  cell_w_ = cw;
  cell_h_ = ch;
  rows_ = r;
  cols_ = c;
  sixel_shown_ = false;  // the clear below takes the picture off
  if (encoder_) encoder_->reset();
  if (kitty_shown_) bytes_ += kitty_.remove(tmux_);
  kitty_shown_ = false;
  too_small_ = r < pc::kRows || c < pc::kCols;
  display_.resize(too_small_ ? r : pc::kRows, too_small_ ? c : pc::kCols);
  writer_.set_origin(too_small_ ? 0 : (r - pc::kRows) / 2, too_small_ ? 0 : (c - pc::kCols) / 2);
  writer_.forget_colours();
  bytes_ += "\x1b[0m\x1b[2J";
  shown_mode_ = -1;
  shown_page_.clear();
  shown_picture_.clear();
  cursor_row_ = -1;
}

void TerminalFrontEnd::compose_too_small() {
  Cell blank;
  display_.fill(blank);
  const int len = int(sizeof kTooSmall - 1);
  const int row = display_.rows() / 2;
  const int start = len >= display_.cols() ? 0 : (display_.cols() - len) / 2;
  for (int i = 0; i < len && start + i < display_.cols(); ++i) {
    Cell c;
    c.ch = char32_t(uint8_t(kTooSmall[i]));
    c.fg = 15;
    display_.set(row, start + i, c);
  }
}

void TerminalFrontEnd::compose_text() {
  const uint8_t* page = pc::text_page();
  const bool mono = pc::video_mode() == 7;
  const char32_t* cp = pc::active_codepage();
  if (shown_page_.size() != size_t(pc::kPageBytes)) {
    shown_page_.assign(pc::kPageBytes, 0);
    for (int i = 0; i < pc::kPageBytes; i += 2) {
      display_.set(i / 160, (i % 160) / 2, attr_cell(cp[page[i]], page[i + 1], mono));
      shown_page_[i] = page[i];
      shown_page_[i + 1] = page[i + 1];
    }
    return;
  }
  for (int i = 0; i < pc::kPageBytes; i += 2) {
    if (page[i] == shown_page_[i] && page[i + 1] == shown_page_[i + 1]) continue;
    shown_page_[i] = page[i];
    shown_page_[i + 1] = page[i + 1];
    display_.set(i / 160, (i % 160) / 2, attr_cell(cp[page[i]], page[i + 1], mono));
  }
}

bool TerminalFrontEnd::compose_sixel(const uint8_t* pixels, int width, int height,
                                     const uint32_t palette[16]) {
  const PicturePlace place = place_picture(rows_, cols_, cell_w_, cell_h_);
  if (place.width == 0) return false;
  if (!sixel_shown_ || !(place == sixel_place_)) {
    // A black terminal around the picture.
    bytes_ += "\x1b[0;40m\x1b[2J";
    writer_.forget_colours();
    encoder_->reset();
    sixel_shown_ = true;
    sixel_place_ = place;
  }
  scale_indexed(pixels, width, height, place.width, place.height, scaled_);
  std::string image;
  const int bands = encoder_->encode(scaled_.data(), place.width, place.height, palette, image);
  if (bands < 0) {
    // The library failed: half blocks from now on.
    sixel_ = false;
    encoder_.reset();
    return false;
  }
  if (bands > 0) {
    bytes_ += "\x1b[" + std::to_string(place.row + 1) + ";" + std::to_string(place.col + 1) + "H";
    bytes_ += image;
  }
  return true;
}

void TerminalFrontEnd::drop_sixel() {
  if (!sixel_shown_) return;
  sixel_shown_ = false;
  if (encoder_) encoder_->reset();
  // Clearing takes the picture off; every cell is then sent again.
  bytes_ += "\x1b[0m\x1b[2J";
  writer_.forget_colours();
  display_.invalidate();
  cursor_row_ = -1;
}

void TerminalFrontEnd::compose_picture() {
  // The picture as palette indices and its colours.
  std::vector<uint8_t> cga;
  uint32_t cga_palette[16] = {};
  const uint8_t* idx = nullptr;
  const uint32_t* pal = nullptr;
  int w = 0, h = 0;
  if (pc::video_mode() == 4) {
    const uint8_t* mem = pc::cga_memory();
    if (shown_picture_.size() == size_t(pc::kCgaBytes) &&
        std::memcmp(shown_picture_.data(), mem, pc::kCgaBytes) == 0)
      return;
    shown_picture_.assign(mem, mem + pc::kCgaBytes);
    w = pc::kCgaWidth;
    h = pc::kCgaHeight;
    cga.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) cga[size_t(y) * w + x] = uint8_t(pc::cga_pixel(mem, x, y));
    std::memcpy(cga_palette, pc::kCgaPalette, sizeof pc::kCgaPalette);
    idx = cga.data();
    pal = cga_palette;
  } else if (const pc::GraphicsFrame* f = pc::graphics_frame(); f && f->pixels) {
    const size_t n = size_t(f->width) * f->height;
    if (shown_picture_.size() == n + 64 &&
        std::memcmp(shown_picture_.data(), f->pixels, n) == 0 &&
        std::memcmp(shown_picture_.data() + n, f->palette, 64) == 0)
      return;
    shown_picture_.assign(f->pixels, f->pixels + n);
    const uint8_t* pal_bytes = reinterpret_cast<const uint8_t*>(f->palette);
    shown_picture_.insert(shown_picture_.end(), pal_bytes, pal_bytes + 64);
    w = f->width;
    h = f->height;
    idx = f->pixels;
    pal = f->palette;
  } else {
    if (!shown_picture_.empty() || shown_mode_ == pc::video_mode()) return;
  }
  if (!idx) {
    // A graphics mode without a picture: a blank terminal.
    drop_sixel();
    drop_kitty();
    if (display_.rows() != rows_ || display_.cols() != cols_) {
      display_.resize(rows_, cols_);
      writer_.set_origin(0, 0);
    }
    Cell blank;
    blank.bg = 0;
    display_.fill(blank);
    return;
  }
  if (pictures_ == Pictures::kSixel && sixel_ && compose_sixel(idx, w, h, pal)) return;
  drop_sixel();
  if (pictures_ == Pictures::kKitty && compose_kitty(idx, w, h, pal)) return;
  drop_kitty();
  compose_characters(idx, w, h, pal, !cga.empty());
}

void TerminalFrontEnd::compose_characters(const uint8_t* idx, int w, int h, const uint32_t pal[16],
                                          bool cga) {
  // A picture uses the whole terminal.
  if (display_.rows() != rows_ || display_.cols() != cols_) {
    display_.resize(rows_, cols_);
    writer_.set_origin(0, 0);
  }
  const bool truecolor = pc::env().truecolor;
  // The graphics library's text is shown as characters.
  // The start-up picture's texts are 8x8 characters: too small for half
  // blocks, so they are shown as characters too.
  const std::vector<BgiText>& texts = cga ? pc::cga_text_layer() : bgi_text_layer(&hidden_);
  if (cga) hidden_.clear();
  // The start-up picture reads best in half blocks, unless Braille is asked.
  const bool blocks = pictures_ == Pictures::kBlocks || (cga && pc::env().termgfx != "braille");
  CellGrid grid;
  if (blocks) {
    std::vector<uint32_t> rgb(size_t(w) * h);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = pal[idx[i] & 15];
    for (uint32_t i : hidden_)
      if (i < rgb.size()) rgb[i] = pal[0];
    grid = draw_image(display_, w, h, rgb, truecolor);
  } else {
    grid = braille_grid(rows_, cols_);
    draw_braille(display_, grid, idx, w, h, pal, truecolor, hidden_);
  }
  draw_text_layer(display_, grid, w, h, texts, pal, truecolor, pc::active_codepage());
}

bool TerminalFrontEnd::compose_kitty(const uint8_t* pixels, int width, int height,
                                     const uint32_t palette[16]) {
  // Over the cells the picture takes; with the cell size unknown, cells
  // twice as tall as wide are assumed.
  PicturePlace place = place_picture(rows_, cols_, cell_w_, cell_h_);
  int cols, rows;
  if (place.width > 0) {
    cols = (place.width + cell_w_ - 1) / cell_w_;
    rows = (place.height + cell_h_ - 1) / cell_h_;
  } else {
    cols = std::min(cols_, (rows_ - 1) * 8 / 3);
    rows = cols * 3 / 8;
    place.row = std::max(0, (rows_ - 1 - rows) / 2);
    place.col = std::max(0, (cols_ - cols) / 2);
    place.width = cols;
    place.height = rows;
  }
  if (cols <= 0 || rows <= 0) return false;
  std::string image;
  if (!kitty_shown_ || !(place == kitty_place_)) {
    bytes_ += kitty_.remove(tmux_);
    bytes_ += "\x1b[0;40m\x1b[2J";
    writer_.forget_colours();
    kitty_.reset();
  }
  const size_t before = bytes_.size();
  bytes_ += "\x1b[" + std::to_string(place.row + 1) + ";" + std::to_string(place.col + 1) + "H";
  if (!kitty_.encode(pixels, width, height, palette, cols, rows, tmux_, image)) {
    bytes_.resize(before);
    pictures_ = Pictures::kBraille;
    return false;
  }
  if (image.empty()) bytes_.resize(before);
  else bytes_ += image;
  kitty_shown_ = true;
  kitty_place_ = place;
  return true;
}

void TerminalFrontEnd::drop_kitty() {
  if (!kitty_shown_) return;
  kitty_shown_ = false;
  bytes_ += kitty_.remove(tmux_);
  bytes_ += "\x1b[0m\x1b[2J";
  writer_.forget_colours();
  display_.invalidate();
  cursor_row_ = -1;
}

void TerminalFrontEnd::compose() {
  const int mode = pc::video_mode();
  if (too_small_) {
    drop_sixel();
    drop_kitty();
    compose_too_small();
  } else if (pc::is_text_mode()) {
    drop_sixel();
    drop_kitty();
    if (display_.rows() != pc::kRows || display_.cols() != pc::kCols || shown_mode_ != mode) {
      if (display_.rows() != pc::kRows || display_.cols() != pc::kCols) {
        display_.resize(pc::kRows, pc::kCols);
        writer_.set_origin((rows_ - pc::kRows) / 2, (cols_ - pc::kCols) / 2);
        bytes_ += "\x1b[0m\x1b[2J";
        writer_.forget_colours();
      }
      shown_page_.clear();
    }
    compose_text();
    shown_picture_.clear();
  } else {
    if (shown_mode_ != mode) shown_picture_.clear();
    compose_picture();
    shown_page_.clear();
  }
  shown_mode_ = mode;
}

void TerminalFrontEnd::send() {
  bool show_cursor = !too_small_ && pc::is_text_mode() && pc::cursor_visible();
  // Hide the cursor while cells are drawn, so it does not flicker across.
  if (cursor_shown_) {
    bytes_ += "\x1b[?25l";
    cursor_shown_ = false;
  }
  size_t before = bytes_.size();
  // A sixel picture covers the cells; they are sent again when it goes.
  if (!sixel_shown_ && !kitty_shown_) display_.flush(writer_);
  bool drew = bytes_.size() != before;
  if (show_cursor) {
    int r, c, start, end;
    pc::get_cursor(r, c);
    pc::get_cursor_shape(start, end);
    int block = (start & 0x1F) <= 1 ? 1 : 0;
    if (drew || r != cursor_row_ || c != cursor_col_) {
      writer_.move(r, c);
      cursor_row_ = r;
      cursor_col_ = c;
    }
    if (block != cursor_block_) {
      bytes_ += block ? "\x1b[2 q" : "\x1b[4 q";
      cursor_block_ = block;
    }
    bytes_ += "\x1b[?25h";
    cursor_shown_ = true;
  }
  if (!bytes_.empty()) {
    write_all(out_, bytes_);
    bytes_.clear();
  }
}

void TerminalFrontEnd::present() {
  if (!started_) return;
  if (take_resize()) check_size();
  compose();
  send();
}

void TerminalFrontEnd::deliver(std::vector<DecodedKey>& keys) {
  // Ctrl-Z is the terminal's own key: it stops the program for the shell.
  constexpr uint16_t kCtrlZ = 0x2C1A;
  for (const DecodedKey& k : keys) {
    if (k.code == kCtrlZ) stop_for_shell();
    else pc::push_key(k.code, k.shift);
  }
  keys.clear();
}

// The terminal goes back to the shell as it was and the program stops
// until the shell continues it (fg); then the screen is drawn again whole.
void TerminalFrontEnd::stop_for_shell() {
  suspend();
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  resume();
}

// The terminal is gone (end of input, an I/O error, a closed pane):
// nothing can be typed any more, so waiting for a key would never end.
[[noreturn]] void TerminalFrontEnd::terminal_gone() {
  tty_leave();
  std::exit(1);
}

bool TerminalFrontEnd::read_input() {
  char buf[512];
  ssize_t n = read(in_, buf, sizeof buf);
  if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) terminal_gone();
  if (n <= 0) return false;
  std::vector<DecodedKey> keys;
  decoder_.feed(std::string_view(buf, size_t(n)), keys);
  deliver(keys);
  if (decoder_.pending()) pending_since_ = pc::monotonic_ms();
  return true;
}

void TerminalFrontEnd::poll_input() {
  if (!started_) return;
  for (;;) {
    pollfd p{in_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
    if (!read_input()) break;
  }
  if (decoder_.pending() && pc::monotonic_ms() - pending_since_ >= pc::env().esc_ms) {
    std::vector<DecodedKey> keys;
    decoder_.timeout(keys);
    deliver(keys);
  }
}

bool TerminalFrontEnd::wait_input(int timeout_ms) {
  // Every way out of this loop blocks first or ends the program: a read of
  // a key must never turn into a spin.
  if (!started_) terminal_gone();  // the terminal could not be taken back
  const int64_t deadline = timeout_ms < 0 ? -1 : pc::monotonic_ms() + timeout_ms;
  for (;;) {
    if (pc::queued_keys() > 0) return true;
    int64_t now = pc::monotonic_ms();
    int wait = -1;
    if (deadline >= 0) {
      if (now >= deadline) return false;
      wait = int(deadline - now);
    }
    if (decoder_.pending()) {
      int esc_left = int(pending_since_ + pc::env().esc_ms - now);
      if (esc_left < 0) esc_left = 0;
      if (wait < 0 || esc_left < wait) wait = esc_left;
    }
    pollfd p[2] = {{in_, POLLIN, 0}, {resize_fd(), POLLIN, 0}};
    int rc = poll(p, resize_fd() >= 0 ? 2 : 1, wait);
    if (rc < 0 && errno != EINTR && errno != EAGAIN) terminal_gone();
    if (rc > 0 && (p[0].revents & POLLNVAL)) terminal_gone();
    if (rc > 0 && (p[1].revents & POLLIN)) present();
    if (rc > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      read_input();
      continue;
    }
    if (decoder_.pending() && pc::monotonic_ms() - pending_since_ >= pc::env().esc_ms) {
      std::vector<DecodedKey> keys;
      decoder_.timeout(keys);
      deliver(keys);
    }
  }
}

void TerminalFrontEnd::tone(int, int) {
  // The bell stands for the speaker; a melody rings it once.
  int64_t now = pc::monotonic_ms();
  if (now - last_bell_ < 250) return;
  last_bell_ = now;
  if (started_) write_all(out_, "\a");
}

void TerminalFrontEnd::suspend() {
  if (!started_) return;
  tty_leave();
  started_ = false;
}

void TerminalFrontEnd::resume() {
  if (started_) return;
  if (!tty_enter(in_, out_)) terminal_gone();
  started_ = true;
  rows_ = cols_ = 0;
  check_size();
  display_.invalidate();
  writer_.forget_colours();
  cursor_shown_ = false;
  cursor_row_ = cursor_block_ = -1;
  present();
}

}  // namespace term

pc::FrontEnd* make_terminal_frontend() {
  // The screen goes to a duplicate of standard output, so that what the
  // program prints on standard output while the screen is up can be held
  // back and shown after the terminal is restored.
  int screen = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (screen < 0) screen = 1;
  auto* fe = new term::TerminalFrontEnd(0, screen);
  if (!fe->start()) {
    delete fe;
    return nullptr;
  }
  return fe;
}

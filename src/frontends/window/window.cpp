// SDL2 window front end.
#include "frontends/window/window.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/window/psf.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/keyboard.h"
#include "platform/keynames.h"
#include "platform/video.h"

namespace pc {
namespace {

// The 16 colours of the PC text modes.
constexpr uint32_t kTextPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

constexpr int kCellW = 8, kCellH = 16;
constexpr int kTextW = kCols * kCellW, kTextH = kRows * kCellH;
constexpr int kAudioRate = 44100;

struct NamedSdlKey {
  SDL_Keycode sym;
  const char* name;
};
// SDL keys that are PC named keys (keypad keys count as their grey twins).
constexpr NamedSdlKey kNamedKeys[] = {
    {SDLK_RETURN, "Enter"}, {SDLK_KP_ENTER, "Enter"}, {SDLK_ESCAPE, "Esc"},
    {SDLK_TAB, "Tab"}, {SDLK_BACKSPACE, "Backspace"}, {SDLK_UP, "Up"}, {SDLK_DOWN, "Down"},
    {SDLK_LEFT, "Left"}, {SDLK_RIGHT, "Right"}, {SDLK_HOME, "Home"}, {SDLK_END, "End"},
    {SDLK_PAGEUP, "PgUp"}, {SDLK_PAGEDOWN, "PgDn"}, {SDLK_INSERT, "Ins"},
    {SDLK_DELETE, "Del"}, {SDLK_F1, "F1"}, {SDLK_F2, "F2"}, {SDLK_F3, "F3"},
    {SDLK_F4, "F4"}, {SDLK_F5, "F5"}, {SDLK_F6, "F6"}, {SDLK_F7, "F7"}, {SDLK_F8, "F8"},
    {SDLK_F9, "F9"}, {SDLK_F10, "F10"}, {SDLK_F11, "F11"}, {SDLK_F12, "F12"},
};

int mods_of(Uint16 m) {
  int mods = 0;
  if (m & KMOD_SHIFT) mods |= kModShift;
  if (m & KMOD_CTRL) mods |= kModCtrl;
  if (m & (KMOD_ALT | KMOD_MODE)) mods |= kModAlt;
  return mods;
}

uint32_t argb(uint32_t rgb) { return 0xFF000000u | rgb; }

class WindowFrontEnd final : public FrontEnd {
 public:
  bool init() {
    // SIGINT and SIGTERM keep their default action (the program ends, as
    // in the terminal); SDL would turn them into a close of the window,
    // which asks the quit question and waits for an answer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      std::fprintf(stderr, "tavo: cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    if (!build_codepage_font(active_codepage(), font_)) {
      std::fprintf(stderr, "tavo: no 8x16 console font found in /usr/share/consolefonts\n");
      return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    window_ = SDL_CreateWindow("TAVO", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kTextW * 2, kTextH * 2, SDL_WINDOW_RESIZABLE);
    if (!window_) {
      std::fprintf(stderr, "tavo: cannot open a window: %s\n", SDL_GetError());
      return false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      std::fprintf(stderr, "tavo: cannot draw in the window: %s\n", SDL_GetError());
      return false;
    }
    SDL_StartTextInput();
    open_audio();
    return true;
  }

  // The speaker. Without a sound device the audio libraries complain on
  // standard error; no device only means no tones, so standard error is
  // quiet while the device is looked for.
  void open_audio() {
    std::fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) dup2(null, 2);
    if (null >= 0) close(null);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{}, have{};
      want.freq = kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      if (audio_) SDL_PauseAudioDevice(audio_, 0);
    }
    std::fflush(stderr);
    if (saved >= 0) {
      dup2(saved, 2);
      close(saved);
    }
  }

  ~WindowFrontEnd() override {
    if (audio_) SDL_CloseAudioDevice(audio_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void present() override {
    if (draw()) SDL_RenderPresent(renderer_);
  }

  // Render the display into the back buffer; false when there is nothing
  // to show.
  bool draw() {
    int w = 0, h = 0;
    render(w, h);
    if (!w) return false;
    if (!texture_ || w != tex_w_ || h != tex_h_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, w, h);
      tex_w_ = w;
      tex_h_ = h;
    }
    SDL_UpdateTexture(texture_, nullptr, pixels_.data(), w * 4);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_Rect dst = placement(w, h);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    return true;
  }

  // Where a w x h picture goes in the window: the largest integer scale
  // that fits, centred.
  SDL_Rect placement(int w, int h) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    int scale = std::max(1, std::min(ow / w, oh / h));
    return SDL_Rect{(ow - w * scale) / 2, (oh - h * scale) / 2, w * scale, h * scale};
  }

  bool wait_input(int timeout_ms) override {
    int64_t deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    for (;;) {
      poll_input();
      if (queued_keys() > 0) return true;
      int wait = 100;
      if (deadline >= 0) {
        int64_t left = deadline - monotonic_ms();
        if (left <= 0) return false;
        wait = static_cast<int>(std::min<int64_t>(left, 100));
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, wait)) handle(e);
    }
  }

  void poll_input() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
  }

  void tone(int hz, int ms) override {
    if (!audio_ || hz <= 0 || ms <= 0) return;
    int n = kAudioRate * ms / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(n));
    double half = kAudioRate / (2.0 * hz);
    for (int i = 0; i < n; ++i)
      samples[i] = (static_cast<int>(i / half) & 1) ? 3000 : -3000;
    SDL_QueueAudio(audio_, samples.data(), static_cast<Uint32>(n * sizeof(int16_t)));
  }

  bool snapshot(std::vector<uint32_t>& out, int& w, int& h) {
    // Read the back buffer before it is presented (afterwards its content
    // is undefined).
    if (!draw()) return false;
    w = tex_w_;
    h = tex_h_;
    if (!w) return false;
    // The window may be scaled: read at its output size and sample back.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    std::vector<uint32_t> full(static_cast<size_t>(ow) * oh);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, full.data(), ow * 4) != 0)
      return false;
    SDL_Rect dst = placement(w, h);
    int scale = dst.w / w, offx = dst.x, offy = dst.y;
    out.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int px = std::clamp(offx + x * scale + scale / 2, 0, ow - 1);
        int py = std::clamp(offy + y * scale + scale / 2, 0, oh - 1);
        out[static_cast<size_t>(y) * w + x] = full[static_cast<size_t>(py) * ow + px];
      }
    SDL_RenderPresent(renderer_);
    return true;
  }

 private:
  void push(uint16_t code, int mods) {
    if (code) push_key(code, shift_bits(mods));
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        push(0x2D00, kModAlt);  // closing the window asks to quit, as Alt+X
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          present();
        break;
      case SDL_KEYDOWN: {
        int mods = mods_of(e.key.keysym.mod);
        set_shift_state(shift_bits(mods));
        SDL_Keycode sym = e.key.keysym.sym;
        if (sym == SDLK_v && (mods & kModCtrl) && (mods & kModShift)) {
          paste();
          return;
        }
        for (const auto& k : kNamedKeys) {
          if (k.sym != sym) continue;
          if (const NamedKey* nk = find_named_key(k.name)) push(named_key_code(*nk, mods), mods);
          return;
        }
        // Ctrl and Alt combinations of letters and digits come as key
        // presses; plain characters arrive as text input.
        if ((mods & (kModCtrl | kModAlt)) && sym < 128 && std::isalnum(static_cast<int>(sym)))
          push(char_key_code(static_cast<uint8_t>(sym), mods), mods);
        else if (sym == SDLK_SPACE && (mods & (kModCtrl | kModAlt)))
          push(char_key_code(' ', mods), mods);
        break;
      }
      case SDL_KEYUP:
        set_shift_state(shift_bits(mods_of(e.key.keysym.mod)));
        break;
      case SDL_TEXTINPUT:
        if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) break;
        type_text(e.text.text);
        break;
      default:
        break;
    }
  }

  // Every character of UTF-8 text as a typed key; control characters (line
  // ends of a paste) are not keys.
  void type_text(const char* text) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
      char32_t u = *p++;
      if (u >= 0x80) {  // decode the rest of a UTF-8 sequence
        int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : 1;
        u &= 0x3F >> extra;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i) u = (u << 6) | (*p++ & 0x3F);
      }
      if (u < 0x20 || u == 0x7F) continue;
      int byte = unicode_to_cp(u);
      if (byte >= 0) push(char_key_code(static_cast<uint8_t>(byte), 0), 0);
    }
  }

  // Ctrl+Shift+V: the clipboard's text, typed.
  void paste() {
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();
    if (!text) return;
    type_text(text);
    SDL_free(text);
  }

  // Draw the current display into pixels_; w and h get its size.
  void render(int& w, int& h) {
    int mode = video_mode();
    if (is_text_mode()) {
      w = kTextW;
      h = kTextH;
      render_text(mode == 7);
    } else if (mode == 4) {
      w = 320;
      h = 200;
      pixels_.resize(static_cast<size_t>(w) * h);
      const uint8_t* mem = cga_memory();
      for (int y = 0; y < 200; ++y) {
        const uint8_t* row = mem + (y & 1) * 8192 + (y >> 1) * 80;
        for (int x = 0; x < 320; ++x) {
          int v = (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
          pixels_[static_cast<size_t>(y) * w + x] = argb(kCgaPalette[v]);
        }
      }
    } else if (const GraphicsFrame* f = graphics_frame(); f && f->pixels) {
      w = f->width;
      h = f->height;
      pixels_.resize(static_cast<size_t>(w) * h);
      for (size_t i = 0; i < pixels_.size(); ++i) pixels_[i] = argb(f->palette[f->pixels[i] & 15]);
    } else {
      w = h = 0;
    }
  }

  void render_text(bool mono) {
    pixels_.resize(static_cast<size_t>(kTextW) * kTextH);
    const uint8_t* page = text_page();
    int crow, ccol, cs, ce;
    get_cursor(crow, ccol);
    get_cursor_shape(cs, ce);
    bool show_cursor = cursor_visible();
    int cell_lines = mono ? 14 : 8;  // scan lines of a cell on the real adapter
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        uint8_t ch = page[(r * kCols + c) * 2];
        uint8_t at = page[(r * kCols + c) * 2 + 1];
        int fg = at & 15, bg = (at >> 4) & 7;
        if (at & 0x80) bg += 8;  // blink shown as a bright background
        bool underline = false;
        if (mono) {  // mono: normal, bright, inverse, underline
          bool inverse = (at & 0x70) == 0x70 && (at & 0x07) == 0;
          underline = !inverse && (at & 0x07) == 1;
          fg = inverse ? 0 : ((at & 0x08) ? 15 : 7);
          bg = inverse ? 7 : 0;
          if ((at & 0x77) == 0x77) fg = bg = 7;
        }
        uint32_t fgc = argb(kTextPalette[fg]), bgc = argb(kTextPalette[bg]);
        for (int y = 0; y < kCellH; ++y) {
          uint8_t bits = font_.rows[ch][y];
          if (underline && y == kCellH - 2) bits = 0xFF;
          int line = y * cell_lines / kCellH;
          if (show_cursor && r == crow && c == ccol && line >= cs && line <= ce) bits = 0xFF;
          uint32_t* dst = &pixels_[static_cast<size_t>(r * kCellH + y) * kTextW + c * kCellW];
          for (int x = 0; x < kCellW; ++x) dst[x] = (bits & (0x80 >> x)) ? fgc : bgc;
        }
      }
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int tex_w_ = 0, tex_h_ = 0;
  SDL_AudioDeviceID audio_ = 0;
  CodePageFont font_;
  std::vector<uint32_t> pixels_;
};

}  // namespace

bool window_snapshot(FrontEnd* fe, std::vector<uint32_t>& pixels, int& width, int& height) {
  auto* w = dynamic_cast<WindowFrontEnd*>(fe);
  return w && w->snapshot(pixels, width, height);
}

uint32_t window_text_colour(int index) { return argb(kTextPalette[index & 15]); }

FrontEnd* make_window_frontend() {
  auto* fe = new WindowFrontEnd;
  if (!fe->init()) {
    delete fe;
    return nullptr;
  }
  return fe;
}

}  // namespace pc

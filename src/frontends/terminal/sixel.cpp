// Sixel support: the terminal's answers, picture placement and the
// band-diffing encoder on top of libsixel.
#include "frontends/terminal/sixel.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frontends/terminal/kitty.h"
#include "platform/clock.h"

#ifdef TAVO_HAVE_SIXEL
#include <sixel.h>
#endif

namespace term {
namespace {

// Parameters of a control sequence, "" fields as 0; false when a field is
// not a number.
bool numbers(const std::string& params, std::vector<long>& out) {
  out.clear();
  long v = 0;
  for (char c : params) {
    if (c == ';') {
      out.push_back(v);
      v = 0;
    } else if (c >= '0' && c <= '9') {
      if (v < 100000) v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  out.push_back(v);
  return true;
}

}  // namespace

bool sixel_built() {
#ifdef TAVO_HAVE_SIXEL
  return true;
#else
  return false;
#endif
}

void take_answers(std::string& input, TerminalAnswers& a) {
  // Replies to the kitty query: "\x1b_Gi=31;OK\x1b\\" or an error text.
  for (size_t k = 0; (k = input.find("\x1b_G", k)) != std::string::npos;) {
    const size_t end = input.find("\x1b\\", k);
    if (end == std::string::npos) break;  // unfinished: wait for the rest
    const std::string body = input.substr(k + 3, end - k - 3);
    if (body.rfind("i=31;", 0) == 0 && body.substr(5) == "OK") a.kitty = true;
    input.erase(k, end + 2 - k);
  }
  std::vector<long> nums;
  size_t i = 0;
  while ((i = input.find("\x1b[", i)) != std::string::npos) {
    size_t j = i + 2;
    while (j < input.size() && uint8_t(input[j]) >= 0x30 && uint8_t(input[j]) <= 0x3F) ++j;
    if (j >= input.size()) break;  // unfinished: wait for the rest
    const char fin = input[j];
    const bool priv = j > i + 2 && input[i + 2] == '?';
    const std::string params = input.substr(i + 2 + (priv ? 1 : 0), j - i - 2 - (priv ? 1 : 0));
    bool reply = false;
    if (fin == 'c' && priv && numbers(params, nums)) {
      // Device attributes: the class, then the features it has.
      reply = true;
      a.answered = true;
      for (size_t k = 1; k < nums.size(); ++k)
        if (nums[k] == 4) a.sixel = true;
    } else if (fin == 't' && !priv && numbers(params, nums) && nums.size() == 3 && nums[0] == 6) {
      // Cell size: 6 ; height ; width.
      reply = true;
      a.cell_h = int(nums[1]);
      a.cell_w = int(nums[2]);
    }
    if (reply) {
      input.erase(i, j + 1 - i);
    } else {
      i = j + 1;
    }
  }
}

TerminalAnswers ask_terminal(int in, int out, int timeout_ms, std::string& keys,
                             bool tmux_passthrough) {
  TerminalAnswers a;
  std::string query = kTerminalQuery;
  if (tmux_passthrough) {
    const std::string kitty = kKittyQuery;
    const size_t at = query.find(kitty);
    if (at != std::string::npos) query.replace(at, kitty.size(), tmux_wrap(kitty));
  }
  const char* q = query.data();
  size_t left = query.size();
  while (left > 0) {
    ssize_t w = write(out, q, left);
    if (w < 0) {
      if (errno == EINTR) continue;
      return a;
    }
    q += w;
    left -= size_t(w);
  }
  std::string got;
  int64_t deadline = pc::monotonic_ms() + timeout_ms;
  bool extended = false;
  while (!a.answered || (tmux_passthrough && !a.kitty)) {
    if (a.answered && !extended) {
      // tmux answered for itself; the terminal outside gets a moment more.
      extended = true;
      deadline = std::min(deadline, pc::monotonic_ms() + 100);
    }
    const int64_t now = pc::monotonic_ms();
    if (now >= deadline) break;
    pollfd p{in, POLLIN, 0};
    int rc = poll(&p, 1, int(deadline - now));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0 || !(p.revents & POLLIN)) break;
    char buf[256];
    ssize_t n = read(in, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    got.append(buf, size_t(n));
    take_answers(got, a);
  }
  keys += got;
  return a;
}

PicturePlace place_picture(int rows, int cols, int cw, int ch) {
  PicturePlace p;
  if (rows < 2 || cols < 1 || cw <= 0 || ch <= 0 || cw > 1000 || ch > 1000) return p;
  const long avail_w = long(cols) * cw, avail_h = long(rows - 1) * ch;
  long w = std::min({avail_w, avail_h * 4 / 3, 1280L});
  // 640x480 frames stay sharp: whole multiples when there is room.
  if (w >= 1280) w = 1280;
  else if (w >= 640) w = 640;
  w &= ~3L;
  if (w < 8) return p;
  p.width = int(w);
  p.height = int(w * 3 / 4);
  const int used_rows = int((p.height + ch - 1) / ch), used_cols = int((p.width + cw - 1) / cw);
  p.row = std::max(0, (rows - 1 - used_rows) / 2);
  p.col = std::max(0, (cols - used_cols) / 2);
  return p;
}

void scale_indexed(const uint8_t* src, int sw, int sh, int dw, int dh, std::vector<uint8_t>& dst) {
  dst.resize(size_t(std::max(dw, 0)) * size_t(std::max(dh, 0)));
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) {
    std::fill(dst.begin(), dst.end(), 0);
    return;
  }
  std::vector<int> xs(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x) xs[size_t(x)] = int(long(x) * sw / dw);
  for (int y = 0; y < dh; ++y) {
    const uint8_t* s = src + size_t(long(y) * sh / dh) * size_t(sw);
    uint8_t* d = dst.data() + size_t(y) * size_t(dw);
    if (sw == dw) {
      for (int x = 0; x < dw; ++x) d[x] = s[x] & 15;
    } else {
      for (int x = 0; x < dw; ++x) d[x] = s[xs[size_t(x)]] & 15;
    }
  }
}

#ifdef TAVO_HAVE_SIXEL

struct SixelEncoder::Lib {
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  unsigned char palette[16 * 3] = {};
  std::string chunk;  // what the library wrote for one band

  static int collect(char* data, int size, void* priv) {
    static_cast<Lib*>(priv)->chunk.append(data, size_t(size));
    return size;
  }
  Lib() {
    if (SIXEL_FAILED(sixel_output_new(&output, &Lib::collect, this, nullptr))) output = nullptr;
    if (SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr))) dither = nullptr;
    if (output) sixel_output_set_skip_dcs_envelope(output, 1);
    if (dither) sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  }
  ~Lib() {
    if (output) sixel_output_unref(output);
    if (dither) sixel_dither_unref(dither);
  }
  bool ok() const { return output && dither; }

  // The sixel data of one band: the library's text without the "q" and
  // raster attributes it puts first (the frame has its own); its colour
  // definitions go to `palette`, the rest to `data`.
  bool band(uint8_t* pixels, int width, int height, bool with_palette, std::string& palette,
            std::string& data) {
    chunk.clear();
    sixel_dither_set_body_only(dither, with_palette ? 0 : 1);
    if (SIXEL_FAILED(sixel_encode(pixels, width, height, 0, dither, output))) return false;
    auto params_end = [&](size_t k) {
      while (k < chunk.size() && ((chunk[k] >= '0' && chunk[k] <= '9') || chunk[k] == ';')) ++k;
      return k;
    };
    size_t k = 0;
    if (k < chunk.size() && chunk[k] == 'q') ++k;
    if (k < chunk.size() && chunk[k] == '"') k = params_end(k + 1);
    // "#n;2;r;g;b" defines a colour, "#n" alone selects one.
    while (k < chunk.size() && chunk[k] == '#') {
      const size_t e = params_end(k + 1);
      if (chunk.find(';', k) >= e) break;
      palette.append(chunk, k, e - k);
      k = e;
    }
    // Every sixel row of a band has data, so a leading new line is never
    // wanted (libsixel puts one before images under six pixels tall).
    while (k < chunk.size() && chunk[k] == '-') ++k;
    data.append(chunk, k, std::string::npos);
    return true;
  }
};

#else

struct SixelEncoder::Lib {
  bool ok() const { return false; }
  bool band(uint8_t*, int, int, bool, std::string&, std::string&) { return false; }
};

#endif

SixelEncoder::SixelEncoder() : lib_(std::make_unique<Lib>()) {}
SixelEncoder::~SixelEncoder() = default;

void SixelEncoder::reset() {
  width_ = height_ = 0;
  last_.clear();
}

int SixelEncoder::encode(const uint8_t* pixels, int width, int height, const uint32_t palette[16],
                         std::string& out) {
  if (!lib_->ok()) return -1;
  if (width <= 0 || height <= 0 || !pixels) return 0;
  const size_t w = size_t(width), n = w * size_t(height);
  const bool all = width != width_ || height != height_ || last_.size() != n ||
                   std::memcmp(palette, last_palette_, sizeof last_palette_) != 0;
#ifdef TAVO_HAVE_SIXEL
  if (all) {
    for (int i = 0; i < 16; ++i) {
      lib_->palette[3 * i] = uint8_t(palette[i] >> 16);
      lib_->palette[3 * i + 1] = uint8_t(palette[i] >> 8);
      lib_->palette[3 * i + 2] = uint8_t(palette[i]);
    }
    sixel_dither_set_palette(lib_->dither, lib_->palette);
  }
#endif
  std::string colours, body;
  int sent = 0;
  int at_row = 0;  // sixel row the image's data has reached
  for (int y0 = 0; y0 < height; y0 += kBandHeight) {
    const int bh = std::min(kBandHeight, height - y0);
    const size_t off = size_t(y0) * w, len = size_t(bh) * w;
    if (!all && std::memcmp(last_.data() + off, pixels + off, len) == 0) continue;
    // Graphics new lines down to the band's first sixel row.
    body.append(size_t(y0 / 6 - at_row), '-');
    band_.assign(pixels + off, pixels + off + len);
    if (!lib_->band(band_.data(), width, bh, sent == 0, colours, body)) return -1;
    at_row = y0 / 6 + (bh + 5) / 6 - 1;
    ++sent;
  }
  if (all) {
    last_.assign(pixels, pixels + n);
    width_ = width;
    height_ = height;
    std::memcpy(last_palette_, palette, sizeof last_palette_);
  } else if (sent > 0) {
    std::memcpy(last_.data(), pixels, n);
  }
  if (sent == 0) return 0;
  // Pixels without data keep their colour (P2 = 1), so skipped bands stay.
  out += "\x1bP0;1;0q\"1;1;";
  out += std::to_string(width);
  out += ';';
  out += std::to_string(height);
  out += colours;
  out += body;
  out += "\x1b\\";
  return sent;
}

}  // namespace term

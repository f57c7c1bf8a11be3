// Kitty graphics: PNG frames in chunked base64 commands.
#include "frontends/terminal/kitty.h"

#include <cstring>

#include "platform/png.h"

namespace term {

std::string tmux_wrap(const std::string& seq) {
  std::string out = "\x1bPtmux;";
  out.reserve(seq.size() + 16);
  for (char c : seq) {
    // An undoubled escape inside would let the command's own "\x1b\\" end the passthrough early.
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
  return out;
}

std::string base64(const std::string& data) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < data.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(data[i])) << 16 | uint32_t(uint8_t(data[i + 1])) << 8 |
                       uint8_t(data[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left over gives two characters and "==", two give three and "=": "M" becomes "TQ==".
  if (i < data.size()) {
    uint32_t v = uint32_t(uint8_t(data[i])) << 16;
    if (i + 1 < data.size()) v |= uint32_t(uint8_t(data[i + 1])) << 8;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Makes the next encode() send the whole picture, without a delete command before it.
void KittyEncoder::reset() {
  shown_ = false;
  last_.clear();
}

std::string KittyEncoder::remove(bool tmux) {
  if (!shown_) return "";
  // Forgetting the frame here makes a second call return nothing and lets encode() send the same
  // frame again.
  reset();
  const std::string del = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
  return tmux ? tmux_wrap(del) : del;
}

bool KittyEncoder::encode(const uint8_t* pixels, int width, int height, const uint32_t palette[16],
                          int cols, int rows, bool tmux, std::string& out) {
  if (!pixels || width <= 0 || height <= 0 || cols <= 0 || rows <= 0) return false;
  const size_t n = size_t(width) * size_t(height);
  // An unchanged frame is a success that leaves `out` as it was.
  if (shown_ && width == width_ && height == height_ && cols == cols_ && rows == rows_ &&
      last_.size() == n && std::memcmp(last_.data(), pixels, n) == 0 &&
      std::memcmp(last_palette_, palette, sizeof last_palette_) == 0)
    return true;
  std::string png;
  // A failure here comes before `out` or the remembered frame is touched, so the last picture
  // still counts as shown.
  if (!pc::encode_png(pixels, width, height, palette, true, png)) return false;
  const std::string data = base64(png);
  auto emit = [&](const std::string& cmd) { out += tmux ? tmux_wrap(cmd) : cmd; };
  // The old picture goes with its data; the new one takes its place.
  if (shown_) emit("\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
  // Only the first command carries the picture's settings; m=1 announces more data and m=0 ends
  // it. 10000 characters go out as 4096, 4096 and 1808. Each command is wrapped for tmux by
  // itself.
  for (size_t at = 0; at < data.size(); at += kChunk) {
    const bool more = at + kChunk < data.size();
    std::string cmd = "\x1b_G";
    if (at == 0)
      cmd += "a=T,f=100,i=1,p=1,q=2,C=1,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
    cmd += more ? "m=1;" : "m=0;";
    cmd.append(data, at, kChunk);
    cmd += "\x1b\\";
    emit(cmd);
  }
  shown_ = true;
  // Kept as a copy, because the caller may draw the next frame into the same memory.
  last_.assign(pixels, pixels + n);
  std::memcpy(last_palette_, palette, sizeof last_palette_);
  width_ = width;
  height_ = height;
  cols_ = cols;
  rows_ = rows;
  return true;
}

}  // namespace term

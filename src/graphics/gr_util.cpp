// gr_util: text on the named graphics areas, erasable exclusive-or text, and
// the screen-capture commands (printer or aqualN.pcx picture file).
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "graphics/graph.h"
#include "platform/bgi/graphics.h"
#include "platform/dos.h"
#include "platform/png.h"
#include "platform/video.h"
#include "printing/device.h"
#include "printing/environ.h"
#include "printing/screen.h"
#include "shell/globals.h"
#include "ui/messages.h"


namespace {

bool g_xor_text = false;
int g_text_x = 0, g_text_y = 0;

// Colour, fill, text and write settings that the capture's note changes.
struct SavedSettings {
  int color;
  fillsettingstype fill;
  textsettingstype text;
  SavedSettings() : color(getcolor()) {
    getfillsettings(&fill);
    gettextsettings(&text);
  }
  ~SavedSettings() {
    setcolor(color);
    setfillstyle(fill.pattern, fill.color);
    settextstyle(text.font, text.direction, text.charsize);
    settextjustify(text.horiz, text.vert);
  }
};

// The progress note under the captured rectangle, with the screen under
// it saved; skipped when the save buffer cannot be had.
class ProgressNote {
 public:
  explicit ProgressNote(int y2) {
    std::string note = std::string(" ") + lex(Lx::working) + " ... ";
    SavedSettings keep;
    if (setFont(font2) != 0) return;
    settextjustify(LEFT_TEXT, TOP_TEXT);
    int w = textwidth(note.c_str()), h = textheight(note.c_str());
    x_ = (graph::xmax + 1 - w) / 2;
    y_ = y2 + 2;
    x2_ = x_ + w;
    y2_ = y_ + h;
    unsigned size = imagesize(x_, y_, x2_, y2_);
    if (size == 0) return;
    buf_ = TrackedArray<unsigned char>(size, "gr_util", __LINE__);
    if (!buf_) return;
    getimage(x_, y_, x2_, y2_, buf_.get());
    setfillstyle(EMPTY_FILL, 0);
    bar(x_, y_, x2_, y2_);
    setcolor(maxColor);
    outtextxy(x_, y_, note.c_str());
  }
  ~ProgressNote() {
    if (!buf_) return;
    putimage(x_, y_, buf_.get(), COPY_PUT);
    buf_.reset();
  }
  ProgressNote(const ProgressNote&) = delete;
  ProgressNote& operator=(const ProgressNote&) = delete;

 private:
  TrackedArray<unsigned char> buf_;
  int x_ = 0, y_ = 0, x2_ = 0, y2_ = 0;
};

// Device and mode for the printer class; the three-dimensional chart uses
// mode 33 for class 1 at low resolution.
void device_mode(bool chart3d, int& device, int& pmode) {
  switch (PRINTER_TYPE) {
    case 1: device = 1; pmode = H_RES ? 40 : (chart3d ? 33 : 39); break;
    case 2: device = 6; pmode = H_RES ? 3 : 1; break;
    default: device = 1; pmode = H_RES ? 1 : 2; break;
  }
}

void to_printer(bool chart3d, int x1, int y1, int x2, int y2) {
  int device, pmode;
  device_mode(chart3d, device, pmode);
  std::string name = next_capture_name(".");
  InitDevice(device, pmode, 0, name.c_str(), 0, 1, 0, 0, nullptr);
  int rc;
  {
    ProgressNote note(y2);
    SetScreenFrame(x1, y1, x2, y2);
    GetPrinterFrame(&x1, &y1, &x2, &y2);
    SetPrinterFrame(x1, 0, x2, y2 - y1);
    for (int k = 1; k <= maxColor; ++k) SetColorFill(k, 1, nullptr);
    if (chart3d) {
      // Only colours the mode has: on two-colour screens there is no 3.
      if (maxColor >= 3) SetColorFill(3, 0, nullptr);
      SetColorFill(1, 0, nullptr);
    }
    rc = PostDevice();
  }
  if (rc == 9) warn1(lex(Lx::printer_is_not_ready), 4);
}

bool ieq_prefix(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

void put16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x & 0xFF));
  v.push_back(uint8_t((x >> 8) & 0xFF));
}

// One plane row, run-length coded: runs of up to 63 equal bytes, and any
// byte with both high bits set goes as a run of one.
void pcx_rle(std::vector<uint8_t>& out, const std::vector<uint8_t>& row) {
  for (size_t i = 0; i < row.size();) {
    size_t j = i;
    while (j < row.size() && row[j] == row[i] && j - i < 63) ++j;
    size_t run = j - i;
    if (run > 1 || (row[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
    out.push_back(row[i]);
    i = j;
  }
}

}  // namespace

int setFont(GraphFont font) {
  settextstyle(font.font, HORIZ_DIR, font.size);
  int rc = graphresult();
  if (rc != grOk) graph::errorCode = rc;
  return rc;
}

void outText(GraphArea area, int justify, const char* text) {
  settextjustify(justify, BOTTOM_TEXT);
  int x = area.x + (justify == CENTER_TEXT ? area.width / 2 : justify == RIGHT_TEXT ? area.width : 0);
  outtextxy(x, area.y + area.height - 1, text);
}

void clearText(GraphArea area, int justify, int width) {
  int x = area.x;
  if (justify == CENTER_TEXT) x += area.width / 2 - width / 2;
  else if (justify == RIGHT_TEXT) x += area.width - width;
  setfillstyle(EMPTY_FILL, 0);
  bar(x, area.y, x + width, area.y + area.height - 1);
}

void clearArea(GraphArea area) {
  setfillstyle(EMPTY_FILL, 0);
  bar(area.x, area.y, area.x + area.width - 1, area.y + area.height - 1);
}

void outHead(const char* text) {
  setFont(font2);
  setcolor(headColor);
  outText(headArea, CENTER_TEXT, text);
}

void outHelp(int justify, const char* text) {
  setFont(font1);
  setcolor(helpColor);
  outText(helpArea, justify, text);
}

void outMessage(int justify, const char* text, int colour) {
  if (!text || !*text) return;
  setcolor(colour);
  outText(graph::message, justify, text);
}

void _setwritemode(int mode_) {
  g_xor_text = (mode_ & 1) != 0;
  setwritemode(mode_ & 1);
}

// The library's exclusive-or text already toggles every pixel of the whole
// text exactly once (pixels where strokes meet are gathered and toggled
// once), so drawing the same text twice at the same place restores the
// screen; here only the text cursor is kept.
void _outtextxy(int x, int y, const char* text) {
  if (!text) return;
  outtextxy(x, y, text);
  if (g_xor_text && graphresult() == grOk) {
    g_text_x = x + textwidth(text);
    g_text_y = y;
  }
}

bool xor_text_mode() { return g_xor_text; }
void xor_text_cursor(int& x, int& y) { x = g_text_x; y = g_text_y; }

std::string next_capture_name(const std::string& dir, const char* ext_wanted) {
  std::vector<pc::FindData> found;
  long best = 0;
  const std::string want = ext_wanted;
  const size_t el = want.size();
  if (pc::find_files(dir, "aqual*" + want, 0, found)) {
    for (const pc::FindData& f : found) {
      const std::string& n = f.name;
      if (n.size() < 6 + el || !ieq_prefix(n, "aqual")) continue;
      std::string ext = n.substr(n.size() - el);
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (ext != want) continue;
      std::string digits = n.substr(5, n.size() - 5 - el);
      // Digits only, and few enough that the next number still fits.
      if (digits.empty() || digits.size() > 9) continue;
      bool ok = true;
      for (char c : digits) ok = ok && std::isdigit(static_cast<unsigned char>(c));
      if (!ok) continue;
      best = std::max(best, std::stol(digits));
    }
  }
  return "aqual" + std::to_string(best + 1) + want;
}

std::string print_file_dir() {
  const std::string p = PATHSAVE;
  const size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos) {
    // "C:NAME" is in the current directory of the drive.
    return p.size() > 2 && p[1] == ':' ? p.substr(0, 2) : ".";
  }
  return cut == 0 ? p.substr(0, 1) : p.substr(0, cut);
}

std::string help_with_save(const char* help, int limit) {
  const std::string h = help ? help : "", key = lex(Lx::f12_png);
  if (h.empty()) return key;
  if (limit <= 0 || h.size() + 2 + key.size() <= size_t(limit)) return h + ", " + key;
  // A crowded bar takes the key in its own short form: no blanks.
  std::string tight;
  for (char ch : key)
    if (ch != ' ') tight += ch;
  if (h.size() + 1 + tight.size() <= size_t(limit)) return h + " " + tight;
  return h;
}

void save_picture() {
  const pc::GraphicsFrame* f = pc::graphics_frame();
  if (!f || !f->pixels || pc::is_text_mode()) return;
  const std::string dir = print_file_dir();
  const std::string name = next_capture_name(dir, ".png");
  std::string path = dir == "." ? name : dir + (dir.back() == '/' || dir.back() == '\\' ? "" : "/") + name;
  if (!pc::write_png_file(path, f->pixels, f->width, f->height, f->palette)) {
    warn1(lex(Lx::file_cannot_be_opened), 4);
    return;
  }
  if (dir == ".") {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + name;
  }
  warn1((std::string(lex(Lx::picture_is_saved_in)) + " " + path).c_str(), 4);
}

bool write_pcx(const std::string& path, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return false;
  const pc::GraphicsFrame* frame = pc::graphics_frame();
  std::vector<uint8_t> out;
  out.reserve(128 + size_t(w) * size_t(h) / 2);
  out.push_back(0x0A);  // PCX
  out.push_back(5);     // version 3.0 with palette
  out.push_back(1);     // run-length coded
  out.push_back(1);     // one bit a pixel in each plane
  put16(out, 0); put16(out, 0); put16(out, w - 1); put16(out, h - 1);
  put16(out, 75); put16(out, 75);
  for (int i = 0; i < 16; ++i) {
    uint32_t rgb = frame ? frame->palette[i] : 0;
    out.push_back(uint8_t(rgb >> 16)); out.push_back(uint8_t(rgb >> 8)); out.push_back(uint8_t(rgb));
  }
  out.push_back(0);
  out.push_back(4);  // planes
  int bpl = ((w + 7) / 8 + 1) & ~1;  // bytes a plane row, even
  put16(out, bpl);
  put16(out, 1);  // colour palette
  out.resize(128, 0);
  std::vector<uint8_t> row(static_cast<size_t>(bpl));
  for (int y = 0; y < h; ++y)
    for (int plane = 0; plane < 4; ++plane) {
      std::fill(row.begin(), row.end(), uint8_t(0));
      for (int x = 0; x < w; ++x)
        if ((bgi_screen_pixel(x1 + x, y1 + y) >> plane) & 1) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      pcx_rle(out, row);
    }
  pc::AtomicFile file;
  FILE* fp = file.open(path, true);
  if (!fp) return false;
  if (std::fwrite(out.data(), 1, out.size(), fp) != out.size()) return false;
  return file.commit();
}

void print(int x1, int y1, int x2, int y2) {
  if (!DUMP && !is_printer()) { warn1(lex(Lx::printer_is_not_ready), 4); return; }
  if (DUMP) { warn1(lex(Lx::graphics_cannot_be_printed), 4); return; }
  to_printer(false, x1, y1, x2, y2);
}

// With printing into a file on, the chart goes into the next aqualN.pcx of
// the current directory.
void print3dh(int x1, int y1, int x2, int y2) {
  if (!DUMP && !is_printer()) { warn1(lex(Lx::printer_is_not_ready), 4); return; }
  if (!DUMP) { to_printer(true, x1, y1, x2, y2); return; }
  std::string name = next_capture_name(".");
  bool ok;
  {
    ProgressNote note(y2);
    ok = write_pcx(name, x1, y1, x2, y2);
  }
  if (!ok) warn1(lex(Lx::file_cannot_be_opened), 4);
}

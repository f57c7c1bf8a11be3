// Font compiler of the build.
//
//   mkfont chr OUT NAME LATIN.jhf CYRILLIC.jhf SCALE_NUM SCALE_DEN [ADVANCE]
//     Writes a stroked-font file: the Latin glyphs of a Hershey font at codes
//     32-127 and the Cyrillic ones at the code-page-866 positions 128-175
//     and 224-239, scaled by NUM/DEN; with ADVANCE every glyph is centred in
//     a cell of that width (a monospaced font).
//   mkfont bitmap OUT.cpp CONSOLEFONT.psf[.gz]
//     Writes the 8x8 bitmap font of the graphics library as C++ source,
//     glyphs picked from a console font through its Unicode table.
//   mkfont embed OUT.cpp SYMBOL FILE.chr [SYMBOL FILE.chr ...]
//     Writes font files as C++ arrays, linked into the program.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Point { int x, y; bool pen_up; };
struct HGlyph { int left = 0, right = 0; std::vector<Point> pts; };

bool read_text(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// A .jhf file: per glyph a 5-character number, a 3-character vertex count
// and that many coordinate pairs (letters, 'R' = 0), the first pair being
// the left and right margins and " R" lifting the pen. Records may wrap
// over several lines.
bool parse_jhf(const std::string& path, std::vector<HGlyph>& glyphs) {
  std::string raw;
  if (!read_text(path, raw)) return false;
  std::string t;
  for (char c : raw)
    if (c != '\n' && c != '\r') t += c;
  size_t p = 0;
  while (p + 8 <= t.size()) {
    int n = std::atoi(t.substr(p + 5, 3).c_str());
    p += 8;
    if (n < 1 || p + 2 * size_t(n) > t.size()) return false;
    HGlyph g;
    g.left = t[p] - 'R';
    g.right = t[p + 1] - 'R';
    bool up = true;
    for (int k = 1; k < n; ++k) {
      char a = t[p + 2 * size_t(k)], b = t[p + 2 * size_t(k) + 1];
      if (a == ' ' && b == 'R') { up = true; continue; }
      g.pts.push_back({a - 'R', b - 'R', up});
      up = false;
    }
    glyphs.push_back(g);
    p += 2 * size_t(n);
  }
  return !glyphs.empty();
}

struct COp { int op, x, y; };
struct CGlyph { std::vector<COp> ops; int width = 0; bool defined = false; };

int clamp7(int v) { return std::clamp(v, -64, 63); }

// Hershey y grows downwards with the baseline at 9; stroked fonts measure
// upwards from the baseline.
CGlyph convert(const HGlyph& h, double scale, int advance) {
  CGlyph g;
  g.defined = true;
  double shift;
  if (advance > 0) {
    g.width = advance;
    shift = advance / 2.0 - (h.left + h.right) / 2.0 * scale;
  } else {
    g.width = int(std::lround((h.right - h.left) * scale));
    shift = -h.left * scale;
  }
  int lx = 1 << 20, ly = 1 << 20;
  for (const Point& p : h.pts) {
    int x = clamp7(int(std::lround(p.x * scale + shift)));
    int y = clamp7(int(std::lround((9 - p.y) * scale)));
    if (!p.pen_up && x == lx && y == ly) continue;
    g.ops.push_back({p.pen_up ? 2 : 3, x, y});
    lx = x;
    ly = y;
  }
  return g;
}

// Uppercase and lowercase Cyrillic (А..Я, а..я) as slots of the Hershey
// Cyrillic set, which puts its letters on the ASCII positions.
const char kCyrUpper[] = "ABVGD[HZIEKLMNOPRSTYFX`JQW]$_CU^";
const char kCyrLower[] = "abvgd{hzieklmnoprstyfx%jqw|&~cu}";

void put16(std::vector<uint8_t>& v, int x) {
  v.push_back(uint8_t(x & 0xFF));
  v.push_back(uint8_t((x >> 8) & 0xFF));
}

int make_chr(int argc, char** argv) {
  if (argc < 8) return 2;
  std::string out = argv[2], name = argv[3];
  double scale = std::atof(argv[6]) / std::atof(argv[7]);
  int advance = argc > 8 ? std::atoi(argv[8]) : 0;
  std::vector<HGlyph> latin, cyr;
  if (!parse_jhf(argv[4], latin) || !parse_jhf(argv[5], cyr) || latin.size() < 95 || cyr.size() < 95) {
    std::fprintf(stderr, "mkfont: cannot read the Hershey fonts %s, %s\n", argv[4], argv[5]);
    return 1;
  }
  const int first = 32, last = 239, count = last - first + 1;
  std::vector<CGlyph> g(static_cast<size_t>(count));
  for (int c = 32; c < 127; ++c) g[size_t(c - first)] = convert(latin[size_t(c - 32)], scale, advance);
  auto cyr_glyph = [&](char slot) { return cyr[size_t(slot - 32)]; };
  for (int i = 0; i < 32; ++i) {
    HGlyph up = cyr_glyph(kCyrUpper[i]);
    if (i == 9) {
      // Capital short I: the capital I with the breve of the small one.
      const HGlyph& small = cyr_glyph('e');
      const HGlyph& plain = cyr_glyph('i');
      for (size_t k = 0; k < small.pts.size(); ++k)
        if (k >= plain.pts.size() || small.pts[k].x != plain.pts[k].x || small.pts[k].y != plain.pts[k].y ||
            small.pts[k].pen_up != plain.pts[k].pen_up) {
          for (size_t j = k; j < small.pts.size(); ++j) {
            Point p = small.pts[j];
            p.y -= 7;
            up.pts.push_back(p);
          }
          break;
        }
    }
    g[size_t(128 + i - first)] = convert(up, scale, advance);
    int lower = i < 16 ? 160 + i : 224 + (i - 16);
    g[size_t(lower - first)] = convert(cyr_glyph(kCyrLower[i]), scale, advance);
  }
  int cap = int(std::lround(21 * scale)), dec = 0;
  for (const CGlyph& x : g)
    for (const COp& o : x.ops) dec = std::min(dec, o.y);

  std::vector<uint8_t> f;
  const char banner[] = "PK\b\bBGI Stroked Font V1.1 - TAVO, from the Hershey glyphs\r\n";
  f.insert(f.end(), banner, banner + sizeof banner - 1);
  f.push_back(0x1A);
  size_t size_at;
  put16(f, 0x80);
  for (int i = 0; i < 4; ++i) f.push_back(uint8_t(i < int(name.size()) ? name[size_t(i)] : ' '));
  size_at = f.size();
  put16(f, 0);
  f.push_back(1); f.push_back(0);  // version 1.0
  f.push_back(1); f.push_back(0);  // needs 1.0
  if (f.size() > 0x80) return 1;
  f.resize(0x80, 0);
  f.push_back('+');
  put16(f, count);
  f.push_back(0);
  f.push_back(uint8_t(first));
  put16(f, 16 + 3 * count);
  f.push_back(0);                          // scan flag
  f.push_back(uint8_t(int8_t(cap)));       // origin to top of capitals
  f.push_back(0);                          // origin to baseline
  f.push_back(uint8_t(int8_t(dec)));       // origin to bottom of descenders
  f.resize(0x80 + 16, 0);
  std::vector<uint8_t> strokes;
  std::vector<int> offs;
  for (const CGlyph& x : g) {
    offs.push_back(int(strokes.size()));
    for (const COp& o : x.ops) {
      strokes.push_back(uint8_t((o.op >> 1) << 7 | (o.x & 0x7F)));
      strokes.push_back(uint8_t((o.op & 1) << 7 | (o.y & 0x7F)));
    }
    strokes.push_back(0);
    strokes.push_back(0);
  }
  if (strokes.size() > 0xFFFF) return 1;
  for (int o : offs) put16(f, o);
  for (const CGlyph& x : g) f.push_back(uint8_t(std::clamp(x.width, 0, 255)));
  f.insert(f.end(), strokes.begin(), strokes.end());
  int ds = int(f.size()) - 0x80;
  f[size_at] = uint8_t(ds & 0xFF);
  f[size_at + 1] = uint8_t(ds >> 8);
  FILE* fp = std::fopen(out.c_str(), "wb");
  if (!fp || std::fwrite(f.data(), 1, f.size(), fp) != f.size() || std::fclose(fp) != 0) {
    std::fprintf(stderr, "mkfont: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// Unicode of the byte codes the bitmap font covers: ASCII, the box and
// block characters at 176-223 and the Cyrillic letters of code page 866.
unsigned unicode_of(int c) {
  static const unsigned kBox[48] = {
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
      0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
      0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};
  if (c >= 32 && c < 127) return unsigned(c);
  if (c >= 128 && c < 176) return 0x0410u + unsigned(c - 128);
  if (c >= 176 && c < 224) return kBox[c - 176];
  if (c >= 224 && c < 240) return 0x0440u + unsigned(c - 224);
  return 0;
}

bool read_gz(const std::string& path, std::vector<uint8_t>& out) {
  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return false;
  uint8_t buf[8192];
  int n;
  while ((n = gzread(gz, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(gz);
  return n == 0 && !out.empty();
}

// PSF version 1 or 2 with 8x8 glyphs: Unicode -> glyph bytes.
bool load_psf(const std::vector<uint8_t>& d, std::map<unsigned, const uint8_t*>& map) {
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    int mode = d[2], h = d[3];
    size_t n = (mode & 1) ? 512 : 256;
    if (h != 8 || !(mode & 2) || d.size() < 4 + n * 8) return false;
    size_t p = 4 + n * 8;
    for (size_t g = 0; g < n && p + 1 < d.size(); ++g) {
      for (;;) {
        if (p + 1 >= d.size()) return true;
        unsigned u = d[p] | d[p + 1] << 8;
        p += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE) continue;
        map.emplace(u, d.data() + 4 + g * 8);
      }
    }
    return true;
  }
  if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
    auto u32 = [&](size_t o) { return uint32_t(d[o] | d[o + 1] << 8 | d[o + 2] << 16 | uint32_t(d[o + 3]) << 24); };
    uint32_t hs = u32(8), flags = u32(12), n = u32(16), cs = u32(20), h = u32(24), w = u32(28);
    if (h != 8 || w != 8 || cs != 8 || !(flags & 1) || d.size() < hs + size_t(n) * cs) return false;
    size_t p = hs + size_t(n) * cs;
    for (uint32_t g = 0; g < n && p < d.size(); ++g) {
      while (p < d.size() && d[p] != 0xFF) {
        if (d[p] == 0xFE) { ++p; continue; }
        unsigned u = d[p];
        int extra = u >= 0xF0 ? 3 : u >= 0xE0 ? 2 : u >= 0xC0 ? 1 : 0;
        u &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        for (int k = 0; k < extra && p < d.size(); ++k, ++p) u = u << 6 | (d[p] & 0x3F);
        map.emplace(u, d.data() + hs + size_t(g) * cs);
      }
      ++p;
    }
    return true;
  }
  return false;
}

int make_bitmap(int argc, char** argv) {
  if (argc < 4) return 2;
  std::vector<uint8_t> data;
  std::map<unsigned, const uint8_t*> map;
  std::string src = argv[3];
  bool ok = src.size() > 3 && src.compare(src.size() - 3, 3, ".gz") == 0 ? read_gz(src, data) : false;
  if (!ok) {
    std::string raw;
    if (read_text(src, raw)) { data.assign(raw.begin(), raw.end()); ok = true; }
  }
  if (!ok || !load_psf(data, map))
    std::fprintf(stderr, "mkfont: no usable 8x8 console font in %s; framed boxes are used\n", src.c_str());
  std::ostringstream o;
  o << "// Generated by tools/mkfont from " << src << "; do not edit.\n"
    << "namespace bgi {\nextern const unsigned char font8x8[256][8];\n"
    << "const unsigned char font8x8[256][8] = {\n";
  for (int c = 0; c < 256; ++c) {
    uint8_t rows[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    unsigned u = unicode_of(c);
    if (u) {
      auto it = map.find(u);
      if (it != map.end()) std::memcpy(rows, it->second, 8);
      else if (u != ' ') { uint8_t box[8] = {0, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x7E, 0}; std::memcpy(rows, box, 8); }
    }
    o << "  {";
    for (int r = 0; r < 8; ++r) o << (r ? ", " : "") << unsigned(rows[r]);
    o << "},\n";
  }
  o << "};\n}  // namespace bgi\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << o.str();
  return out ? 0 : 1;
}

// Font files as C++ arrays, so that the program carries its fonts:
// SYMBOL[] holds the bytes and SYMBOL_size their number.
int make_embed(int argc, char** argv) {
  if (argc < 5 || (argc - 3) % 2 != 0) return 2;
  std::ostringstream o;
  o << "// Generated by tools/mkfont from the stroked-font files; do not edit.\n"
    << "#include <cstddef>\n";
  for (int i = 3; i + 1 < argc; i += 2) {
    std::string data;
    if (!read_text(argv[i + 1], data) || data.empty()) {
      std::fprintf(stderr, "mkfont: cannot read %s\n", argv[i + 1]);
      return 1;
    }
    const std::string sym = argv[i];
    o << "extern const unsigned char " << sym << "[];\n"
      << "extern const std::size_t " << sym << "_size;\n"
      << "const unsigned char " << sym << "[] = {";
    for (size_t k = 0; k < data.size(); ++k)
      o << (k % 16 ? "" : "\n ") << ' ' << unsigned(uint8_t(data[k])) << ',';
    o << "\n};\nconst std::size_t " << sym << "_size = sizeof " << sym << ";\n";
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << o.str();
  return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  int rc = cmd == "chr"      ? make_chr(argc, argv)
           : cmd == "bitmap" ? make_bitmap(argc, argv)
           : cmd == "embed"  ? make_embed(argc, argv)
                             : 2;
  if (rc == 2)
    std::fprintf(stderr,
                 "usage: mkfont chr OUT NAME LATIN.jhf CYRILLIC.jhf NUM DEN [ADVANCE]\n"
                 "       mkfont bitmap OUT.cpp FONT.psf[.gz]\n"
                 "       mkfont embed OUT.cpp SYMBOL FILE.chr [SYMBOL FILE.chr ...]\n");
  return rc;
}

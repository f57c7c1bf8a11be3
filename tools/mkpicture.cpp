// Packs the text drawing of the splash picture (install/picture.art) into
// picture.tvo: the 16384 bytes of CGA mode-4 video memory. The drawing has
// 100 rows of 160 characters, each a square of 2 by 2 pixels: blank is
// colour 0 (black), 'c' 1 (light cyan), 'm' 2 (light magenta), 'w' 3
// (white). Video memory holds the even pixel rows in the first 8192-byte
// bank and the odd ones in the second, 80 bytes a row, the leftmost pixel
// of a byte in its top two bits.
//
// Usage: mkpicture SOURCE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkpicture SOURCE OUTPUT\n";
    return 2;
  }
  std::ifstream src(argv[1]);
  if (!src) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  constexpr int kCols = 160, kRows = 100, kScale = 2;
  std::vector<std::string> rows;
  std::string line;
  while (std::getline(src, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') continue;
    if (line.size() > static_cast<size_t>(kCols)) {
      std::cerr << argv[1] << ": row " << rows.size() + 1 << " is wider than 160\n";
      return 1;
    }
    rows.push_back(line);
  }
  if (rows.size() != static_cast<size_t>(kRows)) {
    std::cerr << argv[1] << ": " << rows.size() << " rows, expected 100\n";
    return 1;
  }

  std::vector<unsigned char> mem(16384, 0);
  for (int y = 0; y < kRows * kScale; ++y) {
    const std::string& r = rows[y / kScale];
    for (int x = 0; x < kCols * kScale; ++x) {
      char ch = (x / kScale) < static_cast<int>(r.size()) ? r[x / kScale] : ' ';
      int colour;
      switch (ch) {
        case ' ': colour = 0; break;
        case 'c': colour = 1; break;
        case 'm': colour = 2; break;
        case 'w': colour = 3; break;
        default:
          std::cerr << argv[1] << ": unknown colour '" << ch << "'\n";
          return 1;
      }
      size_t at = (y & 1) * 8192 + (y >> 1) * 80 + x / 4;
      mem[at] |= static_cast<unsigned char>(colour << (6 - 2 * (x % 4)));
    }
  }
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out.write(reinterpret_cast<const char*>(mem.data()), static_cast<std::streamsize>(mem.size()));
    if (!out) {
      std::cerr << argv[2] << ": cannot write\n";
      return 1;
    }
  }
  return std::rename(tmp.c_str(), argv[2]) == 0 ? 0 : 1;
}

// Compiles the readable lexicon source into lxn.tvo.
//
// Source: one entry per line, "NNN<TAB>text", numbers contiguous from 0 in
// order. In the text "\\" stands for one backslash and "\xHH" for the byte
// HH (for a code page 437 glyph); every other character is taken as it is and
// must be printable ASCII. A text holds 1 to 79 bytes, so that the reader,
// which takes at most 80 characters a line, sees exactly one entry per line.
//
// lxn.tvo: the entry count N and a line feed, then the N entries, each
// followed by a line feed. The reader addresses the pool with 16-bit
// offsets, so N plus the file length must stay below 65536.
//
// Usage: mklxn SOURCE OUTPUT [MIN_COUNT]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxText = 79;
constexpr size_t kPoolLimit = 65536;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes the escapes of one text; returns false with a reason on bad input.
bool decode(const std::string& in, std::string& out, std::string& why) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c == '\\') {
      if (i + 1 < in.size() && in[i + 1] == '\\') {
        out += '\\';
        ++i;
        continue;
      }
      if (i + 3 < in.size() && in[i + 1] == 'x' && hex_digit(in[i + 2]) >= 0 &&
          hex_digit(in[i + 3]) >= 0) {
        int v = hex_digit(in[i + 2]) * 16 + hex_digit(in[i + 3]);
        if (v < 0x20 || v == 0x7F) {
          why = "escape gives a control character";
          return false;
        }
        out += static_cast<char>(v);
        i += 3;
        continue;
      }
      why = "backslash not followed by \\\\ or \\xHH";
      return false;
    }
    if (c < 0x20 || c >= 0x7F) {
      why = "control or non-ASCII character (use \\xHH for a code page 437 byte)";
      return false;
    }
    out += static_cast<char>(c);
  }
  return true;
}

bool read_source(const char* path, std::vector<std::string>& texts) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "mklxn: cannot open " << path << "\n";
    return false;
  }
  bool ok = true;
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& why) {
      std::cerr << path << ":" << lineno << ": " << why << "\n";
      ok = false;
    };
    size_t tab = line.find('\t');
    if (tab == std::string::npos || tab == 0) {
      fail("expected NNN<TAB>text");
      continue;
    }
    std::string num = line.substr(0, tab);
    if (num.find_first_not_of("0123456789") != std::string::npos || num.size() > 5) {
      fail("entry number is not a decimal number");
      continue;
    }
    long n = std::strtol(num.c_str(), nullptr, 10);
    if (n != static_cast<long>(texts.size())) {
      fail("entry " + num + " out of order, expected " + std::to_string(texts.size()));
      // Keep counting so that one slip reports once, not on every later line.
    }
    std::string text, why;
    if (!decode(line.substr(tab + 1), text, why)) {
      fail("entry " + num + ": " + why);
    } else if (text.empty()) {
      fail("entry " + num + " is empty");
    } else if (text.size() > kMaxText) {
      fail("entry " + num + " has " + std::to_string(text.size()) + " characters, at most " +
           std::to_string(kMaxText) + " allowed");
    }
    texts.push_back(text);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: mklxn SOURCE OUTPUT [MIN_COUNT]\n";
    return 2;
  }
  size_t min_count = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 1;
  std::vector<std::string> texts;
  if (!read_source(argv[1], texts)) return 1;
  if (texts.size() < min_count) {
    std::cerr << "mklxn: " << texts.size() << " entries, at least " << min_count
              << " needed\n";
    return 1;
  }
  std::string out = std::to_string(texts.size()) + "\n";
  for (const auto& t : texts) out += t + "\n";
  if (texts.size() + out.size() >= kPoolLimit) {
    std::cerr << "mklxn: entry count plus file length is " << texts.size() + out.size()
              << ", must stay below " << kPoolLimit << "\n";
    return 1;
  }
  // Write next to the target and rename, so a failed run leaves no half file.
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    f.close();
    if (!f) {
      std::cerr << "mklxn: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << "mklxn: cannot rename " << tmp << " to " << argv[2] << "\n";
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}

// Compiles the readable lexicon source into lxn.tvo.
//
// Source: one entry per line, "NNN<TAB>id<TAB>text", numbers contiguous from
// 0 in order. The id names the entry in code (Lx::id): a lower-case C++
// identifier of at most 32 characters, not a keyword, unique. In the text "\\" stands for one backslash and "\xHH" for the byte
// HH (for a code page 437 glyph); every other character is taken as it is and
// must be printable ASCII. A text holds 1 to 79 bytes, so that the reader,
// which takes at most 80 characters a line, sees exactly one entry per line.
//
// lxn.tvo: the entry count N and a line feed, then the N entries, each
// followed by a line feed. The reader addresses the pool with 16-bit
// offsets, so N plus the file length must stay below 65536.
//
// lexicon_ids.h (second form): enum class Lx with one enumerator per entry,
// its value the entry number. The file is rewritten only when its contents
// change, so editing a text does not recompile every user.
//
// Usage: mklxn SOURCE OUTPUT [MIN_COUNT]
//        mklxn --header SOURCE HEADER
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxText = 79;
constexpr size_t kPoolLimit = 65536;
constexpr size_t kMaxId = 32;

struct Entry {
  std::string id;
  std::string text;
};

// Keywords and alternative tokens of C++20, which cannot name an enumerator.
const std::set<std::string>& keywords() {
  static const std::set<std::string> k = {
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
      "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
      "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
      "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
      "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
      "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
      "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
      "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
      "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
      "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
      "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
  return k;
}

// An id is [a-z][a-z0-9_]*, at most kMaxId long, no keyword, no double or
// trailing underscore (reserved or easily confused).
bool valid_id(const std::string& id, std::string& why) {
  if (id.empty() || id.size() > kMaxId) {
    why = "id must have 1 to " + std::to_string(kMaxId) + " characters";
    return false;
  }
  if (id[0] < 'a' || id[0] > 'z') {
    why = "id must start with a lower-case letter";
    return false;
  }
  for (char c : id) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
      why = "id may hold only a-z, 0-9 and _";
      return false;
    }
  }
  if (id.find("__") != std::string::npos || id.back() == '_') {
    why = "id must not hold a double or trailing underscore";
    return false;
  }
  if (keywords().count(id)) {
    why = "id is a C++ keyword";
    return false;
  }
  return true;
}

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

bool read_source(const char* path, std::vector<Entry>& entries) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "mklxn: cannot open " << path << "\n";
    return false;
  }
  bool ok = true;
  std::string line;
  int lineno = 0;
  std::set<std::string> seen;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto fail = [&](const std::string& why) {
      std::cerr << path << ":" << lineno << ": " << why << "\n";
      ok = false;
    };
    size_t tab = line.find('\t');
    size_t tab2 = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (tab == std::string::npos || tab == 0 || tab2 == std::string::npos) {
      fail("expected NNN<TAB>id<TAB>text");
      continue;
    }
    std::string num = line.substr(0, tab);
    if (num.find_first_not_of("0123456789") != std::string::npos || num.size() > 5) {
      fail("entry number is not a decimal number");
      continue;
    }
    long n = std::strtol(num.c_str(), nullptr, 10);
    if (n != static_cast<long>(entries.size())) {
      fail("entry " + num + " out of order, expected " + std::to_string(entries.size()));
      // Keep counting so that one slip reports once, not on every later line.
    }
    std::string id = line.substr(tab + 1, tab2 - tab - 1);
    std::string text, why;
    if (!valid_id(id, why)) {
      fail("entry " + num + ": " + why + ": \"" + id + "\"");
    } else if (!seen.insert(id).second) {
      fail("entry " + num + ": id " + id + " is used by an earlier entry");
    }
    if (!decode(line.substr(tab2 + 1), text, why)) {
      fail("entry " + num + ": " + why);
    } else if (text.empty()) {
      fail("entry " + num + " is empty");
    } else if (text.size() > kMaxText) {
      fail("entry " + num + " has " + std::to_string(text.size()) + " characters, at most " +
           std::to_string(kMaxText) + " allowed");
    }
    entries.push_back({id, text});
  }
  return ok;
}

std::string header_text(const std::vector<Entry>& entries) {
  std::ostringstream h;
  h << "// Generated by mklxn from install/lexicon.txt: do not edit.\n"
       "// The names of the lexicon entries; the value of each is its entry number.\n"
       "#pragma once\n\n"
       "enum class Lx : int {\n";
  for (size_t k = 0; k < entries.size(); ++k) h << "  " << entries[k].id << " = " << k << ",\n";
  h << "};\n\ninline constexpr int kLexiconEntries = " << entries.size() << ";\n";
  return h.str();
}

// Writes text to path by way of a temporary file, unless path holds it already.
bool write_file(const std::string& path, const std::string& text, bool only_if_changed) {
  if (only_if_changed) {
    std::ifstream old(path, std::ios::binary);
    if (old) {
      std::ostringstream have;
      have << old.rdbuf();
      if (have.str() == text) return true;
    }
  }
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    f.close();
    if (!f) {
      std::cerr << "mklxn: cannot write " << tmp << "\n";
      std::remove(tmp.c_str());
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::cerr << "mklxn: cannot rename " << tmp << " to " << path << "\n";
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  bool header = argc >= 2 && std::string(argv[1]) == "--header";
  if (header ? argc != 4 : (argc < 3 || argc > 4)) {
    std::cerr << "usage: mklxn SOURCE OUTPUT [MIN_COUNT]\n"
                 "       mklxn --header SOURCE HEADER\n";
    return 2;
  }
  std::vector<Entry> entries;
  if (!read_source(argv[header ? 2 : 1], entries)) return 1;
  if (header) return write_file(argv[3], header_text(entries), true) ? 0 : 1;
  size_t min_count = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 1;
  if (entries.size() < min_count) {
    std::cerr << "mklxn: " << entries.size() << " entries, at least " << min_count
              << " needed\n";
    return 1;
  }
  std::string out = std::to_string(entries.size()) + "\n";
  for (const auto& e : entries) out += e.text + "\n";
  if (entries.size() + out.size() >= kPoolLimit) {
    std::cerr << "mklxn: entry count plus file length is " << entries.size() + out.size()
              << ", must stay below " << kPoolLimit << "\n";
    return 1;
  }
  return write_file(argv[2], out, false) ? 0 : 1;
}

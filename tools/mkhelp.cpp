// Compiles the readable help source into help.tvo.
//
// Source: plain text files; a line "@topic NAME" starts a topic, the lines up
// to the next "@topic" are its text (trailing blank lines dropped). A line
// starting with "@#" is a comment. Lines longer than 80 characters, empty or
// over-long topic names and duplicate topics are errors.
//
// help.tvo (little-endian): 16-bit topic count N; N records of 48 bytes
// (name NUL-terminated in bytes 0..39, 32-bit text offset at 40, 16-bit text
// length at 44, 16-bit line count at 46); then each topic's lines as
// NUL-terminated strings back to back.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Topic {
  std::string name;
  std::vector<std::string> lines;
};

void put16(std::string& out, size_t at, uint32_t v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

bool read_source(const char* path, std::vector<Topic>& topics, std::set<std::string>& seen) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "mkhelp: cannot open " << path << "\n";
    return false;
  }
  std::string line;
  int lineno = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("@#", 0) == 0) continue;
    if (line.rfind("@topic", 0) == 0) {
      std::string name = line.substr(6);
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty() || name.size() > 39) {
        std::cerr << path << ":" << lineno << ": bad topic name\n";
        ok = false;
        continue;
      }
      if (!seen.insert(name).second) {
        std::cerr << path << ":" << lineno << ": duplicate topic " << name << "\n";
        ok = false;
      }
      topics.push_back({name, {}});
      continue;
    }
    if (topics.empty()) {
      if (!line.empty()) {
        std::cerr << path << ":" << lineno << ": text before the first @topic\n";
        ok = false;
      }
      continue;
    }
    if (line.size() > 80) {
      std::cerr << path << ":" << lineno << ": line longer than 80 characters\n";
      ok = false;
    }
    topics.back().lines.push_back(line);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: mkhelp OUT.tvo SOURCE...\n";
    return 2;
  }
  std::vector<Topic> topics;
  std::set<std::string> seen;
  bool ok = true;
  for (int i = 2; i < argc; ++i) ok = read_source(argv[i], topics, seen) && ok;
  for (auto& t : topics)
    while (!t.lines.empty() && t.lines.back().find_first_not_of(' ') == std::string::npos)
      t.lines.pop_back();
  for (auto& t : topics) {
    if (t.lines.empty()) {
      std::cerr << "mkhelp: topic " << t.name << " has no text\n";
      ok = false;
    }
  }
  if (topics.size() > 65535) ok = false;
  if (!ok) return 1;

  std::string out(2 + 48 * topics.size(), '\0');
  put16(out, 0, uint32_t(topics.size()));
  for (size_t i = 0; i < topics.size(); ++i) {
    const Topic& t = topics[i];
    std::string text;
    for (const auto& l : t.lines) {
      text += l;
      text += '\0';
    }
    if (text.size() > 65535 || t.lines.size() > 65535) {
      std::cerr << "mkhelp: topic " << t.name << " is too long\n";
      return 1;
    }
    size_t rec = 2 + 48 * i;
    out.replace(rec, t.name.size(), t.name);
    put32(out, rec + 40, uint32_t(out.size()));
    put16(out, rec + 44, uint32_t(text.size()));
    put16(out, rec + 46, uint32_t(t.lines.size()));
    out += text;
  }
  std::string tmp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(out.data(), std::streamsize(out.size()));
    if (!f.flush()) {
      std::cerr << "mkhelp: cannot write " << tmp << "\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[1]) != 0) {
    std::cerr << "mkhelp: cannot rename to " << argv[1] << "\n";
    return 1;
  }
  return 0;
}

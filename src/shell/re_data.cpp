// Reading the installation files: the lexicon (lxn.tvo), the menu tree
// with the frame characters and the menu bar (config.tvo), the working
// paths and output settings (pth.tvo), and the splash picture
// (picture.tvo). Each reader works on the file's bytes in memory, so the
// same code serves the program, the tests and the fuzz targets. Text files
// may end their lines with LF or CRLF.
#include "shell/re_data.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "base/_alloc.h"
#include "platform/cga.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace {

// A cursor over a file's bytes with the few reads the formats need.
class Scanner {
 public:
  Scanner(const char* data, size_t len) : p_(data), end_(data + len) {}
  bool at_end() const { return p_ >= end_; }

  // A decimal integer after optional white space (lines included), as
  // "%d" reads it. False when none is there or it does not fit an int.
  bool integer(long& out) {
    while (p_ < end_ && std::isspace(static_cast<unsigned char>(*p_))) ++p_;
    const char* q = p_;
    bool neg = false;
    if (q < end_ && (*q == '-' || *q == '+')) neg = (*q++ == '-');
    if (q >= end_ || !std::isdigit(static_cast<unsigned char>(*q))) return false;
    long v = 0;
    while (q < end_ && std::isdigit(static_cast<unsigned char>(*q))) {
      if (v > (LONG_MAX - 9) / 10) return false;
      v = v * 10 + (*q++ - '0');
    }
    if (v > INT_MAX) return false;
    p_ = q;
    out = neg ? -v : v;
    return true;
  }

  // Skip the rest of the current line, its line end included.
  void skip_line() {
    while (p_ < end_ && *p_ != '\n') ++p_;
    if (p_ < end_) ++p_;
  }

  // The next line without its line end ("\n" or "\r\n"). False at the
  // end of the data (no characters left at all).
  bool line(std::string_view& out) {
    if (p_ >= end_) return false;
    const char* s = p_;
    while (p_ < end_ && *p_ != '\n') ++p_;
    const char* e = p_;
    if (p_ < end_) ++p_;
    if (e > s && e[-1] == '\r') --e;
    out = std::string_view(s, static_cast<size_t>(e - s));
    return true;
  }

 private:
  const char* p_;
  const char* end_;
};

bool slurp(const char* name, std::string& out) {
  FILE* f = pc::fopen_dos(name, "rb");
  if (!f) return false;
  char buf[8192];
  size_t n;
  out.clear();
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

void say(const char* text) {
  fputs(text, stdout);
  fflush(stdout);
}

void say_file_error(const char* quoted_name) {
  printf("%s %s", lex(Lx::error_in_file), quoted_name);
  fflush(stdout);
}

// The lexicon blocks this module allocated (TXT and FRKEY may point at
// another lexicon, e.g. one installed by a test).
char* own_txt = nullptr;
uint32_t* own_frkey = nullptr;

void free_lexicon() {
  if (TXT == own_txt && FRKEY == own_frkey) {
    TXT = nullptr;
    FRKEY = nullptr;
    LEXCOUNT = 0;
  }
  if (own_txt) _free(own_txt, "re_data", 0);
  if (own_frkey) _free(own_frkey, "re_data", 0);
  own_txt = nullptr;
  own_frkey = nullptr;
}

}  // namespace

int read_lex_mem(const char* data, size_t len) {
  free_lexicon();
  Scanner in(data, len);
  long n = 0;
  // Every entry needs a line of its own, so a count beyond the file's
  // length cannot be met (and is refused before anything is allocated).
  if (!in.integer(n) || n < kLexMinEntries || static_cast<size_t>(n) > len) return -1;
  in.skip_line();
  // One pool for every entry: no entry takes more than its line plus NUL.
  own_txt = static_cast<char*>(_malloc(static_cast<size_t>(n) + len, "re_data", 216));
  own_frkey = static_cast<uint32_t*>(_calloc(static_cast<size_t>(n) + 1, sizeof(uint32_t), "re_data", 217));
  if (!own_txt || !own_frkey) {
    free_lexicon();
    return -2;
  }
  char* pool = own_txt;
  uint32_t* offsets = own_frkey;
  uint32_t off = 0;
  for (long k = 0; k < n; ++k) {
    std::string_view l;
    if (!in.line(l)) {
      free_lexicon();
      return -1;
    }
    if (l.size() > kLexLineMax) l = l.substr(0, kLexLineMax);
    memcpy(pool + off, l.data(), l.size());
    pool[off + l.size()] = '\0';
    offsets[k] = off;
    off += static_cast<uint32_t>(l.size() + 1);
    offsets[k + 1] = off;
  }
  TXT = pool;
  FRKEY = offsets;
  LEXCOUNT = static_cast<int>(n);
  return LEXCOUNT;
}

int read_lex(FILE* f) {
  std::string all;
  char buf[8192];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, got);
  if (ferror(f)) return -1;
  return read_lex_mem(all.data(), all.size());
}

int read_config_mem(const char* data, size_t len) {
  Scanner in(data, len);
  long b, m, unused;
  if (!in.integer(b) || !in.integer(m) || !in.integer(unused)) return -1;
  if (b < 0 || b > kMaxBoxes || m < 5 || m > kMaxNodes) return -1;
  for (long i = 0; i < b; ++i) {
    long v[7];
    for (long& x : v)
      if (!in.integer(x)) return -1;
    win[i] = MenuBox{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]),
                     static_cast<int16_t>(v[3]), static_cast<int16_t>(v[4]), static_cast<int16_t>(v[5]),
                     static_cast<int16_t>(v[6])};
  }
  in.skip_line();
  if (in.at_end()) return -1;

  for (long j = 0; j < m; ++j) {
    std::string_view l;
    if (!in.line(l)) return -1;
    char letter = 0;
    if (!l.empty() && l.back() == ')') {
      l.remove_suffix(1);
      if (!l.empty()) letter = l.back();
    }
    if (l.size() > kNodeTextMax) l = l.substr(0, kNodeTextMax);
    memset(rep[j], 0, sizeof rep[j]);
    memcpy(rep[j], l.data(), l.size());
    node[j].letter = letter;
  }
  for (int k = m; k < kMaxNodes; ++k) {
    rep[k][0] = '\0';
    node[k] = MenuNode{0, 0, -1, -1, 0, bufdet[k], 0};
  }

  for (long k = 0; k < m; ++k) {
    long r1, r2, box, parent, count;
    if (!in.integer(r1) || !in.integer(r2) || !in.integer(box) || !in.integer(parent) || !in.integer(count))
      return -1;
    if (box < -1 || box >= b || parent < -1 || parent >= m || count < 0 || count > kMaxChildren) return -1;
    MenuNode& n = node[k];
    n.reserved1 = static_cast<int16_t>(r1);
    n.reserved2 = static_cast<int16_t>(r2);
    n.box = static_cast<int16_t>(box);
    n.parent = static_cast<int16_t>(parent);
    n.count = static_cast<int16_t>(count);
    n.children = bufdet[k];
    for (long c = 0; c < kMaxChildren; ++c) bufdet[k][c] = 0;
    // The root lists the top-level menus; every other node lists items
    // (node 5 and up), so the menu can never cycle through top-level nodes
    // without reading a key.
    long lowest = (k == 0) ? 1 : 5;
    for (long c = 0; c < count; ++c) {
      long child;
      if (!in.integer(child) || child < lowest || child >= m) return -1;
      bufdet[k][c] = static_cast<int16_t>(child);
    }
  }
  for (int t = 1; t <= 4; ++t)
    if (node[t].count == 0) return -1;

  int* frames[] = {&CORNLUP, &CORNRUP, &CORNLDN, &CORNRDN, &JOINDN, &JOINUP,
                   &JOINRG,  &JOINLF,  &CROSS,   &HBAR,    &VBAR};
  long fc[11];
  for (long& x : fc)
    if (!in.integer(x)) return -1;
  for (int i = 0; i < 11; ++i) *frames[i] = static_cast<int>(fc[i]);

  in.skip_line();
  std::string_view bar;
  if (!in.line(bar)) return -1;
  if (bar.size() > 80) bar = bar.substr(0, 80);
  memset(head, ' ', 80);
  memcpy(head, bar.data(), bar.size());
  head[80] = '\0';
  NODES = static_cast<int>(m);
  return NODES;
}

int read_pth_mem(const char* data, size_t len) {
  char* paths[4] = {PATHSD, PATHIMP, PATHTAB, PATHSAVE};
  for (char* p : paths) p[0] = '\0';
  PRINTER_NUM = 0;
  PRINTER_TYPE = 0;
  DUMP = 0;
  IND3 = 0;
  if (!data) return 3;

  Scanner in(data, len);
  int wait = 0;
  for (int i = 0; i < 4; ++i) {
    std::string_view l;
    if (!in.line(l)) {
      for (int j = i; j < 4; ++j) paths[j][0] = '\0';
      return i == 0 ? 2 : 3;
    }
    if (l.size() > kPathMax) {
      // A path too long for its field is refused, not cut: it would name
      // another directory. The other lines still hold their own paths.
      wait = 3;
      continue;
    }
    memcpy(paths[i], l.data(), l.size());
    paths[i][l.size()] = '\0';
  }
  long v;
  if (!in.integer(v) || v < 0 || v > kPrinterMax) return 3;
  PRINTER_NUM = static_cast<int>(v);
  PRINTER_TYPE = (v == 6 || v == 7) ? 2 : (v == 8 || v == 9) ? 1 : 0;
  if (!in.integer(v)) return wait;
  DUMP = static_cast<int>(v);
  if (!in.integer(v)) return wait;
  IND3 = static_cast<int>(v);
  return wait;
}

int re_data() {
  std::string bytes;

  FILE* lf = pc::fopen_dos("lxn.tvo", "rb");
  if (!lf) {
    say("CAN'T OPEN FILE \"LXN.TVO\"");
    return -1;
  }
  int r = read_lex(lf);
  fclose(lf);
  if (r == -2) {
    say("NOT ENOUGH MEMORY");
    return -1;
  }
  if (r < 0) {
    say("CAN'T READ FILE \"LXN.TVO\"");
    return -1;
  }

  if (!slurp("config.tvo", bytes) || read_config_mem(bytes.data(), bytes.size()) < 0) {
    say_file_error("\"CONFIG.TVO\"");
    return -1;
  }

  int wait;
  if (!slurp("pth.tvo", bytes)) {
    wait = read_pth_mem(nullptr, 0);
  } else {
    wait = read_pth_mem(bytes.data(), bytes.size());
  }
  if (wait > 0) {
    say_file_error("\"PTH.TVO\"");
    honatick(wait);
  }
  return NODES;
}

int pict() {
  TrackedArray<unsigned char> buf(pc::kCgaBytes, "re_data", 257);
  if (!buf) {
    printf("%s", lex(Lx::no_memory));
    fflush(stdout);
    honatick(3);
    return 1;
  }
  FILE* f = pc::fopen_dos("picture.tvo", "rb");
  if (!f) {
    buf.reset();
    say("\nCANNOT  FIND   \"PICTURE.TVO\"");
    honatick(3);
    return 1;
  }
  size_t got = fread(buf.get(), 1, pc::kCgaBytes, f);
  fclose(f);
  if (got < static_cast<size_t>(pc::kCgaBytes)) {
    buf.reset();
    say_file_error("\"PICTURE.TVO\"");
    honatick(3);
    return 1;
  }
  int text_mode = ADAPTER == 2 ? 7 : 3;
  pc::set_video_mode(4);
  memcpy(pc::cga_memory(), buf.get(), pc::kCgaBytes);
  buf.reset();
  // The picture says how to go on: lexicon entry 126 in white, centred on
  // the picture's last character line.
  const char* go_on = lex(Lx::press_any_key);
  const int width = 8 * static_cast<int>(strlen(go_on));
  pc::cga_text(pc::cga_memory(), (pc::kCgaWidth - width) / 2, pc::kCgaHeight - 13, go_on, 3);
  agetch();
  pc::set_video_mode(text_mode);
  return 1;
}

bool write_pth() {
  pc::AtomicFile out;
  FILE* f = out.open("pth.tvo", true);
  if (!f) return false;
  fprintf(f, "%s\n%s\n%s\n%s\n", PATHSD, PATHIMP, PATHTAB, PATHSAVE);
  fprintf(f, "%d\n", PRINTER_NUM);
  fprintf(f, "%d\n", DUMP > 1 ? 1 : DUMP);
  fprintf(f, "%d\n", IND3);
  if (ferror(f)) return false;
  return out.commit();
}

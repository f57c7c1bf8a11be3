// The disk browser. The panel keeps its own directory as a path and never
// changes the process's current directory, so the caller's directory is
// the same on every way out and the global keys of ifsmth always find the
// program's own files.
#include "ui/file_pan.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/command_codes.h"
#include "base/command_state.h"
#include "base/key_state.h"
#include "base/lexicon.h"
#include "base/_alloc.h"
#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"
#include "ui/stred.h"

// Runs a full-screen dialogue in which the user walks through directories and hands back a
// directory with the names of chosen files. file_panel fills a Panel and loops over keys. Listings
// flow from read_fi through sort_files into read_out_files, which replaces the list, clears the
// marks and lets out_files place the cursor and repaint. A name left in target_name is used up by
// the next out_files. The drive line and the path field have key loops of their own, and their
// return codes tell the main loop where to go next. The sort mode is global, so it outlives one
// call of the panel.
int sort_mode = 1;

namespace {

constexpr int kTop = 3, kBottom = 22, kLeft = 17, kRight = 62;
// Three columns of 11 rows. slot_row, slot_col and the literals 32, 34 and 66 in the paging code
// all depend on this value, so they have to change together.
constexpr int kSlots = 33;
constexpr int kPathMax = 78;  // longest directory path kept (as pth.tvo)
// The marked variants keep the high digit of their plain partner and change the low one to E, so a
// mark stays visible under the cursor too.
constexpr unsigned char kNormal = 0x1B, kMarked = 0x1E, kCursor = 0x30, kCursorMarked = 0x3E,
                        kField = 0x5B;

// ---- names ----

bool is_dotdot(const std::string& n) { return n == ".."; }
// Splits at the last dot; a dot in first place belongs to the name. "a.tar.gz" gives "a.tar" here
// and "gz" in ext_part, while ".profile" stays whole and has no extension.
std::string name_part(const std::string& n) {
  if (is_dotdot(n)) return n;
  size_t d = n.find_last_of('.');
  return d == std::string::npos || d == 0 ? n : n.substr(0, d);
}
std::string ext_part(const std::string& n) {
  if (is_dotdot(n)) return "";
  size_t d = n.find_last_of('.');
  return d == std::string::npos || d == 0 ? "" : n.substr(d + 1);
}
std::string lower(std::string s) {
  // The cast matters: std::tolower is undefined for negative values, which bytes above 127 have
  // where char is signed.
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Characters that quick search takes as the start of a name.
bool valid_char(int c) {
  // The lower bound also keeps zero away from strchr, which would otherwise find the string's
  // terminator and report a match.
  return c >= 33 && c <= 255 && !std::strchr(",/;^+=[]\"*?:.\\|<>", c);
}

// ---- sorting ----

// An entry with its name split once, so comparisons allocate nothing.
struct SortKey {
  // Points into the list being sorted, so that list must not grow or move while keys exist.
  PanelEntry* e;
  std::string name, ext;
  bool up;  // ".."
};

// ".." comes before everything else. Names then compare byte by byte, so upper case sorts ahead of
// lower case, and the extension breaks ties.
bool cmp_name(const SortKey& a, const SortKey& b) {
  if (a.up != b.up) return a.up;
  if (int c = a.name.compare(b.name)) return c < 0;
  return a.ext < b.ext;
}
bool cmp_ext(const SortKey& a, const SortKey& b) {
  if (a.up != b.up) return a.up;
  if (int c = a.ext.compare(b.ext)) return c < 0;
  return a.name < b.name;
}
// Newest first. The packed date has the year in its top bits, then month and day, so comparing
// plain integers gives calendar order; the time decides within one day.
bool cmp_time(const SortKey& a, const SortKey& b) {
  if (a.up != b.up) return a.up;
  if (a.e->date != b.e->date) return a.e->date > b.e->date;
  return a.e->time > b.e->time;
}
// Largest first. There is no test for "..", so this may be applied to the files alone.
bool cmp_size(const SortKey& a, const SortKey& b) { return a.e->size > b.e->size; }

}  // namespace

void sort_files(std::vector<PanelEntry>& list, int mode) {
  // Any other mode, such as 0, leaves the order of the listing as it is and merely brings the
  // directories to the front.
  if (mode < 1 || mode > 4) {
    std::stable_partition(list.begin(), list.end(), [](const PanelEntry& e) { return e.dir(); });
    return;
  }
  std::vector<SortKey> keys;
  keys.reserve(list.size());
  for (auto& e : list) keys.push_back({&e, name_part(e.name), ext_part(e.name), is_dotdot(e.name)});
  // From `split` on the keys are files. Modes 3 and 4 sort the two sides separately, which keeps
  // directories ahead of files.
  auto split = std::stable_partition(keys.begin(), keys.end(), [](const SortKey& k) { return k.e->dir(); });
  switch (mode) {
    case 1: std::stable_sort(keys.begin(), keys.end(), cmp_name); break;
    case 2: std::stable_sort(keys.begin(), keys.end(), cmp_ext); break;
    case 3:
      std::stable_sort(keys.begin(), split, cmp_time);
      std::stable_sort(split, keys.end(), cmp_time);
      break;
    default:
      // Directories go by name here, because cmp_size would not hold ".." in first place.
      std::stable_sort(keys.begin(), split, cmp_name);
      std::stable_sort(split, keys.end(), cmp_size);
      break;
  }
  std::vector<PanelEntry> sorted;
  sorted.reserve(list.size());
  // Moves each entry out through its key's pointer. The old list holds emptied entries from here
  // until it is replaced as a whole below.
  for (auto& k : keys) sorted.push_back(std::move(*k.e));
  list = std::move(sorted);
}

// Directories are listed whatever the pattern is, so the user can still navigate with a narrow
// wildcard. On false, `out` is left empty.
bool read_fi(const std::string& dir, const std::string& wildcard, int mode,
             std::vector<PanelEntry>& out) {
  out.clear();
  std::vector<pc::FindData> found;
  if (!pc::find_files(dir, "*.*", 0x10, found)) return false;
  std::vector<PanelEntry> dirs, files;
  // One pass over one listing: nothing can grow between counting and
  // collecting.
  for (auto& f : found) {
    if (f.name == ".") continue;
    PanelEntry e{f.name, f.attrib, f.time, f.date, f.size};
    if (e.dir()) {
      dirs.push_back(std::move(e));
    } else if (wildcard == "*.*" || wildcard == "*") {
      files.push_back(std::move(e));
    } else {
      files.push_back(std::move(e));
    }
  }
  // The platform does the pattern matching in a second search, and the files already collected are
  // reduced to the names it returned. A file that appears only in the second search is therefore
  // not added. Sorting the names first is what binary_search requires.
  if (wildcard != "*.*" && wildcard != "*") {
    std::vector<pc::FindData> matching;
    if (!pc::find_files(dir, wildcard, 0, matching)) return false;
    std::vector<std::string> keep;
    for (auto& m : matching) keep.push_back(m.name);
    std::sort(keep.begin(), keep.end());
    std::vector<PanelEntry> kept;
    for (auto& e : files)
      if (std::binary_search(keep.begin(), keep.end(), e.name)) kept.push_back(std::move(e));
    files = std::move(kept);
  }
  out = std::move(dirs);
  out.insert(out.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  sort_files(out, mode);
  return true;
}

// Names on this system are UTF-8; the screen shows them in its code page.
std::string shown(const std::string& name) { return pc::utf8_to_cp(name); }

// Gives exactly 12 bytes for a list cell. A name that fits 8+3 is set in two columns: "readme.txt"
// becomes "readme", three spaces, "txt". Conversion to the code page comes first, so that lengths
// count screen columns and not UTF-8 bytes.
std::string nn(const std::string& real) {
  const std::string name = shown(real);
  if (is_dotdot(name)) return std::string("..") + std::string(10, ' ');
  std::string n = name_part(name), e = ext_part(name);
  std::string f;
  if (n.size() <= 8 && e.size() <= 3) {
    f = n + std::string(8 - n.size(), ' ') + ' ' + e;
  } else {
    f = name;  // a long name is shown as it is, cut at the field
  }
  f.resize(12, ' ');
  return f;
}

// Builds a line of exactly 42 columns: name from 0, size or directory label from 14, date from 26,
// time from 36. Each piece is cut or formatted to its own width, so the replacements do not shift
// what follows.
std::string out_stat_text(const PanelEntry& e) {
  std::string s(42, ' ');
  std::string n = shown(e.name).substr(0, 13);
  s.replace(0, n.size(), n);
  if (e.dir()) {
    const char* t = is_dotdot(e.name) ? lex(Lx::up_dir) : lex(Lx::sub_dir);
    std::string tt = std::string(t).substr(0, 11);
    s.replace(14, tt.size(), tt);
  } else {
    std::string z = std::to_string(e.size);
    // Up to 8 digits end at position 21; longer sizes start at 14 and
    // keep every digit.
    size_t at = z.size() <= 8 ? 22 - z.size() : 14;
    s.replace(at, z.size(), z);
  }
  // DOS packed date: 5 bits day, 4 bits month, then years since 1980. 23073 is 45*512 + 1*32 + 1
  // and prints as 01.01.25.
  int day = e.date & 31, month = (e.date >> 5) & 15, year = 1980 + (e.date >> 9);
  // DOS packed time: the hour in the top 5 bits and the minute in the next 6; the seconds are not
  // shown. 26784 gives hour 13 and minute 5, printed as 01:05p.
  int hour = e.time >> 11, minute = (e.time >> 5) & 63;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%02d", month, day, year % 100);
  s.replace(26, 8, buf);
  // Midnight (0) and noon (12) both show as 12; the letter after the time tells them apart.
  int h12 = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  std::snprintf(buf, sizeof buf, "%02d:%02d%c", h12, minute, hour >= 12 ? 'p' : 'a');
  s.replace(36, 6, buf);
  return s;
}

namespace {

// ---- the panel ----

void put_text(const std::string& t, int row, int col, int attr) {
  fastWrite(t.c_str(), row, col, attr);
}

// State of one open panel. The selected entry is top + cursor, where cursor is a slot on the
// screen and top the list index shown in slot 0. `marks` runs parallel to `list`, and `marked`
// must equal the number of set marks.
struct Panel {
  std::vector<PanelEntry> list;
  std::vector<uint8_t> marks;
  // last_slot is the highest slot the cursor may take, from 0 to 32. max_marks is the number of
  // names the caller has room for.
  int entries = 0, dirs = 0, cursor = 0, top = 0, last_slot = 0, marked = 0, max_marks = 0;
  // Drives are numbered from 0 for A, so 2 is C.
  int drives = 3, drive = 2;
  bool two_floppies = false;
  std::string wildcard = "*.*";
  // The trailing slash is relied on: paths are built by plain concatenation, and the step to the
  // parent cuts off exactly one character.
  std::string cur_dir;  // native, absolute, ending with '/'
  // Name the cursor should land on at the next out_files, which clears it.
  std::string target_name;
  std::string caller_dir;

  int index() const { return top + cursor; }
  bool empty() const { return entries <= 0; }
  // The pointer goes into `list` and is dead once read_out_files has replaced the list.
  const PanelEntry* current() const { return empty() ? nullptr : &list[size_t(index())]; }
  // The path of what the cursor is on; on ".." the directory listed, so
  // the line never reads ".../data/.." while the panel lists data.
  std::string cur_path() const {
    const bool up = current() && is_dotdot(current()->name);
    const std::string target = cur_dir + (current() && !up ? current()->name : "");
    std::string p = shown(target);
    // A long path loses its beginning, since the end tells where the cursor is.
    if (p.size() > 42) p = p.substr(p.size() - 42);
    return p;
  }
};

// Slots run down each column first: slot 13 is in row 11, column 34. The step of 15 columns is 12
// for the name, a blank on each side and the dividing line.
int slot_row(int p) { return 9 + p % 11; }
int slot_col(int p) { return 19 + 15 * (p / 11); }

// Without a second floppy the letters after A close the gap: C stands in column 22 instead of 25.
int drive_col(const Panel& pn, int k) {
  if (k == 0) return 19;
  return pn.two_floppies ? 19 + 3 * k : 19 + 3 * (k - 1);
}
bool drive_shown(const Panel& pn, int k) { return k != 1 || pn.two_floppies; }

// Finds the drive whose root is the longest prefix of `dir`, so a drive mounted inside another one
// wins. C is the answer when none fits; starting best_len at 1 keeps a root of "/" from replacing
// it.
int drive_of(const std::string& dir) {
  int best = 2;
  size_t best_len = 1;
  for (int d = 3; d < 14; ++d) {
    if (!pc::drive_exists(d)) continue;
    std::string root = pc::drive_root(d);
    if (root.empty()) continue;
    // `dir` is a real path, so the root has to be resolved as well or a linked root would not
    // compare equal.
    if (std::string real = pc::real_path(root); !real.empty()) root = real;
    // The prefix must end at a separator, otherwise a root "/mnt/d" would also claim "/mnt/data/".
    if (root.size() > best_len && dir.compare(0, root.size(), root) == 0 &&
        (dir.size() == root.size() || dir[root.size()] == '/')) {
      best = d;
      best_len = root.size();
    }
  }
  return best;
}

void out_title_wildc(const Panel& pn) {
  // The whole border is redrawn before the title, so a shorter title leaves nothing of a longer
  // one.
  std::string top(44, char(205));
  put_text(std::string(1, char(201)) + top + char(187), kTop, kLeft, kNormal);
  std::string title = std::string(" ") + lex(Lx::files) + " " + pn.wildcard + " ";
  if (title.size() > 44) title = title.substr(0, 44);
  put_text(title, kTop, (46 - int(title.size())) / 2 + 17, kNormal);
}

// A negative candidate means that no choice is going on, and the current drive is then highlighted
// in the field colour. During a choice just the candidate stands out.
void draw_drive_line(const Panel& pn, int candidate) {
  put_text(std::string(42, ' '), 7, 19, kNormal);
  for (int k = 0; k < pn.drives; ++k) {
    if (!drive_shown(pn, k)) continue;
    std::string d = std::string(1, char('A' + k)) + ": ";
    int attr = k == candidate ? kCursor : k == pn.drive && candidate < 0 ? kField : kNormal;
    put_text(d.substr(0, 2), 7, drive_col(pn, k), attr);
  }
}

void draw_panel(const Panel& pn) {
  aset_window_attr(kTop, kLeft, kBottom, kRight, kNormal);
  out_title_wildc(pn);
  for (int r = kTop + 1; r < kBottom; ++r) {
    put_text(std::string(1, char(186)), r, kLeft, kNormal);
    put_text(std::string(1, char(186)), r, kRight, kNormal);
  }
  std::string sep = std::string(1, char(199)) + std::string(44, char(196)) + char(182);
  for (int r : {6, 8, 20}) put_text(sep, r, kLeft, kNormal);
  // The junctions overwrite characters of the separator lines in rows 8 and 20, so this loop has
  // to run after the one above.
  for (int c : {32, 47}) {
    put_text(std::string(1, char(194)), 8, c, kNormal);
    for (int r = 9; r <= 19; ++r) put_text(std::string(1, char(179)), r, c, kNormal);
    put_text(std::string(1, char(193)), 20, c, kNormal);
  }
  put_text(std::string(1, char(200)) + std::string(44, char(205)) + char(188), kBottom, kLeft, kNormal);
  draw_drive_line(pn, -1);
}

int cell_attr(const Panel& pn, int p, bool cursor) {
  int i = pn.top + p;
  // The range test comes first, because slots past the end of a short list have no mark to read.
  bool m = i < pn.entries && pn.marks[size_t(i)];
  if (cursor) return m ? kCursorMarked : kCursor;
  return m ? kMarked : kNormal;
}

void paint_cell(const Panel& pn, int p, bool cursor) {
  // A slot past the end is painted blank and never shows the cursor, which wipes leftovers of a
  // longer list. Painting starts one column early so the bar covers a blank on each side of the
  // name.
  int i = pn.top + p;
  std::string t = i < pn.entries ? nn(pn.list[size_t(i)].name) : std::string(12, ' ');
  put_text(" " + t + " ", slot_row(p), slot_col(p) - 1, cell_attr(pn, p, cursor && i < pn.entries));
}

void out_names(const Panel& pn) {
  for (int p = 0; p < kSlots; ++p) paint_cell(pn, p, false);
}

void out_stat(const Panel& pn) {
  const PanelEntry* e = pn.current();
  put_text(e ? out_stat_text(*e) : std::string(42, ' '), 21, 19, kNormal);
}

void out_cur_fid(const Panel& pn) {
  std::string p = pn.cur_path();
  p.resize(42, ' ');
  put_text(p, 5, 19, kField);
}

void out_files(Panel& pn) {
  pn.cursor = 0;
  pn.top = 0;
  // Places the cursor on the target, or on the first entry if the name is not in the list. With
  // 100 entries, target 50 becomes the top line; target 90 is too near the end, so the last page
  // is shown with top 67 and cursor 23.
  if (!pn.target_name.empty() && pn.entries > 0) {
    int a = 0;
    for (int i = 0; i < pn.entries; ++i)
      if (pn.list[size_t(i)].name == pn.target_name) {
        a = i;
        break;
      }
    if (a <= pn.last_slot) {
      pn.cursor = a;
    } else if (pn.entries - a > 32) {
      pn.top = a;
    } else {
      pn.top = pn.entries - kSlots;
      pn.cursor = a - pn.top;
    }
  }
  pn.target_name.clear();
  out_names(pn);
  if (!pn.empty()) paint_cell(pn, pn.cursor, true);
  out_cur_fid(pn);
  out_stat(pn);
}

// Reads the panel's directory again. An empty directory gives an empty
// list that can still be left or changed.
bool read_out_files(Panel& pn) {
  // Reading into a local list means that a failed read leaves the entries and marks of the panel
  // untouched.
  std::vector<PanelEntry> list;
  if (!read_fi(pn.cur_dir, pn.wildcard, sort_mode, list)) {
    warn1(lex(Lx::drive_or_directory_unreadable), 3);
    return false;
  }
  pn.list = std::move(list);
  pn.entries = int(pn.list.size());
  pn.dirs = int(std::count_if(pn.list.begin(), pn.list.end(), [](const PanelEntry& e) { return e.dir(); }));
  // 20 entries give 19, 33 or more give 32, and an empty list gives 0 so that the cursor still has
  // a valid slot.
  pn.last_slot = pn.entries < 34 ? std::max(pn.entries - 1, 0) : 32;
  pn.marks.assign(size_t(std::max(pn.entries, 1)), 0);
  pn.marked = 0;
  out_files(pn);
  return true;
}

// Canonical form of a directory typed or reached, relative paths taken
// against the panel's directory; false when it is not a readable
// directory.
bool resolve_dir(const Panel& pn, const std::string& typed, std::string& out) {
  std::string native;
  std::string t = typed;
  // An empty path means the panel's own directory; split_path yields one for a bare file name.
  if (t.empty()) t = ".";
  bool has_drive = t.size() >= 2 && t[1] == ':' && std::isalpha(static_cast<unsigned char>(t[0]));
  if (has_drive) {
    if (!pc::map_path(t, native)) return false;
    if (native.empty() || native[0] != '/') native = pc::join(pn.cur_dir, native);
  } else {
    for (auto& c : t)
      if (c == '\\') c = '/';
    native = t[0] == '/' ? t : pn.cur_dir + t;
  }
  native = pc::resolve_ci(native);
  const std::string real = pc::real_path(native);
  if (real.empty() || !pc::is_directory(real)) return false;
  // `out` is written on success only, and ends with a slash as cur_dir requires.
  out = real;
  if (out.back() != '/') out += '/';
  return true;
}

bool enter_dir(Panel& pn, const std::string& dir) {
  if (dir.size() > size_t(kPathMax)) {
    warn1(lex(Lx::panel_path_too_long), 3);
    return false;
  }
  // The new directory has to be in place before it can be read, so the old one is kept and read
  // again if that fails.
  std::string old = pn.cur_dir;
  pn.cur_dir = dir;
  pn.drive = drive_of(dir);
  if (!read_out_files(pn)) {
    pn.cur_dir = old;
    pn.drive = drive_of(old);
    read_out_files(pn);
    return false;
  }
  draw_drive_line(pn, -1);
  return true;
}

// Splits a typed path into its directory part (with a trailing separator,
// or empty) and its last component.
void split_path(const std::string& text, std::string& dir, std::string& last) {
  size_t s = text.find_last_of("/\\");
  size_t start = 0;
  // A drive prefix belongs to the directory even without a separator: "c:*.txt" splits into "c:"
  // and "*.txt", "data/x.tvd" into "data/" and "x.tvd".
  if (text.size() >= 2 && text[1] == ':') start = 2;
  if (s == std::string::npos || s < start) {
    dir = text.substr(0, start);
    last = text.substr(start);
  } else {
    dir = text.substr(0, s + 1);
    last = text.substr(s + 1);
  }
}

void default_wildcard(Panel& pn) { pn.wildcard = MET == Cmd::load_variables ? "*.tvd" : "*.*"; }

void set_pattern(Panel& pn, const std::string& p) {
  pn.wildcard = lower(p);
  // When variables are being loaded the pattern cannot be changed; anything else typed is replaced
  // and the user is told.
  if (MET == Cmd::load_variables && pn.wildcard != "*.tvd") {
    pn.wildcard = "*.tvd";
    warn1("wildc is fixed for TAVO data files", 3);
  }
}

// Applies a path: its drive and directory become the panel's, a pattern
// the listing's, a file name the entry to put the cursor on. False when
// the drive or directory cannot be used (the panel keeps its own).
bool set_drivepath(Panel& pn, const std::string& text) {
  // Updates the panel's fields and title but does not read the directory; the caller follows a
  // success with read_out_files.
  std::string dir, last;
  split_path(text, dir, last);
  if (dir.size() >= 2 && dir[1] == ':') {
    int d = std::toupper(static_cast<unsigned char>(dir[0])) - 'A';
    // The range test must come first, as the letter is typed freely and may lie beyond the drives
    // known.
    if (d < 0 || d >= pn.drives || !pc::drive_exists(d) || !pc::drive_ready(d) ||
        (d == 1 && !pn.two_floppies)) {
      warn1(lex(Lx::drive_is_not_ready), 3);
      return false;
    }
  }
  pn.target_name.clear();
  std::string resolved;
  // A last component naming a directory is entered (no pattern given).
  if (!last.empty() && !has_wildcard(last) && resolve_dir(pn, dir + last, resolved)) {
    default_wildcard(pn);
    last.clear();
  } else if (!resolve_dir(pn, dir, resolved)) {
    warn1(lex(Lx::drive_or_directory_unreadable), 3);
    return false;
  } else if (has_wildcard(last)) {
    set_pattern(pn, last);
  } else {
    default_wildcard(pn);
    // Whether the file exists is not checked here; out_files falls back to the first entry if it
    // does not find the name.
    pn.target_name = last;
  }
  out_title_wildc(pn);
  if (resolved.size() > size_t(kPathMax)) {
    warn1(lex(Lx::panel_path_too_long), 3);
    return false;
  }
  pn.cur_dir = resolved;
  pn.drive = drive_of(resolved);
  return true;
}

// The directory handed back: relative to the caller's directory when it
// lies inside it, else absolute; no trailing separator.
std::string result_dir(const Panel& pn, const std::string& dir) {
  // With the caller in "/home/u", "/home/u/data/" becomes "data", "/home/u/" becomes "." and
  // "/tmp/" becomes "/tmp". The slash added to `base` keeps "/home/u2" from counting as inside.
  // The root keeps its slash, being nothing without it.
  std::string d = dir;
  if (d.size() > 1 && d.back() == '/') d.pop_back();
  std::string base = pn.caller_dir;
  if (!base.empty() && base.back() != '/') base += '/';
  if (d + "/" == base) return ".";
  if (d.compare(0, base.size(), base) == 0) return d.substr(base.size());
  return d;
}

bool fits_slot(const std::string& name) {
  // The caller's name slots hold 13 bytes, 12 and the terminator. A longer name is refused,
  // because cutting it would name a different file.
  if (name.size() > 12) {
    warn1(lex(Lx::name_too_long_for_program), 3);
    return false;
  }
  return true;
}

bool return_path(const Panel& pn, const std::string& dir, char* path) {
  std::string r = result_dir(pn, dir);
  // The caller's buffer must hold 80 bytes. It is left untouched when the path does not fit.
  if (r.size() >= 80) {
    warn1(lex(Lx::panel_path_too_long), 3);
    return false;
  }
  std::snprintf(path, 80, "%s", r.c_str());
  return true;
}

void move_cursor(Panel& pn, int old_cursor, int old_top) {
  // Scrolling changes every cell, while a plain move needs just the old and the new one repainted.
  if (pn.top != old_top) {
    out_names(pn);
  } else if (pn.cursor != old_cursor) {
    paint_cell(pn, old_cursor, false);
  }
  if (!pn.empty()) paint_cell(pn, pn.cursor, true);
  if (pn.top != old_top || pn.cursor != old_cursor) {
    out_stat(pn);
    out_cur_fid(pn);
  }
}

// The search starts behind the cursor and wraps round, so typing the same letter again steps
// through all names that begin with it. Names are compared in the screen's code page, the form in
// which the key arrives.
bool ch_file_search(Panel& pn, int c) {
  int lc = std::tolower(c);
  for (int k = 1; k <= pn.entries; ++k) {
    int i = (pn.index() + k) % pn.entries;
    if (i == pn.index()) break;
    const std::string n = shown(pn.list[size_t(i)].name);
    if (!n.empty() && std::tolower(static_cast<unsigned char>(n[0])) == lc) {
      pn.target_name = pn.list[size_t(i)].name;
      out_files(pn);
      return true;
    }
  }
  return false;
}

void mark_current(Panel& pn) {
  const PanelEntry* e = pn.current();
  if (!e || e->dir()) return;
  uint8_t& m = pn.marks[size_t(pn.index())];
  if (m) {
    // Unmarking is possible at any time. Marking needs a free place first, so the warning about a
    // long name appears only when there is room for the file.
    m = 0;
    --pn.marked;
  } else if (pn.marked < pn.max_marks && fits_slot(e->name)) {
    m = 1;
    ++pn.marked;
  }
  paint_cell(pn, pn.cursor, true);
}

// The drive line: 1 back to the list, 2 then the path field, -1 end.
int select_disk(Panel& pn) {
  // The highlight moves to the drive line, so the list gives up its cursor; the main loop paints
  // it again on return.
  paint_cell(pn, pn.cursor, false);
  int cand = pn.drive;
  // Steps over drives that are hidden or absent and stays at `k` if there is none further on.
  auto next_shown = [&](int k, int step) {
    for (int j = k + step; j >= 0 && j < pn.drives; j += step)
      if (drive_shown(pn, j) && pc::drive_exists(j)) return j;
    return k;
  };
  for (;;) {
    draw_drive_line(pn, cand);
    online_help(lex(Lx::arrows_move_enter_choose_tab));
    if (!ifsmth(-1, "manager")) return -1;
    bool take = false, then_path = false;
    if (CL == 0) {
      switch (CH) {
        case key::kLeft: cand = next_shown(cand, -1); break;
        case key::kRight: cand = next_shown(cand, 1); break;
        case key::kHome: cand = 0; break;
        case key::kEnd: cand = next_shown(pn.drives, -1); break;
        case key::kShiftTab: take = then_path = true; break;
        default: break;
      }
    } else if (CL == key::kEnter || CL == key::kTab) {
      take = true;
    } else if (std::isalpha(CL)) {
      int d = std::toupper(CL) - 'A';
      if (d >= 0 && d < pn.drives && drive_shown(pn, d) && pc::drive_exists(d)) {
        cand = d;
        take = true;
      }
    }
    if (!take) continue;
    if (!pc::drive_ready(cand)) {
      warn1(lex(Lx::drive_is_not_ready), 3);
      continue;
    }
    // Confirming the current drive keeps the directory; another drive opens at its root.
    if (cand != pn.drive) {
      std::string root = pc::drive_root(cand);
      std::string d = root.empty() ? std::string() : pc::real_path(root);
      if (d.empty()) {
        warn1(lex(Lx::drive_is_not_ready), 3);
        continue;
      }
      if (d.back() != '/') d += '/';
      if (!enter_dir(pn, d)) return -1;
    }
    draw_drive_line(pn, -1);
    return then_path ? 2 : 1;
  }
}

// The path field: 1 back to the list, 3 then the drive line, 10 a choice
// was made (result 1), 11 Esc (result 1, nothing changed), -1 failure.
int edit_path(Panel& pn, char* path, char (*names)[13], int* count, bool want_files) {
  // The field shows the path in the screen's code page; the text typed
  // there goes back to UTF-8, and an untouched one is the real path.
  std::string cp = pn.cur_dir + (pn.current() ? pn.current()->name : "");
  const std::string cp_shown = shown(cp);
  // Room for the whole path (up to the 320 bytes the editor takes).
  const int room = std::clamp(int(cp_shown.size()) + 1, 80, 320);
  char* text = static_cast<char*>(_calloc(1, 1, "file_pan", __LINE__));
  if (!text || !strealloc(&text, room)) {
    _free(text, "file_pan", __LINE__);
    warn1(lex(Lx::no_memory), 3);
    return -1;
  }
  std::snprintf(text, size_t(room), "%s", cp_shown.c_str());
  online_help(lex(Lx::choose_file_tab_edit_path));
  // The editor gets the address of the pointer, so the text is read and freed through `text`
  // afterwards, and copied before it is freed.
  int key = stredit(&text, 5, 19, 60);
  std::string typed = text;
  _free(text, "file_pan", __LINE__);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  // An untouched field must not go through the code page and back, which could lose characters
  // that the code page lacks.
  if (typed == cp_shown) typed = cp;
  else typed = pc::cp_to_utf8(reinterpret_cast<const uint8_t*>(typed.data()), typed.size());
  out_cur_fid(pn);
  // Scan code in the high byte, character in the low one: this is Esc, 0x0F09 is Tab and 0x0F00
  // Shift-Tab.
  if (key == 0x011B) return 11;
  if (key == 0x0F09) return 3;
  if (typed.size() > size_t(kPathMax)) {
    warn1(lex(Lx::panel_path_too_long), 3);
    return 1;
  }
  std::string dir, last;
  split_path(typed, dir, last);
  if (key == 0x0F00) {
    if (typed != cp && set_drivepath(pn, typed)) read_out_files(pn);
    return 1;
  }
  // Enter.
  std::string resolved;
  bool last_is_dir = !last.empty() && !has_wildcard(last) && resolve_dir(pn, dir + last, resolved);
  // A pattern, a directory or an unchanged path keeps the panel open; any other last component is
  // taken as the answer.
  if (has_wildcard(last) || last.empty() || last_is_dir || typed == cp) {
    if (typed != cp) {
      if (!set_drivepath(pn, typed)) return 1;
      if (!read_out_files(pn)) return -1;
    }
    return 1;
  }
  std::string n = name_part(last), e = ext_part(last);
  if (n.empty()) return 1;
  if (!resolve_dir(pn, dir, resolved)) {
    warn1(lex(Lx::drive_or_directory_unreadable), 3);
    return 1;
  }
  // Only the directory has to exist, so the name of a file yet to be created can be returned.
  if (want_files) {
    if (!fits_slot(last) || !return_path(pn, resolved, path)) return 1;
    *count = 1;
    std::snprintf(names[0], 13, "%s", last.c_str());
    return 10;
  }
  // When a directory is wanted, a new name without extension is taken as part of the path: "new"
  // gives the listed directory plus "new". With "new.txt" the last component is dropped.
  std::string sub = e.empty() ? resolved + n : resolved;
  if (!return_path(pn, sub, path)) return 1;
  *count = 0;
  return 10;
}

}  // namespace

// On entry *count is the number of names wanted, 0 asking for a directory alone; on a choice it
// becomes the number returned. `path` needs 80 bytes, and `names` at least one slot even for 0, as
// names[0] is cleared then. Returns 1 for a choice, 0 when ifsmth ends the dialogue and -1 on
// failure. Esc in the path field also returns 1, but with IND4 set.
int file_panel(char* path, char (*names)[13], int* count) {
  if (!count || *count < 0 || !path || !names) return -1;
  process();
  Panel pn;
  pn.max_marks = *count;
  const bool want_files = *count > 0;
  pn.caller_dir = pc::getcwd_native();
  if (pn.caller_dir.empty()) {
    warn1(lex(Lx::drive_or_directory_unreadable), 3);
    return -1;
  }
  pn.drives = std::min(pc::last_drive() + 1, 14);
  pn.two_floppies = pc::drive_exists(1);
  {
    const std::string real = pc::real_path(pn.caller_dir);
    if (real.empty()) {
      warn1(lex(Lx::drive_or_directory_unreadable), 3);
      return -1;
    }
    pn.cur_dir = real;
    if (pn.cur_dir.back() != '/') pn.cur_dir += '/';
    pn.drive = drive_of(pn.cur_dir);
  }
  // At most 79 bytes are read, and the path ends at its first space, so a field padded with blanks
  // works too.
  std::string start(path, strnlen(path, 79));
  if (size_t b = start.find(' '); b != std::string::npos) start.resize(b);
  if (start.empty()) start = "./";
  // Must be taken before draw_panel paints over the region.
  SavedRect saved(kTop, kLeft, kBottom, kRight);
  default_wildcard(pn);
  draw_panel(pn);
  // The result may be ignored: if the starting path is unusable, the panel still holds the
  // caller's directory set above.
  set_drivepath(pn, start);
  out_title_wildc(pn);
  if (!read_out_files(pn)) return -1;

  int synthetic = 0;  // a key the previous pass left to be handled
  for (;;) {
    // Remembered before the key is handled, so that move_cursor can tell what has to be repainted.
    int old_cursor = pn.cursor, old_top = pn.top;
    wt();
    online_help(lex(pn.max_marks > 1 ? Lx::ins_mark_files_enter_accept : Lx::arrows_move_enter_choose_tab));
    int c, s;
    if (synthetic) {
      // Same layout as a key code from the editor: character in the low byte, scan code in the
      // high one.
      c = synthetic & 0xFF;
      s = synthetic >> 8;
      synthetic = 0;
    } else {
      if (!ifsmth(-1, "manager")) return 0;
      c = CL;
      s = CH;
    }
    const int n = pn.entries;
    if (c == 0) {
      switch (s) {
        case key::kUp:
          if (pn.cursor > 0) --pn.cursor;
          else if (pn.top > 0) --pn.top;
          break;
        case key::kDown:
          if (pn.cursor < pn.last_slot) ++pn.cursor;
          else if (pn.top + pn.cursor < n - 1) ++pn.top;
          break;
        case key::kLeft:
          if (pn.cursor - 11 >= 0) pn.cursor -= 11;
          break;
        case key::kRight:
          // If the next column has no entry in this row, the cursor goes to the last entry: with
          // last_slot 15, slot 8 jumps to 15.
          if (pn.cursor + 11 <= pn.last_slot) pn.cursor += 11;
          else if (pn.cursor / 11 < pn.last_slot / 11) pn.cursor = pn.last_slot;
          break;
        case key::kPgUp:
          pn.cursor = 0;
          // Pages move by 32, not 33, so one entry stays in view: top 67 goes to 35. Anything
          // below 33 goes straight to the start.
          if (pn.top > 0) pn.top = pn.top >= kSlots ? pn.top - pn.last_slot : 0;
          break;
        case key::kPgDn:
          pn.cursor = pn.last_slot;
          // With 100 entries the top goes 0, 32, 64 and then 67, where the last page is full and
          // no slot stays empty.
          if (n > kSlots && pn.top < n - kSlots)
            pn.top = pn.top + 66 >= n ? n - kSlots : pn.top + pn.last_slot;
          break;
        case key::kHome:
          pn.cursor = 0;
          if (pn.top != 0 && n > kSlots) pn.top = 0;
          break;
        case key::kEnd:
          pn.cursor = pn.last_slot;
          if (n > kSlots && pn.top != n - kSlots) pn.top = n - kSlots;
          break;
        case key::kIns: {
          // In directory mode Ins accepts the directory being listed, since Enter on a directory
          // opens it instead.
          if (!want_files) {
            if (!return_path(pn, pn.cur_dir, path)) break;
            names[0][0] = '\0';
            *count = 0;
            return 1;
          }
          const PanelEntry* e = pn.current();
          if (!e || e->dir()) break;
          mark_current(pn);
          // Feeds in a Down key, so that repeated Ins marks one file after another; the last entry
          // has nowhere to go.
          if (pn.index() < n - 1) synthetic = 80 << 8;
          break;
        }
        case key::kShiftTab: {  // Shift-Tab: the drive line
          int r = select_disk(pn);
          if (r < 0) return -1;
          // Tab, handled by the next pass, which opens the path field. In the other direction
          // edit_path's 3 is turned into Shift-Tab.
          if (r == 2) synthetic = 0x0F09;
          paint_cell(pn, pn.cursor, true);
          continue;
        }
        default:
          break;
      }
    } else if (c == key::kEnter) {
      const PanelEntry* e = pn.current();
      if (!e) continue;
      if (e->dir()) {
        std::string target;
        if (is_dotdot(e->name)) {
          // On the way up the name of the directory being left is kept, so the cursor lands on it
          // in the parent: "/a/b/" gives "b".
          std::string d = pn.cur_dir.substr(0, pn.cur_dir.size() - 1);
          target = d.substr(d.find_last_of('/') + 1);
        }
        std::string resolved;
        if (!resolve_dir(pn, e->name, resolved)) {
          warn1(lex(Lx::drive_or_directory_unreadable), 3);
          continue;
        }
        if (enter_dir(pn, resolved) && !target.empty()) {
          pn.target_name = target;
          out_files(pn);
        }
        continue;
      }
      if (!want_files) {
        warn1("You should select DIRNAME", 3);
        continue;
      }
      // Marked files take precedence over the one under the cursor, and are returned in list
      // order, not in the order of marking.
      if (pn.marked > 0) {
        if (!return_path(pn, pn.cur_dir, path)) continue;
        int k = 0;
        names[0][0] = '\0';
        for (int i = 0; i < n && k < pn.max_marks; ++i)
          if (pn.marks[size_t(i)]) std::snprintf(names[k++], 13, "%s", pn.list[size_t(i)].name.c_str());
        *count = k;
        return 1;
      }
      if (!fits_slot(e->name) || !return_path(pn, pn.cur_dir, path)) continue;
      std::snprintf(names[0], 13, "%s", e->name.c_str());
      *count = 1;
      return 1;
    } else if (c == key::kTab) {
      int r = edit_path(pn, path, names, count, want_files);
      if (r == 10) return 1;
      if (r == 11) {
        // Lets the caller tell this Esc from a real choice, as both return 1.
        IND4 = 1;
        return 1;
      }
      if (r < 0) return -1;
      if (r == 3) synthetic = 15 << 8;
      paint_cell(pn, pn.cursor, true);
      continue;
    } else if (c == 14 || c == 5 || c == 4 || c == 20 || c == 19 || c == 21) {
      // Control codes: Ctrl-N name, Ctrl-E extension, Ctrl-D or Ctrl-T time, Ctrl-S size, Ctrl-U
      // unsorted.
      sort_mode = c == 14 ? 1 : c == 5 ? 2 : c == 4 || c == 20 ? 3 : c == 19 ? 4 : 0;
      // Keeps the cursor on the same entry in the new order. The marks are lost, because the
      // directory is read again.
      if (pn.current()) pn.target_name = pn.current()->name;
      read_out_files(pn);
      continue;
    } else if (c == 28) {
      // Code 28 is Ctrl-backslash, which goes to the root of the current drive.
      std::string root = pc::drive_root(pn.drive);
      std::string resolved;
      if (root.empty() || !resolve_dir(pn, root, resolved)) {
        warn1(lex(Lx::drive_or_directory_unreadable), 3);
        continue;
      }
      enter_dir(pn, resolved);
      continue;
    } else if (c == 43 && s == 78) {
      // The plus key of the numeric pad, told from the other one by its scan code, marks files
      // until the caller's room is used up. Long names are passed over silently, where marking one
      // by one would warn.
      for (int i = 0; i < n && pn.marked < pn.max_marks; ++i)
        if (!pn.list[size_t(i)].dir() && !pn.marks[size_t(i)] && pn.list[size_t(i)].name.size() <= 12) {
          pn.marks[size_t(i)] = 1;
          ++pn.marked;
        }
      out_names(pn);
      if (!pn.empty()) paint_cell(pn, pn.cursor, true);
      continue;
    } else if (c == 45 && s == 74) {
      if (pn.marked > 0) {
        std::fill(pn.marks.begin(), pn.marks.end(), 0);
        pn.marked = 0;
        out_names(pn);
        if (!pn.empty()) paint_cell(pn, pn.cursor, true);
      }
      continue;
    } else if (valid_char(c) && n > 0) {
      // Any other valid first character searches by name. A minus from the main keyboard arrives
      // here too, as the pad's minus was picked out by its scan code.
      ch_file_search(pn, c);
      continue;
    }
    if (pn.empty()) {
      pn.cursor = pn.top = 0;
      continue;
    }
    // Cursor keys and Ins end up here; the branches that do their own painting have already
    // continued.
    move_cursor(pn, old_cursor, old_top);
  }
}

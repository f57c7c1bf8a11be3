// The file panel: listing and sorting rules, the list fields and status
// line, and the panel driven by keys over small directories made for each
// test (paging, marking, choosing, leaving, long names, empty and large
// directories). The caller's directory is the same on every way out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/file_pan.h"

namespace fs = std::filesystem;

namespace {

// Rows count from 1. Each of the 80 cells takes two bytes, the character and then its attribute,
// so a row is 160 bytes: row 21 starts at byte 3200, and the attributes are skipped.
std::string row(int r) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(pc::text_page()[(r - 1) * 160 + c * 2]);
  return s;
}

// A directory that lives as long as the object. The process id keeps parallel test processes
// apart, and the counter keeps several directories of one process apart.
class TempDir {
 public:
  TempDir() {
    static int n = 0;
    path_ = fs::temp_directory_path() / ("tavo_panel_" + std::to_string(getpid()) + "_" + std::to_string(n++));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  // The stream is a temporary, closed at the end of its statement. That must come before utime,
  // since a later write would replace the time set here. Files are dated 7 June, 14:30 local time,
  // of the given year (tm_mon counts from 0), so the year alone decides their order by date.
  void file(const std::string& name, size_t size = 1, int year = 2020) {
    std::ofstream(path_ / name) << std::string(size, 'x');
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = 5;
    tm.tm_mday = 7;
    tm.tm_hour = 14;
    tm.tm_min = 30;
    utimbuf t{std::mktime(&tm), std::mktime(&tm)};
    utime((path_ / name).c_str(), &t);
  }
  void dir(const std::string& name) { fs::create_directories(path_ / name); }
  std::string str() const { return path_.string(); }
 private:
  fs::path path_;
};

std::vector<std::string> names_of(const std::vector<PanelEntry>& l) {
  std::vector<std::string> n;
  for (const auto& e : l) n.push_back(e.name);
  return n;
}

// Names compare by byte value, capitals before small letters. The directory holds both a.tvd and
// A.TVD, so the file system under the temporary directory must tell case apart; otherwise the two
// would be one file.
TEST(PanelListing, SortModes) {
  TempDir t;
  t.dir("sub");
  t.dir("Zdir");
  t.file("b.txt", 30, 2001);
  t.file("a.tvd", 10, 2005);
  t.file("c", 20, 2003);
  t.file("A.TVD", 5, 2002);
  using V = std::vector<std::string>;
  struct Case { int mode; V expect; } cases[] = {
      {0, {"..", "Zdir", "sub", "A.TVD", "a.tvd", "b.txt", "c"}},  // directories first, directory order
      {1, {"..", "A.TVD", "Zdir", "a.tvd", "b.txt", "c", "sub"}},  // by name, all mixed
      {2, {"..", "Zdir", "c", "sub", "A.TVD", "a.tvd", "b.txt"}},  // by extension, none first
      {4, {"..", "Zdir", "sub", "b.txt", "c", "a.tvd", "A.TVD"}},  // files by size, largest first
  };
  for (const auto& c : cases) {
    std::vector<PanelEntry> l;
    ASSERT_TRUE(read_fi(t.str() + "/sub/..", "*.*", c.mode, l));
    EXPECT_EQ(names_of(l), c.expect) << "mode " << c.mode;
  }
  // Index 3 is the first file, after ".." and the two directories: a.tvd is of 2005 and b.txt, the
  // oldest, of 2001. The directories are made moments apart, so their order between themselves is
  // not checked.
  std::vector<PanelEntry> l;
  ASSERT_TRUE(read_fi(t.str(), "*.*", 3, l));  // newest first, in each group
  ASSERT_GE(l.size(), 7u);
  EXPECT_EQ(l[0].name, "..");
  EXPECT_EQ(names_of(l).back(), "b.txt");
  EXPECT_EQ(l[3].name, "a.tvd");
}

TEST(PanelListing, PatternsMatchWithoutCaseAndDirectoriesStay) {
  TempDir t;
  t.dir("d");
  t.file("X.TVD");
  t.file("y.tvd");
  t.file("z.txt");
  t.file("noext");
  std::vector<PanelEntry> l;
  ASSERT_TRUE(read_fi(t.str(), "*.tvd", 1, l));
  EXPECT_EQ(names_of(l), (std::vector<std::string>{"..", "X.TVD", "d", "y.tvd"}));
  ASSERT_TRUE(read_fi(t.str(), "*.*", 1, l));
  EXPECT_EQ(l.size(), 6u);  // "*.*" takes names without a point too
  EXPECT_FALSE(read_fi(t.str() + "/absent", "*.*", 1, l));
}

TEST(PanelListing, FieldsAndStatusLine) {
  struct NameCase { const char* name; const char* field; } names[] = {
      {"data.tvd", "data     tvd"}, {"..", "..          "}, {"readme", "readme      "},
      {"averyverylongname.text", "averyverylon"},
  };
  // The field is always 12 wide here: eight for the name, a space, three for the extension. A
  // longer name loses its point layout and is cut to its first 12 characters.
  for (const auto& c : names) EXPECT_EQ(nn(c.name), c.field) << c.name;
  // Packed as in DOS directory entries: years since 1980 from bit 9, month from bit 5, day below.
  // 7 June 2003 gives 23 * 512 + 6 * 32 + 7 = 11975.
  auto dos_date = [](int y, int m, int d) { return uint16_t((y - 1980) << 9 | m << 5 | d); };
  // Hours from bit 11, minutes from bit 5. The low five bits, for seconds, stay 0.
  auto dos_time = [](int h, int m) { return uint16_t(h << 11 | m << 5); };
  struct Case { PanelEntry e; const char* text; } cases[] = {
      {{"a.tvd", 0x20, dos_time(14, 30), dos_date(2003, 6, 7), 1234},
       "a.tvd             1234    06.07.03  02:30p"},
      {{"b", 0x20, dos_time(0, 5), dos_date(1999, 12, 31), 123456789},
       "b             123456789   12.31.99  12:05a"},
      {{"c", 0x20, dos_time(12, 0), dos_date(2024, 1, 1), 0}, "c                    0    01.01.24  12:00p"},
  };
  for (const auto& c : cases) {
    std::string s = out_stat_text(c.e);
    EXPECT_EQ(s.size(), 42u);
    EXPECT_EQ(s.substr(0, s.find_last_not_of(' ') + 1), c.text);
  }
}

// Keys for the panel, then Esc; the screen before each key is kept.
class Keys : public pc::FrontEnd {
 public:
  explicit Keys(std::vector<uint16_t> k) : keys(std::move(k)) {}
  std::vector<uint16_t> keys;
  size_t next = 0;
  std::vector<std::string> status;  // row 21 before each key
  std::vector<std::string> first;   // row 9 before each key
  void present() override {}
  void poll_input() override {}
  // Called when the panel waits for a key, so the rows are read after it has drawn its answer to
  // the previous one. When the script is used up each further wait gets Esc, so a run does not
  // hang for want of a key.
  bool wait_input(int) override {
    status.push_back(row(21).substr(18, 42));
    first.push_back(row(9).substr(18, 12));
    pc::push_key(next < keys.size() ? keys[next++] : 0x011B);
    return true;
  }
};

// Scan code in the high byte, character code in the low byte, which is 0 for keys without a
// character.
constexpr uint16_t kEsc = 0x011B, kF10 = 0x4400, kEnter = 0x1C0D, kIns = 0x5200, kPgDn = 0x5100,
                   kDown = 0x5000, kEnd = 0x4F00;

struct PanelRun {
  int rc;
  std::string path;
  std::vector<std::string> names;
  Keys fe;
};

// Runs the panel once. With count 0 a directory is wanted and no names are read back; otherwise n
// goes in as the number of slots and comes out as the number of names. There are four slots of 12
// characters and a terminator, so count must not exceed 4. The front end is registered by address
// and must be withdrawn before r is returned.
PanelRun run(const std::string& start, int count, std::vector<uint16_t> keys) {
  PanelRun r{0, start, {}, Keys(std::move(keys))};
  pc::set_frontend(&r.fe);
  std::string before = fs::current_path();
  char path[80];
  std::snprintf(path, sizeof path, "%s", start.c_str());
  char names[4][13] = {};
  int n = count;
  r.rc = file_panel(path, names, &n);
  pc::set_frontend(nullptr);
  EXPECT_EQ(std::string(fs::current_path()), before) << "the caller's directory changed";
  r.path = path;
  for (int i = 0; i < n && count > 0; ++i) r.names.push_back(names[i]);
  return r;
}

// The panel works on globals, so each test sets them afresh. Sort mode 1, by name, fixes the
// positions that the scripted Down keys count on, and clearing the keys keeps leftovers out of the
// script.
class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    SCR = SCR1 = SCR2 = pc::text_page();
    MET = 9;
    sort_mode = 1;
    pc::clear_keys();
  }
};

// The window shows 33 entries and PgDn moves it by 32. With 99 files and "..", the top goes from
// entry 0 to 32 (f31) and the cursor stands on the last entry shown, 64 (f63). End puts the top at
// 67 (f66).
TEST_F(Panel, PagingByEntryCount) {
  struct Case { int files; std::vector<uint16_t> keys; const char* first_shown; const char* status; } cases[] = {
      {33, {kPgDn}, "f00", "f32"},       // 34 entries with "..": top 1 after PgDn
      {33, {kPgDn, kPgDn}, "f00", "f32"},
      {99, {kPgDn}, "f31", "f63"},       // 100 entries: top 32
      {99, {kEnd}, "f66", "f98"},
  };
  for (const auto& c : cases) {
    TempDir t;  // not the root, so ".." is listed too
    char buf[16];
    for (int i = 0; i < c.files; ++i) {
      std::snprintf(buf, sizeof buf, "f%02d", i);
      t.file(buf);
    }
    PanelRun r = run(t.str() + "/", 1, c.keys);
    // One wait for each scripted key and one for the closing Esc, so back() is the screen after
    // the last scripted key.
    ASSERT_EQ(r.fe.status.size(), c.keys.size() + 1);
    EXPECT_EQ(r.fe.first.back().substr(0, 3), std::string(c.first_shown).substr(0, 3)) << c.files;
    EXPECT_EQ(r.fe.status.back().substr(0, 3), c.status) << c.files;
  }
}

// Esc and F10 both return 0; IND4 tells them apart. Ins also moves the cursor down, so two in a
// row reach one.txt and then two.txt.
TEST_F(Panel, LeavingAndChoosing) {
  TempDir t;
  t.file("one.txt");
  t.file("two.txt");
  t.file(std::string(20, 'L') + ".txt");
  struct Case { std::vector<uint16_t> keys; int count; int rc; int ind4; std::vector<std::string> names; } cases[] = {
      {{kEsc}, 1, 0, 1, {}},
      {{kF10}, 1, 0, 0, {}},
      // the list: "..", the long name, one.txt, two.txt
      {{kDown, kDown, kEnter}, 1, 1, 0, {"one.txt"}},
      {{kDown, kDown, kIns, kIns, kEnter}, 1, 1, 0, {"one.txt"}},  // the second mark is refused
      {{kDown, kDown, kIns, kIns, kEnter}, 2, 1, 0, {"one.txt", "two.txt"}},
      {{kDown, kEnter}, 1, 0, 1, {}},  // a name too long for a slot is refused; Esc leaves
  };
  for (const auto& c : cases) {
    // A value the panel is not expected to leave, so a result from the previous case cannot pass
    // for this one.
    IND4 = -1;
    PanelRun r = run(t.str() + "/", c.count, c.keys);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(IND4, c.ind4);
    if (c.rc == 1) {
      EXPECT_EQ(r.names, c.names);
      // Compared in canonical form, since the same directory can be spelled with a trailing slash
      // or through a symbolic link.
      EXPECT_EQ(fs::canonical(r.path), fs::canonical(t.str()));
    }
  }
}

TEST_F(Panel, PathFieldAndDriveLine) {
  TempDir t;
  t.dir("inner");
  t.file("x.txt");
  t.file("y.txt");
  constexpr uint16_t kTab = 0x0F09, kShiftTab = 0x0F00;
  struct Case { std::vector<uint16_t> keys; int rc; int ind4; const char* name; } cases[] = {
      {{kTab, kEsc}, 1, 1, ""},                   // Esc in the path field: 1, nothing chosen
      {{kShiftTab, kEsc}, -1, 0, ""},             // Esc in the drive line: -1
      {{kShiftTab, 0x2E63 /* c */, kEsc}, 0, 1, ""},  // c chooses drive C, then Esc in the list
  };
  for (const auto& c : cases) {
    IND4 = -1;
    PanelRun r = run(t.str() + "/", 1, c.keys);
    EXPECT_EQ(r.rc, c.rc) << c.keys.size();
    // After -1 IND4 is not compared, so the 0 in the second row of the table is not tested.
    if (c.rc != -1) {
      EXPECT_EQ(IND4, c.ind4) << c.keys.size();
    }
  }
  // A file name typed in the path field is taken against the panel's
  // directory.
  std::vector<uint16_t> keys = {kTab};
  // The path buffer holds at most 79 characters, so this many Backspaces empty the field whatever
  // it started with.
  for (int i = 0; i < 79; ++i) keys.push_back(0x0E08);  // Backspace
  for (char ch : t.str() + "/y.txt") keys.push_back(uint16_t(ch));
  keys.push_back(kEnter);
  PanelRun r = run(t.str() + "/", 1, keys);
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.names, std::vector<std::string>{"y.txt"});
  EXPECT_EQ(fs::canonical(r.path), fs::canonical(t.str()));
}

// Down goes from ".." to inner, Enter opens it, and Ins takes the directory now listed.
TEST_F(Panel, DirectoryWantedWithIns) {
  TempDir t;
  t.dir("inner");
  t.file("x.txt");
  PanelRun r = run(t.str() + "/", 0, {kDown, kEnter, kIns});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(fs::canonical(r.path), fs::canonical(t.str() + "/inner"));
}

TEST_F(Panel, EmptyAndLargeDirectories) {
  TempDir empty;
  // With a single entry Down has nowhere to go and Enter acts on "..". run() also checks that the
  // current directory is restored after such a move.
  PanelRun r = run(empty.str() + "/", 1, {kDown, kEnter, kEsc});
  EXPECT_EQ(r.rc, 0);  // listed (only ".."), navigable, left with Esc
  TempDir big;
  char buf[16];
  // Five digits with leading zeros make name order the same as number order, so End lands on
  // n09999.dat.
  for (int i = 0; i < 10000; ++i) {
    std::snprintf(buf, sizeof buf, "n%05d.dat", i);
    std::ofstream(big.str() + "/" + buf);
  }
  PanelRun b = run(big.str() + "/", 1, {kEnd, kEnter});
  EXPECT_EQ(b.rc, 1);
  EXPECT_EQ(b.names, std::vector<std::string>{"n09999.dat"});
}

// The start directory does not exist, yet the panel still opens and Esc leaves it with 0. Which
// directory it lists is not checked here.
TEST_F(Panel, UnreadableStartFallsBackToTheCallersDirectory) {
  PanelRun r = run("/definitely/not/here/", 1, {kEsc});
  EXPECT_EQ(r.rc, 0);
}

}  // namespace

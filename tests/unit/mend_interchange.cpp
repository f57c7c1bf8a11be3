// Data safety of the exchange commands: saving and deleting variable files,
// table files, and reading SPSS/PC+ system files. Each test drives the
// command with scripted keys over a throwaway database directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/common5.h"
#include "database/varfile.h"
#include "db_fixture.h"
#include "interchange/r_s.h"
#include "interchange/read_tab.h"
#include "interchange/sysfile.h"
#include "shell/commands.h"

namespace {

using namespace dbtest;
using uitest::ch;
using uitest::kEnter;

// Lexicon texts the tests look for on the screen.
std::map<int, std::string> entries() {
  // Starts from the default texts, so an entry that is not replaced here keeps its default;
  // assigning through the index adds a number that the defaults lack.
  auto e = uitest::default_entries();
  e[16] = "NO MEMORY";
  e[30] = "CAN'T READ";
  e[42] = "TOO MANY CATEGORIES";
  e[46] = "IS ACTIVE";
  e[80] = "OTHER NUMBER OF OBJECTS";
  e[93] = "WRITE FAILED";
  e[140] = "BAD NUMBER";
  e[150] = "CANNOT WRITE";
  e[155] = "BAD FILE";
  return e;
}

// Makes every file write beyond `bytes` fail, as a full disk does.
class FileSizeLimit {
 public:
  // A write past the soft limit raises SIGXFSZ, whose default action ends the process. With the
  // signal ignored, the write fails with an error that the tested code can handle. The hard limit
  // keeps its value, so the destructor may raise the soft limit again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  struct rlimit old_{};
};

class Exchange : public DbTest {
 protected:
  // Built with the fixture object, so the texts are in place before SetUp runs and last until the
  // test object is destroyed.
  uitest::FakeLexicon texts{entries()};

  // A short directory: the path dialogue keeps only what fits its field.
  void SetUp() override {
    DbTest::SetUp();
    fs::remove_all(dir);
    static int serial = 0;
    // The process id keeps parallel runs apart and the counter keeps the tests of one run apart.
    // Removing the path before creating it empties a directory left by an earlier process that had
    // the same id.
    dir = fs::temp_directory_path() / ("tm" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The directory dialogue starts from this path, which is why the scripts can accept it with a
    // single Enter.
    std::snprintf(PATHSD, sizeof PATHSD, "%s", dir.c_str());
  }

  void TearDown() override {
    // The table goes back through _free while the fixture is still set up. drop_table leaves IND5
    // alone, so the flag set by install_table is cleared separately.
    drop_table();
    IND5 = 0;
    DbTest::TearDown();
  }

  // Whether text appeared in a message or on any screen the user saw
  // (blanks ignored: message boxes space their letters out).
  bool shown(const std::string& text) const {
    const auto squeeze = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
      return s;
    };
    const std::string want = squeeze(text);
    for (const auto& w : fe.waits)
      if (squeeze(w).find(want) != std::string::npos) return true;
    for (const auto& s : fe.screens) {
      // A saved screen holds two bytes per cell with the character first, so the even offsets give
      // the text. The rows are joined without a break and blanks are dropped, so a message spaced
      // out as W R I T E or running over a row end is still found.
      std::string all(s.size() / 2, ' ');
      for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(s[2 * i]);
      if (squeeze(all).find(want) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    // The order of directory_iterator is unspecified; sorting lets the tests compare the whole
    // list with a literal one.
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::string line_of(const char* name, unsigned nval) {
    char l[kCatSlot] = {};
    cat_line(l, name, nval);
    // Takes exactly the first 14 characters of the slot. The line end is not among them, so the
    // callers add it when they build or compare CAT.CAT.
    return std::string(l, 14);
  }

  // A ready-made table of r x c values 1, 2, ... with names R<i>, C<j>.
  static void install_table(int r, int c, double first = 1) {
    // Releases an earlier table first, so repeated calls in a loop leave one table of three
    // blocks: values, row names and column names. Values run row by row: install_table(2, 2, 10)
    // gives 10, 11 in the first row and 12, 13 in the second. Each name has a slot of 13 bytes, 12
    // characters and the closing zero.
    drop_table();
    MATR = static_cast<double*>(_calloc(static_cast<size_t>(r * c), sizeof(double), "test", 0));
    RNAMES = static_cast<char*>(_calloc(static_cast<size_t>(13 * r), 1, "test", 0));
    CNAMES = static_cast<char*>(_calloc(static_cast<size_t>(13 * c), 1, "test", 0));
    for (int i = 0; i < r * c; ++i) MATR[i] = first + i;
    for (int i = 0; i < r; ++i) std::snprintf(RNAMES + 13 * i, 13, "R%d", i + 1);
    for (int j = 0; j < c; ++j) std::snprintf(CNAMES + 13 * j, 13, "C%d", j + 1);
    ROWS = r;
    COLUMNS = c;
    IND5 = 1;
  }
  static void drop_table() {
    _free(MATR, "test", 0);
    _free(RNAMES, "test", 0);
    _free(CNAMES, "test", 0);
    // The pointers are cleared because drop_table runs again from the next install_table and from
    // TearDown; stale ones would be freed twice.
    MATR = nullptr;
    RNAMES = CNAMES = nullptr;
    ROWS = COLUMNS = 0;
  }

  int read_table_text(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    // Without the rewind the reader would start at the end of the text just written. The stream
    // stays with the caller, which closes it whatever the result.
    std::rewind(f);
    const int r = read_tab_file(f);
    std::fclose(f);
    return r;
  }
};

// ---- Saving variables ------------------------------------------------------

TEST_F(Exchange, FailedSaveLeavesTheUnsavedVariableOnTheList) {
  // Held as doubles, the 3000 values of BIG take 24000 bytes, more than the 16384 allowed below.
  const int objects = 3000;
  const int small = add_cat("SMALL", {1, 2}, std::vector<int>(objects, 1));
  const int big = add_con("BIG", std::vector<double>(objects, 2.5));
  new_regist(small);
  new_regist(big);
  ASSERT_EQ(NEW, 2);
  spit(dir / "CAT.CAT", "");
  // Accept the directory; the key after the failure; then Esc at the
  // directory asked again.
  script({kEnter, kEnter});
  // Declared outside the block so that the limit is lifted before the checks, which read files and
  // may print.
  int r;
  {
    FileSizeLimit limit(16384);  // room for the category file, not the real one
    r = wrsf(1);
  }
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(shown("CANNOT WRITE"));
  ASSERT_EQ(NEW, 1);
  // The saved variable has left the list and the unsaved one has moved up from slot 1 to slot 0.
  EXPECT_EQ(NEW_NUMBS[0], big);
  EXPECT_TRUE(fs::exists(dir / "SMALL.TVD"));
  EXPECT_FALSE(fs::exists(dir / "BIG.TVD"));
  // The catalogue gains a line for the file that was written and none for the one that failed.
  EXPECT_EQ(slurp(dir / "CAT.CAT"), line_of("SMALL", objects) + "\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"CAT.CAT", "SMALL.TVD"}));  // no temporary left
}

TEST_F(Exchange, CompleteSaveEmptiesTheUnsavedList) {
  const int a = add_cat("A", {1, 2}, {0, 1, 1});
  const int b = add_con("B", {1.5, 2.5, 3.5});
  new_regist(a);
  new_regist(b);
  spit(dir / "CAT.CAT", "");
  script({kEnter});
  EXPECT_EQ(wrsf(1), 8);
  EXPECT_EQ(NEW, 0);
  EXPECT_EQ(slurp(dir / "CAT.CAT"), line_of("A", 3) + "\n" + line_of("B", 3) + "\n");
}

// ---- Deleting variable files -----------------------------------------------

TEST_F(Exchange, DeletingFilesKeepsTheLinesOfFilesThatStay) {
  struct Case {
    const char* what;
    bool stuck_b;        // B.TVD cannot be removed
    bool a_read_from_disk;  // A is active with its data on disk
    std::vector<std::string> left;  // variable files still there
  } cases[] = {
      {"all three go", false, false, {}},
      {"a file that cannot be removed keeps its line", true, false, {"B"}},
      {"the file of a variable read from disk stays", false, true, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Variables, unread keys and files of the previous case would otherwise carry over. An Enter
    // meant for a failed removal can stay unread when nothing fails.
    clear_all();
    fe.keys.clear();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cat;
    for (const char* n : {"A", "B", "C"}) {
      spit(dir / (std::string(n) + ".TVD"), "x");
      cat += line_of(n, 3) + "\n";
    }
    spit(dir / "CAT.CAT", cat);
    // B.TVD already exists as a plain file, so it has to go before a directory can take its name.
    if (c.stuck_b) {
      // A directory with something in it cannot be removed like a file.
      fs::remove(dir / "B.TVD");
      fs::create_directories(dir / "B.TVD");
      spit(dir / "B.TVD" / "keep", "x");
    }
    if (c.a_read_from_disk) add_cat("A", {1}, {0, 0, 0});
    EACHREAD = c.a_read_from_disk ? 1 : 0;
    MET = 55;
    // Directory; all lines and Enter; the key after a warning when one
    // comes; yes to the question; the key after a removal that failed.
    if (c.a_read_from_disk) {
      // The extra Enter answers the warning about A before the question is asked. In the other
      // branch the last Enter comes after the Y, for the message about a file that could not be
      // removed.
      script({kEnter, ch('+'), kEnter, kEnter, ch('Y')});
    } else {
      script({kEnter, ch('+'), kEnter, ch('Y'), kEnter});
    }
    delpasv();
    // Reset before the checks so that the flag does not reach the next case or a later test.
    EACHREAD = 0;
    std::string expected_cat;
    for (const auto& n : c.left) {
      expected_cat += line_of(n.c_str(), 3) + "\n";
      EXPECT_TRUE(fs::exists(dir / (n + ".TVD"))) << n;
    }
    for (const char* n : {"A", "B", "C"}) {
      const bool stays = std::find(c.left.begin(), c.left.end(), n) != c.left.end();
      EXPECT_EQ(fs::exists(dir / (std::string(n) + ".TVD")), stays) << n;
    }
    // When no line is left the catalogue itself must be gone, not merely empty.
    if (c.left.empty()) {
      EXPECT_FALSE(fs::exists(dir / "CAT.CAT"));
    } else {
      EXPECT_EQ(slurp(dir / "CAT.CAT"), expected_cat);
    }
  }
}

TEST_F(Exchange, DeclinedDeletionTouchesNothing) {
  const std::string cat = line_of("A", 3) + "\n";
  spit(dir / "CAT.CAT", cat);
  spit(dir / "A.TVD", "x");
  MET = 55;
  // The same dialogue as above, but the question is answered with N.
  script({kEnter, kEnter, ch('N')});
  delpasv();
  EXPECT_EQ(slurp(dir / "CAT.CAT"), cat);
  EXPECT_TRUE(fs::exists(dir / "A.TVD"));
}

// ---- Table files -----------------------------------------------------------

TEST_F(Exchange, TableFileReplacesTheReadyMadeTableOnlyWhenWhole) {
  // A table file is an @ with the numbers of rows and columns, then the row names, the column
  // names and the values row by row. The cases stop the reader at the sizes, in the names and in
  // the values. The first is complete, with 1 + 5 names and 5 values, so its single row is what
  // gets it refused. A result of 0 means refused, -1 that the text does not start as a table file.
  struct Case {
    const char* what;
    std::string text;
    int result;
  } cases[] = {
      {"too few rows", "@ 1 5\na\nb\nc\nd\ne\nf\n1 2 3 4 5\n", 0},
      {"too many columns", "@ 2 320\n", 0},
      {"too many cells", "@ 200 200\n", 0},
      {"no sizes", "@ x y\n", 0},
      {"names cut short", "@ 2 2\nr1\nr2\nc1\n", 0},
      {"a value that is not a number", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 x 4\n", 0},
      {"values cut short", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 3\n", 0},
      {"a plain stream is left to the caller", "1 2 3 4\n", -1},
      {"empty file", "", 0},
  };
  // Counted before the first table exists; the final count may exceed it by just the three blocks
  // of the table that stays.
  const long live = alloc_live_blocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install_table(2, 2, 10);
    const double* before = MATR;
    EXPECT_EQ(read_table_text(c.text), c.result);
    // Comparing the pointer as well as the values shows that the old block itself stayed, not an
    // equal copy.
    EXPECT_EQ(MATR, before);
    EXPECT_EQ(ROWS, 2);
    EXPECT_EQ(COLUMNS, 2);
    EXPECT_EQ(std::vector<double>(MATR, MATR + 4), (std::vector<double>{10, 11, 12, 13}));
    EXPECT_STREQ(RNAMES + 13, "R2");
  }
  EXPECT_EQ(alloc_live_blocks(), live + 3);  // only the kept table
}

TEST_F(Exchange, TableFileWithDosLineEndsAndTabsIsRead) {
  install_table(2, 2);
  // Blanks, tabs and commas all separate values, so 4,5 is two numbers and not a decimal. The
  // names must come out without the carriage return; the checks at offsets 13 and 26 read the
  // second row name and the third column name.
  ASSERT_EQ(read_table_text("@ 2 3\r\nMen\r\nWomen\r\nA\r\nB\r\nC\r\n1\t2 3.5\r\n4,5 -6\r\n"), 1);
  EXPECT_EQ(ROWS, 2);
  EXPECT_EQ(COLUMNS, 3);
  EXPECT_EQ(std::vector<double>(MATR, MATR + 6), (std::vector<double>{1, 2, 3.5, 4, 5, -6}));
  EXPECT_STREQ(RNAMES + 13, "Women");
  EXPECT_STREQ(CNAMES + 26, "C");
}

TEST_F(Exchange, RefusedMemoryKeepsTheReadyMadeTable) {
  install_table(2, 2, 10);
  const long live = alloc_live_blocks();
  const double* before = MATR;
  alloc_fail_at(1);
  EXPECT_EQ(read_table_text("@ 2 2\na\nb\nc\nd\n1 2 3 4\n"), 0);
  // Turns the refusal off again before the checks and the cleanup.
  alloc_fail_at(0);
  EXPECT_EQ(MATR, before);
  EXPECT_EQ(MATR[3], 13);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(Exchange, WrittenTableFileReadsBackTheSame) {
  install_table(3, 2);
  // A long number with a fraction and one below 1 would show digits lost on the way through the
  // text.
  MATR[1] = 1234567.25;
  MATR[4] = 0.5;
  const std::string path = (dir / "T.TAB").string();
  ASSERT_EQ(wrttab(path.c_str()), 1);
  // Copied now because install_table frees MATR. The 2 x 2 table put in its place ensures that the
  // 3 rows found later come from the file.
  const std::vector<double> written(MATR, MATR + 6);
  install_table(2, 2);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(read_tab_file(f), 1);
  std::fclose(f);
  EXPECT_EQ(ROWS, 3);
  EXPECT_EQ(std::vector<double>(MATR, MATR + 6), written);
  EXPECT_STREQ(RNAMES + 26, "R3");
}

TEST_F(Exchange, FailedTableWriteKeepsTheOldFile) {
  spit(dir / "T.TAB", "old table");
  // 10000 values need at least a digit and a separator each, some 20000 bytes, so the limit of
  // 4096 is passed in the middle of the write.
  install_table(100, 100);
  const std::string path = (dir / "T.TAB").string();
  script({ch('Y'), kEnter});  // replace it; the key after the message
  int r;
  {
    FileSizeLimit limit(4096);
    r = wrttab(path.c_str());
  }
  EXPECT_NE(r, 1) << "a failed write reported as written";
  EXPECT_TRUE(shown("WRITE FAILED"));
  EXPECT_EQ(slurp(dir / "T.TAB"), "old table");
  // Together with the unchanged contents this demands that a failed write leaves neither a damaged
  // table nor a temporary file behind.
  EXPECT_EQ(files(), (std::vector<std::string>{"T.TAB"}));
}

TEST_F(Exchange, KeepingTheOldTableFileIsNotReportedAsWritten) {
  spit(dir / "T.TAB", "old table");
  install_table(2, 2);
  const std::string path = (dir / "T.TAB").string();
  script({ch('N')});
  EXPECT_NE(wrttab(path.c_str()), 1);
  EXPECT_EQ(slurp(dir / "T.TAB"), "old table");
}

TEST_F(Exchange, TableFileInAMissingDirectoryIsReported) {
  install_table(2, 2);
  const std::string path = (dir / "nowhere" / "T.TAB").string();
  EXPECT_EQ(wrttab(path.c_str()), 27);
  EXPECT_TRUE(shown("CANNOT WRITE"));
}

// ---- SPSS/PC+ system files ---------------------------------------------------

// A system file of numeric and string variables, one payload per case.
std::string system_file(const std::vector<std::string>& numeric, const std::vector<std::string>& strings,
                        const std::vector<std::pair<std::vector<double>, std::vector<std::string>>>& cases) {
  std::string out;
  sys_encode_header(numeric, strings, out);
  const int nd = static_cast<int>(numeric.size()), nk = static_cast<int>(strings.size());
  // One buffer serves all cases: first the numbers at 8 bytes each, then the strings at
  // kSysStringBytes each. With two numbers the first string starts at byte 16. Each case must
  // supply a value for every name, since the indexing is unchecked.
  std::vector<unsigned char> payload(sys_case_payload(nd, nk, 2));
  for (const auto& c : cases) {
    // Blanks pad short strings and wipe the previous case, so a short text does not keep the tail
    // of a longer one before it. Texts beyond 12 characters are cut.
    std::fill(payload.begin(), payload.end(), ' ');
    for (int i = 0; i < nd; ++i) sys_put_double(payload.data(), i, c.first[static_cast<size_t>(i)]);
    for (int i = 0; i < nk; ++i) {
      const std::string& s = c.second[static_cast<size_t>(i)];
      std::memcpy(payload.data() + nd * 8 + i * kSysStringBytes, s.data(), std::min<size_t>(s.size(), 12));
    }
    sys_encode_case(payload.data(), nd, nk, out);
  }
  return out;
}

class SystemFile : public Exchange {
 protected:
  // Reads every variable of the file: the path, then all lines and Enter.
  void read_all(const std::string& bytes) {
    const fs::path p = dir / "IN.SYS";
    spit(p, bytes);
    // The path is preset so that the first Enter accepts it. The result of read_sys is not passed
    // on; the tests judge by the variables and the screens.
    std::snprintf(PATHIMP, sizeof PATHIMP, "%s", p.c_str());
    MET = 48;
    script({kEnter, ch('+'), kEnter});
    read_sys();
  }
};

TEST_F(SystemFile, StringVariableWithTooManyTextsIsRefusedAlone) {
  std::vector<std::pair<std::vector<double>, std::vector<std::string>>> cases;
  // The texts T0 to T320 are 321 different ones, one more than the 320 that the next test expects
  // to be kept. NUM runs from 0 to 320 and must still arrive with all its cases.
  for (int i = 0; i < 321; ++i) cases.push_back({{double(i)}, {"T" + std::to_string(i)}});
  read_all(system_file({"NUM"}, {"TEXT"}, cases));
  EXPECT_TRUE(shown("TOO MANY CATEGORIES"));
  ASSERT_EQ(NV, 1);
  EXPECT_STREQ(V[0]->name, "NUM");
  EXPECT_EQ(NO, 321);
  EXPECT_EQ(V[0]->U.C.max, 320);
}

TEST_F(SystemFile, ThreeHundredTwentyTextsAreKept) {
  std::vector<std::pair<std::vector<double>, std::vector<std::string>>> cases;
  for (int i = 0; i < 320; ++i) cases.push_back({{}, {"T" + std::to_string(i)}});
  read_all(system_file({}, {"TEXT"}, cases));
  ASSERT_EQ(NV, 1);
  EXPECT_EQ(V[0]->U.Q.grd, 320);
  // Slot 319 is the last of 320. T319 is there because the texts keep the order in which they
  // appear; sorted as strings, T99 would be last.
  EXPECT_STREQ(V[0]->U.Q.cnm + 13 * 319, "T319");
}

TEST_F(SystemFile, OtherNumberOfCasesThanTheActiveVariablesAddsNothing) {
  // Three objects are active while the file below has four cases. add_cat does not put OLD on the
  // unsaved list, so NEW stays 0 unless the refused variable was registered.
  add_cat("OLD", {1, 2}, {0, 1, 1});
  read_all(system_file({"X"}, {}, {{{1}, {}}, {{2}, {}}, {{3}, {}}, {{4}, {}}}));
  EXPECT_TRUE(shown("OTHER NUMBER OF OBJECTS"));
  EXPECT_EQ(NV, 1);
  EXPECT_EQ(NO, 3);
  EXPECT_EQ(NEW, 0);
}

TEST_F(SystemFile, NameTakenWithEveryDigitFallsBackToAFreeVName) {
  std::vector<std::string> taken = {"AGE"};
  // AGE and AG1 to AG9 use up the name and its variants with a digit as last character, ten
  // variables in all. Each gets two values to match the two cases of the file.
  for (char d = '1'; d <= '9'; ++d) taken.push_back(std::string("AG") + d);
  for (const auto& n : taken) add_con(n.c_str(), {1, 2});
  char expected[9];
  // Asked before reading, because the new variable then takes that name and the next free one
  // would differ.
  free_vname(expected);
  read_all(system_file({"AGE"}, {}, {{{5}, {}}, {{7}, {}}}));
  ASSERT_EQ(NV, 11);
  EXPECT_STREQ(V[10]->name, expected);
  for (int i = 0; i < 10; ++i) EXPECT_STRNE(V[i]->name, V[10]->name);
  EXPECT_EQ(V[10]->U.C.min, 5);
}

// Each range lies wholly on one side of zero: a minimum started at 0 would be wrong for 20000 to
// 30000, a maximum started at 0 for -30000 to -20000. The last pair does the same for much larger
// values.
TEST_F(SystemFile, ExtremesComeFromTheValuesWhateverTheirRange) {
  const struct {
    std::vector<double> x;
    double min, max;
  } cases[] = {{{20000, 30000}, 20000, 30000}, {{-30000, -20000}, -30000, -20000}, {{1e9, 2e9}, 1e9, 2e9}};
  for (const auto& c : cases) {
    // Without this the X of the previous case would still be active and NV would not be 1.
    clear_all();
    fe.keys.clear();
    read_all(system_file({"X"}, {}, {{{c.x[0]}, {}}, {{c.x[1]}, {}}}));
    ASSERT_EQ(NV, 1);
    EXPECT_EQ(V[0]->U.C.min, c.min);
    EXPECT_EQ(V[0]->U.C.max, c.max);
  }
}

}  // namespace

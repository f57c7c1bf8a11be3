// The database-directory dialogue (setpath): the directory in use compared
// with its exact letters, long paths kept whole, the file panel and its
// failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "database/common1.h"
#include "database/common5.h"
#include "database/varfile.h"
#include "db_fixture.h"

namespace {

using namespace dbtest;
using uitest::ch;
using uitest::kEnter;
using uitest::kEsc;

uitest::LexEntries entries() {
  auto e = uitest::default_entries();
  e[Lx::data_are_read_from_disk_path] = "DIRECTORY IN USE";
  e[Lx::path] = "PATH:";
  e[Lx::file_cannot_be_written] = "CANNOT WRITE";
  e[Lx::disk_file_error] = "BAD FILE";
  e[Lx::path_too_long] = "PATH TOO LONG";
  return e;
}

class SetPath : public DbTest {
 protected:
  uitest::FakeLexicon texts{entries()};

  // A short directory: the path dialogue keeps only what fits its field.
  void SetUp() override {
    DbTest::SetUp();
    use_short_dir("td");
  }

  void type(const std::string& s) {
    for (char c : s) fe.keys.push_back(ch(c));
  }
  bool message(const std::string& text) const {
    const auto squeeze = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
      return s;
    };
    for (const auto& w : fe.waits)
      if (squeeze(w).find(squeeze(text)) != std::string::npos) return true;
    for (const auto& s : fe.screens)
      if (squeeze(text_of(s, 13)).find(squeeze(text)) != std::string::npos) return true;
    return false;
  }
  // Blocking reads made while the path dialogue was on the screen.
  int path_questions() const {
    int n = 0;
    for (const auto& s : fe.screens)
      if (text_of(s, 5, 21, 25) == "PATH:") ++n;
    return n;
  }
};

TEST_F(SetPath, DirectoryInUseIsComparedWithItsExactLetters) {
  struct Case {
    const char* typed;
    int command;
    int result;
  } cases[] = {
      {"/x/Data", 5, 1},
      {"/x/data", 5, 0},   // another directory on this system: refused, then Esc
      {"/x/DATA/", 8, 0},
      // The export's directory is not the database's: free while on disk.
      {"/x/data", 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    MET = c.command;
    clear_all();
    fe.keys.clear();
    fe.screens.clear();
    fe.waits.clear();
    add_cat("A", {1}, {0});
    EACHREAD = 1;
    std::snprintf(PATHSD, sizeof PATHSD, "/x/Data");
    char path[80] = "/x/Data";
    type(c.typed);
    script({kEnter, kEnter});  // the key after the refusal
    const int r = setpath(path, nullptr, nullptr);
    EACHREAD = 0;
    EXPECT_EQ(r, c.result);
    EXPECT_STREQ(path, c.result == 1 ? c.typed : "/x/Data");
    EXPECT_EQ(message("DIRECTORY IN USE"), c.result == 0);
  }
}

// A path longer than the dialogue's field is kept whole: accepted as it
// stands, or edited at its end after the field scrolled there.
TEST_F(SetPath, PathLongerThanItsFieldIsKeptWhole) {
  const std::string longer = "/srv/research/projects/occupational-mobility/databases/wave2";
  ASSERT_GT(longer.size(), 40u);
  ASSERT_LT(longer.size(), 78u);
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::string result;
  } cases[] = {
      {"accepted unchanged", {kEnter}, longer},
      {"edited at its end", {uitest::kEnd, 0x0E08, ch('3'), kEnter}, longer.substr(0, longer.size() - 1) + "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    fe.keys.clear();
    fe.screens.clear();
    char path[80];
    std::snprintf(path, sizeof path, "%s", longer.c_str());
    fe.keys.assign(c.keys.begin(), c.keys.end());
    ASSERT_EQ(setpath(path, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(path), c.result);
  }
}

// A path too long for pth.tvo's field is refused with a message that says
// so (not a write error), and the path is asked again.
TEST_F(SetPath, PathTooLongForItsFieldSaysSo) {
  clear_all();
  fe.keys.clear();
  fe.screens.clear();
  fe.waits.clear();
  char path[80] = "data";
  type(std::string(79, 'a'));
  script({kEnter, kEsc});
  EXPECT_EQ(setpath(path, nullptr, nullptr), 0);
  EXPECT_TRUE(message("PATH TOO LONG"));
  EXPECT_FALSE(message("CANNOT WRITE"));
  EXPECT_EQ(path_questions(), 80 + 1);  // every key of the typing, then again
  EXPECT_STREQ(path, "data");
}

TEST_F(SetPath, PanelThatFailsOrIsLeftAsksForThePathAgain) {
  spit(dir / "A.TVD", "x");
  struct Case {
    const char* what;
    std::string path;
    std::vector<uint16_t> keys;
  } cases[] = {
      {"directory that cannot be listed", (dir / "missing" / "*").string(), {kEnter}},
      {"Esc in the panel", (dir / "*").string(), {kEnter, kEsc}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fe.keys.assign(c.keys.begin(), c.keys.end());
    fe.screens.clear();
    MET = 5;
    char path[80];
    std::snprintf(path, sizeof path, "%s", c.path.c_str());
    char selection[4][13] = {};
    int count = 4;
    EXPECT_EQ(setpath(path, &count, selection), 0);  // Esc at the second question
    EXPECT_EQ(count, 0);
    EXPECT_EQ(path_questions(), 2);
  }
}

TEST_F(SetPath, TrailingStarOpensThePanelOnTheVariableFiles) {
  spit(dir / "Age.TVD", "x");
  spit(dir / "NOTES.TXT", "x");
  MET = 5;
  char path[80];
  std::snprintf(path, sizeof path, "%s/*", dir.c_str());
  char selection[4][13] = {};
  int count = 4;
  script({kEnter, uitest::kDown, kEnter});  // accept the path; past ".." to the file
  ASSERT_EQ(setpath(path, &count, selection), 1);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(selection[0], "Age.TVD");
}

}  // namespace

// The help file reader (untrusted directories and texts), the viewer's
// layout and scrolling, and the installed help.tvo covering every topic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/helpfile.h"
#include "ui/showhelp.h"

namespace {

// Builds help files as byte strings from a list of topics, so that offsets and line counts can
// contradict the texts, and feeds them to help_read through a temporary stream or to help()
// through a help.tvo in a scratch directory. The viewer tests drive help() with a scripted front
// end that records the text page and the tone count at each wait for a key. Recording 0 is the
// state before the first key, so the effect of key i shows at index i + 1. The last test reads the
// installed help.tvo instead.
struct Topic {
  std::string name;          // up to 40 bytes, NUL added when shorter
  std::vector<std::string> lines;
  int claimed_lines = -1;    // the directory's L (default: the real count)
  long offset_shift = 0;     // added to the real offset
};

// The layout is a two-byte topic count, one 48-byte record per topic (name at 0, offset at 40,
// text size at 44, line count at 46, numbers low byte first), then the texts back to back. Two
// topics holding "x" and "y" give a directory of 2 + 96 = 98 bytes and two-byte texts at offsets
// 98 and 100.
std::string build(const std::vector<Topic>& topics) {
  std::string dir(2 + 48 * topics.size(), '\0');
  dir[0] = char(topics.size() & 0xFF);
  dir[1] = char(topics.size() >> 8);
  std::string texts;
  for (size_t i = 0; i < topics.size(); ++i) {
    const Topic& t = topics[i];
    std::string text;
    for (const auto& l : t.lines) text += l + '\0';
    size_t rec = 2 + 48 * i;
    // Replaces as many bytes as it inserts, so the directory keeps its length and later records
    // stay at their places. A shorter name is followed by the zeros the string was filled with.
    dir.replace(rec, std::min<size_t>(t.name.size(), 40), t.name.substr(0, 40));
    // Offsets count from the start of the file. texts still holds just the earlier topics here, so
    // its size is where this text begins; appending before this line would shift every offset.
    uint32_t off = uint32_t(long(2 + 48 * topics.size() + texts.size()) + t.offset_shift);
    for (int b = 0; b < 4; ++b) dir[rec + 40 + b] = char((off >> (8 * b)) & 0xFF);
    dir[rec + 44] = char(text.size() & 0xFF);
    dir[rec + 45] = char(text.size() >> 8);
    // A claim of 0 or more is written as it stands, even against the stored text; a negative one
    // selects the real count.
    int L = t.claimed_lines >= 0 ? t.claimed_lines : int(t.lines.size());
    dir[rec + 46] = char(L & 0xFF);
    dir[rec + 47] = char(L >> 8);
    texts += text;
  }
  return dir + texts;
}

int read_topic(const std::string& bytes, const char* topic, std::vector<std::string>& lines) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Writing leaves the position at the end, so the reader needs the stream set back to the start.
  std::rewind(f);
  int rc = help_read(f, topic, lines);
  std::fclose(f);
  return rc;
}

TEST(HelpFile, FindsTopicsByExactName) {
  std::string file = build({{"general", {"a", "b"}}, {"12", {"command twelve"}}});
  std::vector<std::string> lines;
  EXPECT_EQ(read_topic(file, "12", lines), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"command twelve"});
  EXPECT_EQ(read_topic(file, "General", lines), -2);
  EXPECT_EQ(read_topic(file, "gen", lines), -2);
  EXPECT_EQ(read_topic(file, "", lines), -2);
}

TEST(HelpFile, UntrustedFilesAreBounded) {
  std::string long_line(120, 'x');
  std::string name40(40, 'n');  // fills the name bytes, no NUL
  // The cuts follow from the layout. 60 bytes keep the first record whole (it ends at 50) and
  // break the second, yet looking up "a" still gives -2, as for an absent topic. 2 + 48 + 3 bytes
  // keep the directory and 3 of the 7 text bytes, which gives -3: the topic is found but its text
  // cannot be read.
  struct Case {
    const char* what;
    std::string bytes;
    const char* topic;
    int rc;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty file", "", "a", -2, {}},
      {"count only", std::string("\x02\x00", 2), "a", -2, {}},
      {"directory cut short", build({{"a", {"x"}}, {"b", {"y"}}}).substr(0, 60), "a", -2, {}},
      {"name without NUL", build({{name40, {"t"}}}), name40.c_str(), 0, {"t"}},
      {"more lines claimed than stored", build({{"a", {"one"}, 3}}), "a", 0, {"one", "", ""}},
      {"line over 80 characters", build({{"a", {long_line}}}), "a", 0, {std::string(80, 'x')}},
      {"text beyond the end", build({{"a", {"abc"}, -1, 1000}}), "a", -3, {}},
      {"text cut short", build({{"a", {"abcdef"}}}).substr(0, 2 + 48 + 3), "a", -3, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    EXPECT_EQ(read_topic(c.bytes, c.topic, lines), c.rc) << c.what;
    // Nothing is required of lines after a failure, so the expected lists of the refused cases are
    // not compared.
    if (c.rc == 0) {
      EXPECT_EQ(lines, c.lines) << c.what;
    }
  }
}

TEST(HelpFile, RefusedMemoryGivesMinusThree) {
  std::string file = build({{"a", {"x"}}});
  // Both rounds must give -3 and return to the earlier count of live blocks, so a failure at the
  // second request also has to release the block from the first.
  for (int n = 1; n <= 2; ++n) {
    long live = alloc_live_blocks();
    alloc_fail_at(n);
    std::vector<std::string> lines;
    EXPECT_EQ(read_topic(file, "a", lines), -3) << n;
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

// The viewer, run in a directory holding a help.tvo of our own.
class HelpViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tavo_help_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    // Saved before the switch, as TearDown needs it to get back.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // All three screen pointers share the page that row() and the front end read, so whatever is
    // drawn or restored through them shows up there.
    SCR = SCR1 = SCR2 = pc::text_page();
    std::vector<std::string> ten, thirty;
    for (int i = 1; i <= 10; ++i) ten.push_back("ten " + std::to_string(i));
    for (int i = 1; i <= 30; ++i) thirty.push_back("line " + std::to_string(i));
    std::string bytes = build({{"ten", ten}, {"thirty", thirty}});
    FILE* f = std::fopen("help.tvo", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // A key left over from an earlier test would be read ahead of the scripted ones.
    pc::clear_keys();
  }
  void TearDown() override {
    // Leaves the directory before deleting it; otherwise the process would be left in a directory
    // that no longer exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static std::string row(int r) {  // characters of a 1-based row, right-trimmed
    std::string s;
    // A cell takes two bytes, the character first, so a row is 160 bytes and row 8 starts at 1120.
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an empty
    // string.
    for (int c = 0; c < 80; ++c) s += char(pc::text_page()[(r - 1) * 160 + c * 2]);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::filesystem::path dir_, old_;
};

constexpr uint16_t kEsc = 0x011B, kF10 = 0x4400, kDown = 0x5000, kEnd = 0x4F00, kPgDn = 0x5100;

}  // namespace

#include "platform/frontend.h"

namespace {

// A front end that hands over one scripted key per wait, snapshots the
// page before each, and counts tones (beeps).
class SnapFront : public pc::FrontEnd {
 public:
  explicit SnapFront(std::vector<uint16_t> k) : keys(std::move(k)) {}
  std::vector<uint16_t> keys;
  size_t next = 0;
  int tones = 0;
  std::vector<int> tones_at;  // tone count when each key was handed over
  std::vector<std::vector<std::string>> screens;
  void present() override {}
  void poll_input() override {}
  void tone(int, int) override { ++tones; }
  bool wait_input(int) override {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) {
      std::string s;
      for (int c = 0; c < 80; ++c) s += char(pc::text_page()[(r - 1) * 160 + c * 2]);
      rows.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
    }
    screens.push_back(rows);
    tones_at.push_back(tones);
    // When the script is used up, Esc is sent on every further wait, so a viewer that ignored its
    // leaving key ends the test with a wrong result instead of hanging.
    if (next >= keys.size()) {
      pc::push_key(kEsc);
      return true;
    }
    pc::push_key(keys[next++]);
    return true;
  }
};

// Declared after the front end in each test, so it is destroyed first and no pointer to a dead
// object stays installed, even when an ASSERT returns early.
struct FrontGuard {
  explicit FrontGuard(pc::FrontEnd* f) { pc::set_frontend(f); IND3 = 1; }
  ~FrontGuard() { pc::set_frontend(nullptr); IND3 = 0; }
};

// The window is rows 2 to 23, 22 rows; ten lines leave 12 free, 6 of them above, so the text
// starts on row 8.
TEST_F(HelpViewer, TenLinesSitOnRowsEightToSeventeenAndDoNotScroll) {
  SnapFront fe({kDown, kPgDn, kF10});
  FrontGuard g(&fe);
  EXPECT_EQ(help("ten"), 0);
  ASSERT_GE(fe.screens.size(), 3u);
  const auto& first = fe.screens[0];
  EXPECT_EQ(first[7], "ten 1");    // row 8
  EXPECT_EQ(first[16], "ten 10");  // row 17
  EXPECT_EQ(first[6], "");
  EXPECT_EQ(first[17], "");
  EXPECT_EQ(fe.screens[2][7], "ten 1");  // after Down and PgDn: unchanged
  EXPECT_GT(fe.tones_at[1], fe.tones_at[0]);  // Down beeped
  EXPECT_GT(fe.tones_at[2], fe.tones_at[1]);  // PgDn beeped
}

TEST_F(HelpViewer, ThirtyLinesScrollToTheEnd) {
  SnapFront fe({kEnd, kDown, 0x4700 /*Home*/, kPgDn, kPgDn, kEsc});
  FrontGuard g(&fe);
  EXPECT_EQ(help("thirty"), 1);
  ASSERT_GE(fe.screens.size(), 6u);
  EXPECT_EQ(fe.screens[0][1], "line 1");    // row 2
  EXPECT_EQ(fe.screens[0][22], "line 22");  // row 23
  EXPECT_EQ(fe.screens[1][1], "line 9");    // End
  EXPECT_EQ(fe.screens[1][22], "line 30");
  EXPECT_EQ(fe.screens[2][1], "line 9");    // Down at the end: beep
  EXPECT_GT(fe.tones_at[2], fe.tones_at[1]);
  EXPECT_EQ(fe.screens[3][1], "line 1");    // Home
  EXPECT_EQ(fe.screens[4][1], "line 9");    // PgDn: only 8 lines remain
  EXPECT_EQ(fe.tones_at[4], fe.tones_at[3]);  // it moved, so no beep
  EXPECT_GT(fe.tones_at[5], fe.tones_at[4]);  // second PgDn cannot move
}

TEST_F(HelpViewer, ResultsRestoreTheScreen) {
  struct Case { uint16_t key; int rc; } cases[] = {{kEsc, 1}, {0x3920 /*space*/, 1}, {kF10, 0}};
  for (const auto& c : cases) {
    // The fill covers attribute bytes as well as characters (25 x 160 = 4000), so the comparison
    // also catches a restored text with wrong colours.
    std::memset(pc::text_page(), 'q', 4000);
    std::string before(reinterpret_cast<char*>(pc::text_page()), 4000);
    SnapFront fe({kDown, c.key});
    FrontGuard g(&fe);
    EXPECT_EQ(help("thirty"), c.rc) << c.key;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pc::text_page()), 4000), before) << c.key;
  }
}

TEST_F(HelpViewer, FailuresLeaveTheScreen) {
  std::memset(pc::text_page(), 'q', 4000);
  EXPECT_EQ(help("absent"), -2);
  EXPECT_EQ(help("Ten"), -2);
  EXPECT_EQ(row(5), std::string(80, 'q'));
  std::filesystem::remove("help.tvo");
  // A file that cannot be opened gives -1, distinct from the -2 of a topic missing in a readable
  // file.
  EXPECT_EQ(help("ten"), -1);
}

TEST(HelpInstalled, EveryTopicACallerAsksForExists) {
  FILE* f = std::fopen(TAVO_INSTALL_TREE "/help.tvo", "rb");
  ASSERT_NE(f, nullptr) << "help.tvo not generated";
  std::vector<std::string> names;
  ASSERT_TRUE(help_topics(f, names));
  std::vector<std::string> wanted = {"general", "table", "data", "path", "space", "manager",
                                     "dup_name", "s_dir", "sdir", "3DChart", "polygons"};
  // Menu nodes and command codes: F1 asks for the decimal number of MET.
  for (int k = 0; k <= 60; ++k) wanted.push_back(std::to_string(k));
  for (const auto& w : wanted) {
    std::vector<std::string> lines;
    // One stream serves all lookups with no rewind between them, so help_read has to find the
    // directory itself from wherever the last read ended.
    EXPECT_EQ(help_read(f, w.c_str(), lines), 0) << "missing topic " << w;
    for (const auto& l : lines) EXPECT_LE(l.size(), 80u) << w;
  }
  std::fclose(f);
}

}  // namespace

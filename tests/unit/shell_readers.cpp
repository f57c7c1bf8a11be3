// Readers of the installation files: lxn.tvo, config.tvo and pth.tvo from
// their bytes, the writer of pth.tvo, the splash picture, and the whole
// start-up read with its messages for broken files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/_alloc.h"
#include "platform/bgi/bgi_internal.h"
#include "platform/cga.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "shell/re_data.h"
#include "shell/vers0.h"
#include "ui_fixture.h"

namespace fs = std::filesystem;

namespace {

// A lexicon of n entries "E0", "E1", ... with the given line end.
std::string lexicon(int n, const std::string& eol = "\n") {
  // The first line is the count, then one line follows for each entry: lexicon(2) is "2", "E0",
  // "E1". As an entry names its own number, a shifted line is seen at once.
  std::string s = std::to_string(n) + eol;
  for (int k = 0; k < n; ++k) s += "E" + std::to_string(k) + eol;
  return s;
}

std::string entry(int k) { return lex(k); }

struct LexCase {
  const char* name;
  // A function, so that the bytes are built when the case runs and not when the table of cases is
  // set up.
  std::function<std::string()> file;
  int result;
  // Looks at the entries after a successful read; null for refused files, which leave nothing to
  // look at.
  std::function<void()> check;
};

class LexiconReader : public ::testing::TestWithParam<LexCase> {
 protected:
  // Empty input is refused and leaves LEXCOUNT at 0, so the lexicon of one case is not seen by the
  // next.
  void TearDown() override { read_lex_mem("", 0); }
};

TEST_P(LexiconReader, ReadsOrRefuses) {
  const LexCase& c = GetParam();
  std::string bytes = c.file();
  // Taken just before the read, so that a difference afterwards comes from the reader.
  long live = alloc_live_blocks();
  EXPECT_EQ(read_lex_mem(bytes.data(), bytes.size()), c.result);
  if (c.result < 0) {
    EXPECT_EQ(alloc_live_blocks(), live) << "a refused lexicon keeps nothing";
    EXPECT_EQ(LEXCOUNT, 0);
  }
  if (c.check) c.check();
}

// Replaces line k of a lexicon of 659 entries and leaves its neighbours as "E" and their number.
// Text that spills into the next entry, or a line that is lost, then shows up in entry k + 1.
std::string with_line(int k, const std::string& text) {
  std::string s = "659\n";
  for (int i = 0; i < 659; ++i) s += (i == k ? text : "E" + std::to_string(i)) + "\n";
  return s;
}

// 659 is the least count accepted: 658 complete entries are refused, while 700 and 1000 are read.
// A count larger than the lines present is refused too, even 2000000000, where the file is far too
// short to hold the entries.
INSTANTIATE_TEST_SUITE_P(
    Files, LexiconReader,
    ::testing::Values(
        LexCase{"Plain", [] { return lexicon(659); }, 659,
                [] {
                  EXPECT_EQ(entry(0), "E0");
                  EXPECT_EQ(entry(658), "E658");
                  // A number past the last entry gives an empty text.
                  EXPECT_EQ(entry(659), "");
                }},
        LexCase{"CrLf", [] { return lexicon(700, "\r\n"); }, 700,
                [] {
                  // The carriage return belongs to the line end and must not be left in the entry.
                  EXPECT_EQ(entry(1), "E1");
                  EXPECT_EQ(entry(699), "E699");
                }},
        LexCase{"BlankAfterCount", [] { return std::string("659  \n") + lexicon(659).substr(4); }, 659,
                [] { EXPECT_EQ(entry(0), "E0"); }},
        LexCase{"LastLineWithoutLineEnd",
                [] {
                  // Without the final line end, the last entry has to stop at the end of the
                  // buffer.
                  std::string s = lexicon(659);
                  s.pop_back();
                  return s;
                },
                659, [] { EXPECT_EQ(entry(658), "E658"); }},
        LexCase{"LineOfEightyIsOneEntry", [] { return with_line(10, std::string(80, 'x')); }, 659,
                [] {
                  EXPECT_EQ(entry(10), std::string(80, 'x'));
                  EXPECT_EQ(entry(11), "E11");
                }},
        LexCase{"LongLineIsCutNotSpilled", [] { return with_line(10, std::string(100, 'y')); }, 659,
                [] {
                  EXPECT_EQ(entry(10), std::string(80, 'y'));
                  // The 20 characters beyond the limit of 80 are skipped up to the line end; taken
                  // as a line of their own, they would become entry 11 and shift the rest.
                  EXPECT_EQ(entry(11), "E11");
                  EXPECT_EQ(entry(658), "E658");
                }},
        LexCase{"EmptyEntriesKept", [] { return with_line(3, ""); }, 659,
                [] {
                  // An empty line is an entry like the others and keeps its number.
                  EXPECT_EQ(entry(3), "");
                  EXPECT_EQ(entry(4), "E4");
                }},
        LexCase{"LargePool",
                [] {
                  // More than 64 KB of text: offsets must not wrap.
                  std::string s = "1000\n";
                  // The numbers have 2890 digits and the padding 75000 characters, 77890 in total
                  // and above 65536. A 16-bit offset would wrap before entry 999 and show another
                  // number.
                  for (int k = 0; k < 1000; ++k) s += std::to_string(k) + std::string(75, 'z') + "\n";
                  return s;
                },
                1000, [] { EXPECT_EQ(entry(999).substr(0, 3), "999"); }},
        LexCase{"Empty", [] { return std::string(); }, -1, nullptr},
        LexCase{"NoCount", [] { return std::string("abc\nE0\n"); }, -1, nullptr},
        LexCase{"ZeroCount", [] { return std::string("0\n"); }, -1, nullptr},
        LexCase{"TooFewEntries", [] { return lexicon(658); }, -1, nullptr},
        LexCase{"LinesMissing", [] { return lexicon(659).substr(0, 200); }, -1, nullptr},
        LexCase{"CountBeyondFile", [] { return std::string("2000000000\nE0\n"); }, -1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LexiconMemory, RefusedAllocationReportsShortMemoryAndKeepsNothing) {
  std::string bytes = lexicon(659);
  // Refusing the second allocation is the harder case, as the block from the first one has to be
  // given back. The result -2 keeps short memory apart from a broken file, which gives -1.
  for (long n : {1L, 2L}) {
    long live = alloc_live_blocks();
    alloc_fail_at(n);
    EXPECT_EQ(read_lex_mem(bytes.data(), bytes.size()), -2) << "refusal " << n;
    // Switch the refusal off again before anything else allocates.
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

// A small menu: root, four headings, and items 5 to 7; node 6 opens a box.
const char* kSmallConfig =
    "3 8 0\n"
    "3 2 4 20 7 1 0\n"
    "3 22 3 40 7 1 0\n"
    "4 42 5 60 7 1 0\n"
    "\n"
    "Data\n"
    "Desc\n"
    "Models\n"
    "Settings\n"
    "Load   L)\n"
    "Files\n"
    "tiny t)\n"
    "0 0 -1 -1 4 1 2 3 4\n"
    "0 0 0 0 2 5 6\n"
    "0 0 1 0 1 5\n"
    "0 0 -1 0 1 5\n"
    "0 0 -1 0 1 5\n"
    "0 0 -1 1 0\n"
    "0 0 2 1 1 7\n"
    "0 0 -1 6 0\n"
    "218 191 192 217 194 193 195 180 197 196 179\n"
    "  Data              Desc\n";

// Changes the first occurrence only. A text that is not found is reported, since the unchanged
// file would otherwise be tested in place of the broken one.
std::string replace(std::string s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

std::string crlf(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct ConfigCase {
  const char* name;
  std::function<std::string()> file;
  int result;
};

class ConfigReader : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigReader, RefusesBrokenFiles) {
  std::string bytes = GetParam().file();
  // The reader returns the number of nodes, 8 for the small tree, or -1 for a file it refuses.
  EXPECT_EQ(read_config_mem(bytes.data(), bytes.size()), GetParam().result);
}

const std::string small = kSmallConfig;

// Each broken file differs from the small tree in one place, so a refusal points to one check. The
// limits come from the header: with 8 nodes a child or parent may be at most 7, with 3 boxes a box
// number at most 2. Only the counts themselves, 21 boxes or 61 nodes, and a list of 11 children
// run into fixed table sizes.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigReader,
    ::testing::Values(
        ConfigCase{"Small", [] { return small; }, 8},
        ConfigCase{"SmallCrLf", [] { return crlf(small); }, 8},
        ConfigCase{"NoBoxes",
                   [] {
                     // A tree without boxes is valid. The box rows go and the count becomes 0, so
                     // the nodes that named a box must be changed as well.
                     std::string s = replace(small, "3 8 0\n3 2 4 20 7 1 0\n3 22 3 40 7 1 0\n4 42 5 60 7 1 0\n", "0 8 0\n");
                     for (const char* row : {"0 0 0 0 2", "0 0 1 0 1", "0 0 2 1 1"}) {
                       std::string r = row;
                       // Replaces the third number, the box, by -1: "0 0 0 0 2" keeps its first
                       // four characters and becomes "0 0 -1 0 2".
                       s = replace(s, r, r.substr(0, 4) + "-1" + r.substr(5));
                     }
                     return s;
                   },
                   8},
        ConfigCase{"Empty", [] { return std::string(); }, -1},
        ConfigCase{"HeaderOnly", [] { return std::string("3 8 0\n"); }, -1},
        ConfigCase{"TooManyBoxes", [] { return replace(small, "3 8 0", "21 8 0"); }, -1},
        ConfigCase{"TooManyNodes", [] { return replace(small, "3 8 0", "3 61 0"); }, -1},
        ConfigCase{"NegativeCount", [] { return replace(small, "3 8 0", "-1 8 0"); }, -1},
        ConfigCase{"BoxRowShort", [] { return small.substr(0, small.find("4 42")) + "4 42\n"; }, -1},
        ConfigCase{"EndsAfterBoxes", [] { return small.substr(0, small.find("\nData") + 1 - 1); }, -1},
        ConfigCase{"TextLineMissing", [] { return small.substr(0, small.find("tiny")); }, -1},
        ConfigCase{"ChildBeyondNodes", [] { return replace(small, "0 0 2 1 1 7", "0 0 2 1 1 8"); }, -1},
        ConfigCase{"ChildIsHeading", [] { return replace(small, "0 0 2 1 1 7", "0 0 2 1 1 2"); }, -1},
        ConfigCase{"NegativeChild", [] { return replace(small, "0 0 2 1 1 7", "0 0 2 1 1 -4"); }, -1},
        ConfigCase{"TooManyChildren",
                   [] { return replace(small, "0 0 2 1 1 7", "0 0 2 1 11 7 7 7 7 7 7 7 7 7 7 7"); }, -1},
        ConfigCase{"BoxBeyondBoxes", [] { return replace(small, "0 0 2 1 1 7", "0 0 3 1 1 7"); }, -1},
        ConfigCase{"ParentBeyondNodes", [] { return replace(small, "0 0 -1 6 0", "0 0 -1 8 0"); }, -1},
        ConfigCase{"HeadingWithoutItems", [] { return replace(small, "0 0 -1 0 1 5\n0 0 -1 0 1 5", "0 0 -1 0 0\n0 0 -1 0 1 5"); },
                   -1},
        ConfigCase{"NodeRowMissing", [] { return small.substr(0, small.find("0 0 -1 6 0")); }, -1},
        ConfigCase{"FrameCharactersShort", [] { return small.substr(0, small.find("196 179")); }, -1},
        ConfigCase{"BarLineMissing", [] { return small.substr(0, small.find("  Data")); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigContent, TextsLettersFramesAndBar) {
  // 45 characters are more than the text of a node can hold; the check below expects the first 38.
  std::string s = replace(small, "Files\n", std::string(45, 'F') + "\n");
  ASSERT_EQ(read_config_mem(s.data(), s.size()), 8);
  // The closing parenthesis marks the character before it as the hot key. It is dropped from the
  // text, while the letter stays visible.
  EXPECT_STREQ(rep[5], "Load   L");
  EXPECT_EQ(node[5].letter, 'L');
  EXPECT_EQ(std::string(rep[6]), std::string(38, 'F')) << "a long text is cut, not spilled";
  EXPECT_EQ(node[6].letter, 0) << "no closing parenthesis, no hot key";
  EXPECT_STREQ(rep[7], "tiny t");
  EXPECT_EQ(node[1].count, 2);
  EXPECT_EQ(node[1].children[1], 6);
  EXPECT_EQ(node[6].box, 2);
  EXPECT_EQ(win[2].top, 4);
  EXPECT_EQ(win[2].right, 60);
  EXPECT_EQ(CORNLUP, 218);
  EXPECT_EQ(VBAR, 179);
  EXPECT_EQ(std::string(head, 24), "  Data              Desc");
  // The line in the file has 24 characters; the remaining 56 are filled with blanks so that the
  // bar covers 80 columns.
  EXPECT_EQ(std::string(head + 24, 56), std::string(56, ' '));
  EXPECT_EQ(head[80], '\0');

  std::string c = crlf(s);
  ASSERT_EQ(read_config_mem(c.data(), c.size()), 8);
  EXPECT_STREQ(rep[5], "Load   L") << "CRLF files give the same texts";
  EXPECT_EQ(node[5].letter, 'L');
  // Position 24 is where a carriage return left in the line would show up.
  EXPECT_EQ(head[24], ' ');
}

TEST(ConfigContent, LowerCaseHotLetterIsReachedWithAlt) {
  ASSERT_EQ(read_config_mem(small.data(), small.size()), 8);
  make_table(8);
  // The file says "t)", but the node is found under the capital: 'T' is 84, so index 39. A letter
  // that no node carries keeps -3, as 'Q' does at index 36.
  EXPECT_EQ(LETtoMET['T' - 45], 7);
  EXPECT_EQ(LETtoMET['L' - 45], 5);
  EXPECT_EQ(LETtoMET['Q' - 45], -3);
}

// Paths and settings.
struct PthCase {
  const char* name;
  // Null and an empty text are different cases: no file returns 3, an empty file 2.
  const char* file;  // null: no file
  // What read_pth_mem returns: 0 when the settings were accepted, otherwise 2 or 3.
  int wait;
  const char* paths[4];
  int printer, type, dump, sound;
};

class PthReader : public ::testing::TestWithParam<PthCase> {};

TEST_P(PthReader, ReadsWithDefaults) {
  const PthCase& c = GetParam();
  strcpy(PATHSD, "old");
  // Values that no case expects in these places together, so that a setting the reader forgets to
  // reset is noticed.
  PRINTER_NUM = DUMP = IND3 = PRINTER_TYPE = 7;
  std::string bytes = c.file ? c.file : "";
  EXPECT_EQ(read_pth_mem(c.file ? bytes.data() : nullptr, bytes.size()), c.wait);
  EXPECT_STREQ(PATHSD, c.paths[0]);
  EXPECT_STREQ(PATHIMP, c.paths[1]);
  EXPECT_STREQ(PATHTAB, c.paths[2]);
  EXPECT_STREQ(PATHSAVE, c.paths[3]);
  EXPECT_EQ(PRINTER_NUM, c.printer);
  // The type has no line in the file but follows from the printer number: 3 gives 0, 8 and 9 give
  // 1, 6 and 7 give 2.
  EXPECT_EQ(PRINTER_TYPE, c.type);
  EXPECT_EQ(DUMP, c.dump);
  EXPECT_EQ(IND3, c.sound);
}

// These strings have to outlive the cases below, which keep only pointers to their characters. A
// path may have 78 characters; one of 79 is refused and left empty, but the lines after it are
// still read.
const std::string k78(78, 'p');
const std::string k79 = std::string(79, 'q');
const std::string long_first = k79 + "\nb\nc\nd\n1\n0\n0\n";
const std::string max_first = k78 + "\nb\nc\nd\n1\n0\n0\n";

// Paths read before an error are kept, while a missing or bad printer number sets the rest to 0.
// Missing lines after a good printer number are no error and count as 0. The reader takes a dump
// value of 2 as it stands; the limit to 1 is applied on writing.
INSTANTIATE_TEST_SUITE_P(
    Files, PthReader,
    ::testing::Values(
        PthCase{"Complete", "data/demo\ndata\ndata/tables\nprint.txt\n3\n1\n1\n", 0,
                {"data/demo", "data", "data/tables", "print.txt"}, 3, 0, 1, 1},
        PthCase{"CrLf", "a\r\nb\r\nc\r\nd\r\n6\r\n0\r\n1\r\n", 0, {"a", "b", "c", "d"}, 6, 2, 0, 1},
        PthCase{"EmptyPathsKept", "\n\nc\n\n8\n0\n0\n", 0, {"", "", "c", ""}, 8, 1, 0, 0},
        PthCase{"NoFile", nullptr, 3, {"", "", "", ""}, 0, 0, 0, 0},
        PthCase{"EmptyFile", "", 2, {"", "", "", ""}, 0, 0, 0, 0},
        PthCase{"TwoPaths", "a\nb\n", 3, {"a", "b", "", ""}, 0, 0, 0, 0},
        PthCase{"NoPrinter", "a\nb\nc\nd\n", 3, {"a", "b", "c", "d"}, 0, 0, 0, 0},
        PthCase{"NegativePrinter", "a\nb\nc\nd\n-2\n1\n1\n", 3, {"a", "b", "c", "d"}, 0, 0, 0, 0},
        PthCase{"PrinterBeyondModels", "a\nb\nc\nd\n11\n1\n1\n", 3, {"a", "b", "c", "d"}, 0, 0, 0, 0},
        PthCase{"LastPrinterModel", "a\nb\nc\nd\n10\n0\n0\n", 0, {"a", "b", "c", "d"}, 10, 0, 0, 0},
        PthCase{"OnlyPrinter", "a\nb\nc\nd\n9\n", 0, {"a", "b", "c", "d"}, 9, 1, 0, 0},
        PthCase{"NoSound", "a\nb\nc\nd\n7\n2\n", 0, {"a", "b", "c", "d"}, 7, 2, 2, 0},
        PthCase{"LongestPath", max_first.c_str(), 0, {k78.c_str(), "b", "c", "d"}, 1, 0, 0, 0},
        PthCase{"PathTooLongIsRefused", long_first.c_str(), 3, {"", "b", "c", "d"}, 1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Tests that run in a directory of their own, as the program runs in its
// installation directory.
class InstallDir : public uitest::UiTest {
 protected:
  fs::path old_, dir_;
  void SetUp() override {
    UiTest::SetUp();
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("tavo_shell_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The program opens its files by bare name, so the current directory decides which ones it
    // sees; the names given to write() and read() land here too.
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
    // Tests that call re_data() load a lexicon, which is dropped here.
    read_lex_mem("", 0);
    UiTest::TearDown();
  }
  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

TEST_F(InstallDir, PthIsWrittenWithDumpLimitedAndReadsBack) {
  strcpy(PATHSD, "data/titanic");
  // An empty path must still take up a line of its own, or the paths after it would move up by one
  // on reading.
  strcpy(PATHIMP, "");
  strcpy(PATHTAB, "data/tables");
  strcpy(PATHSAVE, "print.txt");
  PRINTER_NUM = 4;
  DUMP = 5;
  IND3 = 1;
  // An older file is in place, so the test also shows that it is replaced and not added to.
  write("pth.tvo", "old\n");
  ASSERT_TRUE(write_pth());
  std::string bytes = read("pth.tvo");
  EXPECT_EQ(bytes, "data/titanic\n\ndata/tables\nprint.txt\n4\n1\n1\n");
  EXPECT_EQ(read_pth_mem(bytes.data(), bytes.size()), 0);
  EXPECT_STREQ(PATHTAB, "data/tables");
  EXPECT_EQ(DUMP, 1);
}

TEST_F(InstallDir, PthThatCannotBeReplacedIsReportedAndKept) {
  fs::create_directory("pth.tvo");
  // A directory with something in it cannot be removed by a plain delete, and the file inside
  // shows whether it was touched.
  write("pth.tvo/keep", "x");
  EXPECT_FALSE(write_pth());
  EXPECT_TRUE(fs::exists("pth.tvo/keep"));
  int leftovers = 0;
  // Adds 1 for each name other than pth.tvo, so a temporary file of any name is counted.
  for (auto& e : fs::directory_iterator(".")) leftovers += e.path().filename() != "pth.tvo";
  EXPECT_EQ(leftovers, 0) << "no temporary file is left behind";
}

TEST_F(InstallDir, PictureGoesToModeFourUntilAKey) {
  // The size of the CGA picture memory. Steps of 7 make neighbouring bytes differ, so a shifted or
  // partly copied picture does not match.
  std::string image(16384, '\0');
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7);
  write("picture.tvo", image);
  int seen_mode = -1;
  std::string seen;
  struct Spy : uitest::ScriptFrontEnd {
    int* mode;
    std::string* mem;
    // Mode and memory are copied while the program waits for the key, because pict() is back in
    // text mode 3 when it returns.
    bool wait_input(int t) override {
      *mode = pc::video_mode();
      mem->assign(reinterpret_cast<const char*>(pc::cga_memory()), 16384);
      return ScriptFrontEnd::wait_input(t);
    }
  } spy;
  spy.mode = &seen_mode;
  spy.mem = &seen;
  pc::set_frontend(&spy);
  long live = alloc_live_blocks();
  EXPECT_EQ(pict(), 1);
  EXPECT_EQ(seen_mode, 4);
  // The picture as stored, with lexicon entry 126 ("PRESS A KEY") in
  // white 8x8 characters centred on its last character line, rows 187-194.
  const auto* shown = reinterpret_cast<const uint8_t*>(seen.data());
  const auto* stored = reinterpret_cast<const uint8_t*>(image.data());
  const std::string text = "PRESS A KEY";
  // Eleven characters are 88 pixels wide, so the text starts at 116 and ends at 203.
  const int left = (320 - 8 * int(text.size())) / 2;
  int wrong = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int want = pc::cga_pixel(stored, x, y);
      if (y >= 187 && y < 195 && x >= left && x < left + 8 * int(text.size())) {
        // The column within the text gives the character and its bit, the leftmost pixel being the
        // highest bit. At x = 125 the distance is 9: character 1, the 'R', and mask 0x40. Clear
        // bits are colour 0, so the text hides the picture behind it.
        const int bits = bgi::font8x8[uint8_t(text[size_t((x - left) / 8)])][y - 187];
        want = (bits & (0x80 >> ((x - left) % 8))) ? 3 : 0;
      }
      // Counting gives one message at the end, not one for each of up to 64000 pixels.
      wrong += pc::cga_pixel(shown, x, y) != want;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pc::video_mode(), 3);
  EXPECT_EQ(alloc_live_blocks(), live);
}

// Start-up reading with broken or missing files: the message on standard
// output and whether start-up goes on.
struct StartCase {
  const char* name;
  // Runs after the good files are in place and damages or removes one of them.
  std::function<void()> prepare;
  const char* message;  // "" for none
  // False for a broken lexicon or menu tree, where re_data() returns a negative number; broken
  // paths or a missing picture let the program continue.
  bool goes_on;
};

class BrokenFiles : public InstallDir, public ::testing::WithParamInterface<StartCase> {};

std::string good_lexicon() {
  std::string s = "659\n";
  // Entry 30 supplies the wording of the "Error in file" messages. A lexicon that cannot be read
  // gives a fixed text instead, as there is no entry to take it from.
  for (int k = 0; k < 659; ++k) s += (k == 30 ? std::string("Error in file") : "E" + std::to_string(k)) + "\n";
  return s;
}

void good_files() {
  std::ofstream("lxn.tvo", std::ios::binary) << good_lexicon();
  std::ofstream("config.tvo", std::ios::binary) << kSmallConfig;
  std::ofstream("pth.tvo", std::ios::binary) << "a\nb\nc\nd\n0\n0\n0\n";
  std::string pic(16384, '\x55');
  std::ofstream("picture.tvo", std::ios::binary) << pic;
}

TEST_P(BrokenFiles, GiveTheirMessage) {
  good_files();
  GetParam().prepare();
  testing::internal::CaptureStdout();
  int nodes = re_data();
  // The picture messages come from pict(), so it runs inside the capture, but only when the
  // start-up would go on.
  if (nodes >= 0) pict();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, GetParam().message);
  EXPECT_EQ(nodes >= 0, GetParam().goes_on);
  if (GetParam().goes_on) {
    EXPECT_EQ(nodes, 8);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFiles,
    ::testing::Values(
        StartCase{"AllGood", [] {}, "", true},
        StartCase{"NoLexicon", [] { fs::remove("lxn.tvo"); }, "CAN'T OPEN FILE \"LXN.TVO\"", false},
        StartCase{"ShortLexicon", [] { std::ofstream("lxn.tvo") << "659\nE0\n"; }, "CAN'T READ FILE \"LXN.TVO\"", false},
        StartCase{"LexiconWithoutCount", [] { std::ofstream("lxn.tvo") << "hello\n"; },
                  "CAN'T READ FILE \"LXN.TVO\"", false},
        StartCase{"NoConfig", [] { fs::remove("config.tvo"); }, "Error in file \"CONFIG.TVO\"", false},
        StartCase{"ConfigChildOutOfRange",
                  [] { std::ofstream("config.tvo") << replace(kSmallConfig, "0 0 2 1 1 7", "0 0 2 1 1 59"); },
                  "Error in file \"CONFIG.TVO\"", false},
        StartCase{"ConfigWithoutBar",
                  [] {
                    std::string s = kSmallConfig;
                    // Cut just before the last line, so the tree itself is complete and only the
                    // heading bar is missing.
                    std::ofstream("config.tvo") << s.substr(0, s.find("  Data"));
                  },
                  "Error in file \"CONFIG.TVO\"", false},
        StartCase{"NoPaths", [] { fs::remove("pth.tvo"); }, "Error in file \"PTH.TVO\"", true},
        StartCase{"EmptyPaths", [] { std::ofstream("pth.tvo") << ""; }, "Error in file \"PTH.TVO\"", true},
        StartCase{"NegativePrinter", [] { std::ofstream("pth.tvo") << "a\nb\nc\nd\n-1\n"; },
                  "Error in file \"PTH.TVO\"", true},
        StartCase{"NoPicture", [] { fs::remove("picture.tvo"); }, "\nCANNOT  FIND   \"PICTURE.TVO\"", true},
        StartCase{"ShortPicture", [] { std::ofstream("picture.tvo") << std::string(16383, 'x'); },
                  "Error in file \"PICTURE.TVO\"", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallDir, MissingPathsStartEmptyAndQuitWritesThemComplete) {
  good_files();
  fs::remove("pth.tvo");
  // The message about the missing file is expected here and is caught to keep it out of the test
  // output.
  testing::internal::CaptureStdout();
  ASSERT_EQ(re_data(), 8);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(write_pth());
  // Four empty paths and three zeros: the defaults set by the reader are written as a complete
  // file.
  EXPECT_EQ(read("pth.tvo"), "\n\n\n\n0\n0\n0\n");
}

}  // namespace

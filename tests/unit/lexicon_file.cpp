// Checks the generated lexicon lxn.tvo: its layout as the reader expects it,
// and the texts whose use puts constraints on them (printf conversions,
// questions, hint and warning widths, status-line layout, box sizes).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Lexicon {
  bool loaded = false;
  std::string count_line;
  std::vector<std::string> lines;  // the entries, line ends removed
  bool crlf = false;
  bool last_line_ends = false;
  size_t file_length = 0;
};

const Lexicon& lexicon() {
  static const Lexicon lx = [] {
    Lexicon l;
    std::ifstream in(std::string(TAVO_INSTALL_TREE) + "/lxn.tvo", std::ios::binary);
    if (!in) return l;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string all = ss.str();
    l.loaded = true;
    l.file_length = all.size();
    l.last_line_ends = !all.empty() && all.back() == '\n';
    l.crlf = all.find('\r') != std::string::npos;
    size_t pos = 0;
    bool first = true;
    while (pos < all.size()) {
      size_t end = all.find('\n', pos);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(pos, end - pos);
      if (first) {
        l.count_line = line;
        first = false;
      } else {
        l.lines.push_back(line);
      }
      pos = end + 1;
    }
    return l;
  }();
  return lx;
}

const std::string& entry(int k) {
  static const std::string none;
  const auto& l = lexicon().lines;
  return k >= 0 && static_cast<size_t>(k) < l.size() ? l[k] : none;
}

// The printf conversions of a text, one letter each ("%5.1f" gives "f");
// "%%" gives nothing; a '%' that starts no valid conversion gives "?".
std::string conversions(const std::string& t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '%') continue;
    size_t j = i + 1;
    if (j < t.size() && t[j] == '%') {
      i = j;
      continue;
    }
    while (j < t.size() && std::string("-+ #0").find(t[j]) != std::string::npos) ++j;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
    if (j < t.size() && t[j] == '.') {
      ++j;
      while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
    }
    if (j < t.size() && std::string("dis").find(t[j]) != std::string::npos) {
      out += t[j] == 'i' ? 'd' : t[j];
    } else if (j < t.size() && std::string("feg").find(t[j]) != std::string::npos) {
      out += 'f';
    } else {
      out += '?';
    }
    i = j;
  }
  return out;
}

TEST(LexiconFile, LayoutAsTheReaderExpects) {
  const Lexicon& lx = lexicon();
  ASSERT_TRUE(lx.loaded) << "no lxn.tvo in " << TAVO_INSTALL_TREE;
  ASSERT_FALSE(lx.count_line.empty());
  for (char c : lx.count_line) ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << lx.count_line;
  const size_t n = std::stoul(lx.count_line);
  EXPECT_GE(n, 687u) << "the program refers to entries 0 to 686";
  EXPECT_EQ(lx.lines.size(), n) << "count line and number of entry lines differ";
  EXPECT_FALSE(lx.crlf) << "lines must end with a single line feed";
  EXPECT_TRUE(lx.last_line_ends);
  EXPECT_LT(n + lx.file_length, 65536u) << "the pool is addressed with 16-bit offsets";
  for (size_t k = 0; k < lx.lines.size(); ++k) {
    const std::string& t = lx.lines[k];
    // 80 characters or more would make the reader split the line in two.
    EXPECT_LE(t.size(), 79u) << "entry " << k;
    EXPECT_FALSE(t.empty()) << "entry " << k;
    for (unsigned char c : t) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "entry " << k;
  }
}

// Entries that callers use as printf formats, with the arguments they pass.
// Every other entry is passed as an argument or written as it stands, so it
// must hold no conversion at all.
TEST(LexiconFile, FormatEntriesTakeExactlyTheirArguments) {
  struct Case {
    int k;
    const char* conv;
    const char* where;
  };
  const Case formats[] = {
      {210, "s", "factor grouping: title with the factor's name"},
      {291, "d", "map of cases: number of objects inside the cursor"},
      {292, "ss", "map listing: variable and category name"},
      {293, "d", "map of cases: number of categories inside the cursor"},
      {417, "ss", "map listing: supplementary variable and category name"},
      {463, "ddf", "decision tree: count, total and percentage"},
  };
  std::map<int, const Case*> by_entry;
  for (const Case& c : formats) by_entry[c.k] = &c;
  ASSERT_FALSE(lexicon().lines.empty());
  for (size_t k = 0; k < lexicon().lines.size(); ++k) {
    auto it = by_entry.find(static_cast<int>(k));
    const std::string want = it == by_entry.end() ? "" : it->second->conv;
    EXPECT_EQ(conversions(entry(static_cast<int>(k))), want)
        << "entry " << k << " \"" << entry(static_cast<int>(k)) << "\""
        << (it == by_entry.end() ? "" : std::string(" (") + it->second->where + ")");
  }
}

TEST(LexiconFile, ConversionScanner) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", ""}, {"%d of %d (%.1f%%)", "ddf"}, {"%5.0f", "f"},
      {"%-12s|%i", "sd"}, {"100%", "?"}, {"%q", "?"}, {"50%% done", ""},
  };
  for (auto [text, want] : cases) EXPECT_EQ(conversions(text), want) << text;
}

TEST(LexiconFile, QuestionsEndInAQuestionMark) {
  struct Case {
    int k;
    const char* where;
  };
  const Case questions[] = {
      {2, "object deletion: every object meets the condition"},
      {4, "aggregation: all old categories used"},
      {7, "variable deletion: the ready-made table"},
      {29, "Esc during a computation"},
      {51, "quit with unsaved variables"},
      {52, "quit"},
      {132, "text import: another variable"},
      {201, "keep the shown table as the ready-made table"},
      {372, "Markov chain: delete isolated absorbing states"},
      {373, "file exists: replace"},
      {403, "dynamic classification: keep the classes"},
      {467, "save: create the database"},
      {518, "leave a workbench, chart or editor"},
      {532, "editor block copy"},
      {534, "editor block delete"},
      {535, "editor block move"},
      {582, "delete variable files"},
      {629, "hypothesis tests: exclude cells"},
  };
  for (const Case& c : questions) {
    const std::string& t = entry(c.k);
    ASSERT_FALSE(t.empty()) << c.k;
    EXPECT_EQ(t.back(), '?') << "entry " << c.k << " (" << c.where << "): " << t;
  }
  // Entry 500 is followed by the new category's name and " ?" by its caller.
  EXPECT_EQ(entry(500).find('?'), std::string::npos);
}

TEST(LexiconFile, HintsFitTheHintLineAndWarningsTheirBox) {
  // The hint line centres at most 72 characters after its 8-column label.
  const int hints[] = {0,   1,   8,   15,  19,  21,  22,  23,  31,  45,  47,  49,  56,  78,
                       79,  91,  94,  98,  106, 108, 111, 116, 118, 120, 121, 126, 133, 141,
                       143, 145, 146, 157, 166, 169, 173, 176, 179, 184, 186, 187, 188, 198,
                       206, 207, 209, 212, 216, 217, 250, 251, 252, 253, 254, 255, 256, 264,
                       265, 267, 272, 277, 279, 287, 301, 310, 316, 324, 396, 397, 439, 465,
                       483, 512, 513, 519, 527, 539, 541, 550, 562, 563, 581, 591, 592, 649,
                       650, 659, 677, 681};
  for (int k : hints) EXPECT_LE(entry(k).size(), 72u) << "hint entry " << k << ": " << entry(k);
  EXPECT_LE((entry(399) + " ( <32 )").size(), 72u);
  EXPECT_LE((entry(410) + " 31" + entry(411)).size(), 72u);
  EXPECT_LE((entry(310) + ", " + entry(64) + entry(241)).size(), 72u);

  // Warning boxes are centred on an 80-column row; the program's messages
  // stay under 60 characters, with room for a name where one is appended.
  const int warnings[] = {5,   6,   9,   16,  18,  27,  35,  36,  39,  40,  42,  48,  80,
                          81,  93,  96,  100, 105, 107, 123, 135, 140, 150, 156, 158, 180,
                          185, 200, 203, 204, 205, 211, 218, 239, 240, 245, 268, 275, 276,
                          286, 294, 300, 317, 326, 327, 359, 369, 370, 377, 402, 409, 413,
                          415, 416, 436, 442, 443, 460, 466, 485, 494, 496, 522, 525, 526,
                          531, 537, 538, 540, 543, 564, 579, 587, 588, 593, 594, 595, 596,
                          634, 635, 645, 646, 647, 648, 659, 676, 678, 680};
  for (int k : warnings) EXPECT_LT(entry(k).size(), 60u) << "warning entry " << k << ": " << entry(k);
  // What a chain analysis needs is said in one line of the box (columns 2
  // to 78 at most).
  for (int k : {674, 675}) EXPECT_LE(entry(k).size(), 76u) << "warning entry " << k << ": " << entry(k);
  const int before_a_name[] = {3, 20, 24, 25, 95, 97, 147, 155, 626, 636, 679};
  for (int k : before_a_name) EXPECT_LE(entry(k).size(), 48u) << "entry " << k;
}

TEST(LexiconFile, StatusLineLeavesItsFieldsReadable) {
  const std::string& line = entry(13);  // row 25 from column 1
  const std::string& dump = entry(75);  // column 36 when printing into a file
  const std::string& disk = entry(14);  // columns 69 to 80 in data-on-disk mode
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line[0], ' ') << "column 1 takes the note sign when sounds are on";
  EXPECT_LE(line.size(), 68u) << "columns 69 to 80 belong to entry 14";
  EXPECT_LE(disk.size(), 12u);
  EXPECT_LE(35 + dump.size(), 68u);
  // Entry 75 is written over entry 13: entry 13 must be blank under it and
  // one column either side, so that neither text is cut.
  for (size_t col = 35; col <= 36 + dump.size() && col <= line.size(); ++col)
    EXPECT_EQ(line[col - 1], ' ') << "entry 13 at column " << col;
  EXPECT_LE(entry(32).size(), 8u) << "hint-line label field";
}

TEST(LexiconFile, EntriesUsedAsWordsAndNames) {
  // The yes and no words: their first letters are the hot keys of the
  // confirmation box (upper case, or that code plus 32).
  const std::string& yes = entry(577);
  const std::string& no = entry(578);
  ASSERT_FALSE(yes.empty());
  ASSERT_FALSE(no.empty());
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(yes[0])));
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(no[0])));
  EXPECT_NE(yes[0], no[0]);
  EXPECT_GE(yes.size() + 2, 3u);

  // Names of new variables: entry 408 (classes) and entry 280 followed by
  // the axis number; a name has at most 8 characters between "0" and "z".
  auto valid_name = [](const std::string& s) {
    for (unsigned char c : s)
      if (c < 48 || c > 122) return false;
    return !s.empty();
  };
  EXPECT_TRUE(valid_name(entry(408)) && entry(408).size() <= 7) << entry(408);
  EXPECT_TRUE(valid_name(entry(280)) && entry(280).size() <= 6) << entry(280);

  // Entry 83 gets arrows in its second and fourth characters and 265 in its
  // first four: those places must not hold words.
  ASSERT_GE(entry(83).size(), 4u);
  ASSERT_GE(entry(265).size(), 4u);
  EXPECT_NE(entry(83)[1], ' ');
  EXPECT_NE(entry(83)[3], ' ');
  EXPECT_EQ(entry(265).substr(0, 4).find(' '), std::string::npos);
  EXPECT_LE(entry(14).size(), 12u);
  for (int k : {548, 549}) EXPECT_LE(entry(k).size(), 4u) << "insert label, columns 77 to 80";
  for (int k : {657, 658}) EXPECT_LE(entry(k).size(), 8u) << "file panel size column";
}

// Boxes sized from the length of one item: every other item must fit.
TEST(LexiconFile, MenuItemsFitBoxesSizedFromOneEntry) {
  struct Case {
    int sizer;
    std::vector<int> items;
    const char* where;
  };
  const Case boxes[] = {
      {394, {390, 391, 392, 393, 395}, "dynamic classification methods"},
      {385, {378, 379, 380, 381, 382, 383, 384}, "quasi-symmetry results"},
      {320, {302, 303, 304, 305}, "Markov chain items"},
      {262, {260, 261}, "decision tree modes"},
      {220, {219, 202}, "block structure choices"},
      {490, {374, 284, 202}, "correspondence results, ready-made table"},
      {285, {283, 284, 374, 490, 495, 202}, "correspondence results, variables"},
  };
  for (const Case& b : boxes)
    for (int k : b.items)
      EXPECT_LE(entry(k).size(), entry(b.sizer).size())
          << b.where << ": entry " << k << " is wider than entry " << b.sizer;
  // Fixed boxes: labels before a value column.
  for (int k : {86, 87, 88, 89, 90}) EXPECT_LE(entry(k).size(), 23u) << "format dialog " << k;
  for (int k = 189; k <= 197; ++k) EXPECT_LE(entry(k).size(), 32u) << "table forms " << k;
  EXPECT_LE(entry(398).size(), 17u) << "number field at column 47";
  EXPECT_LE(entry(43).size(), 11u) << "iteration number at column 52";
  EXPECT_LE(entry(154).size(), 13u) << "title of the 15-column catalog box";
}

}  // namespace

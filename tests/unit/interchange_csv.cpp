// The CSV reader and the column rules: fields and quoting, delimiter and
// header detection, character sets, missing cells, the kinds chosen for
// each column, names, category names, frequency weights and the limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/globals.h"
#include "interchange/csvin.h"
#include "interchange/dataset.h"

namespace {

// Spreads a column back to one text per row. Each entry of index is negative for a missing cell,
// or else a position in the column's value list, which is number for a numeric column and texts
// otherwise. Numbers pass through %g and keep at most six significant digits, so
// 18446744073709551615 is compared as 1.84467e+19.
std::vector<std::string> col_texts(const SourceTable& t, size_t j) {
  std::vector<std::string> v;
  const SourceColumn& c = t.cols[j];
  for (int i : c.index) {
    char num[32];
    if (i >= 0 && c.numeric) std::snprintf(num, sizeof num, "%g", c.number[size_t(i)]);
    v.push_back(i < 0 ? "<NA>" : c.numeric ? std::string(num) : c.texts[size_t(i)]);
  }
  return v;
}

// Takes CSV text through csv_read, find_freq_column and build_columns, going no further once a
// step leaves a message. A caller that passes error judges the message itself, empty meaning
// success. Without it a message fails the test, but the run goes on with whatever cols holds.
std::vector<DataColumn> build(const std::string& csv, std::vector<ColumnKind> kinds = {},
                              std::string* error = nullptr, int* objects_out = nullptr) {
  SourceTable t;
  std::string e = csv_read(csv.data(), csv.size(), false, t);
  std::vector<DataColumn> cols;
  int objects = 0;
  if (e.empty()) {
    // The empty name leaves the choice to the column headers, as the FrequencyColumn test shows. A
    // refusal comes back through e, so e is tested again before the columns are built.
    const int freq = find_freq_column(t, "", e);
    if (e.empty()) e = build_columns(t, kinds, freq, {}, cols, objects);
  }
  if (error) *error = e;
  else EXPECT_EQ(e, "");
  // Stays 0 when the run stopped before build_columns.
  if (objects_out) *objects_out = objects;
  return cols;
}

TEST(CsvRead, FieldsQuotingAndDelimiters) {
  struct Case {
    const char* what;
    std::string data;
    char delim;
    std::vector<std::vector<std::string>> columns;  // texts per row, by column
  };
  // The one-column file contains no delimiter at all and still has to report a comma. The byte
  // order mark is a literal of its own because a hex escape swallows each hex digit after it, and
  // the header's a is one. In the number-then-text case the x on the third row turns the whole
  // column to text, so 2.50 must not come back as 2.5, and 1 and 1.0 stay different.
  const std::vector<Case> cases = {
      {"comma, LF", "a,b\n1,x\n2,y\n", ',', {{"1", "2"}, {"x", "y"}}},
      {"CRLF and no final line end", "a,b\r\n1,x\r\n2,y", ',', {{"1", "2"}, {"x", "y"}}},
      {"semicolon with decimal commas quoted", "a;b\n\"1,5\";x\n\"2,5\";y\n", ';', {{"1,5", "2,5"}, {"x", "y"}}},
      {"tab", "a\tb\n1\tx\n2\ty\n", '\t', {{"1", "2"}, {"x", "y"}}},
      {"pipe", "a|b\n1|x\n2|y\n", '|', {{"1", "2"}, {"x", "y"}}},
      {"quoted delimiter, doubled quote, line end in quotes",
       "a,b\n\"x,1\",\"say \"\"hi\"\"\"\n\"two\nlines\",z\n", ',',
       {{"x,1", "two\nlines"}, {"say \"hi\"", "z"}}},
      {"blanks around values and blank lines", "a,b\n 1 , x \n\n2,y\n\n", ',', {{"1", "2"}, {"x", "y"}}},
      {"empty cells and NA are missing", "a,b\n1,\nNA,y\n", ',', {{"1", "<NA>"}, {"<NA>", "y"}}},
      {"UTF-8 byte order mark", "\xEF\xBB\xBF" "a,b\n1,x\n", ',', {{"1"}, {"x"}}},
      {"one column", "a\n1\n2\n", ',', {{"1", "2"}}},
      {"numbers, then a text: the column keeps every text as written",
       "a,b\n1,\"q\"\"1\"\n\n2.50,2\nx,3\n1,4\n1.0,5\n", ',',
       {{"1", "2.50", "x", "1", "1.0"}, {"q\"1", "2", "3", "4", "5"}}},
      {"numbers longer than 15 digits", "a\n00000018446744073709551615\n-123456789012.3456\n", ',',
       {{"1.84467e+19", "-1.23457e+11"}}},
      {"doubled quotes in many fields of a record",
       "a,b,c,d,e\n\"1\"\"\",\"2\"\"\",\"3\"\"\",\"4\"\"\",\"5\"\"\"\n", ',',
       {{"1\""}, {"2\""}, {"3\""}, {"4\""}, {"5\""}}},
  };
  for (const Case& c : cases) {
    SourceTable t;
    ASSERT_EQ(csv_read(c.data.data(), c.data.size(), false, t), "") << c.what;
    EXPECT_EQ(t.delimiter, c.delim) << c.what;
    // Asserted rather than expected, because the lines below index t.cols up to this count.
    ASSERT_EQ(t.cols.size(), c.columns.size()) << c.what;
    EXPECT_EQ(t.cols[0].header, "a") << c.what;
    for (size_t j = 0; j < c.columns.size(); ++j) EXPECT_EQ(col_texts(t, j), c.columns[j]) << c.what << " column " << j;
  }
}

TEST(CsvRead, HeaderDetection) {
  struct Case {
    const char* data;
    bool header;
  };
  // In the third case both first-row texts come back further down, x in the next row and y in the
  // last, so the row counts as data. In the fourth case neither Class nor Sex recurs, which makes
  // a header even though the columns below hold text.
  const Case cases[] = {
      {"name,age\nann,31\nbob,42\n", true},      // text over numbers
      {"1,2\n3,4\n5,6\n", false},                // numbers throughout
      {"x,y\nx,z\nw,y\n", false},                // first values recur below
      {"Class,Sex\n1st,Male\n2nd,Female\n", true},
  };
  for (const Case& c : cases) {
    SourceTable t;
    ASSERT_EQ(csv_read(c.data, std::strlen(c.data), false, t), "") << c.data;
    EXPECT_EQ(t.header, c.header) << c.data;
    // Each case has three lines, so a header leaves two rows.
    EXPECT_EQ(t.rows, c.header ? 2 : 3) << c.data;
    if (!c.header) {
      // A file without a header gets names made from the column position, counted from 1.
      EXPECT_EQ(t.cols[0].header, "V1");
    }
  }
}

TEST(CsvRead, CharacterSets) {
  // e-acute is byte 0x82 of code page 437, in UTF-8 and in Latin-1.
  const std::string utf8 = "town\nCaf\xC3\xA9\nBar\n";
  // A lone E9 opens a three-byte sequence in UTF-8 and a line end cannot continue it, so these
  // bytes can only be read as Latin-1.
  const std::string latin1 = "town\nCaf\xE9\nBar\n";
  for (const std::string& s : {utf8, latin1}) {
    SourceTable t;
    ASSERT_EQ(csv_read(s.data(), s.size(), false, t), "");
    EXPECT_EQ(t.cols[0].texts[0], "Caf\x82");
  }
  // This table is used again for the UTF-16 and euro files below, so csv_read has to replace what
  // an earlier call left in it.
  SourceTable t;
  ASSERT_EQ(csv_read(latin1.data(), latin1.size(), false, t), "");
  EXPECT_TRUE(t.latin1);
  // UTF-16 with a byte order mark, little and big endian.
  for (bool little : {true, false}) {
    const std::u16string text = u"town\tn\r\nCaf\u00e9\t1\r\n";
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t ch : text) {
      const char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>(ch >> 8);
      // The braces build a two-character string that keeps a zero byte. The accented letter,
      // 0x00E9, goes in as E9 00 for little endian and 00 E9 for big endian.
      bytes += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    ASSERT_EQ(csv_read(bytes.data(), bytes.size(), false, t), "") << little;
    EXPECT_EQ(t.delimiter, '\t');
    EXPECT_EQ(t.cols[0].header, "town");
    EXPECT_EQ(t.cols[0].texts[0], "Caf\x82");
  }
  // A character the code page lacks becomes "?".
  const std::string euro = "c\n\xE2\x82\xAC" "5\n";
  // The three UTF-8 bytes of the euro sign give one question mark, not three. The 5 stands in a
  // separate literal so that the hex escape before it does not swallow it.
  ASSERT_EQ(csv_read(euro.data(), euro.size(), false, t), "");
  EXPECT_EQ(t.cols[0].texts[0], "?5");
}

TEST(CsvRead, BadInputIsRefusedWithItsReason) {
  std::string many_rows = "a\n";
  // The bound is inclusive, which makes kMaxObjects + 1 = 32768 rows, one more than a database
  // holds.
  for (int i = 0; i <= kMaxObjects; ++i) many_rows += "1\n";
  std::string many_cols;
  // Gives the names c0 to c320, 321 columns. The limit in the message, 319, is one below kMaxVars.
  for (int i = 0; i <= kMaxVars; ++i) many_cols += (i ? ",c" : "c") + std::to_string(i);
  // The right side is complete before it is appended, so the result is the same line twice.
  many_cols += "\n" + many_cols + "\n";
  struct Case {
    const char* what;
    std::string data;
    const char* message;
  };
  // Line numbers in the messages start at 1 and include the header. The unclosed quote is reported
  // on the line that opened it, not at the end of the file. The binary case passes its length
  // because the bytes contain a zero, which would otherwise end the string.
  const std::vector<Case> cases = {
      {"empty", "", "the file is empty"},
      {"only blank lines", "\n\n\r\n", "the file is empty"},
      {"header only", "a,b,c\n", "the file has a header row and no data"},
      {"ragged row", "a,b\n1,2\n3\n", "line 3 has 1 fields where line 1 has 2"},
      {"long row", "a,b\n1,2\n3,4,5\n", "line 3 has 3 fields where line 1 has 2"},
      {"binary", std::string("PK\x03\x04\x00\x01", 6), "not a text file: byte 0x03 on line 1"},
      {"unclosed quote", "a,b\n1,\"x\n2,y\n", "a quote opened on line 2 is not closed"},
      {"too many rows", many_rows, "the file has more than 32767 rows; a database holds at most 32767 objects"},
      {"too many columns", many_cols, "the file has 321 columns; a database holds at most 319 variables"},
  };
  for (const Case& c : cases) {
    SourceTable t;
    EXPECT_EQ(csv_read(c.data.data(), c.data.size(), false, t), c.message) << c.what;
  }
}

TEST(CsvColumns, KindsCategoriesAndCodes) {
  // Text: categories by first appearance; few integer codes: categories
  // by code; many codes or fractions: continuous.
  std::string csv = "town,grade,score,count2\n";
  const char* towns[] = {"York", "Leeds", "York", "Hull"};
  // Over 40 rows York comes up twice in each group of four, hence 20, 10 and 10. The grades run 3,
  // 2, 1 and repeat, the scores are fractions, and the last column is 0 to 39. Had that column
  // been named Count, it would have been taken as row weights.
  for (int r = 0; r < 40; ++r)
    csv += std::string(towns[r % 4]) + "," + std::to_string(3 - r % 3) + "," + std::to_string(r) + ".5," +
           std::to_string(r) + "\n";
  auto cols = build(csv);
  ASSERT_EQ(cols.size(), 4u);
  EXPECT_FALSE(cols[0].continuous);
  EXPECT_EQ(cols[0].labels, (std::vector<std::string>{"York", "Leeds", "Hull"}));
  EXPECT_EQ(cols[0].codes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(category_counts(cols[0]), (std::vector<int>{20, 10, 10}));
  EXPECT_FALSE(cols[1].continuous);
  // Number categories are sorted by code: the rows begin with 3, 2, 1, yet the labels run 1, 2, 3.
  EXPECT_EQ(cols[1].labels, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(cols[1].codes, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(cols[1].ival[0], 2);  // the code 3
  EXPECT_TRUE(cols[2].continuous);
  EXPECT_DOUBLE_EQ(cols[2].dval[39], 39.5);
  EXPECT_TRUE(cols[3].continuous);  // 40 distinct codes
  // Asked for: codes as categories, categories of a numeric column.
  cols = build(csv, {kKindAuto, kKindContinuous, kKindAuto, kKindCategories});
  // The kinds go by position in the file, and kKindAuto leaves a column to the usual rules.
  EXPECT_TRUE(cols[1].continuous);
  EXPECT_FALSE(cols[3].continuous);
  EXPECT_EQ(cols[3].labels.size(), 40u);
  // Codes keep the file's own values, here 0 to 39, so the last position holds 39.
  EXPECT_EQ(cols[3].codes[39], 39);
  // Dropped columns make no variable.
  cols = build(csv, {kKindDrop, kKindDrop, kKindAuto, kKindDrop});
  // The result closes up over dropped columns: score is the third column of the file but the first
  // variable.
  ASSERT_EQ(cols.size(), 1u);
  EXPECT_EQ(cols[0].name, "SCORE");
  std::string error;
  build(csv, {kKindContinuous}, &error);
  EXPECT_EQ(error, "column \"town\" holds text, not numbers; it cannot be continuous");
}

TEST(CsvColumns, MissingValuesAreCounted) {
  auto cols = build("a,b\nx,1.5\n,NA\nNA,2.5\ny,\n");
  EXPECT_EQ(cols[0].nmis, 2);
  // Missing cells keep their row but use up no category number, so y is category 1 and ival still
  // has one entry per object.
  EXPECT_EQ(cols[0].ival, (std::vector<int>{0, IMISVAL, IMISVAL, 1}));
  EXPECT_EQ(cols[1].nmis, 2);
  EXPECT_EQ(cols[1].dval, (std::vector<double>{1.5, DMISVAL, 2.5, DMISVAL}));
}

TEST(CsvColumns, TenThousandDistinctValues) {
  std::string texts = "word,number\n";
  for (int i = 0; i < 10000; ++i) texts += "w" + std::to_string(i) + "," + std::to_string(i) + "\n";
  std::string error;
  build(texts, {}, &error);
  EXPECT_EQ(error, "\"word\" has 10000 distinct values; a variable holds at most 320 categories");
  // The numbers are offered as continuous, and refused as categories.
  auto cols = build(texts, {kKindDrop});
  // The list covers only the first column; number lies past its end and is still chosen
  // automatically.
  ASSERT_EQ(cols.size(), 1u);
  EXPECT_TRUE(cols[0].continuous);
  build(texts, {kKindDrop, kKindCategories}, &error);
  EXPECT_EQ(error,
            "\"number\" has 10000 distinct values; a variable holds at most 320 categories "
            "(import it as continuous)");
}

TEST(CsvColumns, Names) {
  struct Case {
    const char* source;
    const char* name;
  };
  // make_name adds each name it gives to this list, so the order of the cases matters: the second
  // Sepal.Length finds SEPALLEN taken. Names hold at most eight characters, and the stem is
  // shortened to make room for the number.
  std::vector<std::string> taken = {"AGE"};
  const Case cases[] = {
      {"Sepal.Length", "SEPALLEN"}, {"Sepal.Length", "SEPALLE2"}, {"age", "AGE2"},
      {"1st try", "V1STTRY"},       {"", "V"},                    {"x-y z", "XYZ"},
      {"caf\x82", "CAF"},           {"Sepal.Lengthy", "SEPALLE3"},
  };
  for (const Case& c : cases) EXPECT_EQ(make_name(c.source, taken), c.name) << c.source;
  // These eight calls use up SEPALLE4 to SEPALLE9, then SEPALL10 and SEPALL11, where two digits
  // cost the stem another letter.
  for (int i = 4; i <= 11; ++i) make_name("Sepal.Length", taken);
  EXPECT_EQ(make_name("Sepal.Length", taken), "SEPALL12");
}

TEST(CsvColumns, CategoryNamesAreCutAndKeptDistinct) {
  auto cols = build("c\nabcdefghijklmX\nabcdefghijklmY\nshort\n");
  // Names are cut to 12 characters, which makes the first two equal; the second gives up its last
  // two characters for ~2 and stays within 12.
  EXPECT_EQ(cols[0].labels, (std::vector<std::string>{"abcdefghijkl", "abcdefghij~2", "short"}));
}

TEST(CsvColumns, FrequencyColumn) {
  // Categories keep the order of first appearance, rows of weight 0 included.
  int objects = 0;
  auto cols = build("Class,Survived,Freq\n1st,No,0\n2nd,No,3\n1st,Yes,2\n", {}, nullptr, &objects);
  EXPECT_EQ(objects, 5);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[0].labels, (std::vector<std::string>{"1st", "2nd"}));
  // Each row is repeated as often as its weight, in file order: none for the first row, three
  // objects of 2nd, then two of 1st.
  EXPECT_EQ(cols[0].ival, (std::vector<int>{1, 1, 1, 0, 0}));
  EXPECT_EQ(cols[1].ival, (std::vector<int>{0, 0, 0, 1, 1}));
  for (const char* name : {"Count", "n", "FREQ"}) {
    build(std::string("a,") + name + "\nx,2\ny,1\n", {}, nullptr, &objects);
    EXPECT_EQ(objects, 3) << name;
  }
  // A column named so that holds no whole counts is an ordinary column.
  cols = build("a,Freq\nx,2.5\ny,1\n", {}, nullptr, &objects);
  // The weight 2.5 is not whole, so each row counts once and Freq becomes a second variable.
  EXPECT_EQ(objects, 2);
  EXPECT_EQ(cols.size(), 2u);
  // Asked for by name.
  SourceTable t;
  const std::string s = "a,w\nx,2\ny,-1\n";
  ASSERT_EQ(csv_read(s.data(), s.size(), false, t), "");
  std::string error;
  // A column asked for by name has to qualify, so a bad one is an error, not an ordinary column.
  // The result -2 marks the refusal and differs from the -1 that VariableLimit passes for a table
  // without weights.
  EXPECT_EQ(find_freq_column(t, "w", error), -2);
  EXPECT_EQ(error, "frequency column \"w\" does not hold whole numbers from 0 to 32767 in every row");
  EXPECT_EQ(find_freq_column(t, "z", error), -2);
  EXPECT_EQ(error, "no column named \"z\" for the frequencies");
  // Weights beyond the objects of a database.
  std::string error2;
  // 20000 + 12768 = 32768, one object over the limit.
  build("a,Freq\nx,20000\ny,12768\n", {}, &error2);
  EXPECT_EQ(error2, "the file holds more than 32767 objects, the most a database holds");
  build("a,Freq\nx,0\n", {}, &error2);
  EXPECT_EQ(error2, "the file holds no objects");
}

TEST(CsvColumns, VariableLimit) {
  std::string head, row;
  for (int i = 0; i < 300; ++i) {
    head += (i ? ",c" : "c") + std::to_string(i);
    row += i ? ",1" : "1";
  }
  const std::string csv = head + "\n" + row + "\n";
  SourceTable t;
  ASSERT_EQ(csv_read(csv.data(), csv.size(), false, t), "");
  std::vector<DataColumn> out;
  int objects = 0;
  std::vector<std::string> taken(30, "");
  for (int i = 0; i < 30; ++i) taken[size_t(i)] = "OLD" + std::to_string(i);
  // 300 new variables and 30 old ones make 330, and the refusal must leave out empty. With 19 old
  // names the sum is exactly 319, which still fits.
  EXPECT_EQ(build_columns(t, {}, -1, taken, out, objects),
            "300 variables do not fit: a database holds at most 319 variables and already has 30");
  EXPECT_TRUE(out.empty());
  taken.resize(19);
  EXPECT_EQ(build_columns(t, {}, -1, taken, out, objects), "");
  EXPECT_EQ(out.size(), 300u);
}

}  // namespace

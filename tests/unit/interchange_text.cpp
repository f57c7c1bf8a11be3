// Text files of numbers: tokens, records into columns, export fields.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/globals.h"
#include "interchange/txtdata.h"

namespace {

// Feeds small texts to the reader of number files and compares what comes back, then does the
// reverse for the writer. Import tests put their text into a temporary file; tokens() drains it
// through pushword, while the record tests hand it to import_read together with a Cols that owns
// the target arrays. Export tests point ExportColumn structures at local arrays and read the
// written bytes back, mostly through exported(). No file or array is shared between tests.
FILE* memfile(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// filled and pos must survive from one pushword call to the next, because together with buf they
// hold the reading state. The loop ends at the first result other than 1.
std::vector<std::string> tokens(const std::string& text, int bufsize, int* long_tokens = nullptr,
                                int* glued = nullptr) {
  FILE* f = memfile(text);
  std::vector<char> buf(static_cast<size_t>(bufsize));
  int filled = 0, pos = 0;
  char word[kTokenMax + 1];
  std::vector<std::string> out;
  TokenFlags fl;
  if (long_tokens) *long_tokens = 0;
  if (glued) *glued = 0;
  while (pushword(buf.data(), bufsize, filled, pos, f, word, &fl) == 1) {
    out.push_back(word);
    if (long_tokens && fl.too_long) ++*long_tokens;
    if (glued && fl.glued) ++*glued;
  }
  std::fclose(f);
  return out;
}

TEST(ImportTokens, SeparatorsAndBufferRefills) {
  using V = std::vector<std::string>;
  struct Case { std::string text; V expect; } cases[] = {
      {"12,5;-3.5 x 7", {"12", "5", "-3.5", "7"}},
      {"1e5 3+4", {"1", "5", "3", "4"}},
      {"\r\n  42\r\n", {"42"}},
      {"", {}},
      {"abc", {}},
  };
  // The first text has 13 characters, so buffers of 4 and 5 cannot hold it at once; the tokens
  // must not depend on where a refill falls.
  for (int bufsize : {4, 5, 64}) {
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text, bufsize), c.expect) << c.text << " buf " << bufsize;
  }
}

TEST(ImportTokens, LongAndGluedTokensAreFlagged) {
  int longs = 0, glued = 0;
  std::string big(40, '9');
  // The 40 nines and the 7 form one run of 41 digits. Its tail, with abc, is dropped up to the
  // space, so it counts as long but not as glued.
  auto t = tokens(big + "7abc 8 1e5 3+4", 8, &longs, &glued);
  ASSERT_GE(t.size(), 1u);
  EXPECT_EQ(t[0], std::string(31, '9'));  // cut, rest skipped up to a separator <= 44
  EXPECT_EQ(longs, 1);
  EXPECT_EQ(glued, 2);  // 1 before e, 3 before +
}

TEST(ImportTokens, Conversions) {
  struct Case { const char* word; double d; bool dok; long l; bool lok; } cases[] = {
      {"12", 12, true, 12, true},   {"-3.5", -3.5, true, -3, true}, {"1-2", 1, true, 1, true},
      {"-", 0, false, 0, false},    {".", 0, false, 0, false},      {"40000", 40000, true, 40000, true},
      {"-99999999999", -99999999999.0, true, -1000000, true},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_DOUBLE_EQ(token_double(c.word, &ok), c.d) << c.word;
    EXPECT_EQ(ok, c.dok) << c.word;
    long v = 0;
    EXPECT_EQ(token_long(c.word, &v), c.lok) << c.word;
    // Only short words have their long value compared. For the 12-character -99999999999 the check
    // below asks just that the result lies outside -32768 to 32767, so an overflow cannot pass for
    // a 16-bit code.
    if (c.lok && std::strlen(c.word) < 8) {
      EXPECT_EQ(v, c.l) << c.word;
    }
    if (c.lok) {
      EXPECT_TRUE(v < -32768 || v > 32767 || std::strlen(c.word) < 8) << c.word;
    }
  }
}

// Owns one double and one int array per column and points an ImportColumn at both, whichever type
// the column has. Each pair gives the zero-based position and whether the column is continuous.
// The -1 fill shows slots that were not written. The pointers refer to this object's vectors, so a
// copy would still point into the original.
struct Cols {
  std::vector<std::vector<double>> d;
  std::vector<std::vector<int>> i;
  std::vector<ImportColumn> cols;
  Cols(const std::vector<std::pair<int, bool>>& columns, int objects) {
    d.resize(columns.size(), std::vector<double>(size_t(objects), -1));
    i.resize(columns.size(), std::vector<int>(size_t(objects), -1));
    for (size_t k = 0; k < columns.size(); ++k) {
      ImportColumn c;
      c.pos = columns[k].first;
      c.continuous = columns[k].second;
      c.miss = "9999";
      c.dval = d[k].data();
      c.ival = i[k].data();
      cols.push_back(c);
    }
  }
};

TEST(ImportRecords, ObjectsByRecordsPicksFieldsInPositionOrder) {
  FILE* f = memfile("1 2 3\n4 5 6\n7 8 9\n10 11 12\n");
  // Field 1 is not asked for: record "4 5 6" puts 4 into d[0][1] and 6 into i[1][1].
  Cols c({{0, true}, {2, false}}, 4);
  ImportResult r = import_read(f, true, 4, 3, c.cols, 36);
  std::fclose(f);
  EXPECT_EQ(r.status, kImportDone);
  EXPECT_EQ(r.complete, 4);
  EXPECT_EQ(c.d[0], (std::vector<double>{1, 4, 7, 10}));
  EXPECT_EQ(c.i[1], (std::vector<int>{3, 6, 9, 12}));
}

TEST(ImportRecords, VariablesByRecords) {
  FILE* f = memfile("1 2 3 4\n5 6 7 8\n9 10 11 12\n");
  // Here a record is a variable and its values are the objects, so the positions select records 0
  // and 2. Record 1, with 5 to 8, must still be read past.
  Cols c({{0, false}, {2, true}}, 4);
  ImportResult r = import_read(f, false, 3, 4, c.cols, 8);
  std::fclose(f);
  EXPECT_EQ(r.status, kImportDone);
  EXPECT_EQ(c.i[0], (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(c.d[1], (std::vector<double>{9, 10, 11, 12}));
}

TEST(ImportRecords, MissingTextsAndMissingCodes) {
  // 9999 is the missing text; 9999.0 is a number; a stored -777 counts as
  // missing too so that the statistics see the right n.
  FILE* f = memfile("9999 9999\n9999.0 -777\n-777.777 5\n");
  Cols c({{0, true}, {1, false}}, 3);
  ImportResult r = import_read(f, true, 3, 2, c.cols, 64);
  std::fclose(f);
  EXPECT_EQ(r.status, kImportDone);
  EXPECT_EQ(c.d[0][0], DMISVAL);
  EXPECT_EQ(c.d[0][1], 9999.0);
  EXPECT_EQ(c.d[0][2], DMISVAL);
  // nmis counts both kinds of missing value, the text 9999 and the number -777.777; odd_missing
  // counts only the second kind.
  EXPECT_EQ(c.cols[0].nmis, 2);
  EXPECT_EQ(c.cols[0].odd_missing, 1);
  EXPECT_EQ(c.i[1][0], IMISVAL);
  EXPECT_EQ(c.i[1][1], IMISVAL);
  EXPECT_EQ(c.cols[1].nmis, 2);
  EXPECT_EQ(c.cols[1].odd_missing, 1);
}

TEST(ImportRecords, MissingTextIsTheWholeToken) {
  const std::string cut(31, '7');
  const struct {
    const char* miss;
    std::string token;
    bool missing;
  } cases[] = {
      {"99", "99", true},     {"99", "999", false},   {"99", "9", false},
      {"-", "-", true},       {"-1", "-1.", false},   {".5", ".5", true},
      // A token longer than 31 characters is cut; the cut token is compared.
      {"7777777777777777777777777777777", cut + "77", true},
      {"77777777777777777777777777777777", cut + "7", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.miss) + " / " + k.token);
    const std::string text = k.token + " 4\n";
    FILE* f = memfile(text.c_str());
    Cols c({{0, true}, {1, false}}, 1);
    c.cols[0].miss = k.miss;
    ImportResult r = import_read(f, true, 1, 2, c.cols, 24);
    std::fclose(f);
    EXPECT_EQ(r.status, kImportDone);
    EXPECT_EQ(c.cols[0].nmis, k.missing ? 1 : 0);
    // The second field proves that the tail of an overlong token was dropped and not taken for the
    // next field.
    EXPECT_EQ(c.i[1][0], 4);
    if (k.missing) {
      EXPECT_EQ(c.d[0][0], DMISVAL);
    }
  }
}

TEST(ImportRecords, FailuresReportWhereReadingStopped) {
  struct Case {
    std::string text;
    bool by_objects;
    int R, F;
    ImportStatus status;
    int complete, short_column, short_values, bad_record, bad_field;
  } cases[] = {
      {"1 2\n3 40000\n5 6\n", true, 3, 2, kImportCodeRange, 1, -1, 0, 2, 2},
      {"1 2\n3 4\n5", true, 3, 2, kImportShort, 2, -1, 0, 0, 0},
      {"1 2 3\n4 5", false, 3, 3, kImportShort, 0, 1, 2, 0, 0},
      {"1 2 3\n", false, 3, 3, kImportShort, 0, 1, 0, 0, 0},
  };
  for (const auto& k : cases) {
    FILE* f = memfile(k.text);
    Cols c(k.by_objects ? std::vector<std::pair<int, bool>>{{0, false}, {1, false}}
                        : std::vector<std::pair<int, bool>>{{0, false}, {1, false}},
           8);
    ImportResult r = import_read(f, k.by_objects, k.R, k.F, c.cols, 16);
    std::fclose(f);
    EXPECT_EQ(r.status, k.status) << k.text;
    EXPECT_EQ(r.complete, k.complete) << k.text;
    // Bad record and field count from 1: 40000 is field 2 of record 2, with one complete object
    // before it. short_column counts from 0 and matters only when records are variables: "4 5"
    // leaves column 1 with two values, and no object is complete although column 0 is full.
    if (!k.by_objects) {
      EXPECT_EQ(r.short_column, k.short_column) << k.text;
      EXPECT_EQ(r.short_values, k.short_values) << k.text;
    }
    EXPECT_EQ(r.bad_record, k.bad_record) << k.text;
    EXPECT_EQ(r.bad_field, k.bad_field) << k.text;
  }
}

std::string exported(const std::vector<ExportColumn>& cols, int n, bool names) {
  FILE* f = std::tmpfile();
  EXPECT_TRUE(export_write(f, cols, n, names));
  // The position after writing is the file's length, so it must be taken before the rewind, which
  // also allows the switch from writing to reading.
  long len = std::ftell(f);
  std::rewind(f);
  std::string s(size_t(len), '\0');
  EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
  std::fclose(f);
  return s;
}

TEST(ExportFields, CodesNamesAndMissingValues) {
  double d[] = {3.14159, DMISVAL};
  int idx[] = {1, IMISVAL};
  int z[] = {7, 12};
  char cnm[26] = {};
  std::strcpy(cnm, "low");
  // Names lie in slots of 13 bytes, so this one belongs to index 1, as does code 12 in z.
  std::strcpy(cnm + 13, "abc");
  ExportColumn cont;
  cont.continuous = true;
  cont.dval = d;
  cont.miss = "9999";
  ExportColumn cat;
  cat.ival = idx;
  cat.z = z;
  cat.cnm = cnm;
  cat.grd = 2;
  cat.miss = "99";
  // A continuous missing value is its text formatted as a number, 9999.0000, while a category gets
  // 99 as a code. With names the missing category is left blank instead.
  EXPECT_EQ(exported({cont, cat}, 2, false), "    3.1416    12 \n 9999.0000    99 \n");
  EXPECT_EQ(exported({cat}, 2, true), "         abc \n             \n");
}

TEST(ExportFields, ContinuousFieldsMatchTheCFormatExactly) {
  double values[] = {0.00005, 0.00015, -0.00005, 2.5e-5, 1.23455, 123456789.12345, -9999.99995,
                     1e15, 1e300, -1.7976931348623157e308, 0.0, -0.0, 12345.6789,
                     0.03125, 0.09375, -0.03125, 1e-30, -1e-30, 99999999999.99995, 4503599627370496.5};
  for (double v : values) {
    ExportColumn c;
    c.continuous = true;
    c.dval = &v;
    // The largest magnitude needs a sign, 309 digits, a point and 4 decimals, 315 characters in
    // all, so 400 is enough.
    char expect[400];
    std::snprintf(expect, sizeof expect, "%10.4f \n", v);
    EXPECT_EQ(exported({c}, 1, false), expect) << v;
  }
}

TEST(ExportFields, ManyValuesMatchTheCFormat) {
  // Values of many magnitudes and their neighbours, all compared with
  // printf's own rounding.
  std::vector<double> v;
  // The fixed seed makes a failure repeatable. It must not be zero, since the shifts and xors
  // would then give zero forever.
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    double mag = std::pow(10.0, double(int(x % 24)) - 12);
    double d = (double(x >> 11) / 9007199254740992.0 - 0.5) * mag;
    // Rounds to multiples of 0.00005, where every odd multiple is halfway between two printed
    // results: 1.23456 becomes 24691 / 20000 = 1.23455. The neighbour pushed below then lies just
    // above it.
    if (i % 3 == 0) d = std::round(d * 20000) / 20000;  // near the ties
    v.push_back(d);
    v.push_back(std::nextafter(d, 1e300));
  }
  ExportColumn c;
  c.continuous = true;
  c.dval = v.data();
  std::string got = exported({c}, int(v.size()), false);
  std::string expect;
  char buf[400];
  for (double d : v) {
    std::snprintf(buf, sizeof buf, "%10.4f \n", d);
    expect += buf;
  }
  ASSERT_EQ(got.size(), expect.size());
  // EXPECT_EQ would print both strings, each at least 4.8 million characters long. The equal sizes
  // asserted above keep the search for the difference within both.
  EXPECT_TRUE(got == expect);
  if (got != expect) {
    size_t at = 0;
    while (got[at] == expect[at]) ++at;
    ADD_FAILURE() << "first difference near: " << expect.substr(at > 20 ? at - 20 : 0, 60);
  }
}

TEST(ExportFields, WriteFailureIsReported) {
  FILE* f = std::fopen("/dev/full", "w");
  if (!f) GTEST_SKIP() << "no /dev/full";
  // Without a buffer the device's error appears at the write itself and not at a later flush. The
  // call must come before any output on the stream.
  std::setvbuf(f, nullptr, _IONBF, 0);
  double d[] = {1.0};
  ExportColumn cont;
  cont.continuous = true;
  cont.dval = d;
  EXPECT_FALSE(export_write(f, {cont}, 1, false));
  std::fclose(f);
}

}  // namespace

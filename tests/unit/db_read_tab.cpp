// Table files: the at-sign form read into the ready-made table, refusals
// that keep the former table, and the writer's layout read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/_alloc.h"
#include "database/globals.h"
#include "db_fixture.h"
#include "interchange/read_tab.h"
#include "support/exchange_fixture.h"

using namespace dbtest;
using namespace uitest;

namespace {

// The tests share one table held in globals: the cells in MATR, the names in RNAMES and CNAMES,
// the sizes in ROWS and COLUMNS, and IND5 at 1 once a table is ready. A table read by one test
// would still be there for the next, so TearDown drops it.
class TableFile : public DbTest {
 protected:
  void TearDown() override {
    drop_table();
    DbTest::TearDown();
  }
  // Clears the pointers as well as freeing the blocks, because WrittenTableReadsBack calls this
  // halfway and TearDown calls it again: a pointer left standing would be freed twice.
  static void drop_table() {
    _free(MATR, "test", 0);
    _free(RNAMES, "test", 0);
    _free(CNAMES, "test", 0);
    MATR = nullptr;
    RNAMES = CNAMES = nullptr;
    ROWS = COLUMNS = 0;
    IND5 = 0;
  }
  // Reads `bytes` as a table file; the result of read_tab_file.
  static int read_bytes(const std::string& bytes) {
    // tmpfile opens in binary update mode, so the "\r\n" in a case reaches the reader unchanged,
    // and the file vanishes when it is closed.
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // C requires a repositioning call between writing and reading the same stream; it also takes
    // the reader back to the at-sign.
    std::rewind(f);
    const int r = read_tab_file(f);
    std::fclose(f);
    return r;
  }
};

TEST_F(TableFile, AtSignFormIsRead) {
  // After the sizes come 2 row names, then 3 column names, one to a line. The values may follow an
  // empty line and be parted by blanks or commas.
  ASSERT_EQ(read_bytes("@ 2 3\nrow one\nA very long row name\nc1\nc2\r\nc3\n\n1 2 3 \n4.5,5,-6 \n"), 1);
  ASSERT_EQ(IND5, 1);
  EXPECT_EQ(ROWS, 2);
  EXPECT_EQ(COLUMNS, 3);
  // Names stand in slots of 13 bytes, 12 characters and the closing zero, so name i starts at
  // offset 13 * i.
  EXPECT_STREQ(RNAMES, "row one");
  EXPECT_STREQ(RNAMES + 13, "A very long ");  // 12 characters kept
  EXPECT_STREQ(CNAMES + 13, "c2");            // CRLF line ends accepted
  // The cells are stored row by row: cell (r, c) is at r * COLUMNS + c, so 4.5, the first of the
  // second row, is at 1 * 3 + 0 = 3.
  const double want[] = {1, 2, 3, 4.5, 5, -6};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(MATR[i], want[i]) << i;
}

TEST_F(TableFile, LastValueMayEndTheFile) {
  // No line end follows the 4, so the end of the file itself has to close the last number.
  EXPECT_EQ(read_bytes("@ 2 2\na\nb\nc\nd\n1 2\n3 4"), 1);
  EXPECT_DOUBLE_EQ(MATR[3], 4);
}

TEST_F(TableFile, PlainStreamIsLeftToTheDialogue) {
  FILE* f = std::tmpfile();
  std::fputs("1 2 3 4\n", f);
  std::rewind(f);
  // The result -1 means the stream has no at-sign form and is still the caller's to read; 0 is
  // kept for a table file that was refused.
  EXPECT_EQ(read_tab_file(f), -1);
  EXPECT_EQ(finp(f), 1);  // rewound: the first number comes first
  EXPECT_STREQ(finp_buffer(), "1");
  std::fclose(f);
  EXPECT_EQ(IND5, 0);
}

TEST_F(TableFile, BadFilesAreRefusedAndKeepTheFormerTable) {
  // A good table goes in first. Its address and the 9 at index 2 then show that a refused file
  // neither replaces the block nor writes into it.
  ASSERT_EQ(read_bytes("@ 2 2\nr1\nr2\nc1\nc2\n7 8 9 10\n"), 1);
  const double* former = MATR;
  // The "one row" case brings all 1 + 5 names and 5 values, so the row count alone gets it
  // refused. The cases with a bad value likewise have correct sizes and all four names, which
  // takes the reader as far as the values.
  const struct { const char* name; std::string bytes; } cases[] = {
      {"empty", ""},
      {"no sizes", "@\n"},
      {"one size", "@ 3\n"},
      {"one row", "@ 1 5\na\nb\nc\nd\ne\nf\n1 2 3 4 5\n"},
      {"320 columns", "@ 2 320\n"},
      {"too many cells", "@ 200 160\n"},
      {"negative", "@ -2 2\n"},
      {"huge", "@ 99999999999999999999 2\n"},
      {"names cut short", "@ 2 2\nr1\nr2\nc1\n"},
      {"values cut short", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 3\n"},
      {"letter in a value", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 x 4\n"},
      {"slash in a value", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 3/4 4\n"},
      {"not one number", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 3-4 4\n"},
      {"only a sign", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 - 4\n"},
      {"overlong number", "@ 2 2\nr1\nr2\nc1\nc2\n1 2 " + std::string(40, '1') + " 4\n"},
  };
  for (const auto& c : cases) {
    fe.keys.clear();
    EXPECT_EQ(read_bytes(c.bytes), 0) << c.name;
    EXPECT_EQ(MATR, former) << c.name;
    EXPECT_EQ(ROWS, 2) << c.name;
    EXPECT_EQ(COLUMNS, 2) << c.name;
    EXPECT_EQ(IND5, 1) << c.name;
    EXPECT_DOUBLE_EQ(MATR[2], 9) << c.name;
  }
}

TEST_F(TableFile, RefusedAllocationShowsTheMessageAndKeepsNothing) {
  // A table takes three blocks, for the cells and the two sets of names, so n from 1 to 3 refuses
  // each of them once.
  for (int n = 1; n <= 3; ++n) {
    const size_t live = alloc_live_blocks();
    fe.waits.clear();
    alloc_fail_at(n);
    EXPECT_EQ(read_bytes("@ 2 2\nr1\nr2\nc1\nc2\n1 2 3 4\n"), 0) << n;
    alloc_fail_at(0);
    // Blocks obtained before the refused one must be given back: with n = 3, two were already
    // held.
    EXPECT_EQ(alloc_live_blocks(), live) << n;
    EXPECT_EQ(IND5, 0) << n;
    ASSERT_FALSE(fe.waits.empty()) << n;
    std::string shown = fe.waits.back();
    // The message may be letter-spaced on the screen, so blanks are dropped before the search.
    std::erase(shown, ' ');
    EXPECT_NE(shown.find("NOMEMORY"), std::string::npos) << n;
  }
}

TEST_F(TableFile, WrittenTableReadsBack) {
  ASSERT_EQ(read_bytes("@ 2 3\nMen\nWomen\nLow\nMiddle\nHigh\n1 2.25 3\n40 50 60.5\n"), 1);
  const std::string path = (dir / "T.TAB").string();
  ASSERT_EQ(wrttab(path.c_str()), 1);
  // The writer gives six decimals and a blank after each value, puts an empty line after the
  // names, and ends the last row without a line end. The reader has to accept all of this.
  EXPECT_EQ(slurp(path),
            "@ 2 3\nMen\nWomen\nLow\nMiddle\nHigh\n\n1.000000 2.250000 3.000000 \n"
            "40.000000 50.000000 60.500000 ");
  // Without the drop, the checks below could pass on the table still in memory.
  drop_table();
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  EXPECT_EQ(read_tab_file(f), 1);
  std::fclose(f);
  EXPECT_STREQ(CNAMES + 26, "High");
  EXPECT_DOUBLE_EQ(MATR[5], 60.5);
}

using xchgtest::Exchange;
using xchgtest::FileSizeLimit;

// ---- Table files -----------------------------------------------------------

TEST_F(Exchange, TableFileReplacesTheReadyMadeTableOnlyWhenWhole) {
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
  // Counted before the first install_table, so the three blocks found after the loop are those of
  // the last table; a block leaked in any of the nine cases would raise the count.
  const long live = alloc_live_blocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    install_table(2, 2, 10);
    const double* before = MATR;
    EXPECT_EQ(read_table_text(c.text), c.result);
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
  // Tabs and commas both part values: "4,5 -6" gives 4, 5 and -6, not a decimal comma. The 2 by 3
  // table also replaces one of another size.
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
  // Refuses the very first request, while the installed table, already counted in live, must stay
  // as it is.
  alloc_fail_at(1);
  EXPECT_EQ(read_table_text("@ 2 2\na\nb\nc\nd\n1 2 3 4\n"), 0);
  alloc_fail_at(0);
  EXPECT_EQ(MATR, before);
  EXPECT_EQ(MATR[3], 13);
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(Exchange, WrittenTableFileReadsBackTheSame) {
  install_table(3, 2);
  // Both numbers are exact in binary and within six decimals, so the text form loses nothing and
  // the vectors can be compared for equality.
  MATR[1] = 1234567.25;
  MATR[4] = 0.5;
  const std::string path = (dir / "T.TAB").string();
  ASSERT_EQ(wrttab(path.c_str()), 1);
  // A copy is needed, since the next install_table replaces what MATR holds.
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
  // 100 * 100 cells at no fewer than 9 characters each, as in "0.000000 ", make at least 90,000
  // bytes, far past the limit of 4096 below.
  install_table(100, 100);
  const std::string path = (dir / "T.TAB").string();
  script({ch('Y'), kEnter});  // replace it; the key after the message
  int r;
  {
    // The braces confine the limit to the write, so the checks after it run without one.
    FileSizeLimit limit(4096);
    r = wrttab(path.c_str());
  }
  EXPECT_NE(r, 1) << "a failed write reported as written";
  EXPECT_TRUE(shown("WRITE FAILED"));
  EXPECT_EQ(slurp(dir / "T.TAB"), "old table");
  // No half-written or temporary file may stay beside the old one.
  EXPECT_EQ(files(), (std::vector<std::string>{"T.TAB"}));
}

TEST_F(Exchange, KeepingTheOldTableFileIsNotReportedAsWritten) {
  spit(dir / "T.TAB", "old table");
  install_table(2, 2);
  const std::string path = (dir / "T.TAB").string();
  script({ch('N')});
  // The answer N is no write error, yet the caller must not take the result for a save, so it has
  // to differ from 1.
  EXPECT_NE(wrttab(path.c_str()), 1);
  EXPECT_EQ(slurp(dir / "T.TAB"), "old table");
}

TEST_F(Exchange, TableFileInAMissingDirectoryIsReported) {
  install_table(2, 2);
  const std::string path = (dir / "nowhere" / "T.TAB").string();
  EXPECT_EQ(wrttab(path.c_str()), 27);
  EXPECT_TRUE(shown("CANNOT WRITE"));
}

}  // namespace

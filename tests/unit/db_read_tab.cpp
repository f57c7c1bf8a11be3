// Table files: the at-sign form read into the ready-made table, refusals
// that keep the former table, and the writer's layout read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "database/_alloc.h"
#include "database/globals.h"
#include "db_fixture.h"
#include "interchange/read_tab.h"

using namespace dbtest;
using namespace uitest;

namespace {

class TableFile : public DbTest {
 protected:
  void TearDown() override {
    drop_table();
    DbTest::TearDown();
  }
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
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const int r = read_tab_file(f);
    std::fclose(f);
    return r;
  }
};

TEST_F(TableFile, AtSignFormIsRead) {
  ASSERT_EQ(read_bytes("@ 2 3\nrow one\nA very long row name\nc1\nc2\r\nc3\n\n1 2 3 \n4.5,5,-6 \n"), 1);
  ASSERT_EQ(IND5, 1);
  EXPECT_EQ(ROWS, 2);
  EXPECT_EQ(COLUMNS, 3);
  EXPECT_STREQ(RNAMES, "row one");
  EXPECT_STREQ(RNAMES + 13, "A very long ");  // 12 characters kept
  EXPECT_STREQ(CNAMES + 13, "c2");            // CRLF line ends accepted
  const double want[] = {1, 2, 3, 4.5, 5, -6};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(MATR[i], want[i]) << i;
}

TEST_F(TableFile, LastValueMayEndTheFile) {
  EXPECT_EQ(read_bytes("@ 2 2\na\nb\nc\nd\n1 2\n3 4"), 1);
  EXPECT_DOUBLE_EQ(MATR[3], 4);
}

TEST_F(TableFile, PlainStreamIsLeftToTheDialogue) {
  FILE* f = std::tmpfile();
  std::fputs("1 2 3 4\n", f);
  std::rewind(f);
  EXPECT_EQ(read_tab_file(f), -1);
  EXPECT_EQ(finp(f), 1);  // rewound: the first number comes first
  EXPECT_STREQ(finp_buffer(), "1");
  std::fclose(f);
  EXPECT_EQ(IND5, 0);
}

TEST_F(TableFile, BadFilesAreRefusedAndKeepTheFormerTable) {
  ASSERT_EQ(read_bytes("@ 2 2\nr1\nr2\nc1\nc2\n7 8 9 10\n"), 1);
  const double* former = MATR;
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
  for (int n = 1; n <= 3; ++n) {
    const size_t live = alloc_live_blocks();
    fe.waits.clear();
    alloc_fail_at(n);
    EXPECT_EQ(read_bytes("@ 2 2\nr1\nr2\nc1\nc2\n1 2 3 4\n"), 0) << n;
    alloc_fail_at(0);
    EXPECT_EQ(alloc_live_blocks(), live) << n;
    EXPECT_EQ(IND5, 0) << n;
    ASSERT_FALSE(fe.waits.empty()) << n;
    std::string shown = fe.waits.back();
    std::erase(shown, ' ');
    EXPECT_NE(shown.find("NOMEMORY"), std::string::npos) << n;
  }
}

TEST_F(TableFile, WrittenTableReadsBack) {
  ASSERT_EQ(read_bytes("@ 2 3\nMen\nWomen\nLow\nMiddle\nHigh\n1 2.25 3\n40 50 60.5\n"), 1);
  const std::string path = (dir / "T.TAB").string();
  ASSERT_EQ(wrttab(path.c_str()), 1);
  EXPECT_EQ(slurp(path),
            "@ 2 3\nMen\nWomen\nLow\nMiddle\nHigh\n\n1.000000 2.250000 3.000000 \n"
            "40.000000 50.000000 60.500000 ");
  drop_table();
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  EXPECT_EQ(read_tab_file(f), 1);
  std::fclose(f);
  EXPECT_STREQ(CNAMES + 26, "High");
  EXPECT_DOUBLE_EQ(MATR[5], 60.5);
}

}  // namespace

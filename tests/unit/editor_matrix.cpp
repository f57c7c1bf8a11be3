// The matrix editor's table operations, its end, the size check, and the
// data editor command run from keys on an empty database.
#include <cstring>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "database/varfile.h"
#include "interchange/matred.h"
#include "interchange/se.h"
#include "interchange/sme.h"
#include "shell/commands.h"

using namespace dbtest;
using namespace uitest;

namespace {

class Matrix : public DbTest {
 protected:
  void TearDown() override {
    bad_end();
    DbTest::TearDown();
  }
  static std::vector<double> row(int i) {
    const SmeMatrix& m = sme_matrix();
    return {m.v + static_cast<long>(i) * m.c, m.v + static_cast<long>(i + 1) * m.c};
  }
  static std::string rname(int i) { return sme_matrix().rn + 13 * i; }
  static std::string cname(int j) { return sme_matrix().cn + 13 * j; }
};

constexpr double D = DMISVAL;

TEST_F(Matrix, SizeLimits) {
  const struct { int r, c, want; } cases[] = {
      {5, 4, 0}, {2, 2, 0}, {1, 4, 81}, {320, 2, 81}, {2, 0, 81}, {250, 150, 415}, {160, 200, 415}, {199, 160, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(matred_check(c.r, c.c), c.want) << c.r << "x" << c.c;
}

TEST_F(Matrix, NewMatrixIsEmptyWithNumberedNames) {
  ASSERT_EQ(sme_open(5, 4, 0), 1);
  EXPECT_EQ(sme_matrix().r, 5);
  EXPECT_EQ(sme_matrix().c, 4);
  EXPECT_EQ(row(4), (std::vector<double>{D, D, D, D}));
  EXPECT_EQ(rname(4), "5");
  EXPECT_EQ(cname(3), "4");
}

TEST_F(Matrix, TypedValuesAreCheckedAndBounded) {
  ASSERT_EQ(sme_open(2, 2, 0), 1);
  const struct { const char* text; int ok; double want; } cases[] = {
      {"12.5", 1, 12.5}, {"1e40", 1, 1.0e38}, {"-1e40", 1, -1.0e38}, {"", 1, D}, {"1-2", 0, D}, {"e1", 0, D},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sme_store(0, 0, "") + sme_store(0, 0, c.text), 1 + c.ok) << c.text;
    EXPECT_EQ(row(0)[0], c.want) << c.text;
  }
}

TEST_F(Matrix, RowAndColumnOperations) {
  ASSERT_EQ(sme_open(2, 3, 0), 1);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) sme_matrix().v[i * 3 + j] = 10 * (i + 1) + j + 1;
  // rows 11 12 13 / 21 22 23
  ASSERT_EQ(sme_insert(1, 1, 1), 1);  // a column before column 2
  EXPECT_EQ(row(0), (std::vector<double>{11, 0, 12, 13}));
  EXPECT_EQ(cname(1), "2");
  EXPECT_EQ(cname(2), "2");  // the old column keeps its name
  sme_remove(1, 1, 1);
  ASSERT_EQ(sme_insert(0, 1, 0), 1);  // a row before row 1
  EXPECT_EQ(row(0), (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(row(1), (std::vector<double>{11, 12, 13}));
  sme_remove(0, 1, 0);
  sme_swap(0, 2, 1);  // columns 1 and 3 with their names
  EXPECT_EQ(row(1), (std::vector<double>{23, 22, 21}));
  EXPECT_EQ(cname(0), "3");
  ASSERT_EQ(sme_copy(0, 1, 2, 0), 1);  // grows by one row
  EXPECT_EQ(sme_matrix().r, 3);
  EXPECT_EQ(row(2), (std::vector<double>{23, 22, 21}));
  // A refused allocation leaves the matrix as it was.
  const long live = alloc_live_blocks();
  alloc_fail_at(1);
  EXPECT_EQ(sme_insert(0, 1, 1), 0);
  alloc_fail_at(0);
  EXPECT_EQ(sme_matrix().c, 3);
  EXPECT_EQ(row(1), (std::vector<double>{13, 12, 11}));
  EXPECT_EQ(alloc_live_blocks(), live);
}

TEST_F(Matrix, EndKeepsOnlyRowsAndColumnsWithValues) {
  ASSERT_EQ(sme_open(4, 3, 0), 1);
  const double cells[] = {1, 0, 2, D, D, D, 3, 0, 4, 0, 0, 0};
  std::memcpy(sme_matrix().v, cells, sizeof cells);
  ASSERT_EQ(good_end(), 1);
  EXPECT_EQ(IND5, 1);
  ASSERT_EQ(ROWS, 2);
  ASSERT_EQ(COLUMNS, 2);
  EXPECT_EQ(std::vector<double>(MATR, MATR + 4), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_STREQ(RNAMES + 13, "3");
  EXPECT_STREQ(CNAMES + 13, "3");
  // Reopened, the kept table comes back; reduced below 2 x 2 it is discarded.
  ASSERT_EQ(sme_open(0, 0, 1), 1);
  EXPECT_EQ(row(1), (std::vector<double>{3, 4}));
  sme_matrix().v[2] = sme_matrix().v[3] = D;
  EXPECT_EQ(good_end(), 0);
  EXPECT_EQ(IND5, 0);
  EXPECT_EQ(MATR, nullptr);
}

class EditorCommand : public DbTest {};

TEST_F(EditorCommand, EmptyDatabaseCreatesTheFirstVariableObjectByObject) {
  // The first variable is made at once; Enter moves right and, at the last
  // column, on to the next object.
  for (char c : std::string("5")) script({ch(c)});
  script({kEnter});                   // a new category "5" is offered: yes
  script({kEnter, 0x0E0E});          // next object; Ctrl-N: a second column
  for (char c : std::string("b")) script({ch(c)});
  script({kEnter, kEnter, kEsc, kEnter});  // accept "b", leave, confirm
  MET = 52;
  vred();
  ASSERT_EQ(NV, 2);
  EXPECT_STREQ(V[0]->name, "1");
  EXPECT_STREQ(V[1]->name, "2");
  EXPECT_EQ(NO, 2);
  ASSERT_EQ(V[0]->nval, 2u);
  EXPECT_EQ(V[0]->U.Q.ptr[0], 0);
  EXPECT_EQ(V[0]->U.Q.ptr[1], IMISVAL);
  EXPECT_STREQ(V[0]->U.Q.cnm, "5");
  EXPECT_EQ(V[0]->U.Q.z[0], 5);
  ASSERT_EQ(V[1]->nval, 2u);  // the same length as every other variable
  EXPECT_EQ(V[1]->U.Q.ptr[1], 0);
  EXPECT_EQ(NEW, 2);
}

}  // namespace

namespace {

TEST_F(EditorCommand, DataOnDiskEditIsWrittenBackToTheFile) {
  const int a = add_con("A", {1.5, 2.5, 3.5});
  ASSERT_EQ(fstore("A", 1), 3);
  _free(V[a]->U.C.ptr, "test", 0);
  V[a]->U.C.ptr = nullptr;
  ASSERT_EQ(prep_read(), 1);
  EACHREAD = 1;
  // A is the only variable, so the list takes it at once.
  for (char c : std::string("7.25")) script({ch(c)});
  script({kEnter, kEsc, kEnter});
  MET = 52;
  vred();
  ASSERT_EQ(NV, 1);
  EXPECT_EQ(V[0]->U.C.ptr, nullptr);      // back on disk
  FILE* f = std::fopen((dir / "A.TVD").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  TvdHeader h;
  ASSERT_EQ(tvd_read_header(f, h), 1);
  double vals[3] = {};
  EXPECT_EQ(tvd_read_values(f, true, vals, 3), 3);
  std::fclose(f);
  EXPECT_EQ(std::vector<double>(vals, vals + 3), (std::vector<double>{7.25, 2.5, 3.5}));
  EXPECT_EQ(get_dval(0, 0), 7.25);
  EXPECT_EQ(get_dval(0, 2), 3.5);
}

}  // namespace

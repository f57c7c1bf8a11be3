// A disk-to-memory switch left part way: the variables already moved keep
// their values through a later release of in-memory values.
#include "database/param.h"
#include "database/varfile.h"
#include "db_fixture.h"
#include "shell/commands.h"

using namespace dbtest;

namespace {

class DiskSwitch : public DbTest {};

TEST_F(DiskSwitch, ValuesOfMovedVariablesSurviveTheRelease) {
  std::vector<int> a, b;
  for (int o = 0; o < 250; ++o) {
    a.push_back(o % 7 == 0 ? IMISVAL : o % 3);
    b.push_back(o % 2);
  }
  add_cat("A", {1, 2, 3}, a);
  add_cat("B", {1, 2}, b);
  for (const char* n : {"A", "B"}) ASSERT_GT(fstore(n, 1), 0);
  ASSERT_EQ(doverlay(), MET);
  ASSERT_EQ(EACHREAD, 1);
  // The switch back stopped after the first variable: A is in memory and
  // has no on-disk record any more, B is still read from its file.
  ASSERT_EQ(varread(0), 250);
  ASSERT_EQ(EACHREAD, 1);
  // An analysis in disk mode releases in-memory values when it ends.
  frmem();
  for (int o = 0; o < 250; ++o) {
    ASSERT_EQ(get_ival(0, o), a[static_cast<size_t>(o)]) << o;
    ASSERT_EQ(get_ival(1, o), b[static_cast<size_t>(o)]) << o;
  }
  EXPECT_FALSE(disk_read_failed());
  // Finishing the switch later still gives every value.
  ASSERT_EQ(doverlay(), MET);
  ASSERT_EQ(EACHREAD, 0);
  EXPECT_EQ(std::vector<int>(V[0]->U.Q.ptr, V[0]->U.Q.ptr + 250), a);
  EXPECT_EQ(std::vector<int>(V[1]->U.Q.ptr, V[1]->U.Q.ptr + 250), b);
}

}  // namespace

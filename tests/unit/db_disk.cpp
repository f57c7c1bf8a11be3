// Data read from the variable files on demand: buffered reads, the switch
// between memory and disk, and failures while reading.
#include <fstream>

#include "database/varfile.h"
#include "db_fixture.h"
#include "shell/commands.h"
#include "tables/table.h"

using namespace dbtest;

namespace {

// Saves variables with fstore, lets doverlay switch between values in memory and values read from
// the files, and compares what get_ival and get_dval return with the vectors that made the data.
// While EACHREAD is 1 the values come from the files, and FV keeps for each variable where its
// data starts and which objects are buffered. clear_disk_failure begins a new pass: it resets the
// failure flag and makes the next access go to the file again. Several tests damage or remove a
// file between passes to see what is reported.
class Disk : public DbTest {
 protected:
  std::vector<int> cat_values, cat2;
  std::vector<double> con_values;
  // Saves three variables of n objects. The missing values follow different periods, every 7th
  // object in A, every 5th in C and none in B, so values taken from the wrong variable or object
  // show up. An ASSERT that fails in here leaves only this helper, not the calling test.
  void make_saved(int n) {
    for (int o = 0; o < n; ++o) {
      cat_values.push_back(o % 7 == 0 ? IMISVAL : o % 3);
      cat2.push_back(o % 2);
      con_values.push_back(o % 5 == 0 ? DMISVAL : o * 0.25);
    }
    // The order of these calls fixes the indices used throughout: A is 0, B is 1 and C is 2.
    add_cat("A", {1, 2, 3}, cat_values);
    add_cat("B", {1, 2}, cat2);
    add_con("C", con_values);
    for (const char* n : {"A", "B", "C"}) ASSERT_GT(fstore(n, 1), 0);
  }
};

TEST_F(Disk, APassReadsEachFileOnce) {
  make_saved(250);
  ASSERT_EQ(doverlay(), MET);
  ASSERT_EQ(EACHREAD, 1);
  EXPECT_EQ(V[0]->U.Q.ptr, nullptr);
  clear_disk_failure();
  // Asking for object 150 first still loads the file from object 0, since the buffer has room for
  // all 250 values.
  EXPECT_EQ(get_ival(0, 150), cat_values[150]);
  EXPECT_EQ(FV[0]->first, 0);
  EXPECT_EQ(FV[0]->count, 250);
  // The rest of the pass needs no file: every value is at hand.
  fs::remove(dir / "A.TVD");
  for (int obj : {0, 150, 99, 100, 249, 0, 7})
    EXPECT_EQ(get_ival(0, obj), cat_values[static_cast<size_t>(obj)]) << obj;
  for (int o = 0; o < 250; ++o) {
    ASSERT_EQ(get_ival(0, o), cat_values[static_cast<size_t>(o)]);
    ASSERT_EQ(get_ival(1, o), cat2[static_cast<size_t>(o)]);
    ASSERT_EQ(get_dval(2, o), con_values[static_cast<size_t>(o)]);
  }
  // The index just past the last object reads as missing and is not counted as a disk failure.
  EXPECT_EQ(get_ival(0, 250), IMISVAL);
  EXPECT_FALSE(disk_read_failed());
  // A new pass reads the files again and finds A gone: one warning.
  const size_t before = fe.waits.size();
  clear_disk_failure();
  EXPECT_EQ(get_ival(1, 3), cat2[3]);
  EXPECT_EQ(get_ival(0, 3), IMISVAL);
  // The second access to the lost file gives missing again without a second warning.
  EXPECT_EQ(get_ival(0, 4), IMISVAL);
  EXPECT_TRUE(disk_read_failed());
  EXPECT_EQ(fe.waits.size(), before + 1);
  clear_disk_failure();
}

TEST_F(Disk, IndexesOutsideTheCategoriesReadAsMissing) {
  make_saved(20);
  ASSERT_EQ(doverlay(), MET);
  {
    std::fstream f(dir / "A.TVD", std::ios::in | std::ios::out | std::ios::binary);
    // A has three categories, so 2 is the highest valid index and 3 is just past it. Object 5 gets
    // 2 to show that the limit itself is accepted.
    for (const auto& [obj, code] : std::vector<std::pair<int, int>>{{1, 3}, {2, -3}, {4, 32767}, {5, 2}}) {
      // Each index takes two bytes, low byte first, so object 4 lies 8 bytes after the start of
      // the data; -3 is written as FD FF.
      f.seekp(FV[0]->offset + 2 * obj);
      const char b[2] = {static_cast<char>(code & 0xff), static_cast<char>((code >> 8) & 0xff)};
      f.write(b, 2);
    }
  }
  clear_disk_failure();
  EXPECT_EQ(get_ival(0, 0), IMISVAL);  // stored missing
  EXPECT_EQ(get_ival(0, 1), IMISVAL);
  EXPECT_EQ(get_ival(0, 2), IMISVAL);
  EXPECT_EQ(get_ival(0, 3), cat_values[3]);
  EXPECT_EQ(get_ival(0, 4), IMISVAL);
  EXPECT_EQ(get_ival(0, 5), 2);
  // An index out of range is a matter of content, not of reading, so the failure flag stays unset.
  EXPECT_FALSE(disk_read_failed());
}

TEST_F(Disk, ASmallBufferReadsInBlocksFromAnyObject) {
  make_saved(250);
  ASSERT_EQ(doverlay(), MET);
  // What a buffer of 100 values (memory short at the switch) reads.
  for (int i = 0; i < 3; ++i) {
    FV[i]->capacity = 100;
    // A count of 0 marks the buffer as empty, so the next access has to read with the reduced
    // capacity.
    FV[i]->count = 0;
  }
  for (int obj : {0, 150, 99, 100, 249, 0, 7}) {
    EXPECT_EQ(get_ival(0, obj), cat_values[static_cast<size_t>(obj)]) << obj;
    EXPECT_EQ(get_dval(2, obj), con_values[static_cast<size_t>(obj)]) << obj;
  }
  EXPECT_EQ(FV[0]->first, 0);  // 7 came from the block read at 0
  get_ival(0, 150);
  // 150 is outside the buffered objects 0..99, so a new block starts at 150 itself and its 100
  // values reach exactly to the last object, 249.
  EXPECT_EQ(FV[0]->first, 150);
  EXPECT_EQ(FV[0]->count, 100);
  for (int o = 0; o < 250; ++o) {
    ASSERT_EQ(get_ival(0, o), cat_values[static_cast<size_t>(o)]);
    ASSERT_EQ(get_ival(1, o), cat2[static_cast<size_t>(o)]);
  }
  EXPECT_FALSE(disk_read_failed());
}

TEST_F(Disk, SwitchingTwiceGivesTheSameValues) {
  make_saved(1234);
  ASSERT_EQ(doverlay(), MET);
  ASSERT_EQ(EACHREAD, 1);
  // The same command switches back: the values return to memory, EACHREAD becomes 0 and the
  // records in FV are given up.
  ASSERT_EQ(doverlay(), MET);
  ASSERT_EQ(EACHREAD, 0);
  ASSERT_NE(V[0]->U.Q.ptr, nullptr);
  EXPECT_EQ(std::vector<int>(V[0]->U.Q.ptr, V[0]->U.Q.ptr + 1234), cat_values);
  EXPECT_EQ(std::vector<double>(V[2]->U.C.ptr, V[2]->U.C.ptr + 1234), con_values);
  EXPECT_EQ(FV, nullptr);
}

TEST_F(Disk, UnsavedVariablesStayInMemory) {
  make_saved(10);
  NEW = 1;
  NEW_NUMBS = static_cast<int*>(_malloc(sizeof(int), "common5", 508));
  // Marks A as unsaved by hand although its file exists, which is enough to keep doverlay from
  // switching.
  NEW_NUMBS[0] = 0;
  doverlay();
  EXPECT_EQ(EACHREAD, 0);
  // Deleting the variable also takes it off the unsaved list, so the entry made above does not
  // reach the next test.
  delete_var(0);
}

TEST_F(Disk, AnotherDatabaseWithTheSameNamesIsRefused) {
  make_saved(10);
  fs::path other = dir / "other";
  fs::create_directories(other);
  const std::string keep = PATHSD;
  std::snprintf(PATHSD, sizeof PATHSD, "%s", other.c_str());
  // A is saved with the codes 1, 2, 9 and then gets its 3 back in memory, while B and C match
  // their files. One differing variable is enough to refuse the switch for all of them.
  V[0]->U.Q.z[2] = 9;  // the files there hold other codes
  ASSERT_GT(fstore("A", 1), 0);
  V[0]->U.Q.z[2] = 3;
  for (const char* n : {"B", "C"}) ASSERT_GT(fstore(n, 1), 0);
  doverlay();
  EXPECT_EQ(EACHREAD, 0);
  ASSERT_NE(V[0]->U.Q.ptr, nullptr);
  std::snprintf(PATHSD, sizeof PATHSD, "%s", keep.c_str());
}

TEST_F(Disk, AFailedReadIsReportedOnceAndGivesMissing) {
  make_saved(300);
  ASSERT_EQ(doverlay(), MET);
  // The file keeps its header and the values of objects 0..119, so 119 is the last one that can be
  // read.
  fs::resize_file(dir / "A.TVD", FV[0]->offset + 2 * 120);
  clear_disk_failure();
  EXPECT_EQ(get_ival(0, 10), cat_values[10]);
  EXPECT_EQ(get_ival(0, 119), cat_values[119]);
  const size_t before = fe.waits.size();
  EXPECT_EQ(get_ival(0, 200), IMISVAL);
  EXPECT_EQ(get_ival(0, 250), IMISVAL);
  EXPECT_TRUE(disk_read_failed());
  EXPECT_EQ(fe.waits.size(), before + 1);
  clear_disk_failure();
}

// A cross-tabulation reads its two variables alternately, each file once;
// a file cut short stops the count at its first failure with one warning.
TEST_F(Disk, ATableCountsFromOneReadPerVariableAndStopsAtAFailure) {
  make_saved(300);
  ASSERT_EQ(doverlay(), MET);
  std::vector<double> table(6, 0);
  clear_disk_failure();
  // The table is laid out by rows with two columns, one row for each category of A. Object 5 has A
  // index 2 and B index 1 and so counts in cell 2 * 2 + 1 = 5. Objects missing in A are left out
  // of both the table and the returned count.
  const double n = conttb(table.data(), 0, 1, 0);
  EXPECT_FALSE(disk_read_failed());
  double expect[6] = {};
  int present = 0;
  for (int o = 0; o < 300; ++o)
    if (cat_values[static_cast<size_t>(o)] != IMISVAL) {
      ++expect[cat_values[static_cast<size_t>(o)] * 2 + cat2[static_cast<size_t>(o)]];
      ++present;
    }
  EXPECT_EQ(n, present);
  EXPECT_EQ(table, std::vector<double>(expect, expect + 6));
  fs::resize_file(dir / "B.TVD", FV[1]->offset + 2 * 120);
  const size_t before = fe.waits.size();
  clear_disk_failure();
  // A's file is whole and B's ends after object 119. Only the failure and its single warning are
  // checked here, not the partial table.
  conttb(table.data(), 0, 1, 0);
  EXPECT_TRUE(disk_read_failed());
  EXPECT_EQ(fe.waits.size(), before + 1);
  clear_disk_failure();
}

TEST_F(Disk, NewVariablesAreWrittenAtOnce) {
  make_saved(20);
  ASSERT_EQ(doverlay(), MET);
  ASSERT_EQ(sinit(2), 1);
  std::snprintf(V[NV]->name, 9, "NEWV");
  V[NV]->nval = 20;
  V[NV]->U.Q.ptr = static_cast<int*>(_calloc(20, sizeof(int), "test", 0));
  V[NV]->U.Q.ptr[3] = 1;
  // The new variable is written while it still stands in the slot V[NV]; it is counted only after
  // this has succeeded.
  ASSERT_EQ(newvar_in_overlay(), 1);
  ++NV;
  _free(V[NV - 1]->U.Q.ptr, "test", 0);
  // Without values in memory, the read below can only be answered from the file just written.
  V[NV - 1]->U.Q.ptr = nullptr;
  EXPECT_EQ(get_ival(NV - 1, 3), 1);
  EXPECT_NE(slurp(dir / "CAT.CAT").find("NEWV"), std::string::npos);
}

}  // namespace

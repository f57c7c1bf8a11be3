// Every allocation of the database commands refused in turn: the refusal
// is reported, the program goes on and nothing allocated survives.
#include "database/varfile.h"
#include "db_fixture.h"
#include "interchange/rsf.h"
#include "shell/commands.h"

using namespace dbtest;

namespace {

class Refusal : public DbTest {
 protected:
  // Runs op with the n-th allocation refused, n = 1, 2, ... until a run
  // needs no refusal; check() judges each refused run.
  template <class Op, class Check>
  void each_refusal(Op op, Check check) {
    for (long n = 1; n < 200; ++n) {
      const long before_requests = alloc_requests();
      alloc_fail_at(n);
      op();
      const long used = alloc_requests() - before_requests;
      alloc_fail_at(0);
      if (used < n) return;  // nothing was refused: every step is covered
      check(n);
    }
    FAIL() << "too many allocations";
  }
};

TEST_F(Refusal, LoadingLeavesNothingBehind) {
  add_cat("A", {1, 2}, {0, 1, 1});
  add_con("C", {1, DMISVAL, 3});
  ASSERT_GT(fstore("A", 1), 0);
  ASSERT_GT(fstore("C", 1), 0);
  for (int mode : {0, 1}) {
    clear_all();
    EACHREAD = mode;
    const long live = alloc_live_blocks();
    each_refusal(
        [&] {
          load_var("A");
          load_var("C");
        },
        [&](long n) {
          // A refused run may keep the variables it loaded before.
          for (int i = NV - 1; i >= 0; --i) delete_var(i);
          if (FV) {
            _free(FV, "test", 0);
            FV = nullptr;
          }
          EXPECT_EQ(alloc_live_blocks(), live) << "refusal " << n << " mode " << mode;
          NO = 0;
        });
    clear_all();
  }
}

TEST_F(Refusal, SavingAndSwitchingLeaveNothingBehind) {
  add_cat("A", {1, 2}, {0, 1, 1});
  add_con("C", {1, DMISVAL, 3});
  const long live = alloc_live_blocks();
  each_refusal([&] { fstore("A", 1); }, [&](long n) { EXPECT_EQ(alloc_live_blocks(), live) << n; });
  each_refusal(
      [&] {
        doverlay();
        if (EACHREAD) doverlay();
      },
      [&](long n) {
        EXPECT_EQ(EACHREAD, 0) << n;
        ASSERT_NE(V[0]->U.Q.ptr, nullptr) << n;
        EXPECT_EQ(alloc_live_blocks(), live) << n;
      });
}

TEST_F(Refusal, TheMessageIsShown) {
  add_cat("A", {1, 2}, {0, 1, 1});
  ASSERT_GT(fstore("A", 1), 0);
  uitest::FakeLexicon lex16({{16, "NO MEMORY"}, {155, "CANNOT READ"}});
  alloc_fail_at(1);
  EXPECT_EQ(doverlay(), MET);
  alloc_fail_at(0);
  bool shown = false;
  // Short warnings are shown letter-spaced.
  for (const auto& w : fe.waits)
    shown = shown || w.find("NO MEMORY") != std::string::npos || w.find("N O   M E M O R Y") != std::string::npos;
  EXPECT_TRUE(shown);
  EXPECT_EQ(EACHREAD, 0);
}

}  // namespace

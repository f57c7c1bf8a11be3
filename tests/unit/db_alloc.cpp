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
  uitest::FakeLexicon lex16({{Lx::no_memory, "NO MEMORY"}, {Lx::disk_file_error, "CANNOT READ"}});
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

// Loading with any allocation refused: a refusal says "not enough memory"
// (or, for the note, that the note is lost) and never calls the intact file a disk-file error; the values array is
// among the refusals (the variable is then not loaded).
TEST_F(Refusal, LoadSaysOnlyNotEnoughMemory) {
  add_cat("A", {1, 2}, {0, 1, 1});
  add_con("C", {1, DMISVAL, 3});
  ASSERT_GT(fstore("A", 1), 0);
  ASSERT_GT(fstore("C", 1), 0);
  uitest::FakeLexicon lexicon16({{Lx::no_memory, "NO MEMORY"},
                                 {Lx::note_cannot_be_stored, "NO NOTE"},
                                 {Lx::disk_file_error, "DISK FILE ERROR"}});
  const auto saw = [&](const std::string& text) {
    std::string spaced;
    for (char c : text) spaced += spaced.empty() ? std::string(1, c) : std::string(" ") + c;
    for (const auto& w : fe.waits)
      if (w.find(text) != std::string::npos || w.find(spaced) != std::string::npos) return true;
    for (const auto& screen : fe.screens) {  // messages that wait for a key
      std::string all(screen.size() / 2, ' ');
      for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(screen[i * 2]);
      if (all.find(text) != std::string::npos || all.find(spaced) != std::string::npos) return true;
    }
    return false;
  };
  clear_all();
  const long live = alloc_live_blocks();
  bool values_refused = false;
  each_refusal(
      [&] {
        fe.keys.clear();
        fe.waits.clear();
        fe.screens.clear();
        // The directory, every catalog line marked, loaded.
        script({uitest::kEnter, uitest::ch('+'), uitest::kEnter});
        MET = 4;
        rsf();
      },
      [&](long n) {
        EXPECT_FALSE(saw("DISK FILE ERROR")) << "refusal " << n;
        EXPECT_TRUE(saw("NO MEMORY") || saw("NO NOTE")) << "refusal " << n;
        // A or C missing with the other one loaded: its values were refused.
        if (NV == 1) values_refused = true;
        clear_all();
        EXPECT_EQ(alloc_live_blocks(), live) << "refusal " << n;
      });
  EXPECT_EQ(NV, 2);  // the run with nothing refused loaded both
  EXPECT_TRUE(values_refused);
  clear_all();
}

}  // namespace

// The iterative fits as plain computations: run with no progress (a null
// pointer or a silent FitProgress) they leave the screen alone and read no
// key, even with Esc waiting; a progress hears the passes in order and
// stops a fit when it asks to.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "analyses/bicont.h"
#include "analyses/hypot.h"
#include "analyses/qsym.h"
#include "analyses/quasiblk.h"
#include "database/globals.h"
#include "loglin_fixture.h"
#include "multivariate/marserv.h"
#include "numerics/fit_progress.h"
#include "ui_fixture.h"

namespace {

// Records what a fit reports and asks it to stop in pass stop_at (never
// when 0).
class Recorder : public LlaFitProgress {
 public:
  explicit Recorder(int stop_at = 0) : stop_at_(stop_at) {}
  int starts = 0;
  std::vector<int> passes;
  int polls = 0;
  void start() override { ++starts; }
  void pass(int n) override { passes.push_back(n); }
  bool stop_requested() override {
    ++polls;
    return stop_at_ > 0 && !passes.empty() && passes.back() >= stop_at_;
  }

 private:
  int stop_at_;
};

// A kernel run on fixed data: its result with the given progress.
struct Kernel {
  const char* name;
  std::function<int(LlaFitProgress*)> run;
  int stopped;  // its result when stopped in pass 2
  // Whether that result differs from a finished fit's (evqsm keeps the
  // values it has when stopped, and reports them finished).
  bool stop_shows = true;
};

class FitKernels : public lltest::ModelTest {
 protected:
  unsigned char page[4096] = {};
  uitest::ScriptFrontEnd fe;
  uitest::FakeLexicon lexicon{uitest::default_entries()};
  int iter1 = 0, iter2 = 0, iter3 = 0;
  double eps1 = 0;

  void SetUp() override {
    ModelTest::SetUp();
    for (int i = 0; i < 2000; ++i) {
      page[i * 2] = '#';
      page[i * 2 + 1] = 0x1E;
    }
    SCR = SCR1 = SCR2 = page;
    IND3 = IND4 = 0;
    pc::clear_keys();
    pc::set_frontend(&fe);
    iter1 = ITER1, iter2 = ITER2, iter3 = ITER3, eps1 = EPS1;
    ITER1 = 200, ITER2 = 20000, ITER3 = 1000, EPS1 = 1e-6;
    // The model of the log-linear fit: A x B, independence.
    add_table({2, 3}, {10, 20, 20, 20, 30, 20});
    make_model();
    add("A");
    add("B");
  }
  void TearDown() override {
    ITER1 = iter1, ITER2 = iter2, ITER3 = iter3, EPS1 = eps1;
    pc::set_frontend(nullptr);
    pc::clear_keys();
    SCR = SCR1 = SCR2 = nullptr;
    ModelTest::TearDown();
  }

  bool untouched(const std::vector<unsigned char>& before) const {
    return std::equal(before.begin(), before.end(), page);
  }

  // Every kernel on data that needs several passes; each call starts
  // afresh from the same input.
  std::vector<Kernel> kernels() {
    return {
        {"do_fitting",
         [this](LlaFitProgress* p) {
           free_lla_arrays(t);
           return do_fitting(t, p, 10, 1e-6);
         },
         kFitStopped},
        {"marfit",
         [](LlaFitProgress* p) {
           std::vector<double> m = {9, 1, 2, 8};
           const double targets[2] = {100, 100};
           return marfit(m.data(), 2, 2, targets, targets, 1e-9, p);
         },
         kMarfitStopped},
        {"quasi_fit",
         [](LlaFitProgress* p) {
           std::vector<double> o = {12, 3, 5, 4, 9, 2, 6, 1, 11}, e(9);
           const int16_t cells[1][2] = {{0, 0}};
           int df = 0, which = 0;
           return quasi_fit(o.data(), 3, 3, cells, 1, e.data(), &df, &which, p);
         },
         kQuasiStopped},
        {"qsymfit",
         [](LlaFitProgress* p) {
           const std::vector<double> o = {10, 3, 5, 6, 12, 2, 4, 8, 9, 7, 3, 1, 2, 5, 6, 11};
           std::vector<double> e(16);
           int df = 0;
           return qsymfit(e.data(), 4, o.data(), 1e-9, &df, p);
         },
         kQsymStopped},
        {"evqsm",
         [](LlaFitProgress* p) {
           // Pooled moves of one transition between three categories.
           const std::vector<double> U = {8, 6, 4}, Vd = {5, 7, 6}, W = {0, 5, 3, 2, 0, 4, 3, 2, 0};
           std::vector<double> alpha(3), beta(3), s(9);
           return evqsm(3, 1, U.data(), Vd.data(), W.data(), alpha.data(), beta.data(), s.data(), p);
         },
         QSM_FINISHED, false},
        {"quasiblk_order",
         [](LlaFitProgress* p) {
           const std::vector<double> table = {0, 0, 9, 0, 4, 0, 6, 0, 0, 1, 2, 3, 3, 0, 7, 1};
           std::vector<SwapPair> rs(16), cs(16);
           int nrs = 0, ncs = 0;
           const QuasiBlockResult r = quasiblk_order(table.data(), 4, 4, rs.data(), cs.data(), &nrs, &ncs, 16, p);
           return static_cast<int>(r.status);
         },
         static_cast<int>(QuasiBlockStatus::Stopped)},
    };
  }
};

TEST_F(FitKernels, WithoutProgressTheyLeaveScreenAndKeysAlone) {
  const std::vector<unsigned char> before(page, page + 4000);
  for (const Kernel& k : kernels()) {
    // Esc waits: a fit that polled the keyboard would take it and ask.
    pc::push_key(uitest::kEsc);
    LlaFitProgress silent;
    const int with_null = k.run(nullptr);
    const int with_silent = k.run(&silent);
    EXPECT_EQ(with_null, with_silent) << k.name;
    if (k.stop_shows) {
      EXPECT_NE(with_null, k.stopped) << k.name;
    }
    EXPECT_TRUE(untouched(before)) << k.name << " wrote to the screen";
    EXPECT_TRUE(pc::key_waiting()) << k.name;
    EXPECT_TRUE(fe.screens.empty() && fe.waits.empty() && fe.tones.empty()) << k.name;
    pc::clear_keys();
  }
  // The limiting matrix takes a poll instead; without one it is as quiet.
  pc::push_key(uitest::kEsc);
  std::vector<double> P = {0.9, 0.1, 0.5, 0.5}, A(4);
  int steps = 0;
  EXPECT_EQ(limit_matrix(2, P.data(), A.data(), 1e-10, 1000, nullptr, &steps), kLimitConverged);
  EXPECT_TRUE(untouched(before));
  EXPECT_TRUE(pc::key_waiting());
}

TEST_F(FitKernels, ProgressHearsThePassesAndStopsTheFit) {
  for (const Kernel& k : kernels()) {
    Recorder all;
    const int done = k.run(&all);
    EXPECT_EQ(all.starts, 1) << k.name;
    ASSERT_GE(all.passes.size(), 3u) << k.name << ": the data should need several passes";
    for (size_t i = 0; i < all.passes.size(); ++i) EXPECT_EQ(all.passes[i], static_cast<int>(i) + 1) << k.name;
    EXPECT_GE(all.polls, 1) << k.name;

    Recorder stop(2);
    EXPECT_EQ(k.run(&stop), k.stopped) << k.name;
    EXPECT_EQ(stop.passes, (std::vector<int>{1, 2})) << k.name;
    if (k.stop_shows) {
      EXPECT_NE(done, k.stopped) << k.name;
    }
  }
}

}  // namespace

// Speed of the table engines: counting with margins, the coefficients of
// association with their pair counts, and one redraw of the viewer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "analyses/mes_ass.h"
#include "database/globals.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "numerics/distr.h"
#include "tables/prttab.h"
#include "tables/table.h"

namespace {

// V[0] and V[1] point at the members a and b, whose value pointers lead into va and vb. The object
// must therefore outlive the calls that read variables 0 and 1.
struct Pair {
  VARREF a{}, b{};
  std::vector<int> va, vb;
  std::vector<char> names;
  explicit Pair(int grd) : va(32767), vb(32767), names(13 * grd, 'x') {
    double seed = 7;
    std::vector<double> u(2 * 32767);
    ggubs(&seed, static_cast<int>(u.size()), u.data());
    for (int i = 0; i < 32767; ++i) {
      // Draws are taken in pairs, the even ones for a and the odd ones for b, which leaves the two
      // variables unrelated. With grd = 10 a draw of 0.37 becomes category 3; a draw below 1 keeps
      // the code under grd.
      va[i] = static_cast<int>(u[2 * i] * grd);
      vb[i] = static_cast<int>(u[2 * i + 1] * grd);
    }
    for (VARREF* v : {&a, &b}) {
      std::strcpy(v->scale, "ord");
      v->nval = 32767;
      v->U.Q.grd = grd;
      v->U.Q.cnm = names.data();
    }
    a.U.Q.ptr = va.data();
    b.U.Q.ptr = vb.data();
    V[0] = &a;
    V[1] = &b;
    NV = 2;
    EACHREAD = 0;
  }
};

void BM_conttb_margins(benchmark::State& state) {
  const int g = static_cast<int>(state.range(0));
  Pair p(g);
  std::vector<double> t(g * g), rm(g), cm(g);
  double total;
  for (auto _ : state) {
    // The last 0 asks for a count of variables 0 and 1 rather than the ready-made table. Counting
    // is repeated in each iteration, so it is part of the measured time.
    conttb(t.data(), 0, 1, 0);
    comp_margs(t.data(), g, g, rm.data(), cm.data(), &total);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_conttb_margins)->Arg(10)->Arg(320)->Unit(benchmark::kMicrosecond);

void BM_coefficients(benchmark::State& state) {
  const int g = 320;
  Pair p(g);
  std::vector<double> t(g * g), rm(g), cm(g), prop(g * g);
  double n;
  // Counting and margins are done once before the loop, which leaves the coefficients as the timed
  // work.
  conttb(t.data(), 0, 1, 0);
  comp_margs(t.data(), g, g, rm.data(), cm.data(), &n);
  for (auto _ : state) {
    double chi, v, ts, lr, lc, sr, sc, tr, tc, ga, d1, d2;
    int df;
    chi_mes(t.data(), g, g, rm.data(), cm.data(), n, &chi, &v, &ts, &df);
    progn_mes(t.data(), g, g, rm.data(), cm.data(), n, &lr, &lc, &sr, &sc);
    tau_mes(t.data(), g, g, rm.data(), cm.data(), n, &tr, &tc);
    // ord_mes gets proportions instead of counts. Its pair sums all shrink by the same factor n *
    // n, so the ratios it returns do not change, apart from rounding. This division is timed too.
    for (int i = 0; i < g * g; ++i) prop[i] = t[i] / n;
    ord_mes(prop.data(), g, g, &ga, &d1, &d2);
    benchmark::DoNotOptimize(ga + chi + tr + lr);
  }
}
BENCHMARK(BM_coefficients)->Unit(benchmark::kMillisecond);

void BM_prttab_redraw(benchmark::State& state) {
  const int g = 320;
  Pair p(g);
  // The viewer draws through SCR, so it has to point at a text page before prttab is called.
  SCR = pc::text_page();
  std::vector<double> t(g * g), rm(g), cm(g);
  double n, n2 = 0;
  conttb(t.data(), 0, 1, 0);
  comp_margs(t.data(), g, g, rm.data(), cm.data(), &n);
  for (auto _ : state) {
    // No key waits in the benchmark: the viewer draws once and closes.
    const int r = prttab(p.names.data(), p.names.data(), g, g, t.data(), nullptr, rm.data(), nullptr, cm.data(),
                         nullptr, &n, &n2, 110, 0, -2, "");
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_prttab_redraw)->Unit(benchmark::kMicrosecond);

}  // namespace

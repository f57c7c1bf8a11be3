// The nearest-centre passes (blocks of objects searched at once, and the
// same with distance bounds kept between passes) against the
// object-by-object pass they replaced: identical assignments, sizes, sums
// and centres, bit for bit, on random data, ties, left-out objects, empty
// clusters, tiny values and distances beyond the running minimum's start,
// in both processor copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "multivariate/classerv.h"

namespace {

// The pass as it was: one object at a time.
int reference_pass(const double* x, const unsigned char* use, int no, int q, int k, double* centres, int* sizes,
                   double* sums, int* assign) {
  std::fill(sizes, sizes + k, 0);
  std::fill(sums, sums + static_cast<long>(k) * q, 0.0);
  for (int o = 0; o < no; ++o) {
    if (!use[o]) {
      assign[o] = kNoClass;
      continue;
    }
    const double* xo = x + static_cast<long>(o) * q;
    double best = 1e60;
    int at = 0;
    for (int j = 0; j < k; ++j) {
      const double* c = centres + static_cast<long>(j) * q;
      double d = 0;
      for (int v = 0; v < q; ++v) d += (xo[v] - c[v]) * (xo[v] - c[v]);
      if (d < best) {
        best = d;
        at = j;
      }
    }
    assign[o] = at;
    ++sizes[at];
    double* s = sums + static_cast<long>(at) * q;
    for (int v = 0; v < q; ++v) s[v] += xo[v];
  }
  int moved = 0;
  for (int j = 0; j < k; ++j) {
    if (sizes[j] == 0) continue;
    double* c = centres + static_cast<long>(j) * q;
    const double* s = sums + static_cast<long>(j) * q;
    for (int v = 0; v < q; ++v) {
      const double m = s[v] / sizes[j];
      if (m != c[v]) moved = 1;
      c[v] = m;
    }
  }
  return moved;
}

struct Passes {
  std::vector<int> assign, sizes, numbers;
  std::vector<double> centres, sums;
  std::vector<int> moved;
};

enum Kernel { kReference, kBlocks, kBounds };

// Up to 12 passes from the given centres, empty clusters dropped after
// each pass as the command does.
Passes iterate(Kernel kernel, const std::vector<double>& x, const std::vector<unsigned char>& use, int q,
               std::vector<double> centres) {
  ClusterBounds bounds;
  const int no = static_cast<int>(use.size());
  int k = static_cast<int>(centres.size()) / q;
  Passes r{std::vector<int>(no), std::vector<int>(k), std::vector<int>(k), {}, std::vector<double>(centres.size()), {}};
  for (int j = 0; j < k; ++j) r.numbers[j] = j + 1;
  for (int it = 0; it < 12 && k > 0; ++it) {
    double* c = centres.data();
    const int moved =
        kernel == kReference ? reference_pass(x.data(), use.data(), no, q, k, c, r.sizes.data(), r.sums.data(), r.assign.data())
        : kernel == kBlocks  ? cluster_pass(x.data(), use.data(), no, q, k, c, r.sizes.data(), r.sums.data(), r.assign.data())
                             : cluster_pass(x.data(), use.data(), no, q, k, c, r.sizes.data(), r.sums.data(),
                                            r.assign.data(), bounds);
    r.moved.push_back(moved);
    for (int j = 0; j < k;)
      if (r.sizes[j] == 0) drop_cluster(j, k--, q, centres.data(), r.numbers.data(), r.sizes.data(), r.assign.data(), no);
      else ++j;
    if (!moved) break;
  }
  r.centres.assign(centres.begin(), centres.begin() + static_cast<long>(k) * q);
  r.sizes.resize(k);
  r.numbers.resize(k);
  r.sums.resize(static_cast<size_t>(k) * q);
  return r;
}

void expect_same(const Passes& a, const Passes& b) {
  EXPECT_EQ(a.assign, b.assign);
  EXPECT_EQ(a.sizes, b.sizes);
  EXPECT_EQ(a.numbers, b.numbers);
  EXPECT_EQ(a.moved, b.moved);
  // Bit for bit: == on doubles with no NaN among them.
  EXPECT_EQ(a.centres, b.centres);
  EXPECT_EQ(a.sums, b.sums);
}

uint32_t next_random(uint32_t& s) {
  s = s * 1103515245u + 12345u;
  return s >> 8;
}

struct Kind {
  const char* what;
  // Value of object o, variable v.
  double (*value)(uint32_t& s, int o, int v);
};

const Kind kKinds[] = {
    {"random reals", [](uint32_t& s, int, int) { return (next_random(s) % 100000) / 997.0 - 40; }},
    // Few distinct values: many objects at equal distance from two centres.
    {"integer grid with ties", [](uint32_t& s, int, int) { return static_cast<double>(next_random(s) % 3); }},
    // Squares overflow: every distance is infinite or beyond 1e60, so the
    // first centre keeps the objects.
    {"huge values", [](uint32_t& s, int o, int) { return (o % 3 ? 1e200 : 1e31) * (1 + next_random(s) % 4); }},
    {"tiny values", [](uint32_t& s, int, int) { return (next_random(s) % 1000) * 1e-300; }},
};

class ClusterKernel : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { cluster_kernel_avx2(GetParam()); }
  void TearDown() override { cluster_kernel_avx2(true); }
};

TEST_P(ClusterKernel, SameResultsAsTheObjectByObjectPass) {
  uint32_t seed = 2024;
  for (const Kind& kind : kKinds)
    for (int q : {1, 2, 3, 5, 8, 9, 13})
      for (int no : {1, 2, 15, 16, 17, 100, 1001})
        for (int k : {1, 2, 3, 10, 17, 70}) {
          if (k > no) continue;
          SCOPED_TRACE(std::string(kind.what) + " q=" + std::to_string(q) + " no=" + std::to_string(no) +
                       " k=" + std::to_string(k));
          std::vector<double> x(static_cast<size_t>(no) * q);
          std::vector<unsigned char> use(no);
          for (int o = 0; o < no; ++o) {
            use[o] = next_random(seed) % 7 != 0 || no < 3;
            for (int v = 0; v < q; ++v) x[static_cast<size_t>(o) * q + v] = kind.value(seed, o, v);
          }
          // Centres from objects, the first two equal so that one of
          // them loses all its members and is dropped.
          std::vector<double> centres(static_cast<size_t>(k) * q);
          for (int j = 0; j < k; ++j) {
            const int o = j == 1 ? 0 : static_cast<int>(next_random(seed) % no);
            for (int v = 0; v < q; ++v) centres[static_cast<size_t>(j) * q + v] = x[static_cast<size_t>(o) * q + v];
          }
          const Passes want = iterate(kReference, x, use, q, centres);
          {
            SCOPED_TRACE("blocks");
            expect_same(iterate(kBlocks, x, use, q, centres), want);
          }
          {
            SCOPED_TRACE("bounds");
            expect_same(iterate(kBounds, x, use, q, centres), want);
          }
        }
}

TEST_P(ClusterKernel, NoObjectTakesPart) {
  const std::vector<double> x = {1, 2, 3, 4, 5};
  const std::vector<unsigned char> use(5, 0);
  for (Kernel kernel : {kBlocks, kBounds}) {
    const Passes r = iterate(kernel, x, use, 1, {1, 5});
    EXPECT_EQ(r.assign, std::vector<int>(5, kNoClass));
    EXPECT_TRUE(r.sizes.empty());  // both clusters dropped
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, ClusterKernel, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "avx2" : "baseline"; });

}  // namespace

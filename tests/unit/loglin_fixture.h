// Fixture of the log-linear tests: active variables made from a table of
// counts (the first variable varying fastest), and a model record over
// them that frees itself.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/fitting1.h"
#include "analyses/llad.h"
#include "base/_alloc.h"
#include "tables_fixture.h"

namespace lltest {

class ModelTest : public ::testing::Test {
 protected:
  ActiveVars vars;
  LlaTable t;
  long live = 0;

  void SetUp() override { live = alloc_live_blocks(); }
  void TearDown() override {
    make_free_conf(t);
    EXPECT_EQ(alloc_live_blocks(), live);
  }

  // Variables A, B, ... with g[k] categories and counts[cell] objects in
  // each cell; extra objects (one value list per variable) may follow.
  void add_table(const std::vector<int>& g, const std::vector<int>& counts,
                 const std::vector<std::vector<int>>& extra = {}) {
    std::vector<std::vector<int>> values(g.size());
    for (size_t cell = 0; cell < counts.size(); ++cell) {
      size_t rest = cell;
      std::vector<int> c(g.size());
      for (size_t k = 0; k < g.size(); ++k) {
        c[k] = static_cast<int>(rest % g[k]);
        rest /= g[k];
      }
      for (int i = 0; i < counts[cell]; ++i)
        for (size_t k = 0; k < g.size(); ++k) values[k].push_back(c[k]);
    }
    for (const auto& obj : extra)
      for (size_t k = 0; k < g.size(); ++k) values[k].push_back(obj[k]);
    for (size_t k = 0; k < g.size(); ++k)
      vars.add_cat(std::string(1, static_cast<char>('A' + k)), g[k], values[k]);
  }
  // The model over all active variables with its lists; the full table
  // counted. Returns def_matr_size.
  int make_model() {
    t.m = NV;
    for (int k = 0; k < NV; ++k) t.v[k] = LlaVar{static_cast<int16_t>(k), static_cast<int16_t>(V[k]->U.Q.grd), V[k]->U.Q.ptr};
    t.n = static_cast<int>(V[0]->nval);
    EXPECT_EQ(alloc_lla_arrays(t), 1);
    return def_matr_size(t);
  }
  // Masks of m = t.m variables from letters.
  uint16_t mask(const std::string& letters) const {
    uint16_t r = 0;
    for (char c : letters) r = static_cast<uint16_t>(r | (1u << (t.m - 1 - (c - 'A'))));
    return r;
  }
  void add(const std::string& letters) {
    t.pending = mask(letters);
    modify_suffconf(t);
  }
  std::string list() const {
    std::string s;
    char buf[16];
    for (int i = 0; i < t.nconf; ++i) {
      if (i) s += ',';
      std::string l = str_conf(t.m, t.conf[i].mask, buf, 10);
      s += l.substr(0, l.find(' '));
    }
    return s;
  }
};

}  // namespace lltest

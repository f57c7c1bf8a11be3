// The association command notes nearly independent and strongly dependent
// pairs in the variables' lists, which makes those variables unsaved.
#include <gtest/gtest.h>

#include <cstring>

#include "database/common5.h"
#include "hypot_fixture.h"
#include "shell/commands.h"

namespace {

using namespace uitest;

constexpr uint16_t kIns = 0x5200;

class AssocCommand : public hyptest::CommandTest {};

TEST_F(AssocCommand, NotedPairsLeaveTheVariablesUnsaved) {
  struct Case {
    const char* what;
    std::vector<int> counts;
    const char* indep;
    const char* dep;
  };
  const Case cases[] = {
      {"independent pair", {10, 20, 20, 40}, "COLV", ""},
      {"perfectly associated pair", {50, 0, 0, 50}, "", "COLV"},
      {"moderate pair", {30, 10, 10, 30}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ActiveVars fresh;
    vars_of_table(fresh, 2, 2, c.counts);
    MET = 17;
    // Mark both variables, accept, leave the results, do not keep the table.
    script({kIns, kIns, kEnter, kEsc, kEsc, ch('n'), kEsc});
    mes_ass();
    EXPECT_STREQ(V[0]->U.Q.indep, c.indep);
    EXPECT_STREQ(V[0]->U.Q.dep, c.dep);
    const bool noted = *c.indep || *c.dep;
    EXPECT_EQ(NEW, noted ? 2 : 0);
    while (NEW > 0) unregist(NEW_NUMBS[0]);
    fe.keys.clear();
  }
}

}  // namespace

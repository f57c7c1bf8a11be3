// Text import up to the database's 32,767 objects in both layouts: the
// count of objects stops there with the message of that limit, the other
// count with "invalid number".
#include <gtest/gtest.h>

#include <string>

#include "db_fixture.h"
#include "interchange/import.h"
#include "shell/commands.h"

namespace {

using namespace uitest;

class ImportLimits : public dbtest::DbTest {
 protected:
  FakeLexicon lex_{{{Lx::invalid_number, "INVALID NUMBER"},
                    {Lx::too_many_objects_for_analysis, "TOO MANY OBJECTS"},
                    {Lx::yes_capital, "Yes"},
                    {Lx::no_capital, "No"}}};
  dbtest::fs::path caller_dir;

  // 32,768 tokens k % 97 + 0.5; records are groups of tokens, so the same
  // file serves both layouts.
  void SetUp() override {
    DbTest::SetUp();
    caller_dir = dbtest::fs::current_path();
    dbtest::fs::current_path(dir);
    std::string text;
    for (int k = 0; k < 32768; ++k) text += std::to_string(k % 97) + ".5\n";
    dbtest::spit(dir / "in.txt", text);
    std::snprintf(PATHIMP, sizeof PATHIMP, "in.txt");
    MET = 45;
  }
  void TearDown() override {
    dbtest::fs::current_path(caller_dir);
    DbTest::TearDown();
  }
  void type(const std::string& s) {
    for (char c : s) fe.keys.push_back(ch(c));
  }
  bool saw(const std::string& text) const {
    std::string spaced;
    for (char c : text) spaced += spaced.empty() ? std::string(1, c) : std::string(" ") + c;
    for (const auto& w : fe.waits)
      if (w.find(text) != std::string::npos || w.find(spaced) != std::string::npos) return true;
    return false;
  }
};

TEST_F(ImportLimits, ObjectsUpToTheDatabaseLimitInBothLayouts) {
  struct Case {
    bool by_objects;  // objects by records, else variables by records
    int records, tokens;
    const char* refusal;  // message of a refused count, "" when imported
  } cases[] = {
      {true, 32767, 1, ""},
      {true, 32768, 1, "TOO MANY OBJECTS"},
      {true, 8001, 1, ""},  // a continuous variable above the old 8,000
      {false, 1, 32767, ""},
      {false, 1, 32768, "TOO MANY OBJECTS"},
      {true, 1, 32768, "INVALID NUMBER"},  // fields per record are no objects
      {false, 32768, 1, "INVALID NUMBER"},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(c.by_objects ? "objects" : "variables") + " by records, " +
                              std::to_string(c.records) + " x " + std::to_string(c.tokens);
    clear_all();
    fe.keys.clear();
    fe.waits.clear();
    script({kEnter});
    if (!c.by_objects) script({kDown});
    script({kEnter});
    type(std::to_string(c.records));
    script({kEnter});
    if (c.records > 32767) {
      script({kEsc});  // asked again: leave
    } else {
      type(std::to_string(c.tokens));
      script({kEnter});
      if (c.tokens > 32767) {
        script({kEsc});  // asked again: leave
      } else {
        script({kEnter});  // the name offered
        type("1");
        script({kEnter, kDown, kDown, kEnter, kEnter, kEnter});  // field 1, continuous, missing text
      }
    }
    import_();
    const int objects = c.by_objects ? c.records : c.tokens;
    // Only the message of the refusal, if any, was shown.
    for (const char* message : {"TOO MANY OBJECTS", "INVALID NUMBER"})
      EXPECT_EQ(saw(message), std::string(c.refusal) == message) << label << ": " << message;
    if (*c.refusal) {
      EXPECT_EQ(NV, 0) << label;
      continue;
    }
    ASSERT_EQ(NV, 1) << label;
    EXPECT_EQ(NO, objects) << label;
    ASSERT_EQ(int(V[0]->nval), objects) << label;
    EXPECT_EQ(V[0]->scale[0], 'c') << label;
    EXPECT_EQ(V[0]->U.C.ptr[objects - 1], (objects - 1) % 97 + 0.5) << label;
  }
}

}  // namespace

// Every allocation of the four exchange commands refused in turn: the
// refusal is reported, the command returns, the variables that were there
// keep their values, and nothing the command allocated survives it.
#include <unistd.h>

#include <string>
#include <vector>

#include "database/varfile.h"
#include "db_fixture.h"
#include "interchange/rsf.h"
#include "interchange/sysfile.h"
#include "shell/commands.h"

using namespace dbtest;
using uitest::ch;
using uitest::kDown;
using uitest::kEnter;

namespace {

class ExchangeRefusal : public DbTest {
 protected:
  uitest::FakeLexicon lex_{{{Lx::no_memory, "NO MEMORY"},
                            {Lx::note_cannot_be_stored, "NO NOTE"},
                            {Lx::yes_capital, "Yes"},
                            {Lx::no_capital, "No"}}};
  fs::path caller_dir;

  // The path field is narrower than a temporary directory's path: the
  // commands are given names relative to the database directory.
  void SetUp() override {
    DbTest::SetUp();
    caller_dir = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(caller_dir);
    DbTest::TearDown();
  }

  // Runs op with the n-th allocation refused, n = 1, 2, ... until a run
  // needs no refusal; check(n) judges each refused run.
  template <class Op, class Check>
  void each_refusal(Op op, Check check) {
    for (long n = 1; n < 400; ++n) {
      fe.keys.clear();
      fe.waits.clear();
      fe.screens.clear();
      const long before = alloc_requests();
      alloc_fail_at(n);
      op();
      const long used = alloc_requests() - before;
      alloc_fail_at(0);
      if (used < n) return;  // nothing was refused: every step is covered
      check(n);
    }
    FAIL() << "too many allocations";
  }

  // The text was on screen in a timed message or at a key wait; short
  // messages are shown letter-spaced.
  bool saw(const std::string& text) const {
    std::string spaced;
    for (char c : text) {
      if (!spaced.empty()) spaced += ' ';
      spaced += c;
    }
    for (const auto& w : fe.waits)
      if (w.find(text) != std::string::npos || w.find(spaced) != std::string::npos) return true;
    for (const auto& s : fe.screens) {
      std::string all(s.size() / 2, ' ');
      for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(s[i * 2]);
      if (all.find(text) != std::string::npos || all.find(spaced) != std::string::npos) return true;
    }
    return false;
  }

  void keys(std::initializer_list<uint16_t> k) { fe.keys.insert(fe.keys.end(), k); }
  void type(const std::string& s) {
    for (char c : s) fe.keys.push_back(ch(c));
  }

  // Files of the directory other than the ones named.
  std::vector<std::string> strays(std::initializer_list<const char*> known) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      bool ok = false;
      for (const char* k : known) ok = ok || n == k;
      if (!ok) out.push_back(n);
    }
    return out;
  }

  // Deletes the variables past the first `keep`.
  static void drop_from(int keep) {
    while (NV > keep) delete_var(NV - 1);
  }

  // A variable set that existed before a command, checked after it.
  void expect_old_set(int n) {
    ASSERT_GE(NV, 2) << n;
    EXPECT_STREQ(V[0]->name, "A") << n;
    EXPECT_STREQ(V[1]->name, "C") << n;
    EXPECT_EQ(V[0]->U.Q.ptr[2], 1) << n;
    EXPECT_EQ(V[1]->U.C.ptr[0], 1.0) << n;
    EXPECT_EQ(NO, 3) << n;
  }

  // The variable imported from "5 6 5" is complete.
  void expect_imported(int at, bool continuous, int n) {
    ASSERT_EQ(NV, at + 1) << n;
    const VARREF* v = V[at];
    EXPECT_EQ(int(v->nval), 3) << n;
    EXPECT_EQ(NO, 3) << n;
    if (continuous) {
      ASSERT_NE(v->U.C.ptr, nullptr) << n;
      EXPECT_EQ(v->U.C.ptr[1], 6.0) << n;
      EXPECT_NEAR(v->U.C.mean, 16.0 / 3, 1e-9) << n;
    } else {
      ASSERT_EQ(v->U.Q.grd, 2) << n;
      EXPECT_EQ(v->U.Q.z[1], 6) << n;
      EXPECT_EQ(v->U.Q.ptr[2], 0) << n;
    }
  }

  // The three variables read from the system file are complete.
  void expect_read(int at, int n) {
    ASSERT_EQ(NV, at + 3) << n;
    EXPECT_STREQ(V[at]->name, "X") << n;
    EXPECT_EQ(V[at]->nmis, 1) << n;
    EXPECT_EQ(V[at]->U.C.ptr[2], DMISVAL) << n;
    EXPECT_EQ(V[at + 1]->U.C.ptr[2], 6.0) << n;
    EXPECT_STREQ(V[at + 2]->name, "S") << n;
    ASSERT_EQ(V[at + 2]->U.Q.grd, 2) << n;
    EXPECT_STREQ(V[at + 2]->U.Q.cnm + 13, "blue") << n;
    EXPECT_EQ(V[at + 2]->U.Q.ptr[2], 0) << n;
    EXPECT_EQ(NO, 3) << n;
  }

  void add_old_set() {
    add_cat("A", {1, 2}, {0, 1, 1});
    add_con("C", {1, DMISVAL, 3});
  }
};

TEST_F(ExchangeRefusal, TextImport) {
  spit(dir / "in.txt", "5\n6\n5\n");
  std::snprintf(PATHIMP, sizeof PATHIMP, "in.txt");
  struct Case {
    const char* what;
    bool old_set;
    int kind_downs;  // 0 nominal, 2 continuous
  } cases[] = {{"nominal, empty set", false, 0},
               {"continuous, empty set", false, 2},
               {"nominal beside variables", true, 0}};
  for (const auto& c : cases) {
    clear_all();
    if (c.old_set) add_old_set();
    const int nold = NV;
    const long live = alloc_live_blocks();
    MET = 45;
    each_refusal(
        [&] {
          keys({kEnter, kEnter});  // the path, objects by records
          type("3");
          keys({kEnter});
          type("1");
          keys({kEnter, kEnter});  // one field; the name offered
          type("1");
          keys({kEnter});
          for (int i = 0; i < c.kind_downs; ++i) keys({kDown});
          keys({kEnter, kEnter, kEnter, kEnter});  // kind, missing text, note, names
          import_();
        },
        [&](long n) {
          // A refusal that loses nothing (giving back unused room) may
          // pass unsaid; any other is reported.
          const bool said = saw("NO MEMORY") || saw("NO NOTE");
          if (NV == nold) EXPECT_TRUE(said) << c.what << " refusal " << n;
          else expect_imported(nold, c.kind_downs == 2, int(n));
          if (c.old_set) expect_old_set(int(n));
          drop_from(nold);
          EXPECT_EQ(alloc_live_blocks(), live) << c.what << " refusal " << n;
        });
    // The run with nothing refused made the variable.
    expect_imported(nold, c.kind_downs == 2, 0);
    drop_from(nold);
    EXPECT_EQ(alloc_live_blocks(), live) << c.what;
  }
}

TEST_F(ExchangeRefusal, TextExport) {
  add_old_set();
  ASSERT_GT(fstore("A", 1), 0);
  ASSERT_GT(fstore("C", 1), 0);
  const fs::path out = dir / "out.txt";
  for (int mode : {0, 1}) {
    clear_all();
    EACHREAD = mode;
    ASSERT_EQ(load_var("A"), 1);
    ASSERT_EQ(load_var("C"), 1);
    const long live = alloc_live_blocks();
    std::snprintf(PATHIMP, sizeof PATHIMP, "%s", out.filename().c_str());
    MET = 9;
    each_refusal(
        [&] {
          fs::remove(out);
          keys({ch('+'), kEnter, kEnter, kEnter});  // all variables, the path, codes
          export_();
        },
        [&](long n) {
          EXPECT_TRUE(saw("NO MEMORY")) << "mode " << mode << " refusal " << n;
          EXPECT_FALSE(fs::exists(out)) << "mode " << mode << " refusal " << n;
          EXPECT_EQ(NV, 2) << n;
          EXPECT_EQ(alloc_live_blocks(), live) << "mode " << mode << " refusal " << n;
        });
    // In the data-on-disk mode only the refusals of the value arrays are
    // judged here; the written file is checked in memory mode.
    if (mode == 0) {
      EXPECT_EQ(slurp(out), "    1     1.0000 \n    2  -777.7770 \n    2     3.0000 \n");
    }
    EXPECT_TRUE(strays({"CAT.CAT", "A.TVD", "C.TVD", "out.txt"}).empty()) << "mode " << mode;
  }
}

TEST_F(ExchangeRefusal, SystemFileWrite) {
  add_old_set();
  const fs::path out = dir / "out.sys";
  const long live = alloc_live_blocks();
  std::snprintf(PATHIMP, sizeof PATHIMP, "%s", out.filename().c_str());
  MET = 10;
  each_refusal(
      [&] {
        fs::remove(out);
        keys({ch('+'), kEnter, kEnter});  // all variables, the path
        wrt_sys();
      },
      [&](long n) {
        EXPECT_TRUE(saw("NO MEMORY")) << "refusal " << n;
        EXPECT_FALSE(fs::exists(out)) << "refusal " << n;
        expect_old_set(int(n));
        EXPECT_EQ(alloc_live_blocks(), live) << "refusal " << n;
      });
  const std::string bytes = slurp(out);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes[0], 'K');
  EXPECT_TRUE(strays({"out.sys"}).empty());
}

TEST_F(ExchangeRefusal, SystemFileRead) {
  // Two numeric variables and a string one, three cases.
  std::string file;
  sys_encode_header({"X", "Y"}, {"S"}, file);
  const double xs[3] = {1, 2, kSysMissing}, ys[3] = {4, 5, 6};
  const char* ss[3] = {"red", "blue", "red"};
  std::vector<unsigned char> payload(sys_case_payload(2, 1, 2));
  for (int o = 0; o < 3; ++o) {
    sys_put_double(payload.data(), 0, xs[o]);
    sys_put_double(payload.data(), 1, ys[o]);
    std::memset(payload.data() + 16, ' ', 12);
    std::memcpy(payload.data() + 16, ss[o], std::strlen(ss[o]));
    sys_encode_case(payload.data(), 2, 1, file);
  }
  spit(dir / "in.sys", file);
  std::snprintf(PATHIMP, sizeof PATHIMP, "in.sys");
  for (bool old_set : {false, true}) {
    clear_all();
    if (old_set) add_old_set();
    const int nold = NV;
    const long live = alloc_live_blocks();
    MET = 48;
    each_refusal(
        [&] {
          keys({kEnter, ch('+'), kEnter});  // the path, every variable
          read_sys();
        },
        [&](long n) {
          const bool said = saw("NO MEMORY") || saw("NO NOTE");
          if (NV == nold) EXPECT_TRUE(said) << "refusal " << n;
          else expect_read(nold, int(n));
          if (old_set) expect_old_set(int(n));
          drop_from(nold);
          EXPECT_EQ(alloc_live_blocks(), live) << "refusal " << n;
        });
    expect_read(nold, 0);
    drop_from(nold);
    EXPECT_EQ(alloc_live_blocks(), live);
  }
}

}  // namespace

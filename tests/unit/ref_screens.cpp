// The information screens: the category table, scrolling limits, the F3
// object browser, IND1 blocking, and warning boxes that fit the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/globals.h"
#include "database/ref.h"
#include "platform/frontend.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/globals.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace {

// Returns screen row r, counted from 1, as plain text. A row takes 160 bytes, a character byte
// followed by its attribute byte, so column c is at offset c * 2 and the attributes are skipped.
// Trailing blanks are cut; on a blank row the search gives npos, which wraps to 0 when 1 is added,
// so the result is empty.
std::string row(int r) {
  std::string s;
  for (int c = 0; c < 80; ++c) s += char(pc::text_page()[(r - 1) * 160 + c * 2]);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Feeds a fixed list of keys and photographs the screen at each blocking wait, before the key is
// pushed. So screens[i] shows what stood there when keys[i] was asked for, and the last entry
// shows the effect of the keys before the final one.
class Script : public pc::FrontEnd {
 public:
  explicit Script(std::vector<uint16_t> k) : keys(std::move(k)) {}
  std::vector<uint16_t> keys;
  size_t next = 0;
  std::vector<std::vector<std::string>> screens;
  void present() override {}
  void poll_input() override {}
  bool wait_input(int timeout_ms) override {
    if (timeout_ms >= 0) return false;  // timed messages go at once
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(row(r));
    screens.push_back(rows);
    // Once the list is used up Esc is sent on every further wait, so a screen that asks for more
    // keys is not left without input.
    pc::push_key(next < keys.size() ? keys[next++] : 0x011B);
    return true;
  }
};

// Builds a nominal variable on the heap with categories cat1, cat2 and so on. The data hold one
// category index per object, counted from 0, or IMISVAL for a missing value. The result must go to
// release(), either directly or through V and NV in TearDown.
VARREF* category(const char* name, std::vector<double> freq, int nval, int nmis, std::vector<int> data) {
  auto* v = static_cast<VARREF*>(_calloc(1, sizeof(VARREF), "test", __LINE__));
  std::snprintf(v->name, sizeof v->name, "%s", name);
  std::strcpy(v->scale, "nom");
  v->nval = unsigned(nval);
  v->nmis = nmis;
  int k = int(freq.size());
  v->U.Q.grd = k;
  v->U.Q.freq = static_cast<double*>(_calloc(size_t(k), sizeof(double), "test", __LINE__));
  v->U.Q.z = static_cast<int*>(_calloc(size_t(k), sizeof(int), "test", __LINE__));
  // Each name has a slot of 13 bytes. At most 12 are copied below, so the zeroed last byte ends
  // even a name that was cut.
  v->U.Q.cnm = static_cast<char*>(_calloc(size_t(k), 13, "test", __LINE__));
  for (int i = 0; i < k; ++i) {
    v->U.Q.freq[i] = freq[size_t(i)];
    v->U.Q.z[i] = i;
    const std::string name = "cat" + std::to_string(i + 1);
    std::memcpy(v->U.Q.cnm + 13 * i, name.c_str(), std::min<size_t>(name.size() + 1, 12));
  }
  // The extra element keeps the request above zero bytes when a test passes no data.
  v->U.Q.ptr = static_cast<int*>(_calloc(data.size() + 1, sizeof(int), "test", __LINE__));
  for (size_t o = 0; o < data.size(); ++o) v->U.Q.ptr[o] = data[o];
  return v;
}

// The arrays go first because their pointers live in the struct that is freed last.
void release(VARREF* v) {
  _free(v->U.Q.freq, "test", 0);
  _free(v->U.Q.z, "test", 0);
  _free(v->U.Q.cnm, "test", 0);
  _free(v->U.Q.ptr, "test", 0);
  _free(v, "test", 0);
}

class RefScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // All three screen pointers are set to the page that row() reads, so drawing through them
    // shows up in the snapshots.
    SCR = SCR1 = SCR2 = pc::text_page();
    pc::clear_keys();
    NV = 0;
    NO = 0;
  }
  // The Script objects are locals of the test bodies and are gone by now, so the front end is
  // detached first. NV decides how many variables are released: a test that releases V[0] itself
  // must set NV to 0, or it would be freed twice.
  void TearDown() override {
    pc::set_frontend(nullptr);
    for (int i = 0; i < NV; ++i) release(V[i]);
    NV = 0;
    IND1 = 0;
  }
};

TEST_F(RefScreens, CategoryCountsComeFromFrequencies) {
  V[0] = category("sex", {0.5, 0.25, 0.25}, 10, 2, {});
  NV = 1;
  Script fe({0x1C0D});
  pc::set_frontend(&fe);
  EXPECT_EQ(ref("sex"), 1);
  ASSERT_FALSE(fe.screens.empty());
  const auto& s = fe.screens[0];
  EXPECT_NE(s[17].find("cat1 -----------      4"), std::string::npos) << s[17];
  EXPECT_NE(s[18].find("cat2 -----------      2"), std::string::npos) << s[18];
  EXPECT_NE(s[19].find("cat3 -----------      2"), std::string::npos) << s[19];
}

// A dependence list as long as its field holds stops at column 80: it does
// not wrap over the label of the next row.
TEST_F(RefScreens, LongDependenceListsStopAtTheScreenEdge) {
  V[0] = category("sex", {0.5, 0.25, 0.25}, 10, 2, {});
  NV = 1;
  // Twelve characters are added at a time, up to 84, then cut to 80.
  std::string list;
  while (list.size() < 80) list += "AGE, CLASS, ";
  list.resize(80);
  std::snprintf(V[0]->U.Q.dep, sizeof V[0]->U.Q.dep, "%s", list.c_str());
  std::snprintf(V[0]->U.Q.indep, sizeof V[0]->U.Q.indep, "%s", list.c_str());
  Script fe({0x1C0D});
  pc::set_frontend(&fe);
  EXPECT_EQ(ref("sex"), 1);
  ASSERT_FALSE(fe.screens.empty());
  const auto& s = fe.screens[0];
  // The list starts in column 30, which leaves 80 - 29 = 51 characters on the row. The 51st is the
  // E of AGE and not a blank, so the trimming in row() does not shorten the text compared.
  EXPECT_EQ(s[12].substr(29), list.substr(0, 51)) << s[12];
  EXPECT_EQ(s[13].substr(29), list.substr(0, 51)) << s[13];
  // Nothing wrapped onto the start of the next rows (where the labels are).
  EXPECT_EQ(s[13].substr(0, 29).find_first_not_of(' '), std::string::npos) << s[13];
  EXPECT_EQ(s[14].find_first_not_of(' '), std::string::npos) << s[14];
}

// The table shows seven categories at once. With 10 of them the top row can go no further than 10
// - 7 + 1 = 4, so the second PgDn ends at cat4.
TEST_F(RefScreens, ScrollingStaysWithinTheTable) {
  struct Case { int cats; std::vector<uint16_t> keys; const char* first_row; } cases[] = {
      {3, {0x5100 /*PgDn*/}, "cat1"},             // fewer than 7: nothing to scroll
      {10, {0x5100, 0x5100}, "cat4"},             // last 7 shown
      {10, {0x5100, 0x4900 /*PgUp*/}, "cat1"},
      {10, {0x4800 /*Up*/}, "cat1"},
  };
  for (const auto& c : cases) {
    V[0] = category("x", std::vector<double>(size_t(c.cats), 1.0 / c.cats), c.cats, 0, {});
    NV = 1;
    std::vector<uint16_t> keys = c.keys;
    keys.push_back(0x1C0D);
    Script fe(keys);
    pc::set_frontend(&fe);
    EXPECT_EQ(ref("x"), 1);
    // One snapshot per key means that the closing Enter really ended the screen and no filler Esc
    // was needed.
    ASSERT_EQ(fe.screens.size(), keys.size());
    EXPECT_NE(fe.screens.back()[17].find(c.first_row), std::string::npos) << c.cats << ": " << fe.screens.back()[17];
    pc::set_frontend(nullptr);
    // Each case builds its own V[0], so it is released here and NV cleared to keep TearDown from
    // freeing it again.
    release(V[0]);
    NV = 0;
  }
}

TEST_F(RefScreens, ExitsRestoreTheScreenAndSayHowTheyLeft) {
  V[0] = category("x", {1.0}, 4, 0, {});
  NV = 1;
  struct Case { uint16_t key; int rc; int ind4; } cases[] = {{0x1C0D, 1, 0}, {0x011B, 0, 1}, {0x4400, 0, 0}};
  for (const auto& c : cases) {
    // 4000 bytes are 25 rows of 80 cells with their attributes. A fill that no blank screen has
    // makes any cell that is not put back visible in the comparison.
    std::memset(pc::text_page(), 'q', 4000);
    std::string before(reinterpret_cast<char*>(pc::text_page()), 4000);
    // The Esc case leaves IND4 at 1, while the case after it expects 0.
    IND4 = 0;
    Script fe({c.key});
    pc::set_frontend(&fe);
    EXPECT_EQ(ref("x"), c.rc);
    EXPECT_EQ(IND4, c.ind4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pc::text_page()), 4000), before);
    pc::set_frontend(nullptr);
  }
}

// With IND1 set both calls return 1 at once and draw nothing, which the untouched fill on row 10
// shows.
TEST_F(RefScreens, InformationScreensDoNotNest) {
  IND1 = 1;
  std::memset(pc::text_page(), 'q', 4000);
  EXPECT_EQ(f2(), 1);
  EXPECT_EQ(oref(), 1);
  EXPECT_EQ(row(10), std::string(80, 'q'));
}

// The text is wider than the 80 columns, and the page must be the same before and after the call.
TEST_F(RefScreens, LongWarningsFitTheScreen) {
  std::memset(pc::text_page(), 'q', 4000);
  std::string before(reinterpret_cast<char*>(pc::text_page()), 4000);
  ref_warn(std::string(200, 'w').c_str(), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pc::text_page()), 4000), before);
}

TEST_F(RefScreens, ObjectBrowserRefusesBadNumbersOnTheSameRow) {
  uitest::FakeLexicon lexicon({{Lx::missing, "missing"}});
  // Object 1 is in cat1, object 2 is missing and object 3 is in cat2; the expected rows below
  // follow from this.
  V[0] = category("x", {0.5, 0.5}, 3, 1, {0, IMISVAL, 1});
  NV = 1;
  NO = 3;
  // Turns a typed number into key codes with an empty scan byte and ends it with Enter.
  auto digits = [](const char* s) {
    std::vector<uint16_t> k;
    for (; *s; ++s) k.push_back(uint16_t(*s));
    k.push_back(0x1C0D);
    return k;
  };
  struct Case {
    std::vector<const char*> typed;
    uint16_t last;  // the key that leaves
    int rc;
    const char* row6;  // number and value shown on the first row
    const char* row7;
  } cases[] = {
      // 0 and 4 are outside 1..NO, 99999 above 32767, 123456 cut at five
      // digits: each is typed again on the same row.
      {{"0", "4", "2", "3"}, 0x011B, 1, "2      missing", "3      cat2"},
      {{"99999", "123456", "1"}, 0x4400, 0, "1      cat1", ""},
      {{"1\b3"}, 0x011B, 1, "3      cat2", ""},
  };
  for (const auto& c : cases) {
    std::vector<uint16_t> keys;
    for (const char* t : c.typed) {
      auto k = digits(t);  // "\b" is Backspace
      keys.insert(keys.end(), k.begin(), k.end());
    }
    keys.push_back(c.last);
    std::memset(pc::text_page(), 'q', 4000);
    std::string before(reinterpret_cast<char*>(pc::text_page()), 4000);
    // Nonzero values let the check after the call see that leaving with result 0 cleared both.
    CL = CH = 7;
    Script fe(keys);
    pc::set_frontend(&fe);
    EXPECT_EQ(oref(), c.rc) << c.typed[0];
    ASSERT_FALSE(fe.screens.empty());
    // The last snapshot was taken when the leaving key was asked for, so it holds every accepted
    // row.
    const auto& s = fe.screens.back();
    // The browser of one variable: the number from column 31, the value from 38.
    auto field = [](const std::string& r) { return r.size() > 30 ? r.substr(30) : std::string(); };
    // Bytes above 127, such as line-drawing characters, become blanks and are trimmed with the
    // rest. The cast is needed because char may be signed and would then never exceed 127.
    auto strip = [](std::string r) {
      for (auto& ch : r)
        if (static_cast<unsigned char>(ch) > 127) ch = ' ';
      return r.substr(0, r.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(strip(field(s[5])), c.row6) << c.typed[0];
    EXPECT_EQ(strip(field(s[6])), c.row7) << c.typed[0];
    EXPECT_EQ(IND1, 0);
    if (c.rc == 0) {
      EXPECT_EQ(CL + CH, 0);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pc::text_page()), 4000), before);
    pc::set_frontend(nullptr);
  }
}

}  // namespace

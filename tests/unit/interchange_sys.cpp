// The SPSS/PC+ system file layout: name fields, segment markers, a
// hand-built file with split segments, and refusal of damaged headers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "database/common5.h"
#include "db_fixture.h"
#include "interchange/sysfile.h"
#include "shell/commands.h"
#include "interchange/read_tab.h"
#include "support/exchange_fixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first: 30 is stored as 1E 00. Bits above the sixteenth are dropped.
void put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
// Appends the bare characters, with no length or terminator; callers add the record markers
// themselves.
void put_text(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
// Copies the eight bytes in the host's own order.
void put_double(Bytes& b, double d) {
  unsigned char raw[8];
  std::memcpy(raw, &d, 8);
  b.insert(b.end(), raw, raw + 8);
}

// Header of a file with the given name fields, written out by hand.
Bytes hand_header(const std::vector<std::string>& fields, unsigned ntype = 2) {
  // Each record carries its length in a byte before and after it. The signature record ends at
  // byte 9, two comment records of 74 bytes follow, then the 8-byte dictionary record at 157, then
  // 14 bytes per name from 165 on.
  Bytes b;
  b.push_back('K');
  b.push_back(6);
  put16(b, 30);
  put16(b, 0);
  put16(b, 0);
  b.push_back(6);
  std::string first = "Data exported from TAVO";
  // The text must fill the 72 bytes that its two markers announce.
  first.resize(72, ' ');
  b.push_back(72);
  put_text(b, first);
  b.push_back(72);
  b.push_back(72);
  // The row of dollar signs marks the last comment record; without it a reader would take the
  // dictionary for another comment.
  put_text(b, std::string(72, '$'));
  b.push_back(72);
  b.push_back(6);
  // The variable count comes first and ntype third, four bytes later; DamagedHeadersAreRefused
  // patches them at these offsets.
  put16(b, unsigned(fields.size()));
  put16(b, 1);
  put16(b, ntype);
  b.push_back(6);
  for (const auto& f : fields) {
    b.push_back(12);
    put_text(b, f);
    b.push_back(12);
  }
  return b;
}

// "S1" as a string gives six blanks, "S1", "$" and three blanks, 12 characters in all. The name
// may have at most 8 characters, since 8 - name.size() is unsigned and would wrap.
std::string field(const std::string& name, bool str) {
  std::string f = std::string(8 - name.size(), ' ') + name + (str ? "$" : " ") + "   ";
  return f;
}

TEST(SysNameField, RightAlignedUpperCaseWithStringMark) {
  struct Case { const char* name; bool str; const char* field; } cases[] = {
      {"age", false, "     AGE    "},
      {"sex", true, "     SEX$   "},
      {"longname", false, "LONGNAME    "},
      {"x", true, "       X$   "},
  };
  for (const auto& c : cases) {
    unsigned char f[12];
    sys_name_field(c.name, c.str, f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(f), 12), c.field) << c.name;
    // The expected name is cut out of the field itself: for "age" it starts at 8 - 3 = 5 and gives
    // "AGE", without padding or string mark.
    EXPECT_EQ(sys_field_name(f), std::string(c.field).substr(8 - std::strlen(c.name), std::strlen(c.name))) << c.name;
  }
}

// Builds the expected bytes from a table of segments, compares them with the encoder's output and
// decodes them again. In the row with 16 numerics and 1 string, 140 bytes follow a start marker of
// 129 without a split, and the end marker is 140 - 128 = 12.
TEST(SysCase, MarkersFollowTheSegmentRules) {
  struct Case {
    int nd, nk;
    std::vector<std::pair<int, int>> segments;  // start marker, bytes
    int end_marker;
  } cases[] = {
      {3, 2, {{48, 48}}, 48},                  // one segment
      {20, 0, {{129, 128}, {32, 32}}, 32},     // split after the 16th value
      {16, 0, {{128, 128}}, 128},              // no split after the last value
      {16, 1, {{129, 140}}, 12},               // no split after the last numeric value
      {2, 20, {{129, 128}, {129, 128}}, 128},  // no empty segment after the last byte
  };
  for (const auto& c : cases) {
    size_t payload = sys_case_payload(c.nd, c.nk, 2);
    std::vector<unsigned char> data(payload);
    // Since 7 is odd, the pattern repeats only after 256 bytes, the largest payload here, so a
    // byte that is moved, lost or doubled shows up in the comparison.
    for (size_t i = 0; i < payload; ++i) data[i] = static_cast<unsigned char>(i * 7 + 1);
    std::string out;
    sys_encode_case(data.data(), c.nd, c.nk, out);
    std::string expect;
    size_t at = 0;
    for (size_t s = 0; s < c.segments.size(); ++s) {
      // At a split two markers meet: 129 closes the segment before, then the next one's own start
      // marker follows.
      if (s > 0) expect += char(129);
      expect += char(c.segments[s].first);
      expect.append(reinterpret_cast<const char*>(data.data()) + at, size_t(c.segments[s].second));
      at += size_t(c.segments[s].second);
    }
    expect += char(c.end_marker);
    // Checks the table row itself: its segment lengths must add up to the payload.
    EXPECT_EQ(at, payload) << c.nd << "+" << c.nk;
    EXPECT_EQ(out, expect) << c.nd << "+" << c.nk;
    // The size computed from the counts alone must agree with what the encoder really wrote.
    EXPECT_EQ(out.size(), sys_case_bytes(c.nd, c.nk, 2));
    std::vector<unsigned char> back(payload);
    size_t pos = 0;
    ASSERT_TRUE(sys_decode_case(reinterpret_cast<const unsigned char*>(out.data()), out.size(), pos,
                                c.nd, c.nk, 2, back.data()));
    // The decoder must also consume the end marker, or the next case would start one byte early.
    EXPECT_EQ(pos, out.size());
    EXPECT_EQ(back, data);
  }
}

// 17 numeric and 11 string variables: a 268-byte case in three segments.
struct HandFile {
  // Complete file image: header and two cases.
  Bytes bytes;
  std::vector<std::string> numeric, strings;
  std::vector<std::vector<double>> values;     // per case
  std::vector<std::vector<std::string>> texts;  // per case, 12 characters
};

// Puts the file together without the sys_ encoders, so the reader and the writer are each checked
// against bytes that neither of them produced. The values and texts are returned beside the bytes
// for comparison.
HandFile hand_file() {
  HandFile h;
  std::vector<std::string> fields;
  for (int i = 1; i <= 17; ++i) {
    h.numeric.push_back("N" + std::to_string(i));
    fields.push_back(field(h.numeric.back(), false));
  }
  for (int i = 1; i <= 11; ++i) {
    h.strings.push_back("S" + std::to_string(i));
    fields.push_back(field(h.strings.back(), true));
  }
  h.bytes = hand_header(fields);
  for (int c = 0; c < 2; ++c) {
    std::vector<double> v;
    std::vector<std::string> t;
    // The sixth number of the second case is missing. The others, such as 100 + 2 + 0.25 = 102.25,
    // are exact in binary, so tests can compare with ==.
    for (int i = 0; i < 17; ++i) v.push_back(i == 5 && c == 1 ? kSysMissing : c * 100 + i + 0.25);
    for (int i = 0; i < 11; ++i) {
      // The fourth string of the first case is empty and becomes 12 blanks; the others run through
      // cat0 to cat3 and repeat.
      std::string s = i == 3 && c == 0 ? "" : "cat" + std::to_string((i + c) % 4);
      s.resize(12, ' ');
      t.push_back(s);
    }
    // start 129, 16 doubles, split 129/129, the 17th double and 120 string
    // bytes, split 129/12, the last 12 string bytes, end 12.
    Bytes payload;
    for (double d : v) put_double(payload, d);
    for (const auto& s : t) put_text(payload, s);
    h.bytes.push_back(129);
    h.bytes.insert(h.bytes.end(), payload.begin(), payload.begin() + 128);
    h.bytes.push_back(129);
    h.bytes.push_back(129);
    // Bytes 128 to 255 hold the 17th double, 8 bytes, and ten strings, 120 bytes, which leaves the
    // 11th string for the last segment.
    h.bytes.insert(h.bytes.end(), payload.begin() + 128, payload.begin() + 256);
    h.bytes.push_back(129);
    h.bytes.push_back(12);
    h.bytes.insert(h.bytes.end(), payload.begin() + 256, payload.end());
    h.bytes.push_back(12);
    h.values.push_back(v);
    h.texts.push_back(t);
  }
  return h;
}

// Reads the header, then both cases with one moving position, and compares every number and text
// with the lists kept by hand_file.
TEST(SysFile, HandBuiltFileWithSplitSegmentsIsRead) {
  HandFile h = hand_file();
  SysHeader hdr;
  ASSERT_EQ(sys_read_header(h.bytes.data(), h.bytes.size(), hdr), kSysOk);
  EXPECT_EQ(hdr.nv, 28);
  EXPECT_EQ(hdr.nd, 17);
  EXPECT_EQ(hdr.nk, 11);
  EXPECT_EQ(hdr.ntype, 2);
  // Numeric variables come first, so index 16 is the last of them and 17 the first string. The
  // names come back without padding and without the "$".
  EXPECT_EQ(hdr.vars[16].name, "N17");
  EXPECT_TRUE(hdr.vars[17].is_string);
  EXPECT_EQ(hdr.vars[17].name, "S1");
  size_t pos = hdr.data_start;
  std::vector<unsigned char> payload(sys_case_payload(17, 11, 2));
  for (int c = 0; c < 2; ++c) {
    ASSERT_TRUE(sys_decode_case(h.bytes.data(), h.bytes.size(), pos, 17, 11, 2, payload.data()));
    for (int i = 0; i < 17; ++i) EXPECT_EQ(sys_numeric(payload.data(), i, 2), h.values[size_t(c)][size_t(i)]);
    for (int i = 0; i < 11; ++i)
      EXPECT_EQ(std::string(reinterpret_cast<char*>(payload.data()) + 136 + 12 * i, 12), h.texts[size_t(c)][size_t(i)]);
  }
  EXPECT_EQ(pos, h.bytes.size());
  // The payload still holds the second case, the one whose sixth number is missing.
  EXPECT_TRUE(sys_is_missing(sys_numeric(payload.data(), 5, 2), 2));
}

// A match needs the writer to use the same comment text, name fields and segment splits as
// hand_header and hand_file.
TEST(SysFile, WriterProducesTheHandBuiltFileByteForByte) {
  HandFile h = hand_file();
  std::string out;
  sys_encode_header(h.numeric, h.strings, out);
  std::vector<unsigned char> payload(sys_case_payload(17, 11, 2));
  for (size_t c = 0; c < 2; ++c) {
    for (int i = 0; i < 17; ++i) sys_put_double(payload.data(), i, h.values[c][size_t(i)]);
    // The strings start at 17 * 8 = 136.
    for (int i = 0; i < 11; ++i) std::memcpy(payload.data() + 136 + 12 * i, h.texts[c][size_t(i)].data(), 12);
    sys_encode_case(payload.data(), 17, 11, out);
  }
  // A wrong length stops the test here, before the byte comparison.
  ASSERT_EQ(out.size(), h.bytes.size());
  EXPECT_EQ(Bytes(out.begin(), out.end()), h.bytes);
}

// Starts from the good hand-built file and spoils one thing at a time, so each status can be
// traced to a single change.
TEST(SysFile, DamagedHeadersAreRefused) {
  HandFile h = hand_file();
  SysHeader hdr;
  Bytes bad = h.bytes;
  bad[0] = 'L';
  EXPECT_EQ(sys_read_header(bad.data(), bad.size(), hdr), kSysBadSignature);
  // Cut inside the comments, the dictionary and the name records.
  for (size_t cut : {size_t(0), size_t(5), size_t(40), size_t(160), size_t(170), size_t(200)})
    EXPECT_EQ(sys_read_header(h.bytes.data(), cut, hdr), kSysShort) << cut;
  // nv and ntype sit after two comment records (9 + 148 bytes) and a marker.
  size_t dict = 9 + 148 + 1;
  // 28 is the file's true variable count, so in the last two rows ntype alone is wrong. 257 has a
  // low byte of 1 and would look valid if the high byte were ignored.
  struct { unsigned nv, ntype; } counts[] = {{0, 2}, {257, 2}, {28, 0}, {28, 3}};
  for (auto c : counts) {
    Bytes b = h.bytes;
    b[dict] = c.nv & 0xFF;
    b[dict + 1] = (c.nv >> 8) & 0xFF;
    b[dict + 4] = c.ntype & 0xFF;
    b[dict + 5] = 0;
    EXPECT_EQ(sys_read_header(b.data(), b.size(), hdr), kSysBadCounts) << c.nv << " " << c.ntype;
  }
  // A comment record that never ends with "$" runs into the end of the file.
  Bytes nodollar = h.bytes;
  // The second comment record starts at 9 + 74, and one more byte skips its length marker, so this
  // replaces its first "$".
  nodollar[9 + 74 + 1] = 'x';
  // Keeps both comment records whole plus 20 bytes, too few for a further 74-byte record.
  nodollar.resize(9 + 74 * 2 + 20);
  EXPECT_EQ(sys_read_header(nodollar.data(), nodollar.size(), hdr), kSysShort);
}

TEST(SysFile, CaseCutShortIsNotRead) {
  HandFile h = hand_file();
  SysHeader hdr;
  ASSERT_EQ(sys_read_header(h.bytes.data(), h.bytes.size(), hdr), kSysOk);
  std::vector<unsigned char> payload(sys_case_payload(17, 11, 2));
  size_t pos = hdr.data_start;
  // The last five bytes are the end marker and four characters of the last string, so the first
  // case stays whole.
  size_t cut = h.bytes.size() - 5;  // inside the second case
  ASSERT_TRUE(sys_decode_case(h.bytes.data(), cut, pos, 17, 11, 2, payload.data()));
  // pos was moved by the first call, so this one begins at the second case and meets the end of
  // the data.
  EXPECT_FALSE(sys_decode_case(h.bytes.data(), cut, pos, 17, 11, 2, payload.data()));
}

// The header has 14 comment records but 10 are kept; the reader has to walk past the rest to find
// the dictionary.
TEST(SysFile, ExtraCommentRecordsAreSkipped) {
  Bytes b = {'K', 6, 30, 0, 0, 0, 0, 0, 6};
  for (int i = 0; i < 14; ++i) {
    b.push_back(72);
    // The last of the 14 records alone is made of "$", so the comments must not end earlier.
    put_text(b, std::string(72, i == 13 ? '$' : 'c'));
    b.push_back(72);
  }
  b.push_back(6);
  // One variable, and an ntype of 1 in the third number.
  put16(b, 1);
  put16(b, 1);
  put16(b, 1);
  b.push_back(6);
  b.push_back(12);
  put_text(b, field("W", false));
  b.push_back(12);
  SysHeader hdr;
  ASSERT_EQ(sys_read_header(b.data(), b.size(), hdr), kSysOk);
  EXPECT_EQ(hdr.comments.size(), 10u);
  EXPECT_EQ(hdr.vars[0].name, "W");
  // No case follows, so the data would start just where the header ends.
  EXPECT_EQ(hdr.data_start, b.size());
  // With ntype 1 the missing value must still be recognised after it was rounded to a float and
  // widened back.
  EXPECT_TRUE(sys_is_missing(double(float(kSysMissing)), 1));
}

// read_sys over small files written into the database directory.
class SysRead : public dbtest::DbTest {
 protected:
  // Gives the messages known texts, which warned() then looks for.
  uitest::FakeLexicon lex_{{{Lx::too_many_categories, "TOO MANY VALUES"},
                            {Lx::name_is_already_used, "NAME CHANGED"}}};
  dbtest::fs::path caller_dir;

  // The path field is narrower than a temporary directory's path: the
  // file is named relative to the database directory.
  void SetUp() override {
    // The base set-up comes before the first use of dir.
    DbTest::SetUp();
    caller_dir = dbtest::fs::current_path();
    dbtest::fs::current_path(dir);
    std::snprintf(PATHIMP, sizeof PATHIMP, "in.sys");
    MET = 48;
  }
  void TearDown() override {
    // Leaves dir before the base class tears down, so the process no longer sits in the directory
    // by then.
    dbtest::fs::current_path(caller_dir);
    DbTest::TearDown();
  }

  // Writes in.sys: numeric variables `num`, string variables `str`; each
  // case's values come from the callbacks.
  void write_file(const std::vector<std::string>& num, const std::vector<std::string>& str, int cases,
                  double (*value)(int var, int obj), std::string (*text)(int var, int obj)) {
    // value and text are plain function pointers, so tests can pass only lambdas without captures.
    std::string out;
    sys_encode_header(num, str, out);
    const int nd = int(num.size()), nk = int(str.size());
    std::vector<unsigned char> payload(sys_case_payload(nd, nk, 2));
    for (int o = 0; o < cases; ++o) {
      for (int i = 0; i < nd; ++i) sys_put_double(payload.data(), i, value(i, o));
      for (int i = 0; i < nk; ++i) {
        unsigned char* s = payload.data() + nd * 8 + 12 * i;
        // The payload is reused from case to case; without the blanks a short text would keep the
        // tail of a longer one before it.
        std::memset(s, ' ', 12);
        std::string t = text(i, o);
        std::memcpy(s, t.data(), std::min<size_t>(t.size(), 12));
      }
      sys_encode_case(payload.data(), nd, nk, out);
    }
    dbtest::spit(dir / "in.sys", out);
  }

  // Reads every variable of in.sys.
  void read_all() {
    // The keys are queued before read_sys runs: Enter for the path, "+" for all lines, Enter to go
    // on.
    script({uitest::kEnter, uitest::ch('+'), uitest::kEnter});
    read_sys();
  }

  bool warned(const std::string& text) const {
    // Also builds the letter-spaced form, "N A M E" for "NAME", and accepts either one anywhere in
    // a recorded wait text.
    std::string spaced;
    for (char c : text) spaced += spaced.empty() ? std::string(1, c) : std::string(" ") + c;
    for (const auto& w : fe.waits)
      if (w.find(text) != std::string::npos || w.find(spaced) != std::string::npos) return true;
    return false;
  }
};

// Runs the same file at 320 and at 321 cases. S passes the limit in the second run and is dropped,
// while N and T must keep every case.
TEST_F(SysRead, StringVariableBeyond320ValuesIsRefusedTheOthersKept) {
  struct Case {
    int cases;
    bool kept;
  } cases[] = {{320, true}, {321, false}};
  for (const auto& c : cases) {
    clear_all();
    fe.waits.clear();
    // S has a value of its own in every case, T two values.
    write_file({"N"}, {"S", "T"}, c.cases, [](int, int o) { return double(o); },
               [](int var, int o) { return var == 0 ? "s" + std::to_string(o) : std::string(o % 2 ? "b" : "a"); });
    // Taken on an empty database and compared after the final clear_all, so a block still held for
    // the refused variable would show up.
    const long live = alloc_live_blocks();
    read_all();
    EXPECT_EQ(warned("TOO MANY VALUES"), !c.kept) << c.cases;
    ASSERT_EQ(NV, c.kept ? 3 : 2) << c.cases;
    EXPECT_EQ(NO, c.cases);
    EXPECT_EQ(searchname("S") >= 0, c.kept) << c.cases;
    const int t = searchname("T");
    ASSERT_GE(t, 0) << c.cases;
    EXPECT_EQ(V[t]->U.Q.grd, 2);
    // "a" is met first and gets index 0, "b" index 1, so the index equals the parity of the case
    // number.
    EXPECT_EQ(V[t]->U.Q.ptr[c.cases - 1], (c.cases - 1) % 2);
    const int n = searchname("N");
    ASSERT_GE(n, 0);
    EXPECT_EQ(V[n]->U.C.ptr[c.cases - 1], double(c.cases - 1));
    if (c.kept) {
      const VARREF* s = V[searchname("S")];
      EXPECT_EQ(s->U.Q.grd, 320);
      // Names lie in 13-byte slots in order of first appearance, so the last one starts at 13 *
      // 319.
      EXPECT_STREQ(s->U.Q.cnm + 13 * 319, "s319");
      EXPECT_EQ(s->U.Q.ptr[319], 319);
    }
    clear_all();
    EXPECT_EQ(alloc_live_blocks(), live) << c.cases;
  }
}

// The file's names are compared with the names the database had before the
// read, not with the temporary names V<k> the new variables are made with.
TEST_F(SysRead, FileNamesLikeTemporaryNamesKeepTheirData) {
  struct Case {
    std::vector<std::string> existing;
    const char* num;  // name the numeric V1 gets
    const char* str;  // name the string V2 gets
    bool warned;
  } cases[] = {
      {{}, "V1", "V2", false},
      {{"AGE"}, "V1", "V2", false},
      {{"V1"}, "V2", "V3", true},  // a real clash: the digit, then the next one free
  };
  // In the last row V1 is taken, so the file's V1 becomes V2. The file's own V2 then clashes with
  // that, and as 1 and 2 are in use it becomes V3.
  for (const auto& c : cases) {
    clear_all();
    fe.waits.clear();
    // Three values, as many as the file has cases; a different count would keep the file from
    // being added.
    for (const auto& e : c.existing) add_con(e.c_str(), {7, 8, 9});
    write_file({"V1"}, {"V2"}, 3, [](int, int o) { return 10.5 + o; },
               [](int, int o) { return std::string(o == 1 ? "male" : "female"); });
    read_all();
    const std::string label = c.existing.empty() ? "empty" : c.existing[0];
    ASSERT_EQ(NV, int(c.existing.size()) + 2) << label;
    const int n = searchname(c.num), s = searchname(c.str);
    // New variables are placed after the existing ones, so a smaller index would mean that an old
    // variable was found.
    ASSERT_GE(n, int(c.existing.size())) << label;
    ASSERT_GE(s, int(c.existing.size())) << label;
    EXPECT_TRUE(is_continuous(V[n])) << label;
    EXPECT_EQ(V[n]->U.C.ptr[2], 12.5) << label;
    ASSERT_FALSE(is_continuous(V[s])) << label;
    EXPECT_EQ(V[s]->U.Q.grd, 2) << label;
    // "female" is met first and takes slot 0, so "male" is in the slot at byte 13.
    EXPECT_STREQ(V[s]->U.Q.cnm + 13, "male") << label;
    EXPECT_EQ(V[s]->U.Q.ptr[1], 1) << label;
    EXPECT_EQ(warned("NAME CHANGED"), c.warned) << label;
    for (size_t i = 0; i < c.existing.size(); ++i) EXPECT_EQ(V[i]->name, c.existing[i]);
  }
}

// Two file variables of the same name, and one whose name cannot be used,
// never share a name with each other or the database.
TEST_F(SysRead, RepeatedAndUnusableFileNamesStayDistinct) {
  clear_all();
  add_con("V3", {7, 8});
  write_file({"X", "X", "V3", "A/B"}, {}, 2, [](int v, int o) { return double(v * 10 + o); },
             [](int, int) { return std::string(); });
  read_all();
  ASSERT_EQ(NV, 5);
  for (int i = 0; i < NV; ++i)
    for (int j = i + 1; j < NV; ++j) EXPECT_STRCASENE(V[i]->name, V[j]->name) << i << " " << j;
  EXPECT_STREQ(V[1]->name, "X");
  // The digit replaces the last character, so the second X becomes "1", and in the same way V3
  // becomes V1.
  EXPECT_STREQ(V[2]->name, "1");
  EXPECT_STREQ(V[3]->name, "V1");
  EXPECT_STREQ(V[4]->name, "V5");  // "A/B" cannot name a file
  // Variable i comes from file variable i - 1, whose second case holds (i - 1) * 10 + 1: 11 for
  // V[2]. A mix-up of data between renamed variables would show here.
  for (int i = 1; i < NV; ++i) EXPECT_EQ(V[i]->U.C.ptr[1], double((i - 1) * 10 + 1)) << V[i]->name;
}

// The last character gives way to the first free digit from 1 to 9: AGE with AG1 taken becomes
// AG2. When all nine are in use, a free V name is expected, and the table leaves want empty.
TEST_F(SysRead, NameClashesTakeADigitThenAFreeName) {
  struct Case {
    const char* file_name;
    std::vector<std::string> existing;
    const char* want;  // "" for a free V name
  } cases[] = {
      {"X", {}, "X"},
      {"X", {"X"}, "1"},
      {"X", {"X", "1", "2"}, "3"},
      {"AGE", {"AGE", "AG1"}, "AG2"},
      {"X", {"X", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, ""},
      {"LONGNAME", {"LONGNAME", "LONGNAM1", "LONGNAM2", "LONGNAM3", "LONGNAM4", "LONGNAM5", "LONGNAM6",
                    "LONGNAM7", "LONGNAM8", "LONGNAM9"}, ""},
  };
  for (const auto& c : cases) {
    clear_all();
    fe.waits.clear();
    for (const auto& e : c.existing) add_con(e.c_str(), {7, 8});
    write_file({c.file_name}, {}, 2, [](int, int o) { return double(o + 1); },
               [](int, int) { return std::string(); });
    read_all();
    ASSERT_EQ(NV, int(c.existing.size()) + 1) << c.file_name;
    // The read variable is the last one.
    const VARREF* v = V[NV - 1];
    if (*c.want) {
      EXPECT_STREQ(v->name, c.want) << c.file_name;
    } else {
      EXPECT_EQ(v->name[0], 'V') << c.file_name;
      EXPECT_TRUE(valid_varname(v->name)) << v->name;
    }
    // The name is the only one of its kind, and the old variables keep theirs.
    for (int i = 0; i + 1 < NV; ++i) {
      EXPECT_STRNE(V[i]->name, v->name) << c.file_name;
      EXPECT_EQ(V[i]->name, c.existing[size_t(i)]);
    }
    // Every row with existing variables contains a clash, so the warning is expected exactly when
    // the list is not empty.
    EXPECT_EQ(warned("NAME CHANGED"), !c.existing.empty()) << c.file_name;
    EXPECT_EQ(v->U.C.ptr[1], 2.0);
  }
}

using xchgtest::Exchange;
using dbtest::spit;
namespace fs = std::filesystem;
using uitest::ch;
using uitest::kEnter;

// ---- SPSS/PC+ system files ---------------------------------------------------

// A system file of numeric and string variables, one payload per case.
std::string system_file(const std::vector<std::string>& numeric, const std::vector<std::string>& strings,
                        const std::vector<std::pair<std::vector<double>, std::vector<std::string>>>& cases) {
  // Each case must hold at least as many numbers and texts as there are names, because the entries
  // are indexed without a check.
  std::string out;
  sys_encode_header(numeric, strings, out);
  const int nd = static_cast<int>(numeric.size()), nk = static_cast<int>(strings.size());
  std::vector<unsigned char> payload(sys_case_payload(nd, nk, 2));
  for (const auto& c : cases) {
    // Blanks the whole payload first; the doubles then overwrite their part and the texts stay
    // padded to their full width.
    std::fill(payload.begin(), payload.end(), ' ');
    for (int i = 0; i < nd; ++i) sys_put_double(payload.data(), i, c.first[static_cast<size_t>(i)]);
    for (int i = 0; i < nk; ++i) {
      const std::string& s = c.second[static_cast<size_t>(i)];
      std::memcpy(payload.data() + nd * 8 + i * kSysStringBytes, s.data(), std::min<size_t>(s.size(), 12));
    }
    sys_encode_case(payload.data(), nd, nk, out);
  }
  return out;
}

class SystemFile : public Exchange {
 protected:
  // Reads every variable of the file: the path, then all lines and Enter.
  void read_all(const std::string& bytes) {
    const fs::path p = dir / "IN.SYS";
    spit(p, bytes);
    // PATHIMP receives the full path here, and snprintf cuts one that does not fit, so dir has to
    // be short enough.
    std::snprintf(PATHIMP, sizeof PATHIMP, "%s", p.c_str());
    MET = 48;
    script({kEnter, ch('+'), kEnter});
    read_sys();
  }
};

TEST_F(SystemFile, StringVariableWithTooManyTextsIsRefusedAlone) {
  std::vector<std::pair<std::vector<double>, std::vector<std::string>>> cases;
  // 321 different texts, one above the limit, beside a numeric variable that must survive.
  for (int i = 0; i < 321; ++i) cases.push_back({{double(i)}, {"T" + std::to_string(i)}});
  read_all(system_file({"NUM"}, {"TEXT"}, cases));
  EXPECT_TRUE(shown("TOO MANY CATEGORIES"));
  ASSERT_EQ(NV, 1);
  EXPECT_STREQ(V[0]->name, "NUM");
  EXPECT_EQ(NO, 321);
  // The numbers run from 0 to 320, so this shows that the last case was read as well.
  EXPECT_EQ(V[0]->U.C.max, 320);
}

TEST_F(SystemFile, ThreeHundredTwentyTextsAreKept) {
  std::vector<std::pair<std::vector<double>, std::vector<std::string>>> cases;
  // The file has no numeric variable, so each payload consists of a single string.
  for (int i = 0; i < 320; ++i) cases.push_back({{}, {"T" + std::to_string(i)}});
  read_all(system_file({}, {"TEXT"}, cases));
  ASSERT_EQ(NV, 1);
  EXPECT_EQ(V[0]->U.Q.grd, 320);
  EXPECT_STREQ(V[0]->U.Q.cnm + 13 * 319, "T319");
}

// The database has three objects and the file four cases. The read must leave NV, NO and NEW as if
// nothing had been read.
TEST_F(SystemFile, OtherNumberOfCasesThanTheActiveVariablesAddsNothing) {
  add_cat("OLD", {1, 2}, {0, 1, 1});
  read_all(system_file({"X"}, {}, {{{1}, {}}, {{2}, {}}, {{3}, {}}, {{4}, {}}}));
  EXPECT_TRUE(shown("OTHER NUMBER OF OBJECTS"));
  EXPECT_EQ(NV, 1);
  EXPECT_EQ(NO, 3);
  EXPECT_EQ(NEW, 0);
}

TEST_F(SystemFile, NameTakenWithEveryDigitFallsBackToAFreeVName) {
  std::vector<std::string> taken = {"AGE"};
  // Together with AGE this makes ten variables, so the new one is expected at index 10.
  for (char d = '1'; d <= '9'; ++d) taken.push_back(std::string("AG") + d);
  for (const auto& n : taken) add_con(n.c_str(), {1, 2});
  char expected[9];
  // Asked before the read, while the database still holds just the taken names.
  free_vname(expected);
  read_all(system_file({"AGE"}, {}, {{{5}, {}}, {{7}, {}}}));
  ASSERT_EQ(NV, 11);
  EXPECT_STREQ(V[10]->name, expected);
  for (int i = 0; i < 10; ++i) EXPECT_STRNE(V[i]->name, V[10]->name);
  EXPECT_EQ(V[10]->U.C.min, 5);
}

// A maximum that started from 0 would stay 0 for -30000 and -20000, and a minimum that started
// from 0 would stay 0 for 20000 and 30000.
TEST_F(SystemFile, ExtremesComeFromTheValuesWhateverTheirRange) {
  const struct {
    std::vector<double> x;
    double min, max;
  } cases[] = {{{20000, 30000}, 20000, 30000}, {{-30000, -20000}, -30000, -20000}, {{1e9, 2e9}, 1e9, 2e9}};
  for (const auto& c : cases) {
    clear_all();
    // Drops any keys left from the round before, which would otherwise come ahead of the next
    // script.
    fe.keys.clear();
    read_all(system_file({"X"}, {}, {{{c.x[0]}, {}}, {{c.x[1]}, {}}}));
    ASSERT_EQ(NV, 1);
    EXPECT_EQ(V[0]->U.C.min, c.min);
    EXPECT_EQ(V[0]->U.C.max, c.max);
  }
}

}  // namespace

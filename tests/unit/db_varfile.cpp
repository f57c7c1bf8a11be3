// Variable files and the catalog: byte layout, round trips, bad files and
// saves that fail.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "database/varfile.h"
#include "db_fixture.h"
#include "interchange/rsf.h"
#include "shell/commands.h"
#include "support/exchange_fixture.h"

using namespace dbtest;

namespace {

// Header of a category file, one field to a line: an empty note, the name, the scale, the missing
// code, 0 missing, 5 objects and 2 categories. Each category then has its name, code and
// frequency, and two empty lines follow. The values start on the very next byte, so the bad-file
// cases can be made by changing one field of this text.
const std::string kAgeHeader =
    "\nAGE\nnom\n-777\n0\n5\n2\nyoung\n1\n0.600000\nold\n2\n0.400000\n\n\n";

class VarFile : public DbTest {};

TEST_F(VarFile, CategoryFileAndCatalogLineAreWrittenByteForByte) {
  // The second list holds the category codes, the third one index per object, counted from 0.
  // Index 1 therefore means code 2, and the frequencies set below are 3/5 = 0.6 and 2/5 = 0.4.
  int i = add_cat("AGE", {1, 2}, {0, 0, 1, 0, 1});
  V[i]->U.Q.freq[0] = 0.6;
  V[i]->U.Q.freq[1] = 0.4;
  std::snprintf(V[i]->U.Q.cnm, 13, "young");
  std::snprintf(V[i]->U.Q.cnm + 13, 13, "old");
  // A successful save returns the number of objects. The second argument 1 also asks for the
  // catalog line; the next test passes 0 and finds no catalog.
  ASSERT_EQ(fstore("AGE", 1), 5);
  std::string want = kAgeHeader;
  // Each value takes two bytes and is the index, not the code.
  for (int x : {0, 0, 1, 0, 1}) want += le16(x);
  EXPECT_EQ(slurp(dir / "AGE.TVD"), want);
  EXPECT_EQ(slurp(dir / "CAT.CAT"), "AGE          5\n");
}

TEST_F(VarFile, ContinuousHeaderEndsWithTheMinimumAndOneBlank) {
  int i = add_con("X", {7.5, DMISVAL});
  // The four statistics are arbitrary, with a minimum above the maximum, which shows that the
  // writer copies the stored fields in this order and does not work them out from the values.
  V[i]->U.C.mean = 1;
  V[i]->U.C.stdev = 2;
  V[i]->U.C.max = 3;
  V[i]->U.C.min = 4;
  ASSERT_EQ(fstore("X", 0), 2);
  // One blank parts the text from the eight-byte values. A reader must skip just that byte, since
  // the next one already belongs to 7.5. The header counts 1 missing among 2 values.
  EXPECT_EQ(slurp(dir / "X.TVD"),
            "\nX\ncon\n-777.777\n1\n2\n1.000000\n2.000000\n3.000000\n4.000000 " + le64(7.5) + le64(DMISVAL));
  EXPECT_FALSE(fs::exists(dir / "CAT.CAT"));
}

TEST_F(VarFile, CatalogLinesEndTheCountInColumn14) {
  // The name fills 8 columns, a blank follows, and the count is set to the right in 5: 8 + 1 + 5 =
  // 14. The longest name and the largest count here, "LONGNAME 32767", just fit.
  const struct { const char* name; unsigned n; const char* line; } cases[] = {
      {"AGE", 5, "AGE          5"}, {"AGE", 120, "AGE        120"}, {"LONGNAME", 32767, "LONGNAME 32767"}};
  for (const auto& c : cases) {
    char out[15];
    cat_line(out, c.name, c.n);
    EXPECT_STREQ(out, c.line);
  }
}

TEST_F(VarFile, LongFieldsRoundTripWithValuesIntact) {
  int i = add_cat("ROUND", {1, 7}, {1, IMISVAL, 0, 1});
  // Twelve characters fill the 13-byte slot to its closing zero, and the blanks in both names
  // require the reader to take whole lines, not words.
  std::snprintf(V[i]->U.Q.cnm, 13, "twelve chars");
  std::snprintf(V[i]->U.Q.cnm + 13, 13, "b c");
  // 318 characters is the longest note that is kept; the next test shows a longer one cut to that
  // length.
  std::string dep(80, 'd'), note(318, 'n');
  std::snprintf(V[i]->U.Q.dep, sizeof V[i]->U.Q.dep, "%s", dep.c_str());
  std::snprintf(V[i]->U.Q.indep, sizeof V[i]->U.Q.indep, "X,Y");
  // The note is a block of its own belonging to the variable. The old one is released first, and
  // the new one comes from _malloc because such blocks are given back through _free.
  _free(V[i]->inf, "test", 0);
  V[i]->inf = static_cast<char*>(_malloc(note.size() + 1, "test", 0));
  std::memcpy(V[i]->inf, note.c_str(), note.size() + 1);
  ASSERT_EQ(fstore("ROUND", 1), 4);
  // The variable must leave memory before the load, or the checks could pass on the old copy.
  clear_all();
  ASSERT_EQ(load_var("ROUND"), 1);
  VARREF* v = V[0];
  EXPECT_STREQ(v->inf, note.c_str());
  EXPECT_STREQ(v->U.Q.cnm, "twelve chars");
  EXPECT_STREQ(v->U.Q.cnm + 13, "b c");
  EXPECT_EQ(v->U.Q.z[1], 7);
  EXPECT_EQ(std::string(v->U.Q.dep), dep);
  EXPECT_STREQ(v->U.Q.indep, "X,Y");
  // IMISVAL is no category index, yet it must come back as it was and not be refused like the bad
  // indices below.
  EXPECT_EQ(std::vector<int>(v->U.Q.ptr, v->U.Q.ptr + 4), (std::vector<int>{1, IMISVAL, 0, 1}));
  EXPECT_EQ(NO, 4);
}

TEST_F(VarFile, OverlongNoteIsCutAndTheRestOfTheHeaderStillReads) {
  // The 400 letters join the empty first line of the header. After 318 are kept, the other 82 must
  // be skipped up to the line end, or they would be taken for the name.
  spit(dir / "AGE.TVD", std::string(400, 'n') + kAgeHeader + le16(0) + le16(0) + le16(1) + le16(0) + le16(1));
  ASSERT_EQ(load_var("AGE"), 1);
  EXPECT_EQ(std::strlen(V[0]->inf), 318u);
  EXPECT_EQ(V[0]->U.Q.grd, 2);
  EXPECT_EQ(V[0]->U.Q.ptr[2], 1);
}

TEST_F(VarFile, BadFilesAreRefusedAndChangeNothing) {
  const std::string vals = le16(0) + le16(0) + le16(1) + le16(0) + le16(1);
  // Changes the first match. The text looked for must be in the header, since a failed find makes
  // std::string::replace throw.
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  // With two categories the valid indices are 0 and 1, so 2 and -3 are both refused. Seven of the
  // ten value bytes leave three values and a half. The header cut at 30 bytes ends in "0.", inside
  // the first frequency.
  const struct { const char* what; std::string bytes; } cases[] = {
      {"empty file", ""},
      {"values cut short", kAgeHeader + vals.substr(0, 7)},
      {"index beyond the categories", kAgeHeader + le16(0) + le16(0) + le16(2) + le16(0) + le16(1)},
      {"negative index", kAgeHeader + le16(0) + le16(-3) + le16(1) + le16(0) + le16(1)},
      {"more categories than allowed", replace(kAgeHeader, "\n2\nyoung", "\n321\nyoung") + vals},
      {"name longer than its field", replace(kAgeHeader, "AGE", "AGEGROUPS") + vals},
      {"scale longer than its field", replace(kAgeHeader, "nom", "nominal") + vals},
      {"object count out of range", replace(kAgeHeader, "\n5\n2", "\n40000\n2") + vals},
      {"category code beyond 16 bits", replace(kAgeHeader, "young\n1\n", "young\n70000\n") + vals},
      {"category name without its line end", replace(kAgeHeader, "young", "a very long category") + vals},
      {"header cut in the categories", kAgeHeader.substr(0, 30)},
      {"more missing than values", replace(kAgeHeader, "-777\n0\n5", "-777\n9\n5") + vals},
  };
  // KEEP has 5 objects, the count in the header, so a refusal cannot come from a differing object
  // count.
  int keep = add_cat("KEEP", {1}, {0, 0, 0, 0, 0});
  (void)keep;
  for (const auto& c : cases) {
    spit(dir / "AGE.TVD", c.bytes);
    const long live = alloc_live_blocks();
    EXPECT_LT(load_var("AGE"), 0) << c.what;
    EXPECT_EQ(NV, 1) << c.what;
    EXPECT_EQ(NO, 5) << c.what;
    // Whatever the loader had allocated before it met the fault must be released again.
    EXPECT_EQ(alloc_live_blocks(), live) << c.what;
  }
}

TEST_F(VarFile, AnotherObjectCountIsSkipped) {
  add_cat("KEEP", {1}, {0, 0, 0});
  // Ten zero bytes are five whole values of index 0, so the file is sound in itself; it is skipped
  // because it has 5 objects where the active variable has 3.
  spit(dir / "AGE.TVD", kAgeHeader + std::string(10, '\0'));
  EXPECT_EQ(load_var("AGE"), -2);
  EXPECT_EQ(NV, 1);
  EXPECT_EQ(NO, 3);
}

TEST_F(VarFile, ShortRealFileIsPaddedWithMissingValues) {
  // The header promises 4 values and 0 missing, but three follow. The fourth becomes DMISVAL and
  // the missing count rises to 1, whereas a category file cut short is refused.
  spit(dir / "X.TVD", "\nX\ncon\n-777.777\n0\n4\n1.0\n1.0\n3.0\n1.0 " + le64(1) + le64(2) + le64(3));
  EXPECT_EQ(load_var("X"), 2);
  ASSERT_EQ(NV, 1);
  EXPECT_EQ(V[0]->nval, 4u);
  EXPECT_EQ(V[0]->nmis, 1);
  EXPECT_EQ(V[0]->U.C.ptr[3], DMISVAL);
}

TEST_F(VarFile, UnsafeNamesNeverBecomeFiles) {
  for (const char* name : {"../EVIL", "a/b", "..", ""}) EXPECT_EQ(load_var(name), -1) << name;
  int i = add_cat("OK", {1}, {0});
  // The name is changed in place after the variable was added, so fstore is given a name that
  // matches an active variable and has to refuse it for its form.
  std::snprintf(V[i]->name, sizeof V[i]->name, "../X");
  EXPECT_EQ(fstore("../X", 1), -4);
  // "../X" would have put the file in the parent of the test directory, so that is where to look.
  EXPECT_FALSE(fs::exists(dir.parent_path() / "X.TVD"));
}

TEST_F(VarFile, FailedSaveKeepsTheOldFile) {
  spit(dir / "BIG.TVD", "old contents");
  // 5000 values of 8 bytes are 40,000 bytes, well past the limit of 4096.
  add_con("BIG", std::vector<double>(5000, 1.5));
  // A file-size limit makes the write fail as a full disk does.
  struct rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when the limit is passed. Ignored, it lets the write
  // fail with an error that fstore can report.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Lowers the soft limit and leaves the hard one alone, so that an ordinary user can raise it
  // again afterwards.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  const int r = fstore("BIG", 1);
  // The limit binds the whole process, so it is lifted before the checks, whose own output may go
  // to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(r, -2);
  EXPECT_EQ(slurp(dir / "BIG.TVD"), "old contents");
  EXPECT_FALSE(fs::exists(dir / "CAT.CAT"));
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "BIG.TVD");
}

TEST_F(VarFile, ReadOnlyDirectoryKeepsTheOldFile) {
  spit(dir / "A.TVD", "old");
  add_cat("A", {1}, {0, 0});
  // Without write permission on the directory no file can be created or renamed in it, whatever
  // the permissions of A.TVD are.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  int r = 0;
  if (::geteuid() != 0) {
    r = fstore("A", 1);
  } else {
    // Permissions do not bind root: the save runs in a child that has
    // given up root for an ordinary user.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group goes first, since after setuid the process may no longer change it. Status 100
      // marks a failed change of user, so that it is not mistaken for a result of fstore.
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
      ::_exit(fstore("A", 1) & 0xFF);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not change user";
    r = static_cast<signed char>(WEXITSTATUS(status));
  }
  // Write permission has to return before the directory can be emptied.
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(slurp(dir / "A.TVD"), "old");
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "A.TVD");
}

TEST_F(VarFile, CatalogReadsNamesAndRewritesAtomically) {
  // Two names count: the carriage return is dropped from the first line, while the empty line and
  // the name too long for its field are passed over.
  spit(dir / "CAT.CAT", "AGE          5\r\nSEX          5\n\nVERYLONGNAMEX 5\n");
  char slots[kMaxVars][kCatSlot];
  ASSERT_EQ(catread(slots), 2);
  EXPECT_STREQ(slots[0], "AGE          5");
  // The lower-case name must still match AGE in the catalog, so the comparison ignores case.
  add_cat("age", {1}, {0});
  MET = 5;  // loading: names already active are left out
  ASSERT_EQ(catread(slots), 1);
  EXPECT_STREQ(slots[0], "SEX          5");
  ASSERT_TRUE(catalog_rewrite({"SEX          5"}));
  EXPECT_EQ(slurp(dir / "CAT.CAT"), "SEX          5\n");
  // Rewriting with no lines removes the catalog instead of leaving an empty one, and catread then
  // gives -1 for the missing file.
  ASSERT_TRUE(catalog_rewrite({}));
  EXPECT_FALSE(fs::exists(dir / "CAT.CAT"));
  EXPECT_EQ(catread(slots), -1);
}

// A catalog line cut to its slot, or lines beyond the last slot, are
// reported instead of being dropped without a word.
TEST_F(VarFile, DamagedCatalogIsReported) {
  struct Case {
    const char* what;
    std::string text;
    int slots;
    bool reported;
  };
  std::string full, over;
  for (int i = 0; i < kMaxVars; ++i) {
    char line[32];
    // V and the padded number take 8 columns, then come two blanks and the count of 4 digits: 8 +
    // 2 + 4 = 14, the full width of a good line.
    std::snprintf(line, sizeof line, "V%-7d  2201\n", i);  // 14 characters
    full += line;
  }
  over = full + "EXTRA     2201\n";
  // A line that is too long still takes its slot, so the count stays 2 and the message alone tells
  // of the cut. A full catalog is no fault; one line more is.
  const Case cases[] = {
      {"a good catalog", "AGE          5\nSEX          5\n", 2, false},
      {"a line too long for its slot", "AGE          5 and more\nSEX          5\n", 2, true},
      {"every slot used", full, kMaxVars, false},
      {"more lines than slots", over, kMaxVars, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    spit(dir / "CAT.CAT", c.text);
    // A warning left from the case before would otherwise count as shown for this one.
    fe.waits.clear();
    static char slots[kMaxVars][kCatSlot];
    EXPECT_EQ(catread(slots), c.slots);
    bool shown = false;
    // Short warnings are letter-spaced.
    for (const auto& w : fe.waits) shown = shown || w.find("C A T . C A T") != std::string::npos;
    EXPECT_EQ(shown, c.reported);
  }
}

TEST_F(VarFile, SampleDatabasesLoad) {
  // A grd of 0 marks the variable without categories, for which the number of missing values is
  // checked instead.
  const struct { const char* db; const char* var; int nval; int grd; } cases[] = {
      {"titanic", "CLASS", 2201, 4}, {"haireye", "HAIR", 592, 4}, {"ucb", "DEPT", 4526, 6},
      {"mobility", "SON", 3498, 8},  {"iris", "SPECIES", 150, 3}, {"chicks", "W21", 50, 0}};
  for (const auto& c : cases) {
    // The databases differ in their number of objects, from 50 to 4526, so a variable left active
    // would make the next load be skipped.
    clear_all();
    std::snprintf(PATHSD, sizeof PATHSD, "%s/data/%s", TAVO_INSTALL_TREE, c.db);
    ASSERT_GE(load_var(c.var), 1) << c.db;
    EXPECT_EQ(static_cast<int>(V[0]->nval), c.nval) << c.db;
    if (c.grd) EXPECT_EQ(V[0]->U.Q.grd, c.grd) << c.db;
    else EXPECT_EQ(V[0]->nmis, 5) << c.db;
  }
}

using xchgtest::Exchange;
using xchgtest::FileSizeLimit;
using uitest::ch;
using uitest::kEnter;

// ---- Saving variables ------------------------------------------------------

TEST_F(Exchange, FailedSaveLeavesTheUnsavedVariableOnTheList) {
  // At 3000 objects the category file needs 6000 bytes and its header, the real one over 24,000,
  // so the limit of 16384 lets the first through and stops the second.
  const int objects = 3000;
  const int small = add_cat("SMALL", {1, 2}, std::vector<int>(objects, 1));
  const int big = add_con("BIG", std::vector<double>(objects, 2.5));
  new_regist(small);
  new_regist(big);
  ASSERT_EQ(NEW, 2);
  spit(dir / "CAT.CAT", "");
  // Accept the directory; the key after the failure; then Esc at the
  // directory asked again.
  script({kEnter, kEnter});
  int r;
  {
    FileSizeLimit limit(16384);  // room for the category file, not the real one
    r = wrsf(1);
  }
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(shown("CANNOT WRITE"));
  // The saved variable leaves the unsaved list and the other moves up to the first place, so a
  // second try would save just what is still missing.
  ASSERT_EQ(NEW, 1);
  EXPECT_EQ(NEW_NUMBS[0], big);
  EXPECT_TRUE(fs::exists(dir / "SMALL.TVD"));
  EXPECT_FALSE(fs::exists(dir / "BIG.TVD"));
  // The catalog names the file that was written and not the one that failed, so it never points to
  // a missing file here.
  EXPECT_EQ(slurp(dir / "CAT.CAT"), line_of("SMALL", objects) + "\n");
  EXPECT_EQ(files(), (std::vector<std::string>{"CAT.CAT", "SMALL.TVD"}));  // no temporary left
}

TEST_F(Exchange, CompleteSaveEmptiesTheUnsavedList) {
  const int a = add_cat("A", {1, 2}, {0, 1, 1});
  const int b = add_con("B", {1.5, 2.5, 3.5});
  new_regist(a);
  new_regist(b);
  spit(dir / "CAT.CAT", "");
  script({kEnter});
  EXPECT_EQ(wrsf(1), 8);
  EXPECT_EQ(NEW, 0);
  EXPECT_EQ(slurp(dir / "CAT.CAT"), line_of("A", 3) + "\n" + line_of("B", 3) + "\n");
}

// ---- Deleting variable files -----------------------------------------------

TEST_F(Exchange, DeletingFilesKeepsTheLinesOfFilesThatStay) {
  struct Case {
    const char* what;
    bool stuck_b;        // B.TVD cannot be removed
    bool a_read_from_disk;  // A is active with its data on disk
    std::vector<std::string> left;  // variable files still there
  } cases[] = {
      {"all three go", false, false, {}},
      {"a file that cannot be removed keeps its line", true, false, {"B"}},
      {"the file of a variable read from disk stays", false, true, {"A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_all();
    fe.keys.clear();
    // The case before may have left a catalog, files or the directory named B.TVD, so each case
    // starts from an empty directory.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string cat;
    for (const char* n : {"A", "B", "C"}) {
      spit(dir / (std::string(n) + ".TVD"), "x");
      cat += line_of(n, 3) + "\n";
    }
    spit(dir / "CAT.CAT", cat);
    if (c.stuck_b) {
      // A directory with something in it cannot be removed like a file.
      fs::remove(dir / "B.TVD");
      fs::create_directories(dir / "B.TVD");
      spit(dir / "B.TVD" / "keep", "x");
    }
    // The file is protected when two things meet: A is active, and EACHREAD at 1 says its values
    // are still read from disk.
    if (c.a_read_from_disk) add_cat("A", {1}, {0, 0, 0});
    EACHREAD = c.a_read_from_disk ? 1 : 0;
    MET = 55;
    // Directory; all lines and Enter; the key after a warning when one
    // comes; yes to the question; the key after a removal that failed.
    if (c.a_read_from_disk) {
      script({kEnter, ch('+'), kEnter, kEnter, ch('Y')});
    } else {
      // The last Enter answers the message about B.TVD. When all three files go it is not used,
      // and the clearing of the keys at the top of the loop keeps it from the next case.
      script({kEnter, ch('+'), kEnter, ch('Y'), kEnter});
    }
    delpasv();
    EACHREAD = 0;
    std::string expected_cat;
    for (const auto& n : c.left) {
      expected_cat += line_of(n.c_str(), 3) + "\n";
      EXPECT_TRUE(fs::exists(dir / (n + ".TVD"))) << n;
    }
    for (const char* n : {"A", "B", "C"}) {
      // Checks both ways: a file that should stay does, and one that should go is gone.
      const bool stays = std::find(c.left.begin(), c.left.end(), n) != c.left.end();
      EXPECT_EQ(fs::exists(dir / (std::string(n) + ".TVD")), stays) << n;
    }
    // Once no line is left the catalog itself goes, as with catalog_rewrite given an empty list.
    if (c.left.empty()) {
      EXPECT_FALSE(fs::exists(dir / "CAT.CAT"));
    } else {
      EXPECT_EQ(slurp(dir / "CAT.CAT"), expected_cat);
    }
  }
}

TEST_F(Exchange, DeclinedDeletionTouchesNothing) {
  const std::string cat = line_of("A", 3) + "\n";
  spit(dir / "CAT.CAT", cat);
  spit(dir / "A.TVD", "x");
  MET = 55;
  // The N answers the question asked before the removal, so neither the file nor its catalog line
  // may have been touched by then.
  script({kEnter, kEnter, ch('N')});
  delpasv();
  EXPECT_EQ(slurp(dir / "CAT.CAT"), cat);
  EXPECT_TRUE(fs::exists(dir / "A.TVD"));
}

}  // namespace

namespace {

// Values converted from bytes in memory equal those read through a stream,
// with a trailing partial value ignored and the count limited to n.
TEST(VarFileValues, DecodedFromMemoryAsReadFromAStream) {
  // 40,005 bytes hold 5000 real values with 5 bytes over, or 20,002 two-byte values with 1 over,
  // so both kinds end in a partial value. The fixed start of the sequence gives the same bytes on
  // each run.
  std::string bytes;
  uint32_t s = 5;
  for (int i = 0; i < 8 * 5000 + 5; ++i) {
    s = s * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a sequence repeat after a few steps.
    bytes.push_back(static_cast<char>(s >> 16));
  }
  // Plants the missing codes used in the file headers: -777 as the first two-byte value, and below
  // it -777.777 as the second real one, at bytes 8 to 15.
  bytes.replace(0, 2, le16(-777));
  bytes.replace(8, 8, le64(-777.777));
  const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
  // Size 1 is less than one value of either kind, and 9 is one real value or four short ones with
  // a byte over. A count of 40000 asks for more than the bytes hold, while 0 and 1 stop before the
  // longer inputs end.
  for (bool cont : {false, true})
    for (size_t size : {size_t(0), size_t(1), size_t(9), size_t(8 * 4096 + 3), bytes.size()})
      for (int n : {0, 1, 5000, 40000}) {
        SCOPED_TRACE(std::to_string(cont) + " " + std::to_string(size) + " " + std::to_string(n));
        // Some systems refuse a memory stream of size 0, so one byte is opened and then read away,
        // which leaves the stream at its end.
        FILE* f = fmemopen(const_cast<char*>(bytes.data()), size ? size : 1, "rb");
        ASSERT_NE(f, nullptr);
        if (size == 0) std::fgetc(f);  // an empty stream
        // The extra element past n starts at 9 in both arrays and is compared too, so a write
        // beyond n by one of the two routines shows up.
        std::vector<double> da(static_cast<size_t>(n) + 1, 9), db = da;
        std::vector<int> ia(static_cast<size_t>(n) + 1, 9), ib = ia;
        void* a = cont ? static_cast<void*>(da.data()) : static_cast<void*>(ia.data());
        void* b = cont ? static_cast<void*>(db.data()) : static_cast<void*>(ib.data());
        const int read = tvd_read_values(f, cont, a, n);
        std::fclose(f);
        EXPECT_EQ(tvd_decode_values(src, size, cont, b, n), read);
        if (cont) {
          // Random bytes can form NaN, which is unequal even to itself, so the real values are
          // compared byte by byte.
          EXPECT_EQ(std::memcmp(da.data(), db.data(), da.size() * sizeof(double)), 0);
        } else {
          EXPECT_EQ(ia, ib);
        }
      }
}

}  // namespace

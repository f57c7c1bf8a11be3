// DOS file and disk services: path mapping, drives, case-insensitive
// lookup, directory search, safe names and atomic saves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/env.h"

namespace fs = std::filesystem;

namespace {

// Runs the DOS file services against a real directory tree, from path mapping and searches to
// atomic saves. SetUp builds the tree under /tmp and points the drive table at it through
// TAVO_DRIVES; TearDown removes both. The names mix upper and lower case, so a lookup that ignores
// case can be told from an exact one. The working directory, the environment and the time zone
// belong to the whole process, so they have to be put back after a test changes them.
class Dos : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen letters over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/tavo_dos_XXXXXX";
    root_ = mkdtemp(tmpl);
    old_cwd_ = fs::current_path();
    fs::create_directories(root_ + "/Data/Demo");
    fs::create_directories(root_ + "/usb");
    write(root_ + "/Data/CAT.CAT", "cat\n");
    write(root_ + "/Data/Demo/sex.tvd", "x");
    write(root_ + "/Data/Demo/AGE.TVD", "xy");
    write(root_ + "/Data/Demo/notes", "n");
    write(root_ + "/Data/Demo/.hidden.tvd", "h");
    // D has a directory, E names one that is never made, and C=/tmp is there to be ignored. The
    // drive table follows the variable only after reload_env.
    setenv("TAVO_DRIVES", ("D=" + root_ + "/usb,E=" + root_ + "/missing,C=/tmp").c_str(), 1);
    pc::reload_env();
  }
  void TearDown() override {
    // Some tests move into the tree. Leaving it first matters, because current_path in the next
    // SetUp would fail in a deleted directory.
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
    unsetenv("TAVO_DRIVES");
    pc::reload_env();
  }
  // The temporary stream closes at the end of the statement, so the contents are in the file when
  // write returns.
  static void write(const std::string& p, const std::string& s) { std::ofstream(p) << s; }
  static std::string read(const std::string& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
  fs::path old_cwd_;
};

TEST_F(Dos, MapsDosPathsAndDrives) {
  const struct { const char* in; bool ok; std::string out; } cases[] = {
      {"C:\\DATA\\DEMO", true, "/DATA/DEMO"},
      {"c:/tmp", true, "/tmp"},
      {"data\\demo", true, "data/demo"},
      {"/usr/share", true, "/usr/share"},
      {"D:\\x\\y.txt", true, root_ + "/usb/x/y.txt"},
      {"D:", true, root_ + "/usb"},
      {"A:\\FILE.TXT", false, ""},   // the floppy is never ready
      {"B:\\", false, ""},           // no second floppy
      {"E:\\", false, ""},           // mapped to a directory that is absent
      {"Q:\\", false, ""},
  };
  for (const auto& c : cases) {
    std::string native = "unchanged";
    EXPECT_EQ(pc::map_path(c.in, native), c.ok) << c.in;
    // After a refusal only the return value is checked; the output string is left out of the
    // contract.
    if (c.ok) {
      EXPECT_EQ(native, c.out) << c.in;
    }
  }
}

TEST_F(Dos, DriveTable) {
  // Drives are numbered from A: as 0. Existing and ready are separate answers: A: exists but is
  // not ready, B: does not exist at all.
  EXPECT_TRUE(pc::drive_exists(0));
  EXPECT_FALSE(pc::drive_ready(0));
  EXPECT_FALSE(pc::drive_exists(1));
  EXPECT_TRUE(pc::drive_ready(2));
  EXPECT_EQ(pc::drive_root(2), "/");  // C: cannot be remapped
  EXPECT_TRUE(pc::drive_ready(3));
  EXPECT_TRUE(pc::drive_exists(4));
  EXPECT_FALSE(pc::drive_ready(4));
  // E: counts as the last drive although its directory is absent, so the number follows existence
  // and not readiness.
  EXPECT_EQ(pc::last_drive(), 4);
  fs::current_path(root_ + "/usb");
  // The drive is worked out from the working directory. root_/usb lies under both "/" (C:) and the
  // root of D:, and the more specific root must win; root_ itself falls back to C:.
  EXPECT_EQ(pc::current_drive(), 3);
  fs::current_path(root_);
  EXPECT_EQ(pc::current_drive(), 2);
}

TEST_F(Dos, ResolvesNamesWithoutRegardToCase) {
  // The directory part needs matching as well as the file name: "data" is found as "Data" before
  // "cat.cat" is found as "CAT.CAT".
  EXPECT_EQ(pc::resolve_ci(root_ + "/data/cat.cat"), root_ + "/Data/CAT.CAT");
  EXPECT_EQ(pc::resolve_ci(root_ + "/DATA/DEMO/SEX.TVD"), root_ + "/Data/Demo/sex.tvd");
  // A new file keeps its name as written, in the directory that exists.
  EXPECT_EQ(pc::resolve_ci(root_ + "/data/New.TVD"), root_ + "/Data/New.TVD");
  // The exact name wins over another case.
  write(root_ + "/Data/cat.cat", "lower");
  EXPECT_EQ(pc::resolve_ci(root_ + "/Data/cat.cat"), root_ + "/Data/cat.cat");
  fs::current_path(root_);
  // A relative path stays relative; only the case of its parts is corrected.
  EXPECT_EQ(pc::resolve_ci("DATA/demo/age.tvd"), "Data/Demo/AGE.TVD");
  FILE* f = pc::fopen_dos(root_ + "\\DATA\\Demo\\Age.Tvd", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fgetc(f), 'x');
  std::fclose(f);
  EXPECT_EQ(pc::fopen_dos("A:\\X", "rb"), nullptr);
}

TEST_F(Dos, FindsFilesByDosPatternAndAttributes) {
  // Joins the names in the order they were reported, so the comparisons below check sorting too.
  // The order is by byte value: "." comes before capitals and capitals before small letters, which
  // puts AGE.TVD ahead of sex.tvd.
  auto names = [&](const std::string& dir, const char* pat, int attrib) {
    std::vector<pc::FindData> out;
    EXPECT_TRUE(pc::find_files(dir, pat, attrib, out));
    std::string s;
    for (const auto& f : out) s += f.name + " ";
    return s;
  };
  const std::string demo = root_ + "/Data/Demo";
  EXPECT_EQ(names(demo, "*.tvd", 0), "AGE.TVD sex.tvd ");
  EXPECT_EQ(names(demo, "*.*", 0), "AGE.TVD notes sex.tvd ");
  // A pattern that ends in a dot asks for names without an extension.
  EXPECT_EQ(names(demo, "*.", 0), "notes ");
  EXPECT_EQ(names(demo, "?EX.*", 0), "sex.tvd ");
  // The hidden bit adds names that begin with a dot to the ordinary files; it does not narrow the
  // search to them. The directory bit 0x10 below adds to the result in the same way.
  EXPECT_EQ(names(demo, "*.tvd", 0x02), ".hidden.tvd AGE.TVD sex.tvd ");
  EXPECT_EQ(names(root_ + "/Data", "*.*", 0x10), ". .. CAT.CAT Demo ");
  EXPECT_EQ(names(root_ + "/Data", "*.*", 0), "CAT.CAT ");
  std::vector<pc::FindData> out;
  // A directory that can't be read is a failure, which callers can tell from a search that matched
  // nothing.
  EXPECT_FALSE(pc::find_files(root_ + "/nothing", "*.*", 0, out));
  // The root has no "." or "..".
  ASSERT_TRUE(pc::find_files("/", "*.*", 0x10, out));
  for (const auto& f : out) EXPECT_TRUE(f.name != "." && f.name != "..");
}

TEST_F(Dos, FindDataCarriesSizeAttributesAndDosTime) {
  const std::string p = root_ + "/Data/Demo/AGE.TVD";
  // Taking away write permission is what sets the read-only bit: 0x20 for archive plus 0x01 gives
  // 0x21.
  chmod(p.c_str(), 0444);
  std::vector<pc::FindData> out;
  ASSERT_TRUE(pc::find_files(root_ + "/Data/Demo", "age.tvd", 0x10, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size, 2u);
  EXPECT_EQ(out[0].attrib, 0x21);  // archive, read-only
  int y, m, d;
  struct stat st;
  stat(p.c_str(), &st);
  tm lt;
  localtime_r(&st.st_mtime, &lt);
  y = lt.tm_year + 1900;
  m = lt.tm_mon + 1;
  d = lt.tm_mday;
  EXPECT_EQ(out[0].date, pc::dos_date(y, m, d));
  EXPECT_EQ(out[0].time, pc::dos_time(lt.tm_hour, lt.tm_min, lt.tm_sec));
}

TEST(DosPacking, DateAndTime) {
  // The year since 1980 sits above bit 9, the month above bit 5 and the day below: 0 << 9 | 1 << 5
  // | 1 is 0x21. Seven bits of year end at 127, so 2200 is held at the last day of 2107.
  EXPECT_EQ(pc::dos_date(1980, 1, 1), 0x0021);
  EXPECT_EQ(pc::dos_date(2024, 12, 31), ((2024 - 1980) << 9) | (12 << 5) | 31);
  EXPECT_EQ(pc::dos_date(1970, 6, 1), 0x0021);  // before DOS time: its first day
  EXPECT_EQ(pc::dos_date(2200, 1, 1), (127 << 9) | (12 << 5) | 31);
  // Seconds are stored in steps of two, so 59 becomes 29 and 1 becomes 0.
  EXPECT_EQ(pc::dos_time(23, 59, 59), (23 << 11) | (59 << 5) | 29);
  EXPECT_EQ(pc::dos_time(0, 0, 1), 0);
}

TEST(DosPacking, PatternsMatchAsDosDoes) {
  const struct { const char* pat; const char* name; bool match; } cases[] = {
      {"*.*", "README", true},  {"*.*", "a.b.c", true}, {"*.TVD", "x.tvd", true},
      {"*.tvd", "x.tvdx", false}, {"A?.*", "ab.txt", true}, {"A?.*", "ab", true},
      {"A?.*", "abc", false},   {"*.", "abc", true},    {"*.", "a.c", false},
      {"CAT.CAT", "cat.cat", true}, {"*", "x.y", true},
  };
  // The dot in a pattern need not be in the name: "*.*" takes README and "A?.*" takes "ab". The
  // question mark still stands for one character, so "abc" is refused.
  for (const auto& c : cases) EXPECT_EQ(pc::dos_match(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

TEST(SafeName, RefusesNamesThatLeaveTheirDirectory) {
  const struct { const char* name; bool ok; } cases[] = {
      {"SEX", true}, {"a.tvd", true}, {"a..b", true}, {"", false}, {".", false}, {"..", false},
      {"../x", false}, {"a/b", false}, {"a\\b", false}, {"C:x", false}, {"a\tb", false},
      {"a\x7f", false},
  };
  // Two dots inside a name are harmless, as in "a..b"; only the whole names "." and ".." are
  // refused. Separators of both systems, the drive colon and control characters including 0x7F are
  // refused anywhere.
  for (const auto& c : cases) EXPECT_EQ(pc::safe_name(c.name), c.ok) << c.name;
  EXPECT_EQ(pc::join("dir", "x"), "dir/x");
  EXPECT_EQ(pc::join("dir/", "x"), "dir/x");
  // An empty directory must not yield "/x", which would turn a relative name into one at the root.
  EXPECT_EQ(pc::join("", "x"), "x");
}

TEST_F(Dos, AtomicSaveReplacesAndKeepsPermissions) {
  const std::string p = root_ + "/Data/pth.tvo";
  write(p, "old");
  chmod(p.c_str(), 0640);
  {
    pc::AtomicFile f;
    ASSERT_NE(f.open(p), nullptr);
    std::fputs("new", f.file());
    EXPECT_EQ(read(p), "old");  // nothing changes before the commit
    EXPECT_TRUE(f.commit());
  }
  EXPECT_EQ(read(p), "new");
  struct stat st;
  stat(p.c_str(), &st);
  // The mode of the old file has to be carried over to its replacement, since a file made by
  // mkstemp starts as 0600.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Only the file itself is left in the directory.
  int n = 0;
  for (auto& e : fs::directory_iterator(root_ + "/Data")) n += e.is_regular_file();
  // The two are CAT.CAT from SetUp and pth.tvo. The iterator also visits hidden names, so a
  // forgotten temporary would make three.
  EXPECT_EQ(n, 2);
}

TEST_F(Dos, AtomicSaveAbandonedLeavesTheOldFile) {
  const std::string p = root_ + "/Data/CAT.CAT";
  {
    pc::AtomicFile f;
    ASSERT_NE(f.open(root_ + "/data/cat.cat"), nullptr);  // found without regard to case
    std::fputs("half", f.file());
  }  // destroyed without commit
  EXPECT_EQ(read(p), "cat\n");
  int n = 0;
  for (auto& e : fs::directory_iterator(root_ + "/Data")) n += e.is_regular_file();
  EXPECT_EQ(n, 1);
  pc::AtomicFile g;
  EXPECT_EQ(g.open(root_ + "/nodir/x"), nullptr);
  // A commit after a failed open reports failure, so a caller that checks only the commit still
  // learns of it.
  EXPECT_FALSE(g.commit());
}

// Renaming over a link would replace the link itself, so the save must find the target first and
// put the new file there.
TEST_F(Dos, AtomicSaveThroughALinkWritesItsTarget) {
  const std::string target = root_ + "/Data/CAT.CAT", link = root_ + "/cat.lnk";
  fs::create_symlink(target, link);
  pc::AtomicFile f;
  ASSERT_NE(f.open(link), nullptr);
  std::fputs("via link", f.file());
  ASSERT_TRUE(f.commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(target), "via link");
}

TEST_F(Dos, AtomicSaveRemovesOnlyItsOwnStaleTemporaries) {
  const std::string d = root_ + "/Data/";
  // A stale temporary is a dot, the exact target name, a dot and six letters or digits, in a
  // regular file with mode 0600. "backup" also has six letters, so there only the mode 0644 tells
  // the user's file apart.
  const struct { const char* name; unsigned mode; bool removed; } cases[] = {
      {".CAT.CAT.a1B2c3", 0600, true},    // an interrupted save of CAT.CAT
      {".CAT.CAT.ZZZZZZ", 0600, true},
      {".CAT.CAT.backup", 0644, false},   // a user's file of the same shape
      {".CAT.CAT.a1B2c", 0600, false},    // five characters
      {".CAT.CAT.a1B2c34", 0600, false},  // seven
      {".CAT.CAT.a1-2c3", 0600, false},   // not mkstemp's letters
      {".cat.cat.a1B2c3", 0600, false},   // another name
      {".CAT.TVD.a1B2c3", 0600, false},
      {"CAT.CAT.a1B2c3", 0600, false},    // not hidden
  };
  for (const auto& c : cases) {
    write(d + c.name, "x");
    // The stream creates files with the default permissions, so the mode that the rule looks at
    // has to be set explicitly.
    chmod((d + c.name).c_str(), c.mode);
  }
  // "dir123" and "lnk123" fit the name pattern exactly, so these two survive by their file type
  // alone.
  fs::create_directory(d + ".CAT.CAT.dir123");
  fs::create_symlink("CAT.CAT", d + ".CAT.CAT.lnk123");
  pc::AtomicFile f;
  ASSERT_NE(f.open(d + "CAT.CAT"), nullptr);
  std::fputs("new", f.file());
  ASSERT_TRUE(f.commit());
  EXPECT_EQ(read(d + "CAT.CAT"), "new");
  for (const auto& c : cases) EXPECT_EQ(!fs::exists(d + c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(d + ".CAT.CAT.dir123"));
  EXPECT_TRUE(fs::is_symlink(d + ".CAT.CAT.lnk123"));
}

TEST_F(Dos, AtomicSaveIntoAFifoWithoutReaderFailsAtOnce) {
  const std::string p = root_ + "/pipe";
  ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
  pc::AtomicFile f;
  EXPECT_EQ(f.open(p), nullptr);
  // Opening a FIFO for writing normally blocks until a reader comes. A non-blocking open fails
  // with ENXIO instead, and that error must still be in errno when open returns.
  EXPECT_EQ(errno, ENXIO);
  EXPECT_TRUE(fs::is_fifo(p));
  pc::AtomicFile g;
  EXPECT_EQ(g.open(root_ + "/Data"), nullptr);  // a directory is never written
  EXPECT_TRUE(fs::is_directory(root_ + "/Data"));
  EXPECT_TRUE(pc::exists_dos(p));
  EXPECT_TRUE(pc::exists_dos(root_ + "/data/cat.cat"));
  EXPECT_FALSE(pc::exists_dos(root_ + "/none"));
}

TEST_F(Dos, ChangesDirectoryByDosPath) {
  ASSERT_TRUE(pc::chdir_dos(root_ + "\\DATA\\demo"));
  // The current directory is reported with links resolved, so the expected path is made canonical
  // too; /tmp may itself be a link.
  EXPECT_EQ(pc::getcwd_native(), fs::canonical(root_ + "/Data/Demo").string());
  EXPECT_FALSE(pc::chdir_dos("A:\\"));
  EXPECT_FALSE(pc::chdir_dos(root_ + "/none"));
}

}  // namespace

namespace {

// Directory times are converted a half-hour at a time: they must still
// equal the local time of each file, also across summer-time changes and
// in zones offset by a quarter hour.
TEST_F(Dos, FileTimesMatchLocalTimeAcrossZoneChanges) {
  const char* old_tz = std::getenv("TZ");
  // setenv may change or free the string that getenv returned, so the value is copied. After this
  // old_tz only tells whether TZ was set.
  std::string saved = old_tz ? old_tz : "";
  // 2026-03-29 01:00 UTC is the spring change in Berlin.
  const time_t change = 1774746000;
  // The values lie on both sides of the change and of half-hour borders. In Berlin -1 is 01:59:59
  // and 0 is 03:00:00. Kathmandu is 5:45 ahead, so 899 is 06:59:59 there, the last second before a
  // local half-hour that is not one in UTC.
  const long offsets[] = {-3601, -1801, -1, 0, 1, 899, 1799, 1800, 2699, 3599, 3600, 86399};
  for (const char* zone : {"Europe/Berlin", "Asia/Kathmandu", "UTC"}) {
    setenv("TZ", zone, 1);
    // localtime_r need not look at TZ again by itself, so the new zone is loaded here.
    tzset();
    for (size_t i = 0; i < std::size(offsets); ++i) {
      const std::string p = root_ + "/usb/f" + std::to_string(i);
      write(p, "x");
      struct timespec ts[2] = {{change + offsets[i], 0}, {change + offsets[i], 0}};
      // The time is set after the write, which would otherwise replace it with the present. The
      // second entry of ts is the modification time.
      ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), ts, 0), 0);
    }
    std::vector<pc::FindData> out;
    ASSERT_TRUE(pc::find_files(root_ + "/usb", "f*", 0, out));
    // The same names are written again for each zone, so the count stays at twelve.
    ASSERT_EQ(out.size(), std::size(offsets));
    for (const auto& f : out) {
      struct stat st;
      stat((root_ + "/usb/" + f.name).c_str(), &st);
      tm lt;
      localtime_r(&st.st_mtime, &lt);
      EXPECT_EQ(f.date, pc::dos_date(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday)) << zone << " " << f.name;
      EXPECT_EQ(f.time, pc::dos_time(lt.tm_hour, lt.tm_min, lt.tm_sec)) << zone << " " << f.name;
    }
  }
  if (old_tz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace

// The native-path queries tell directories from files and from missing
// names, follow links, and make every missing directory of a path; a file
// in the way stops make_dirs below it.
TEST_F(Dos, NativeDirectoryQueriesAndCreation) {
  const std::string data = root_ + "/Data";
  const std::string file = data + "/CAT.CAT";
  const std::string missing = data + "/none";
  fs::create_directory_symlink(data, root_ + "/link");
  struct Case {
    std::string path;
    bool directory, exists;
  } cases[] = {{data, true, true}, {file, false, true}, {missing, false, false}, {root_ + "/link", true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(pc::is_directory(c.path), c.directory) << c.path;
    EXPECT_EQ(pc::file_exists(c.path), c.exists) << c.path;
  }
  // The link has to be followed before ".." is applied: link/Demo/.. is Data, where CAT.CAT lies,
  // and not root_.
  EXPECT_EQ(pc::real_path(root_ + "/link/Demo/../CAT.CAT"), fs::canonical(file).string());
  EXPECT_EQ(pc::real_path(missing), "");

  EXPECT_TRUE(pc::make_dirs(root_ + "/a/b/c"));
  EXPECT_TRUE(pc::is_directory(root_ + "/a/b/c"));
  EXPECT_TRUE(pc::make_dirs(root_ + "/a/b/c/"));  // all there already
  EXPECT_FALSE(pc::make_dirs(file + "/sub"));
  EXPECT_FALSE(pc::file_exists(file + "/sub"));
}

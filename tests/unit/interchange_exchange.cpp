// The data exchange through the real program: `tavo --import` and
// `tavo --export` on the published CSV files, SPSS and Stata files made by
// the export and by PSPP, bad input refused with nothing written, and PSPP
// reading what the export wrote.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "database/globals.h"
#include "interchange/dataset.h"
#include "interchange/dbio.h"
#include "interchange/rstat.h"

namespace fs = std::filesystem;

namespace {

// Statistics files need ReadStat; a build without it skips those tests.
#ifdef TAVO_HAVE_READSTAT
#define REQUIRE_READSTAT() (void)0
#else
// GTEST_SKIP returns from the function it stands in, so the macro has to be used in the test body
// itself, ahead of the work it guards.
#define REQUIRE_READSTAT() GTEST_SKIP() << "built without ReadStat"
#endif

const fs::path kCsv = fs::path(TAVO_SOURCE_DIR) / "data" / "csv";
// survey.sav and survey.zsav, made by PSPP with tests/data/make_survey_sav.sh.
const fs::path kFixtures = fs::path(TAVO_SOURCE_DIR) / "tests" / "data";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the real program in a scratch directory of the test's own. The directory name joins the
// process id and the test name, so tests running side by side do not share files. Databases,
// inputs and captured output go below dir_ and are removed with it afterwards.
class DataExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tavo_exchange_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A directory left by an earlier process with the same id would otherwise bring old databases
    // into this test, and an import into an existing database extends it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program through the shell and returns its exit status with both output streams. The
  // arguments are pasted in as they stand, so they must not contain blanks or shell characters.
  // Each call overwrites the captured output of the one before, which is why the texts are copied
  // into the result.
  Outcome tavo(const std::string& args) {
    const std::string out = (dir_ / "stdout").string(), err = (dir_ / "stderr").string();
    const std::string cmd = std::string(TAVO_EXE) + " " + args + " >" + out + " 2>" + err;
    Outcome r;
    const int s = std::system(cmd.c_str());
    // A shell that could not be started or did not exit normally gives -1, which matches none of
    // the statuses the tests expect.
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  // Reads in binary, so line ends are compared as they were written. A file that cannot be opened
  // gives an empty string, so a test that needs the contents has to check for that.
  static std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// Reads a whole database back, the empty list standing for no selection of variables. A failed
// read is recorded but does not stop the test, so callers check the number of columns before
// indexing them.
std::vector<DataColumn> read_db(const std::string& dir, int& objects) {
  std::vector<DataColumn> cols;
  EXPECT_EQ(db_read(dir, {}, cols, objects), "") << dir;
  return cols;
}

// label -> count of a category variable.
std::map<std::string, int> counts_of(const DataColumn& c) {
  std::map<std::string, int> m;
  const std::vector<int> n = category_counts(c);
  // Counts are stored by label, so categories in a different order still compare equal. Two
  // categories with the same label would fall together here.
  for (size_t i = 0; i < n.size(); ++i) m[c.labels[i]] = n[i];
  return m;
}

// A plain reading of a published CSV (no quotes inside fields): per column
// the weighted count of each text.
std::vector<std::map<std::string, int>> csv_counts(const fs::path& p, std::vector<std::string>& header, int& total) {
  // Shares no code with csv_read, so a mistake in that reader cannot hide by appearing on both
  // sides of the comparison.
  std::ifstream f(p);
  std::string line;
  std::vector<std::vector<std::string>> rows;
  while (std::getline(f, line)) {
    std::vector<std::string> r;
    std::stringstream s(line);
    std::string cell;
    // A comma at the very end of a line yields no further cell, so the last column must be filled
    // in each row, or the indexing by column below would run past the row.
    while (std::getline(s, cell, ',')) {
      if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
      r.push_back(cell);
    }
    rows.push_back(r);
  }
  header = rows[0];
  // Weights are recognised only under this exact name and only in the last column, which is then
  // left out of the counts.
  const bool weighted = header.back() == "Freq";
  std::vector<std::map<std::string, int>> m(header.size() - (weighted ? 1 : 0));
  total = 0;
  for (size_t r = 1; r < rows.size(); ++r) {
    const int w = weighted ? std::stoi(rows[r].back()) : 1;
    total += w;
    // A row of weight 0 still creates its entry, with count 0. This agrees with the import, which
    // keeps a category seen only in such rows.
    for (size_t j = 0; j < m.size(); ++j) m[j][rows[r][j]] += w;
  }
  return m;
}

TEST_F(DataExchange, TitanicGivesTheBundledSample) {
  const Outcome r = tavo("--import " + (kCsv / "titanic.csv").string() + " --into " + path("titanic"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Compares the first line with its line end. If there were no line end, npos + 1 would wrap to 0
  // and give an empty string, a plain mismatch.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1),
            (kCsv / "titanic.csv").string() + ": 2201 objects, 4 variables into " + path("titanic") +
                " (rows weighted by \"Freq\")\n");
  // The four counts add up to the 2201 objects of the first line, so no object is lost or counted
  // twice.
  EXPECT_NE(r.out.find("\nCLASS    categories  1st 325, 2nd 285, 3rd 706, Crew 885; missing 0  (from \"Class\")\n"),
            std::string::npos)
      << r.out;
  // Every variable file matches the sample's after its note line, and the
  // catalogs are the same.
  const fs::path sample = fs::path(TAVO_INSTALL_TREE) / "data" / "titanic";
  EXPECT_EQ(slurp(dir_ / "titanic" / "CAT.CAT"), slurp(sample / "CAT.CAT"));
  for (const char* v : {"CLASS", "SEX", "AGE", "SURVIVED"}) {
    const std::string a = slurp(dir_ / "titanic" / (std::string(v) + ".TVD"));
    const std::string b = slurp(sample / (std::string(v) + ".TVD"));
    // A missing file reads as empty; find would then return npos and substr would throw instead of
    // reporting the variable.
    ASSERT_FALSE(a.empty()) << v;
    EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n'))) << v;
  }
}

TEST_F(DataExchange, EveryPublishedCsvKeepsItsCountsAndCategories) {
  for (const auto& e : fs::directory_iterator(kCsv)) {
    if (e.path().extension() != ".csv") continue;
    const std::string db = path(e.path().stem().string());
    const Outcome r = tavo("--import " + e.path().string() + " --into " + db);
    ASSERT_EQ(r.status, 0) << e.path() << r.err;
    std::vector<std::string> header;
    int total = 0;
    const auto expected = csv_counts(e.path(), header, total);
    int objects = 0;
    const auto cols = read_db(db, objects);
    EXPECT_EQ(objects, total) << e.path();
    ASSERT_EQ(cols.size(), expected.size()) << e.path();
    for (size_t j = 0; j < cols.size(); ++j) {
      // The note keeps the header as the file spells it, while the variable name is shortened and
      // put in capitals.
      EXPECT_EQ(cols[j].note, header[j]) << e.path();
      if (cols[j].continuous) {
        // For a continuous column only the choice of kind is judged: it must have more distinct
        // texts than kFewCodes. Its values are not compared here.
        EXPECT_GT(expected[j].size(), size_t(kFewCodes)) << e.path() << " " << header[j];
        continue;
      }
      std::map<std::string, int> want = expected[j];
      // The plain reader counts NA as a text like the others, but the import makes it missing,
      // which is no category.
      want.erase("NA");
      EXPECT_EQ(counts_of(cols[j]), want) << e.path() << " " << header[j];
    }
  }
}

TEST_F(DataExchange, OptionsChooseKindsAndFrequencies) {
  const std::string csv = path("w.csv");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // program opens it.
  std::ofstream(csv) << "group,score,w\na,1,2\nb,2,1\na,3,0\n";
  // Without --freq, "w" is an ordinary column; with it, rows are weighted.
  Outcome r = tavo("--import " + csv + " --into " + path("db1") + " --continuous group");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavo: " + csv + ": column \"group\" holds text, not numbers; it cannot be continuous\n");
  // The kinds are checked before anything is created, so a refusal leaves not even the directory.
  EXPECT_FALSE(fs::exists(path("db1")));
  // The header is score and the option says SCORE: columns are found whatever the case of the
  // letters.
  r = tavo("--import " + csv + " --into " + path("db1") + " --freq w --continuous SCORE");
  ASSERT_EQ(r.status, 0) << r.err;
  int objects = 0;
  auto cols = read_db(path("db1"), objects);
  EXPECT_EQ(objects, 3);
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_TRUE(cols[1].continuous);
  // The weights 2, 1 and 0 give the value 1 twice, 2 once and 3 not at all.
  EXPECT_EQ(cols[1].dval, (std::vector<double>{1, 1, 2}));
  r = tavo("--import " + csv + " --into " + path("db2") + " --categories w,score");
  ASSERT_EQ(r.status, 0) << r.err;
  cols = read_db(path("db2"), objects);
  // Three objects again, but now one per row. The number of variables, three here and two above,
  // is what tells the unweighted import from the weighted one.
  EXPECT_EQ(objects, 3);
  ASSERT_EQ(cols.size(), 3u);
  // The file has w as 2, 1, 0; categories made from numbers are sorted by code.
  EXPECT_EQ(cols[2].labels, (std::vector<std::string>{"0", "1", "2"}));
  // "--freq -": the column named n is a variable like the others.
  std::ofstream(path("n.csv")) << "a,n\nx,2\ny,1\n";
  r = tavo("--import " + path("n.csv") + " --into " + path("db4") + " --freq -");
  ASSERT_EQ(r.status, 0) << r.err;
  // This call also sets objects for the check on the next line.
  EXPECT_EQ(read_db(path("db4"), objects).size(), 2u);
  EXPECT_EQ(objects, 2);
  r = tavo("--import " + csv + " --into " + path("db3") + " --categories nosuch");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavo: " + csv + ": no column named \"nosuch\"\n");
  r = tavo("--into " + path("db3"));
  // A command line without --import ends with status 64, apart from the 1 given for refused input.
  EXPECT_EQ(r.status, 64);
  EXPECT_FALSE(fs::exists(path("db3")));
}

TEST_F(DataExchange, ImportExtendsADatabaseOfTheSameObjects) {
  const std::string iris = (kCsv / "iris.csv").string();
  ASSERT_EQ(tavo("--import " + iris + " --into " + path("db")).status, 0);
  const Outcome r = tavo("--import " + iris + " --into " + path("db"));
  ASSERT_EQ(r.status, 0) << r.err;
  // The second import finds each name taken, so SPECIES gets a 2 and the database grows from 5
  // variables to 10.
  EXPECT_NE(r.out.find("\nSPECIES2 categories  setosa 50"), std::string::npos) << r.out;
  int objects = 0;
  EXPECT_EQ(read_db(path("db"), objects).size(), 10u);
  // Another number of objects: refused, the database unchanged.
  const std::string before = slurp(dir_ / "db" / "CAT.CAT");
  const Outcome bad = tavo("--import " + (kCsv / "titanic.csv").string() + " --into " + path("db"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "tavo: the database in " + path("db") + " has variables of 150 objects; the file has 2201\n");
  // The catalog is compared byte for byte, and no variable file of the refused import may be left
  // behind either.
  EXPECT_EQ(slurp(dir_ / "db" / "CAT.CAT"), before);
  EXPECT_FALSE(fs::exists(dir_ / "db" / "CLASS.TVD"));
}

TEST_F(DataExchange, BadInputWritesNothing) {
  std::string distinct = "word\n";
  for (int i = 0; i < 10000; ++i) distinct += "w" + std::to_string(i) + "\n";
  struct Case {
    const char* file;
    std::string data;
    const char* message;
  };
  // The garbage case passes its length to keep the zero bytes at its end, and splits the literal
  // because the E of ELF would be read as part of the hex escape. The message names byte 0x02, so
  // the 0x7f ahead of it is let through.
  const std::vector<Case> cases = {
      {"empty.csv", "", "the file is empty"},
      {"header.csv", "a,b\n", "the file has a header row and no data"},
      {"ragged.csv", "a,b\n1,2\n3\n", "line 3 has 1 fields where line 1 has 2"},
      {"garbage.csv", std::string("\x7f" "ELF\x02\x01\x01\x00\x00", 9), "not a text file: byte 0x02 on line 1"},
      {"distinct.csv", distinct, "\"word\" has 10000 distinct values; a variable holds at most 320 categories"},
  };
  for (const Case& c : cases) {
    std::ofstream(path(c.file), std::ios::binary) << c.data;
    const Outcome r = tavo("--import " + path(c.file) + " --into " + path("db"));
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.err, "tavo: " + path(c.file) + ": " + c.message + "\n") << c.file;
    // The cases share one target directory, so a case that left it behind would also make the
    // later ones fail.
    EXPECT_FALSE(fs::exists(path("db"))) << c.file;
  }
}

TEST_F(DataExchange, TruncatedSavFilesAreRefused) {
  REQUIRE_READSTAT();
  const std::string whole = slurp(kFixtures / "survey.sav");
  // An unreadable fixture would come back empty and the loop would pass without a single run.
  // Above 256 bytes there are at least five cuts: 0, 64, 128, 192 and 256.
  ASSERT_GT(whole.size(), 256u);
  // Begins with an empty file and stops short of the full size, so the complete file, which would
  // import, is not among the cuts.
  for (size_t n = 0; n < whole.size(); n += 64) {
    std::ofstream(path("cut.sav"), std::ios::binary) << whole.substr(0, n);
    const Outcome r = tavo("--import " + path("cut.sav") + " --into " + path("db"));
    EXPECT_EQ(r.status, 1) << n << " bytes: " << r.out;
    // rfind with position 0 tests for a prefix. The reason after the file name is left open, since
    // it may differ from cut to cut.
    EXPECT_EQ(r.err.rfind("tavo: " + path("cut.sav") + ": ", 0), 0u) << n << " bytes: " << r.err;
    EXPECT_FALSE(fs::exists(path("db"))) << n;
  }
}

TEST_F(DataExchange, PsppFixtureKeepsLabelsAndMissingValues) {
  REQUIRE_READSTAT();
  for (const char* fixture : {"survey.sav", "survey.zsav"}) {
    SCOPED_TRACE(fixture);
    // Without this the second fixture would extend the database of the first, doubling the
    // variables and changing their names.
    fs::remove_all(path("db"));
    const Outcome r = tavo("--import " + (kFixtures / fixture).string() + " --into " + path("db"));
    ASSERT_EQ(r.status, 0) << r.err;
    int objects = 0;
    const auto cols = read_db(path("db"), objects);
    EXPECT_EQ(objects, 8);
    ASSERT_EQ(cols.size(), 5u);
    EXPECT_EQ(cols[0].name, "ID");
    EXPECT_TRUE(cols[0].continuous);
    // Value labels name the categories; the user-missing code 9 is missing.
    EXPECT_EQ(cols[1].name, "PARTY");
    // The note joins the variable's name in the file and its label there.
    EXPECT_EQ(cols[1].note, "party: Party voted for");
    EXPECT_EQ(cols[1].labels, (std::vector<std::string>{"Labour", "Conservative", "Liberal"}));
    EXPECT_EQ(cols[1].codes, (std::vector<int>{1, 2, 3}));
    // ival holds positions in labels, counted from 0, while codes holds the file's values: the
    // first object has code 1 and so position 0. The two missing objects keep their places.
    EXPECT_EQ(cols[1].ival, (std::vector<int>{0, 1, IMISVAL, 2, 0, 1, 0, IMISVAL}));
    EXPECT_EQ(cols[1].nmis, 2);
    EXPECT_TRUE(cols[2].ordinal);
    EXPECT_EQ(cols[2].labels, (std::vector<std::string>{"18-34", "35-54", "55 and over"}));
    EXPECT_EQ(cols[2].nmis, 1);
    EXPECT_TRUE(cols[3].continuous);
    EXPECT_EQ(cols[3].nmis, 2);
    EXPECT_DOUBLE_EQ(cols[3].dval[3], 1800.25);
    EXPECT_EQ(cols[4].labels, (std::vector<std::string>{"Leeds", "York", "Hull"}));
  }
}

TEST_F(DataExchange, PortableAndTransportFiles) {
  REQUIRE_READSTAT();
  ASSERT_EQ(tavo("--import " + (kFixtures / "survey.sav").string() + " --into " + path("db")).status, 0);
  int objects = 0;
  const auto original = read_db(path("db"), objects);
  // A portable file keeps the value labels; a transport file only codes.
  for (const char* ext : {".por", ".xpt"}) {
    SCOPED_TRACE(ext);
    const std::string file = path(std::string("s") + ext);
    // Written by calling the library directly, because the export command accepts only .csv, .sav
    // and .dta.
    ASSERT_EQ(rstat_write_file(file, original, objects), "");
    // ext + 1 skips the dot, which gives the databases bpor and bxpt. With a database each, the
    // second import does not extend the first.
    const Outcome r = tavo("--import " + file + " --into " + path(std::string("b") + (ext + 1)));
    ASSERT_EQ(r.status, 0) << r.err;
    int n = 0;
    const auto cols = read_db(path(std::string("b") + (ext + 1)), n);
    EXPECT_EQ(n, objects);
    ASSERT_EQ(cols.size(), original.size());
    const std::vector<std::string> party = std::string(ext) == ".por"
                                               ? std::vector<std::string>{"Labour", "Conservative", "Liberal"}
                                               : std::vector<std::string>{"1", "2", "3"};
    EXPECT_EQ(cols[1].labels, party);
    // The positions agree even where the labels are lost, because the codes 1 to 3 sort into the
    // same order as the labels they stood for.
    EXPECT_EQ(cols[1].ival, original[1].ival);
    EXPECT_EQ(cols[3].dval, original[3].dval);
  }
}

TEST_F(DataExchange, StatisticsFileBeyondTheObjectLimit) {
  REQUIRE_READSTAT();
  DataColumn c;
  c.name = "X";
  c.continuous = true;
  // One case more than a database holds, 32768. The writer has no such limit and must succeed, so
  // the refusal can come only from the import.
  c.dval.assign(kMaxObjects + 1, 1.5);
  ASSERT_EQ(rstat_write_file(path("big.sav"), {c}, kMaxObjects + 1), "");
  const Outcome r = tavo("--import " + path("big.sav") + " --into " + path("db"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavo: " + path("big.sav") + ": the file has 32768 cases; a database holds at most 32767 objects\n");
  EXPECT_FALSE(fs::exists(path("db")));
}

TEST_F(DataExchange, ExportAndReadBack) {
  REQUIRE_READSTAT();
  ASSERT_EQ(tavo("--import " + (kFixtures / "survey.sav").string() + " --into " + path("db")).status, 0);
  int objects = 0;
  const auto original = read_db(path("db"), objects);
  for (const char* ext : {".sav", ".dta", ".csv"}) {
    const std::string file = path(std::string("out") + ext);
    Outcome r = tavo("--export " + path("db") + " --to " + file);
    ASSERT_EQ(r.status, 0) << ext << r.err;
    const std::string back = path(std::string("back") + (ext + 1));
    // The survey has 8 objects, so ID has at most 8 distinct values and could be taken for
    // category codes on the way back. The option keeps it continuous, as it is in the original.
    r = tavo("--import " + file + " --into " + back + " --continuous ID");
    ASSERT_EQ(r.status, 0) << ext << r.err;
    int n = 0;
    const auto cols = read_db(back, n);
    EXPECT_EQ(n, objects) << ext;
    ASSERT_EQ(cols.size(), original.size()) << ext;
    for (size_t j = 0; j < cols.size(); ++j) {
      EXPECT_EQ(cols[j].name, original[j].name) << ext;
      EXPECT_EQ(cols[j].continuous, original[j].continuous) << ext << cols[j].name;
      if (std::string(ext) == ".csv") {
        // A CSV keeps the categories' names, not their order: they come
        // back in order of first appearance.
        EXPECT_EQ(counts_of(cols[j]), counts_of(original[j])) << ext << cols[j].name;
      } else {
        // The .sav and .dta files carry the value labels with their codes, so the order of the
        // categories and each object's position must come back unchanged.
        EXPECT_EQ(cols[j].labels, original[j].labels) << ext << cols[j].name;
        EXPECT_EQ(cols[j].codes, original[j].codes) << ext << cols[j].name;
        EXPECT_EQ(cols[j].ival, original[j].ival) << ext << cols[j].name;
      }
      // Compared exactly, with no tolerance, so the CSV too has to write numbers such as 1800.25
      // with enough digits to give the same double.
      EXPECT_EQ(cols[j].dval, original[j].dval) << ext << cols[j].name;
      EXPECT_EQ(cols[j].nmis, original[j].nmis) << ext << cols[j].name;
    }
  }
  // Chosen variables, category codes in a CSV, and a bad request.
  Outcome r = tavo("--export " + path("db") + " --to " + path("two.csv") + " --vars town,party --codes");
  ASSERT_EQ(r.status, 0) << r.err;
  // These 31 characters are the header and the first four rows, up to the code of the fourth. The
  // columns follow the order of --vars, town first, although the database has party first. Lines
  // end in CR LF and a missing value is written NA even when codes are asked for.
  EXPECT_EQ(slurp(dir_ / "two.csv").substr(0, 31), "TOWN,PARTY\r\n1,1\r\n2,2\r\n1,NA\r\n3,3");
  r = tavo("--export " + path("db") + " --to " + path("x.csv") + " --vars NOSUCH");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "tavo: the database has no variable NOSUCH\n");
  EXPECT_FALSE(fs::exists(path("x.csv")));
  r = tavo("--export " + path("db") + " --to " + path("x.xls"));
  EXPECT_EQ(r.status, 1);
  // The extension alone selects the format, so an unknown one is refused by name.
  EXPECT_EQ(r.err, "tavo: " + path("x.xls") + ": the export writes .csv, .sav or .dta files\n");
}

// Gives the bytes to the reader in memory, without running the program. A refusal is a message
// that is not empty, whatever its wording, and a table left without columns.
TEST(StatisticsFiles, DamagedBytesAreRefused) {
  REQUIRE_READSTAT();
  // A damaged Stata header on which the parser asks for zero bytes into no
  // buffer, empty files and text given as statistics files.
  const std::string damaged_dta(
      "\x73\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x50\x41\x52\x54\x59\x20\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x67\x9e\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xca\x00\x00\x00\x00\x01\x00\x01\x3f\x00\x00\x00\x00"
      "\x05\x00\x00\x00\x00\x2f\x4e\x3e\x3c\x6c\x61\x62\x65\x6c\x3e\x00\x00\x3c\x2f\x6c\x00\x00\x3c\x6c"
      "\x61\x62\x65\x6c\x3e\x00\x00\x3c\x2f\x6c\x61\x62\xff\xff\xff\xff\xff\xff\xff",
      115);
  struct Case {
    const char* ext;
    std::string bytes;
  };
  // The length given with damaged_dta matters because its second byte is zero: built from the bare
  // literal, the string would end after one byte. The text cases show that the extension chooses
  // the parser and that ordinary CSV text is not accepted under .sav.
  const std::vector<Case> cases = {{".dta", damaged_dta}, {".sav", ""},    {".dta", ""},       {".por", ""},
                                   {".xpt", "x"},         {".sav", "a,b\n1,2\n"}, {".sas7bdat", "not sas"}};
  for (const Case& c : cases) {
    SourceTable t;
    EXPECT_NE(rstat_read_bytes(c.bytes, c.ext, t), "") << c.ext << " " << c.bytes.size();
    EXPECT_TRUE(t.cols.empty());
  }
}

TEST_F(DataExchange, PsppReadsTheExportedSav) {
  REQUIRE_READSTAT();
  // Looks for the program on the search path first, so a machine without it skips the test instead
  // of failing it.
  if (std::system("command -v pspp >/dev/null 2>&1") != 0) GTEST_SKIP() << "pspp is not installed";
  ASSERT_EQ(tavo("--import " + (kCsv / "titanic.csv").string() + " --into " + path("db")).status, 0);
  ASSERT_EQ(tavo("--export " + path("db") + " --to " + path("t.sav")).status, 0);
  std::ofstream(path("f.sps")) << "GET FILE=\"" << path("t.sav") << "\".\nFREQUENCIES VARIABLES=CLASS SURVIVED.\n";
  // PSPP writes its tables as CSV into f.csv. The script asks for two variables whose labels do
  // not overlap, so one map can hold the counts of both.
  ASSERT_EQ(std::system(("pspp -O format=csv -o " + path("f.csv") + " " + path("f.sps") + " >/dev/null 2>&1").c_str()), 0);
  // The frequency rows of PSPP's tables: ",label,count,...".
  std::map<std::string, int> seen;
  std::ifstream f(path("f.csv"));
  std::string line;
  while (std::getline(f, line)) {
    std::stringstream s(line);
    std::string a, label, count;
    std::getline(s, a, ',');
    std::getline(s, label, ',');
    std::getline(s, count, ',');
    // The first row of a frequency table opens with Valid and the rows below it leave that cell
    // empty; headings and other rows are dropped here or by the test for a digit. isdigit is
    // defined only for unsigned char values and EOF, hence the cast.
    if ((a == "Valid" || a.empty()) && !label.empty() && !count.empty() && std::isdigit(static_cast<unsigned char>(count[0])))
      seen[label] = std::stoi(count);
  }
  seen.erase("Missing");  // the row of the statistics table
  // The counts of each variable add up to 2201: 325 + 285 + 706 + 885 for the class and 1490 + 711
  // for survival.
  const std::map<std::string, int> want = {{"1st", 325}, {"2nd", 285}, {"3rd", 706}, {"Crew", 885}, {"No", 1490}, {"Yes", 711}};
  EXPECT_EQ(seen, want);
}

}  // namespace

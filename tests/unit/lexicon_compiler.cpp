// Runs mklxn, the lexicon compiler, on small sources: it must refuse a
// source whose ids are missing, duplicated or not usable as C++ names, and
// write the ids header with one enumerator per entry.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the mklxn program as a separate process and judges it by its exit status, error text and
// output file. Each test works in its own directory: compile() writes the source there, builds a
// shell command for either the lexicon or the ids header, and returns an Outcome, after which the
// test reads the output file itself.
struct Outcome {
  int status = -1;
  std::string errors;
};

class LexiconCompiler : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = ::testing::TempDir() + "mklxn_" + info->name();
    // Clearing the directory matters because the refusal test takes an existing output file as a
    // failure, so one left by an earlier run would mislead it.
    std::system(("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'").c_str());
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  Outcome compile(const std::string& source, bool header) {
    {
      // The inner block closes the stream, so the whole source is on disk before the program
      // starts.
      std::ofstream f(path("lexicon.txt"), std::ios::binary);
      f << source;
    }
    const std::string out = header ? path("lexicon_ids.h") : path("lxn.tvo");
    const std::string cmd = std::string("'") + TAVO_MKLXN + "' " + (header ? "--header " : "") + "'" +
                            path("lexicon.txt") + "' '" + out + "' 2>'" + path("errors") + "'";
    Outcome r;
    const int rc = std::system(cmd.c_str());
    // A process ended by a signal has no exit status; -1 keeps it apart from the 1 expected for a
    // refused source.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.errors = read(path("errors"));
    return r;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::string dir_;
};

TEST_F(LexiconCompiler, RefusesSourcesWithBadIds) {
  struct Case {
    const char* what;
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"duplicate", "000\tyes\tYes\n001\tno\tNo\n002\tyes\tyes\n", "id yes is used by an earlier entry"},
      {"no id column", "000\tYes\n", "expected NNN<TAB>id<TAB>text"},
      {"empty id", "000\t\tYes\n", "id must have 1 to 32 characters"},
      {"keyword", "000\tdelete\tDelete\n", "id is a C++ keyword"},
      {"upper case", "000\tYes\tYes\n", "id must start with a lower-case letter"},
      {"digit first", "000\t2d\tTwo\n", "id must start with a lower-case letter"},
      {"hyphen", "000\tno-memory\tNo memory\n", "id may hold only a-z, 0-9 and _"},
      {"double underscore", "000\tno__memory\tNo memory\n", "double or trailing underscore"},
      {"too long", "000\tabcdefghijklmnopqrstuvwxyz_abcdefg\tLong\n", "id must have 1 to 32 characters"},
  };
  for (const auto& c : cases) {
    // The ids do not appear in the lexicon output, yet a bad id must stop that mode as well.
    for (bool header : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (header ? " (header)" : " (lexicon)"));
      const Outcome r = compile(c.source, header);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
      // A refused source must leave no output behind, which a build could otherwise pick up.
      EXPECT_FALSE(std::ifstream(path(header ? "lexicon_ids.h" : "lxn.tvo")).good());
    }
  }
}

TEST_F(LexiconCompiler, WritesTheEntriesAndTheirIds) {
  const std::string source = "000\tyes\tYes\n001\tno_memory\tNot enough memory\n";
  ASSERT_EQ(compile(source, false).status, 0);
  // The lexicon starts with the number of entries and then holds only the texts, one per line.
  EXPECT_EQ(read(path("lxn.tvo")), "2\nYes\nNot enough memory\n");
  ASSERT_EQ(compile(source, true).status, 0);
  const std::string h = read(path("lexicon_ids.h"));
  EXPECT_NE(h.find("enum class Lx : int {\n  yes = 0,\n  no_memory = 1,\n};"), std::string::npos) << h;
  EXPECT_NE(h.find("kLexiconEntries = 2;"), std::string::npos) << h;
}

}  // namespace

// Fixture of the tests of the exchange commands' data safety (saving and
// deleting variable files, table files, SPSS/PC+ system files): a
// throwaway database directory, the lexicon texts they look for, a full
// disk on demand, and readers of what the user was shown.
#pragma once
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../db_fixture.h"
#include "database/common5.h"
#include "database/varfile.h"
#include "interchange/read_tab.h"

namespace xchgtest {

using namespace dbtest;

// Lexicon texts the tests look for on the screen.
uitest::LexEntries entries() {
  auto e = uitest::default_entries();
  e[Lx::no_memory] = "NO MEMORY";
  e[Lx::error_in_file] = "CAN'T READ";
  e[Lx::too_many_categories] = "TOO MANY CATEGORIES";
  e[Lx::name_is_already_used] = "IS ACTIVE";
  e[Lx::variables_differ_in_number] = "OTHER NUMBER OF OBJECTS";
  e[Lx::write_error_output] = "WRITE FAILED";
  e[Lx::wrong_character_or_too_few] = "BAD NUMBER";
  e[Lx::file_cannot_be_written] = "CANNOT WRITE";
  e[Lx::disk_file_error] = "BAD FILE";
  return e;
}

// Makes every file write beyond `bytes` fail, as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

 private:
  struct rlimit old_{};
};

class Exchange : public DbTest {
 protected:
  uitest::FakeLexicon texts{entries()};

  // A short directory: the path dialogue keeps only what fits its field.
  void SetUp() override {
    DbTest::SetUp();
    use_short_dir("tm");
  }

  void TearDown() override {
    drop_table();
    IND5 = 0;
    DbTest::TearDown();
  }

  // Whether text appeared in a message or on any screen the user saw
  // (blanks ignored: message boxes space their letters out).
  bool shown(const std::string& text) const {
    const auto squeeze = [](std::string s) {
      s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
      return s;
    };
    const std::string want = squeeze(text);
    for (const auto& w : fe.waits)
      if (squeeze(w).find(want) != std::string::npos) return true;
    for (const auto& s : fe.screens) {
      std::string all(s.size() / 2, ' ');
      for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(s[2 * i]);
      if (squeeze(all).find(want) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static std::string line_of(const char* name, unsigned nval) {
    char l[kCatSlot] = {};
    cat_line(l, name, nval);
    return std::string(l, 14);
  }

  // A ready-made table of r x c values 1, 2, ... with names R<i>, C<j>.
  static void install_table(int r, int c, double first = 1) {
    drop_table();
    MATR = static_cast<double*>(_calloc(static_cast<size_t>(r * c), sizeof(double), "test", 0));
    RNAMES = static_cast<char*>(_calloc(static_cast<size_t>(13 * r), 1, "test", 0));
    CNAMES = static_cast<char*>(_calloc(static_cast<size_t>(13 * c), 1, "test", 0));
    for (int i = 0; i < r * c; ++i) MATR[i] = first + i;
    for (int i = 0; i < r; ++i) std::snprintf(RNAMES + 13 * i, 13, "R%d", i + 1);
    for (int j = 0; j < c; ++j) std::snprintf(CNAMES + 13 * j, 13, "C%d", j + 1);
    ROWS = r;
    COLUMNS = c;
    IND5 = 1;
  }
  static void drop_table() {
    _free(MATR, "test", 0);
    _free(RNAMES, "test", 0);
    _free(CNAMES, "test", 0);
    MATR = nullptr;
    RNAMES = CNAMES = nullptr;
    ROWS = COLUMNS = 0;
  }

  int read_table_text(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    const int r = read_tab_file(f);
    std::fclose(f);
    return r;
  }
};

}  // namespace xchgtest

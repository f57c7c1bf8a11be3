// Fixture of the database tests: the text-interface fixture plus a fresh
// database directory as PATHSD and an empty active set at both ends.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "ui_fixture.h"

namespace dbtest {

namespace fs = std::filesystem;

// Gives each database test an empty set of active variables and its own scratch directory, along
// with helpers for raw file bytes and for building variables. SetUp points PATHSD at the
// directory, tests add variables through add_cat and add_con, and TearDown clears the set before
// it removes the directory. The set lives in globals shared by all tests of the process, which is
// why it is cleared at both ends.
inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Going through int16_t keeps the low 16 bits in two's complement, so -3 becomes FD FF.
inline std::string le16(int v) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
  return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

inline std::string le64(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  std::string s;
  // Shifting the copied bits puts the lowest byte first whatever the byte order of the machine.
  for (int i = 0; i < 8; ++i) s += static_cast<char>((u >> (8 * i)) & 0xFF);
  return s;
}

class DbTest : public uitest::UiTest {
 protected:
  fs::path dir;

  void SetUp() override {
    UiTest::SetUp();
    clear_all();
    dir = fs::temp_directory_path() / ("tavo_db_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::snprintf(PATHSD, sizeof PATHSD, "%s", dir.c_str());
    MET = 17;
  }
  // Moves the database directory to a short path (`tag`, the process and a
  // serial number), for dialogues that keep only what fits their field.
  void use_short_dir(const std::string& tag) {
    // TearDown removes only the directory that dir names at that time, so the old one has to go
    // before dir changes.
    fs::remove_all(dir);
    static int serial = 0;
    dir = fs::temp_directory_path() / (tag + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::snprintf(PATHSD, sizeof PATHSD, "%s", dir.c_str());
  }
  void TearDown() override {
    clear_all();
    // A test may have taken away the owner's rights, and without them remove_all could fail.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
    UiTest::TearDown();
  }
  static void clear_all() {
    while (NV > 0) delete_var(NV - 1);
    if (FV) {
      _free(FV, "test", 0);
      FV = nullptr;
    }
    EACHREAD = 0;
    NO = 0;
    clear_disk_failure();
    // Disarms a planned allocation failure that a test did not use up.
    alloc_fail_at(0);
  }

  // A category variable with the given codes and per-object indices.
  int add_cat(const char* name, std::vector<int> codes, std::vector<int> values) {
    // Returns -1 when no slot is available; otherwise the index of the new variable. Frequencies
    // stay as sinit left them.
    if (sinit(static_cast<int>(codes.size())) != 1) return -1;
    VARREF* v = V[NV];
    std::snprintf(v->name, sizeof v->name, "%s", name);
    for (size_t i = 0; i < codes.size(); ++i) v->U.Q.z[i] = codes[i];
    v->nval = static_cast<unsigned>(values.size());
    v->U.Q.ptr = static_cast<int*>(_calloc(values.size(), sizeof(int), "test", 0));
    for (size_t o = 0; o < values.size(); ++o) {
      v->U.Q.ptr[o] = values[o];
      if (values[o] == IMISVAL) ++v->nmis;
    }
    // NO follows the variable added last, so variables meant to be used together need the same
    // number of values.
    NO = static_cast<int>(values.size());
    return NV++;
  }

  int add_con(const char* name, std::vector<double> values) {
    if (sinit(0) != 1) return -1;
    VARREF* v = V[NV];
    std::snprintf(v->name, sizeof v->name, "%s", name);
    v->nval = static_cast<unsigned>(values.size());
    v->U.C.ptr = static_cast<double*>(_calloc(values.size(), sizeof(double), "test", 0));
    for (size_t o = 0; o < values.size(); ++o) {
      v->U.C.ptr[o] = values[o];
      if (values[o] == DMISVAL) ++v->nmis;
    }
    NO = static_cast<int>(values.size());
    return NV++;
  }
};

}  // namespace dbtest

// Round trips over every sample database: text export then import gives
// the same values, codes and missing values; writing a system file then
// reading it gives the same numbers and category names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "database/globals.h"
#include "database/varfile.h"
#include "interchange/sysfile.h"
#include "interchange/txtdata.h"

namespace fs = std::filesystem;

namespace {

// One variable as loaded. A continuous variable fills d and leaves i and cnm empty; a categorical
// one fills i and cnm and leaves d empty, so h.continuous() has to be asked before either vector
// is indexed.
struct Var {
  TvdHeader h;
  std::vector<double> d;
  std::vector<int> i;  // category indices or IMISVAL
  std::vector<std::string> names;  // 13-byte name slots, packed
  // The slot of category c starts at byte 13 * c.
  std::string cnm;
};

// Variables come back in directory order, which the standard leaves unspecified, so callers may
// rely on positions within one result but not on a particular order. The checks are EXPECT and not
// ASSERT because gtest's fatal checks need a function returning void.
std::vector<Var> load(const fs::path& dir) {
  std::vector<Var> vars;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".TVD") continue;
    FILE* f = std::fopen(e.path().c_str(), "rb");
    Var v;
    EXPECT_EQ(tvd_read_header(f, v.h), 1) << e.path();
    if (v.h.continuous()) {
      // The header has to be read first: it gives the length of the buffer and decides between
      // doubles and ints.
      v.d.resize(size_t(v.h.nval));
      EXPECT_EQ(tvd_read_values(f, true, v.d.data(), v.h.nval), v.h.nval);
    } else {
      v.i.resize(size_t(v.h.nval));
      EXPECT_EQ(tvd_read_values(f, false, v.i.data(), v.h.nval), v.h.nval);
      for (auto& n : v.h.cnm) {
        std::string slot = n;
        // Padding keeps the slots at a fixed stride: "male" becomes 4 letters and 9 zero bytes.
        slot.resize(13, '\0');
        v.cnm += slot;
      }
    }
    std::fclose(f);
    vars.push_back(std::move(v));
  }
  return vars;
}

std::vector<fs::path> databases() {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(TAVO_INSTALL_TREE) / "data"))
    if (fs::exists(e.path() / "CAT.CAT")) out.push_back(e.path());
  return out;
}

TEST(RoundTrip, TextExportThenImportOfEverySampleDatabase) {
  auto dbs = databases();
  // With no database found, the loop below would pass without checking anything.
  ASSERT_FALSE(dbs.empty());
  for (const auto& db : dbs) {
    std::vector<Var> vars = load(db);
    ASSERT_FALSE(vars.empty()) << db;
    // The first variable's count serves for the whole database, so the variables of one database
    // must have equal lengths.
    const int n = vars[0].h.nval;
    std::vector<ExportColumn> cols;
    for (auto& v : vars) {
      ExportColumn c;
      c.continuous = v.h.continuous();
      c.miss = v.h.miss.c_str();
      // Both pointers are set whatever the type. They point into vars, which must stay unchanged
      // until the export is done.
      c.dval = v.d.data();
      c.ival = v.i.data();
      c.z = v.h.z.data();
      c.cnm = v.cnm.data();
      c.grd = v.h.grd;
      cols.push_back(c);
    }
    FILE* f = std::tmpfile();
    ASSERT_TRUE(export_write(f, cols, n, false));
    // C requires a repositioning between writing and reading the same stream; this one also
    // returns to the first line.
    std::rewind(f);
    std::vector<std::vector<double>> d(vars.size(), std::vector<double>(size_t(n)));
    std::vector<std::vector<int>> codes(vars.size(), std::vector<int>(size_t(n)));
    std::vector<ImportColumn> in;
    for (size_t k = 0; k < vars.size(); ++k) {
      ImportColumn c;
      c.pos = int(k);
      c.continuous = vars[k].h.continuous();
      // The missing text as the export writes it.
      char miss[40];
      // A header text of "9" becomes "9.0000" for a continuous variable and stays "9" for a
      // categorical one.
      if (c.continuous) std::snprintf(miss, sizeof miss, "%.4f", std::atof(vars[k].h.miss.c_str()));
      else std::snprintf(miss, sizeof miss, "%d", std::atoi(vars[k].h.miss.c_str()));
      c.miss = miss;
      c.dval = d[k].data();
      c.ival = codes[k].data();
      in.push_back(c);
    }
    ImportResult r = import_read(f, true, n, int(vars.size()), in, 4096);
    std::fclose(f);
    ASSERT_EQ(r.status, kImportDone) << db;
    for (size_t k = 0; k < vars.size(); ++k) {
      const Var& v = vars[k];
      EXPECT_EQ(in[k].nmis, v.h.nmis) << db << " " << v.h.name;
      for (int o = 0; o < n; ++o) {
        if (v.h.continuous()) {
          // A missing value must come back exactly. Others may differ by half a unit of the fourth
          // decimal: 1.23456 written as 1.2346 is off by 0.00004.
          if (v.d[size_t(o)] == DMISVAL) EXPECT_EQ(d[k][size_t(o)], DMISVAL);
          else EXPECT_NEAR(d[k][size_t(o)], v.d[size_t(o)], 5e-5) << db << " " << v.h.name << " " << o;
        } else if (v.i[size_t(o)] == IMISVAL) {
          EXPECT_EQ(codes[k][size_t(o)], IMISVAL) << db << " " << v.h.name << " " << o;
        } else {
          // The import yields codes while v.i holds indices, so z translates: with z = {1, 2},
          // index 1 must come back as code 2.
          EXPECT_EQ(codes[k][size_t(o)], v.h.z[size_t(v.i[size_t(o)])]) << db << " " << v.h.name << " " << o;
        }
      }
    }
  }
}

TEST(RoundTrip, SystemFileWriteThenReadOfEverySampleDatabase) {
  for (const auto& db : databases()) {
    std::vector<Var> vars = load(db);
    std::vector<const Var*> num, str;
    // Numeric variables precede strings in a case, whatever their order in vars. The pointers
    // refer to elements of vars, which must not be resized from here on.
    for (const auto& v : vars) (v.h.continuous() ? num : str).push_back(&v);
    std::vector<std::string> nn, sn;
    for (auto* v : num) nn.push_back(v->h.name);
    for (auto* v : str) sn.push_back(v->h.name);
    std::string file;
    sys_encode_header(nn, sn, file);
    const int nd = int(num.size()), nk = int(str.size()), n = vars[0].h.nval;
    std::vector<unsigned char> payload(sys_case_payload(nd, nk, 2));
    for (int o = 0; o < n; ++o) {
      for (int i = 0; i < nd; ++i) {
        double x = num[size_t(i)]->d[size_t(o)];
        sys_put_double(payload.data(), i, x == DMISVAL ? kSysMissing : x);
      }
      for (int i = 0; i < nk; ++i) {
        // Strings follow the doubles: with nd = 3, string 1 starts at byte 3 * 8 + 12 = 36.
        unsigned char* s = payload.data() + nd * 8 + 12 * i;
        std::memset(s, ' ', 12);
        int c = str[size_t(i)]->i[size_t(o)];
        if (c != IMISVAL) {
          const std::string& name = str[size_t(i)]->h.cnm[size_t(c)];
          std::memcpy(s, name.data(), std::min<size_t>(name.size(), 12));
        }
      }
      sys_encode_case(payload.data(), nd, nk, file);
    }
    const auto* data = reinterpret_cast<const unsigned char*>(file.data());
    SysHeader h;
    ASSERT_EQ(sys_read_header(data, file.size(), h), kSysOk) << db;
    ASSERT_EQ(h.nd, nd);
    ASSERT_EQ(h.nk, nk);
    for (int i = 0; i < nd; ++i) {
      std::string upper = nn[size_t(i)];
      for (auto& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(h.vars[size_t(i)].name, upper.substr(0, 8));
    }
    size_t pos = h.data_start;
    for (int o = 0; o < n; ++o) {
      ASSERT_TRUE(sys_decode_case(data, file.size(), pos, nd, nk, 2, payload.data())) << db << " " << o;
      for (int i = 0; i < nd; ++i) {
        double x = sys_numeric(payload.data(), i, 2);
        double want = num[size_t(i)]->d[size_t(o)];
        // Values travel as binary doubles, so equality is exact here, unlike in the text round
        // trip.
        if (want == DMISVAL) EXPECT_TRUE(sys_is_missing(x, 2));
        else EXPECT_EQ(x, want);
      }
      for (int i = 0; i < nk; ++i) {
        std::string text(reinterpret_cast<char*>(payload.data()) + nd * 8 + 12 * i, 12);
        // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the text
        // becomes empty, as expected for a missing category.
        text = text.substr(0, text.find_last_not_of(' ') + 1);
        int c = str[size_t(i)]->i[size_t(o)];
        EXPECT_EQ(text, c == IMISVAL ? std::string() : str[size_t(i)]->h.cnm[size_t(c)].substr(0, 12));
      }
    }
    // Each decode moves pos past one case, so ending at the file size shows that no byte is left
    // over.
    EXPECT_EQ(pos, file.size());
  }
}

}  // namespace

// Builds the sample databases from published data sets (CSV with a header
// line; counts files carry a Freq column that is expanded into objects)
// into <out>/data/<name>/ in the variable-file format (text header,
// little-endian values, CAT.CAT), and the mobility table as a table file
// in <out>/data/tables/.
// Usage: mksample CSV_DIR OUT_DIR
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Marks a missing category value. It fits in 16 bits, so put16 stores it unchanged as the bytes F7
// FC. The headers repeat it as the literal text -777, so the two must be changed together.
constexpr int kIMis = -777;
// Missing values are recognised by exact comparison with this constant, so code that fills a
// ConVar must store kDMis itself, not a computed near-equal.
constexpr double kDMis = -777.777;

using Row = std::vector<std::string>;

// Returns the header as row 0, which is why callers start at row 1. An empty file gives no rows,
// and their loops then do nothing.
std::vector<Row> read_csv(const fs::path& p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the CR of a CRLF file in place, where it would end up in the last cell.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    Row r;
    std::string cell;
    bool quoted = false;
    for (char c : line) {
      // A quote only toggles the state and is dropped, so "a,b",c gives the two cells a,b and c.
      // Since lines are split first, a quoted cell cannot span lines.
      if (c == '"') quoted = !quoted;
      else if (c == ',' && !quoted) { r.push_back(cell); cell.clear(); }
      else cell += c;
    }
    // No comma follows the last cell, so it is stored here; a line ending in a comma yields an
    // empty last cell.
    r.push_back(cell);
    rows.push_back(r);
  }
  return rows;
}

struct CatVar {
  std::string name, note;
  std::vector<std::string> labels;  // category names in first-seen order
  std::vector<int> values;          // per object: index or kIMis
  // Looks a label up and appends it if new, so the order of first calls fixes the codes, starting
  // at 0. Callers use this to register labels ahead of the data.
  int index_of(const std::string& label) {
    for (size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == label) return static_cast<int>(i);
    labels.push_back(label);
    return static_cast<int>(labels.size() - 1);
  }
};

struct ConVar {
  std::string name, note;
  std::vector<double> values;  // kDMis for missing
};

void put16(std::ostream& o, int v) {
  const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
  o.put(static_cast<char>(u & 0xFF));
  o.put(static_cast<char>(u >> 8));
}

void put64(std::ostream& o, double d) {
  uint64_t u;
  static_assert(sizeof u == sizeof d);
  std::memcpy(&u, &d, 8);
  // Shifting the integer, rather than writing its memory, gives low byte first on a host of any
  // byte order.
  for (int i = 0; i < 8; ++i) o.put(static_cast<char>((u >> (8 * i)) & 0xFF));
}

std::string fmt(const char* f, double x) {
  char b[64];
  std::snprintf(b, sizeof b, f, x);
  return b;
}

// Builds a 14-column catalogue line with the name at the left and the count at the right: CLASS
// with 2201 values gives CLASS, five spaces, 2201. Name and count must fit together in 14
// characters, or the count overwrites the end of the name.
std::string cat_line(const std::string& name, size_t nval) {
  std::string l(14, ' ');
  l.replace(0, name.size(), name);
  const std::string n = std::to_string(nval);
  l.replace(14 - n.size(), n.size(), n);
  return l;
}

// Writes one .TVD file per added variable and collects the catalogue lines in memory. CAT.CAT is
// written only by the destructor, so the object must go out of scope before the directory is
// complete.
class Database {
 public:
  Database(const fs::path& dir) : dir_(dir) { fs::create_directories(dir_); }

  void add(const CatVar& v) {
    // Binary mode matters: in text mode Windows would expand each 0A byte, including those inside
    // the values, to two bytes.
    std::ofstream o(dir_ / (v.name + ".TVD"), std::ios::binary);
    int nmis = 0;
    std::vector<int> counts(v.labels.size(), 0);
    // Any value other than kIMis is used directly as an index, so it must lie below labels.size().
    for (int x : v.values) x == kIMis ? ++nmis : ++counts[static_cast<size_t>(x)];
    const double n = static_cast<double>(v.values.size() - static_cast<size_t>(nmis));
    o << v.note << "\n" << v.name << "\nnom\n-777\n" << nmis << "\n" << v.values.size() << "\n"
      << v.labels.size() << "\n";
    // Each label is cut to 12 characters and followed by its number and its share of the
    // non-missing objects. With no valid objects the share is 0 instead of a division by zero.
    for (size_t i = 0; i < v.labels.size(); ++i)
      o << v.labels[i].substr(0, 12) << "\n" << (i + 1) << "\n" << fmt("%lf", n > 0 ? counts[i] / n : 0.0) << "\n";
    o << "\n\n";  // dep and indep: empty
    for (int x : v.values) put16(o, x);
    lines_.push_back(cat_line(v.name, v.values.size()));
  }

  void add(const ConVar& v) {
    std::ofstream o(dir_ / (v.name + ".TVD"), std::ios::binary);
    int nmis = 0;
    double sum = 0, mn = 0, mx = 0;
    long n = 0;
    for (double x : v.values) {
      if (x == kDMis) { ++nmis; continue; }
      // The first valid value seeds both extremes; otherwise the initial 0 would win as the
      // minimum of all-positive data.
      if (n == 0 || x < mn) mn = x;
      if (n == 0 || x > mx) mx = x;
      sum += x;
      ++n;
    }
    const double mean = n ? sum / n : 0;
    double ss = 0;
    for (double x : v.values)
      if (x != kDMis) ss += (x - mean) * (x - mean);
    // Sample deviation with divisor n - 1: for 1, 2, 3 the mean is 2, ss is 2 and sd is 1. Fewer
    // than two valid values give 0.
    const double sd = n > 1 ? std::sqrt(ss / (n - 1)) : 0;
    // A single space, not a newline, ends this header, and the 8-byte values start right after it.
    o << v.note << "\n" << v.name << "\ncon\n-777.777\n" << nmis << "\n" << v.values.size() << "\n"
      << fmt("%lf", mean) << "\n" << fmt("%lf", sd) << "\n" << fmt("%lf", mx) << "\n" << fmt("%lf", mn) << " ";
    for (double x : v.values) put64(o, x);
    lines_.push_back(cat_line(v.name, v.values.size()));
  }

  ~Database() {
    std::ofstream o(dir_ / "CAT.CAT", std::ios::binary);
    for (const auto& l : lines_) o << l << "\n";
  }

 private:
  fs::path dir_;
  std::vector<std::string> lines_;
};

// A counts file: one category variable per column before Freq.
void counts_db(const fs::path& csv, const fs::path& out, const std::vector<std::pair<std::string, std::string>>& vars) {
  auto rows = read_csv(csv);
  std::vector<CatVar> cv(vars.size());
  for (size_t i = 0; i < vars.size(); ++i) { cv[i].name = vars[i].first; cv[i].note = vars[i].second; }
  for (size_t r = 1; r < rows.size(); ++r) {
    // The count must be the last column. Text that is not a number makes stoi throw, which ends
    // the run through the handler in main.
    const int freq = std::stoi(rows[r].back());
    // Registering before the expansion gives a label its code even if its row has a count of 0.
    for (size_t i = 0; i < vars.size(); ++i) cv[i].index_of(rows[r][i]);  // first-seen order
    // A count of 3 appends three equal objects to each variable, so position k means the same
    // object in all of them. Columns are matched to vars by position, not by header name.
    for (int k = 0; k < freq; ++k)
      for (size_t i = 0; i < vars.size(); ++i) cv[i].values.push_back(cv[i].index_of(rows[r][i]));
  }
  Database db(out);
  for (auto& v : cv) db.add(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mksample CSV_DIR OUT_DIR\n";
    return 2;
  }
  const fs::path csv = argv[1], data = fs::path(argv[2]) / "data";
  // Any failure below stops the run with exit code 1; files already written stay in place.
  try {
    counts_db(csv / "titanic.csv", data / "titanic",
              {{"CLASS", "Titanic 1912: passenger class or crew"},
               {"SEX", "Titanic 1912: sex"},
               {"AGE", "Titanic 1912: age group (child, adult)"},
               {"SURVIVED", "Titanic 1912: survived the sinking"}});
    counts_db(csv / "hair_eye_color.csv", data / "haireye",
              {{"HAIR", "Hair colour of statistics students (Snee 1974)"},
               {"EYE", "Eye colour of statistics students (Snee 1974)"},
               {"SEX", "Sex of statistics students (Snee 1974)"}});
    counts_db(csv / "ucb_admissions.csv", data / "ucb",
              {{"ADMIT", "UC Berkeley 1973 graduate admission outcome"},
               {"GENDER", "UC Berkeley 1973 applicant gender"},
               {"DEPT", "UC Berkeley 1973 department (A-F)"}});
    counts_db(csv / "occupational_status.csv", data / "mobility",
              {{"FATHER", "Occupational status of the father, 1-8 (Glass 1954)"},
               {"SON", "Occupational status of the son, 1-8 (Glass 1954)"}});
    {
      auto rows = read_csv(csv / "iris.csv");
      std::vector<ConVar> cv = {{"SEPALLEN", "Iris sepal length (cm)", {}},
                                {"SEPALWID", "Iris sepal width (cm)", {}},
                                {"PETALLEN", "Iris petal length (cm)", {}},
                                {"PETALWID", "Iris petal width (cm)", {}}};
      CatVar sp{"SPECIES", "Iris species (Anderson 1935, Fisher 1936)", {}, {}};
      for (size_t r = 1; r < rows.size(); ++r) {
        for (size_t i = 0; i < 4; ++i) cv[i].values.push_back(std::stod(rows[r][i]));
        sp.values.push_back(sp.index_of(rows[r][4]));
      }
      Database db(data / "iris");
      for (auto& v : cv) db.add(v);
      db.add(sp);
    }
    {
      auto rows = read_csv(csv / "chick_weight.csv");
      // The ordered map fixes the object order: DIET, the weights and the day classes all walk the
      // chicks by ascending number, so their values line up.
      std::map<int, std::map<int, double>> w;  // chick -> time -> weight
      std::map<int, std::string> diet;
      std::vector<int> times;
      for (size_t r = 1; r < rows.size(); ++r) {
        const int chick = std::stoi(rows[r][0]), t = std::stoi(rows[r][2]);
        w[chick][t] = std::stod(rows[r][3]);
        diet[chick] = rows[r][1];
        if (std::find(times.begin(), times.end(), t) == times.end()) times.push_back(t);
      }
      std::sort(times.begin(), times.end());
      Database db(data / "chicks");
      CatVar d{"DIET", "Chick weights: experimental diet", {}, {}};
      // Registered up front so that diet 1 gets code 0, and so on, whatever order the chicks come
      // in.
      for (const char* label : {"1", "2", "3", "4"}) d.index_of(label);
      for (auto& [chick, _] : w) d.values.push_back(d.index_of(diet[chick]));
      db.add(d);
      for (int t : times) {
        ConVar v{"W" + std::to_string(t), "Chick body weight (g) at day " + std::to_string(t), {}};
        for (auto& [chick, series] : w) {
          auto it = series.find(t);
          // A chick not weighed that day still takes a place, keeping one value per chick in each
          // variable.
          v.values.push_back(it == series.end() ? kDMis : it->second);
        }
        db.add(v);
      }
      // The same chicks as a chain for the sequence analyses: on each day
      // the chick's weight class among that day's chicks (thirds: below the
      // weight of rank n/3, below that of rank 2n/3, the rest), one
      // category variable per day with the same three classes.
      Database chain(data / "growth");
      for (int t : times) {
        std::vector<double> day;
        for (auto& [chick, series] : w)
          if (auto it = series.find(t); it != series.end()) day.push_back(it->second);
        std::sort(day.begin(), day.end());
        // The day list cannot be empty, since times holds only days found in the data. With 10
        // different weights the cuts are at indexes 3 and 6, giving 3 light, 3 middle and 4 heavy
        // chicks.
        const double light = day[day.size() / 3], middle = day[2 * day.size() / 3];
        CatVar v{"DAY" + std::to_string(t),
                 "Chick weight class on day " + std::to_string(t) + " (thirds of the day's chicks)", {}, {}};
        // This order defines the codes 0, 1 and 2 assigned below.
        for (const char* label : {"Light", "Middle", "Heavy"}) v.index_of(label);
        for (auto& [chick, series] : w) {
          auto it = series.find(t);
          // The comparisons are strict, so a weight equal to a cut falls in the higher class, and
          // ties can make the thirds uneven.
          v.values.push_back(it == series.end() ? kIMis
                             : it->second < light ? 0
                             : it->second < middle ? 1
                                                   : 2);
        }
        chain.add(v);
      }
    }
    {
      // The mobility table as a table file: rows fathers, columns sons.
      auto rows = read_csv(csv / "occupational_status.csv");
      std::map<std::pair<std::string, std::string>, double> cell;
      std::vector<std::string> rn, cn;
      for (size_t r = 1; r < rows.size(); ++r) {
        cell[{rows[r][0], rows[r][1]}] = std::stod(rows[r][2]);
        if (std::find(rn.begin(), rn.end(), rows[r][0]) == rn.end()) rn.push_back(rows[r][0]);
        if (std::find(cn.begin(), cn.end(), rows[r][1]) == cn.end()) cn.push_back(rows[r][1]);
      }
      // No Database is used for the table, so its directory has to be created here.
      fs::create_directories(data / "tables");
      std::ofstream o(data / "tables" / "MOBILITY.TAB", std::ios::binary);
      o << "@ " << rn.size() << " " << cn.size() << "\n";
      for (auto& s : rn) o << "Father " << s << "\n";
      for (auto& s : cn) o << "Son " << s << "\n";
      // The newline comes before each row, which leaves a blank line after the labels and none at
      // the end of the file.
      for (auto& r : rn) {
        o << "\n";
        // A father and son pair absent from the CSV is created by operator[] as 0 and written as
        // 0.000000, so the table stays rectangular.
        for (auto& c : cn) o << fmt("%f", cell[{r, c}]) << " ";
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "mksample: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

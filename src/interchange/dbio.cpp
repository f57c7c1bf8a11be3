// Whole variables between a database directory and DataColumns: the
// variable files and the catalog written with the database's own format
// routines, atomically, and read back for the export.
#include "interchange/dbio.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

#include "database/globals.h"
#include "database/varfile.h"
#include "platform/dos.h"

namespace fs = std::filesystem;

namespace {

std::string file_in(const std::string& dir, const std::string& name) {
  return pc::resolve_ci(pc::join(dir, name));
}

std::string catalog_name(const std::string& line) {
  // Without a blank the whole line is the name. One longer than 8 characters yields an empty
  // string, which db_inspect takes as a sign to skip the line.
  std::string n = line.substr(0, line.find(' '));
  if (n.size() > 8) n.clear();
  return n;
}

// Header and values of one variable into a VARREF pointing at the column's
// arrays, written through the database's variable-file writer.
bool write_variable(const std::string& path, const DataColumn& c, int objects) {
  VARREF v{};
  // VARREF takes pointers to writable data while the column is const, so note and codes are
  // copied. These copies, with cnm and freq, are declared at function level because they must live
  // until tvd_write has run.
  std::string note = c.note;
  v.inf = note.data();
  std::snprintf(v.name, sizeof v.name, "%s", c.name.c_str());
  v.nval = static_cast<unsigned>(objects);
  v.nmis = c.nmis;
  std::vector<char> cnm;
  std::vector<int> z;
  std::vector<double> freq;
  if (c.continuous) {
    std::snprintf(v.scale, sizeof v.scale, "con");
    std::snprintf(v.miss, sizeof v.miss, "-777.777");
    long n = 0;
    double sum = 0, mn = 0, mx = 0;
    for (double x : c.dval) {
      // Missing values are left out of every statistic; the sentinel would otherwise distort the
      // minimum and mean.
      if (x == DMISVAL) continue;
      if (n == 0 || x < mn) mn = x;
      if (n == 0 || x > mx) mx = x;
      sum += x;
      ++n;
    }
    const double mean = n ? sum / static_cast<double>(n) : 0;
    // A second pass, since the deviations need the finished mean. Dividing by n - 1 gives the
    // sample variance, taken as 0 for fewer than two values.
    double ss = 0;
    for (double x : c.dval)
      if (x != DMISVAL) ss += (x - mean) * (x - mean);
    const double var = n > 1 ? ss / static_cast<double>(n - 1) : 0.0;
    v.U.C.mean = mean;
    // A variance of 0.0000001 or less counts as none, so rounding noise in a constant column is
    // stored as 0.
    v.U.C.stdev = var > 0.0000001 ? std::sqrt(var) : 0.0;
    v.U.C.min = mn;
    v.U.C.max = mx;
  } else {
    std::snprintf(v.scale, sizeof v.scale, "%s", c.ordinal ? "ord" : "nom");
    std::snprintf(v.miss, sizeof v.miss, "-777");
    const std::vector<int> counts = category_counts(c);
    const int k = static_cast<int>(c.labels.size());
    // Names lie in fixed slots of 13 bytes, 12 for the text and one for the terminator: with three
    // categories the block is 39 bytes and the third name starts at 26.
    cnm.assign(static_cast<size_t>(13 * k), '\0');
    z = c.codes;
    freq.resize(static_cast<size_t>(k));
    // Frequencies are shares of the objects that have a value: 4 of 10 objects with 2 missing give
    // 0.5. When all are missing they are 0, which avoids a division by zero.
    const double n = objects - c.nmis;
    for (int i = 0; i < k; ++i) {
      std::snprintf(cnm.data() + 13 * i, 13, "%s", c.labels[static_cast<size_t>(i)].c_str());
      freq[static_cast<size_t>(i)] = n > 0 ? counts[static_cast<size_t>(i)] / n : 0.0;
    }
    v.U.Q.grd = k;
    v.U.Q.cnm = cnm.data();
    v.U.Q.z = z.data();
    v.U.Q.freq = freq.data();
  }
  pc::AtomicFile af;
  FILE* f = af.open(path, true);
  if (!f) return false;
  // Must agree with v.scale set above: doubles for a continuous variable, category indexes for the
  // others.
  const void* values = c.continuous ? static_cast<const void*>(c.dval.data()) : static_cast<const void*>(c.ival.data());
  if (!tvd_write(f, &v, values, nullptr)) return false;
  return af.commit();
}

}  // namespace

std::string db_inspect(const std::string& dir, DbInfo& info) {
  info = DbInfo{};
  std::error_code ec;
  const std::string native = pc::resolve_ci(dir);
  // An absent directory is no error: exists stays false, from which db_write knows to create it
  // and db_read to refuse.
  if (!fs::exists(native, ec)) return {};
  if (!fs::is_directory(native, ec)) return dir + " is not a directory";
  info.exists = true;
  const std::string cat = file_in(native, "CAT.CAT");
  if (FILE* f = std::fopen(cat.c_str(), "rb")) {
    char buf[64];
    while (std::fgets(buf, sizeof buf, f)) {
      std::string l(buf);
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      const std::string n = catalog_name(l);
      if (n.empty()) continue;
      // The line is kept as it stands because db_write copies the old lines into the new catalog.
      info.lines.push_back(l);
      info.names.push_back(n);
    }
    std::fclose(f);
  }
  // The objects of the database: from the first readable variable file.
  for (const std::string& n : info.names) {
    FILE* f = std::fopen(file_in(native, n + ".TVD").c_str(), "rb");
    // An unreadable or damaged file is passed over here and the next one tried; one good header is
    // enough for the number of objects.
    if (!f) continue;
    TvdHeader h;
    const int ok = tvd_read_header(f, h);
    std::fclose(f);
    if (ok) {
      info.objects = h.nval;
      break;
    }
  }
  // Variable files without a catalog line keep their names too.
  std::vector<pc::FindData> files;
  if (pc::find_files(native, "*.TVD", 0, files))
    for (const auto& fd : files) {
      std::string n = fd.name.substr(0, fd.name.size() - 4);
      bool known = false;
      for (const auto& k : info.names) known = known || strcasecmp(k.c_str(), n.c_str()) == 0;
      // Only names grows here, so it can be longer than lines and the two must not be indexed
      // together after this point. It keeps db_write from replacing a file the catalog does not
      // mention.
      if (!known && !n.empty()) info.names.push_back(n);
    }
  return {};
}

std::string db_write(const std::string& dir, const std::vector<DataColumn>& cols, int objects) {
  DbInfo info;
  std::string error = db_inspect(dir, info);
  if (!error.empty()) return error;
  // When no header could be read there is no number to compare with, and any is accepted.
  if (info.objects > 0 && info.objects != objects)
    return "the database in " + dir + " has variables of " + std::to_string(info.objects) +
           " objects; the file has " + std::to_string(objects);
  if (info.lines.size() + cols.size() > static_cast<size_t>(kMaxActive))
    return "a database holds at most " + std::to_string(kMaxActive) + " variables";
  // All names are checked before anything is created, so a refusal leaves the disk as it was.
  for (const DataColumn& c : cols) {
    if (!pc::safe_name(c.name)) return "unsafe variable name " + c.name;
    for (const auto& n : info.names)
      if (strcasecmp(n.c_str(), c.name.c_str()) == 0) return "the database already has a variable " + c.name;
  }
  std::error_code ec;
  const bool made = !info.exists;
  if (made && !fs::create_directories(dir, ec))
    return "cannot make the directory " + dir + (ec ? ": " + ec.message() : "");
  const std::string native = pc::resolve_ci(dir);
  std::vector<std::string> written;
  // Takes back only what this call made. The listed files are new, as their names were found free
  // above, and the directory goes only if it did not exist before; fs::remove does not delete one
  // that still has contents.
  auto undo = [&]() {
    for (const auto& p : written) std::remove(p.c_str());
    if (made) fs::remove(native, ec);
  };
  // Old entries come first and keep their order; the new variables follow in column order.
  std::vector<std::string> lines = info.lines;
  for (const DataColumn& c : cols) {
    const std::string path = pc::join(native, c.name + ".TVD");
    if (!write_variable(path, c, objects)) {
      undo();
      return "cannot write " + path;
    }
    written.push_back(path);
    char line[kCatSlot];
    cat_line(line, c.name.c_str(), static_cast<unsigned>(objects));
    lines.push_back(line);
  }
  // The catalog comes last, so it does not name a variable before its file is complete. If it
  // fails, the new variable files are removed again.
  pc::AtomicFile af;
  const std::string cat = info.lines.empty() ? pc::join(native, "CAT.CAT") : file_in(native, "CAT.CAT");
  FILE* f = af.open(cat, true);
  bool ok = f != nullptr;
  for (size_t i = 0; ok && i < lines.size(); ++i) ok = std::fprintf(f, "%s\n", lines[i].c_str()) >= 0;
  if (!ok || !af.commit()) {
    af.abort();
    undo();
    return "cannot write the catalog " + cat;
  }
  return {};
}

std::string db_read(const std::string& dir, const std::vector<std::string>& names,
                    std::vector<DataColumn>& out, int& objects) {
  out.clear();
  objects = 0;
  DbInfo info;
  std::string error = db_inspect(dir, info);
  if (!error.empty()) return error;
  if (!info.exists) return "no such directory: " + dir;
  // Tested on lines, not names: variable files without a catalog entry do not make a database for
  // reading.
  if (info.lines.empty()) return "no database (CAT.CAT) in " + dir;
  std::vector<std::string> want;
  if (names.empty()) {
    // With no names given, all variables are read in catalog order; otherwise the order of the
    // request holds, and the catalog's spelling replaces the caller's.
    for (const auto& l : info.lines) want.push_back(catalog_name(l));
  } else {
    for (const auto& n : names) {
      bool found = false;
      for (const auto& l : info.lines) {
        const std::string c = catalog_name(l);
        if (strcasecmp(c.c_str(), n.c_str()) == 0) {
          want.push_back(c);
          found = true;
          break;
        }
      }
      if (!found) return "the database has no variable " + n;
    }
  }
  const std::string native = pc::resolve_ci(dir);
  for (const std::string& n : want) {
    if (!pc::safe_name(n)) return "unsafe variable name " + n;
    const std::string path = file_in(native, n + ".TVD");
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "cannot read " + path + ": " + std::strerror(errno);
    TvdHeader h;
    if (!tvd_read_header(f, h)) {
      std::fclose(f);
      return "damaged variable file " + path;
    }
    // objects is 0 until the first variable has been read, which then sets the number the others
    // must match.
    if (objects && h.nval != objects) {
      std::fclose(f);
      return "variable " + n + " has " + std::to_string(h.nval) + " objects, the others " + std::to_string(objects);
    }
    DataColumn c;
    c.name = h.name;
    c.source = h.name;
    c.note = h.inf;
    c.continuous = h.continuous();
    c.ordinal = !h.scale.empty() && h.scale[0] == 'o';
    c.nmis = h.nmis;
    int got = 0;
    if (c.continuous) {
      c.dval.resize(static_cast<size_t>(h.nval));
      got = tvd_read_values(f, true, c.dval.data(), h.nval);
    } else {
      c.labels = h.cnm;
      c.codes = h.z;
      c.ival.resize(static_cast<size_t>(h.nval));
      got = tvd_read_values(f, false, c.ival.data(), h.nval);
      // Category indexes are checked against the number of categories before the column is handed
      // on, as its users look up labels with them. The -1 makes the count test below report the
      // file as damaged.
      for (int x : c.ival)
        if (x != IMISVAL && (x < 0 || x >= h.grd)) got = -1;
    }
    std::fclose(f);
    if (got != h.nval) return "damaged variable file " + path;
    objects = h.nval;
    // Variables read before a later error stay in out, so the returned error has to be looked at
    // first.
    out.push_back(std::move(c));
  }
  return {};
}

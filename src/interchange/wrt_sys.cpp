// Writing SPSS/PC+ system files (command 10): continuous variables as
// double-precision numeric variables, category variables as 12-character
// strings holding the category names. The file is built under a temporary
// name and renamed when complete.
#include "interchange/wrt_sys.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/globals.h"
#include "interchange/pickfile.h"
#include "interchange/sysfile.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// A name ending in ".SYS" (any case); a missing extension is added. False
// when another extension was given.
bool sys_extension(std::string& file) {
  // A dot before the last separator belongs to a directory, not to the file: "DATA.OLD/CARS" has
  // no extension and becomes "DATA.OLD/CARS.SYS".
  size_t slash = file.find_last_of("/\\");
  size_t dot = file.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    file += ".SYS";
    return true;
  }
  std::string ext = file.substr(dot + 1);
  for (auto& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext == "SYS") return true;
  // The name is corrected even though the result is false: "CARS.SAV" becomes "CARS.SYS", and the
  // caller passes it to the next file question.
  file = file.substr(0, dot) + ".SYS";
  return false;
}

// Category names that cannot travel unchanged: blank names read back as
// missing, names equal in their 12 characters merge.
bool names_lossy(const VARREF* v) {
  // Names lie in slots of 13 bytes, of which up to 12 are used. Trailing blanks are cut before
  // comparing, so "RED" and "RED " count as equal, just as they would look in a blank-padded
  // field.
  std::set<std::string> seen;
  for (int k = 0; k < v->U.Q.grd; ++k) {
    std::string n(v->U.Q.cnm + 13 * k, strnlen(v->U.Q.cnm + 13 * k, 12));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (n.empty() || !seen.insert(n).second) return true;
  }
  return false;
}

}  // namespace

int wrt_sys() {
  const int code = MET;
  workarea_set();
  if (NV == 0) {
    warn(lex(Lx::not_enough_suitable_variables));
    ifsmth(-1, "data");
    return code;
  }
  if (EACHREAD) {
    warn1(lex(Lx::not_possible_while_data), 4);
    return code;
  }
  TrackedArray<char[9]> names(size_t(NV), "wrt_sys", __LINE__);
  if (!names) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return code;
  }
  std::vector<int> numeric, strings;
  for (;;) {
    online_help(lex(Lx::choose_variables_to_save_enter));
    int k = catal(1, names.get(), 10000, 'g');
    if (k <= 0) return k == 0 ? 0 : code;
    // A choice with differing numbers of objects repeats the loop, so the lists of the previous
    // round must go.
    numeric.clear();
    strings.clear();
    for (int i = 0; i < k && i < kSysMaxVars; ++i) {
      int v = searchname(names[size_t(i)]);
      if (v < 0) continue;
      (is_continuous(V[v]) ? numeric : strings).push_back(v);
    }
    if (numeric.empty() && strings.empty()) return code;
    int first = searchname(names[0]);
    int objects = int(V[first]->nval);
    if (objects > kMaxObjects) {
      warn1(lex(Lx::too_many_objects_for_analysis), 3);
      return code;
    }
    // One case of the file holds a value of every chosen variable, so both lists must agree on a
    // single number of objects.
    bool same = true;
    for (int v : numeric) same = same && int(V[v]->nval) == objects;
    for (int v : strings) same = same && int(V[v]->nval) == objects;
    if (same) break;
    warn1(lex(Lx::variables_differ_in_number), 3);
  }
  for (int v : strings)
    if (names_lossy(V[v])) {
      // Said once: the file is still written, the user knows what changes.
      warn1(lex(Lx::category_names_missing_or_merged), 3);
      break;
    }

  std::string file;
  for (;;) {
    int r = pick_file("*.sys", file);
    if (r != 1) return r == 0 ? 0 : code;
    if (!sys_extension(file)) {
      warn1(lex(Lx::file_cannot_be_opened), 3);
      continue;
    }
    // The name is remembered only when it fits with its terminator; a longer one is still used for
    // this file.
    if (file.size() < sizeof PATHIMP) std::snprintf(PATHIMP, sizeof PATHIMP, "%s", file.c_str());
    if (confirm_replace(file) == 1) break;
  }
  pc::AtomicFile out;
  if (!out.open(file, true)) {
    warn(lex(Lx::file_cannot_be_opened));
    ifsmth(-1, "path");
    return code;
  }
  online_help(lex(Lx::please_wait));
  std::vector<std::string> nnames, snames;
  // The names go out continuous first, then category variables. The payload of each case below is
  // filled in the same order, so the two must change together.
  for (int v : numeric) nnames.push_back(V[v]->name);
  for (int v : strings) snames.push_back(V[v]->name);
  std::string bytes;
  sys_encode_header(nnames, snames, bytes);
  const int nd = int(numeric.size()), nk = int(strings.size());
  // At least one list has an entry here, since the choice loop returns when both are empty.
  // strings[0] is therefore valid when numeric is empty.
  const int objects = int(V[numeric.empty() ? strings[0] : numeric[0]]->nval);
  std::vector<unsigned char> payload(sys_case_payload(nd, nk, 2));
  fastText(lex(Lx::object), 23, 40);
  bool ok = true;
  for (int o = 0; o < objects && ok; ++o) {
    // The counter on the screen is refreshed every 256 objects and shows 1, 257, 513 and so on.
    if (o % 256 == 0) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%d", o + 1);
      fastText(buf, 23, 40 + int(std::strlen(lex(Lx::object))));
    }
    for (int i = 0; i < nd; ++i) {
      double x = V[numeric[size_t(i)]]->U.C.ptr[o];
      sys_put_double(payload.data(), i, x == DMISVAL ? kSysMissing : x);
    }
    // The strings follow the doubles directly: with two continuous variables the first string
    // starts at byte 16.
    unsigned char* s = payload.data() + size_t(nd) * 8;
    for (int i = 0; i < nk; ++i, s += kSysStringBytes) {
      const VARREF* v = V[strings[size_t(i)]];
      // The payload is reused from case to case, so the field is blanked first. This removes the
      // previous name, pads a short one and leaves a missing or out-of-range category blank.
      std::memset(s, ' ', kSysStringBytes);
      int c = v->U.Q.ptr[o];
      if (c != IMISVAL && c >= 0 && c < v->U.Q.grd) {
        const char* nm = v->U.Q.cnm + 13 * c;
        std::memcpy(s, nm, strnlen(nm, 12));
      }
    }
    sys_encode_case(payload.data(), nd, nk, bytes);
    // The buffer already holds the header, which leaves with the first block of cases. Blocks are
    // written from 65536 bytes on, and the last object flushes the remainder.
    if (bytes.size() >= 65536 || o + 1 == objects) {
      ok = std::fwrite(bytes.data(), 1, bytes.size(), out.file()) == bytes.size();
      bytes.clear();
    }
  }
  // Without objects the loop never ran, so the header is still waiting in the buffer.
  if (objects == 0 && ok) ok = std::fwrite(bytes.data(), 1, bytes.size(), out.file()) == bytes.size();
  // commit is tried only after every write succeeded; otherwise the output is aborted.
  if (!ok || !out.commit()) {
    out.abort();
    warn1(lex(Lx::write_error_in_spss_pc_file), 3);
    return code;
  }
  warn1(lex(Lx::done), 3);
  return code;
}

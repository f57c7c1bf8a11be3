// Reading SPSS/PC+ system files (command 48): numeric variables become
// continuous variables, string variables nominal ones whose categories are
// the texts found, in order of first appearance. Only complete cases are
// read; a failure removes every variable the command made.
#include "interchange/r_s.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/common1.h"
#include "database/common4.h"
#include "database/common5.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "interchange/pickfile.h"
#include "interchange/sysfile.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Reads the whole file; false when it cannot be opened or read.
bool slurp(const std::string& file, std::vector<unsigned char>& bytes) {
  FILE* f = pc::fopen_dos(file, "rb");
  if (!f) return false;
  bytes.clear();
  unsigned char buf[65536];
  size_t n;
  bool ok = true;
  try {
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  } catch (...) {
    ok = false;
  }
  ok = ok && !std::ferror(f);
  std::fclose(f);
  return ok;
}

struct Chosen {
  int file_var;  // index into the header's variables
  int v = -1;    // index in V once made
  std::vector<int> counts;  // per category (string variables)
  bool too_many = false;
};

// Index of `text` among the categories of v, added at the end when new;
// -1 when the variable already has 320 categories.
int seadd(VARREF* v, const char* text, std::vector<int>& counts) {
  for (int k = 0; k < v->U.Q.grd; ++k)
    if (std::strncmp(v->U.Q.cnm + 13 * k, text, 12) == 0) return k;
  if (v->U.Q.grd >= kMaxCats) return -1;
  int k = v->U.Q.grd++;
  std::snprintf(v->U.Q.cnm + 13 * k, 13, "%s", text);
  v->U.Q.z[k] = k;
  counts.push_back(0);
  return k;
}

// Gives v the name `wanted` from the file when it is safe as a file name and
// not taken by a variable named so far (the caller clears the temporary
// names of the variables being read, so only names that existed before the
// read and those settled before this one count): a clash replaces the last
// character by 1..9. False when no such name is free.
bool settle_name(VARREF* v, const std::string& wanted, bool& warned) {
  char name[9];
  std::snprintf(name, sizeof name, "%s", wanted.c_str());
  if (!valid_varname(name)) return false;
  if (searchname(name) >= 0) {
    if (!warned) {
      warn1(lex(Lx::name_is_already_used), 2);
      warned = true;
    }
    size_t last = std::strlen(name) - 1;
    bool found = false;
    for (char d = '1'; d <= '9' && !found; ++d) {
      name[last] = d;
      found = searchname(name) < 0;
    }
    if (!found) return false;
  }
  std::memcpy(v->name, name, 9);
  return true;
}

}  // namespace

int read_sys() {
  const int code = MET;
  workarea_set();
  if (EACHREAD) {
    warn1(lex(Lx::not_possible_while_data), 4);
    return code;
  }
  std::string file;
  std::vector<unsigned char> bytes;
  SysHeader hdr;
  for (;;) {
    int r = pick_file("*.sys", file);
    if (r != 1) return r == 0 ? 0 : code;
    size_t dot = file.find_last_of('.');
    size_t slash = file.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file += ".SYS";
    if (file.size() < sizeof PATHIMP) std::snprintf(PATHIMP, sizeof PATHIMP, "%s", file.c_str());
    if (slurp(file, bytes) && sys_read_header(bytes.data(), bytes.size(), hdr) == kSysOk) break;
    warn(lex(Lx::file_cannot_be_opened));
    if (!ifsmth(-1, "path")) return 0;
  }
  online_help(lex(Lx::please_wait));

  // The list of the file's variables: the name, and its kind from 12
  // characters on (selline shows each line's columns 20 to 60). String
  // variables become nominal ones, so they are listed as such.
  constexpr int kListLeft = 20, kListRight = 60;
  std::vector<char> lines(size_t(hdr.nv) * 80, ' ');
  for (int i = 0; i < hdr.nv; ++i) {
    char* l = lines.data() + size_t(i) * 80 + (kListLeft - 1);
    std::string nm = hdr.vars[size_t(i)].name;
    for (auto& c : nm)
      if (static_cast<unsigned char>(c) < 32) c = '?';
    std::memcpy(l, nm.data(), nm.size());
    const char* kind = hdr.vars[size_t(i)].is_string ? lex(Lx::nominal) : lex(Lx::continuous);
    std::memcpy(l + 12, kind, std::min<size_t>(std::strlen(kind), size_t(kListRight - kListLeft - 12)));
  }
  workarea_set();
  std::string title = lex(Lx::read_from_spss_pc_file);
  fastText(title.c_str(), 3, std::max(1, (80 - int(title.size())) / 2 + 1));
  online_help(lex(Lx::ins_mark_variable_enter_accept));
  std::vector<int> picked(size_t(hdr.nv));
  int k = selline(lines.data(), hdr.nv, 5, kListLeft, kListRight, picked.data());
  if (k <= 0) return k == 0 ? 0 : code;
  if (NV + k > kMaxActive) {
    warn(lex(Lx::too_many_variables));
    return ifsmth(-1, " ") ? code : 0;
  }

  const size_t case_bytes = sys_case_bytes(hdr.nd, hdr.nk, hdr.ntype);
  size_t cases = (bytes.size() - hdr.data_start) / case_bytes;
  bool too_many = false;
  if (cases > size_t(kMaxObjects)) {
    cases = size_t(kMaxObjects);
    too_many = true;
  }
  if (NV > 0 && int(cases) != NO) {
    warn1(lex(Lx::variables_differ_in_number), 3);
    return code;
  }

  const int NOLD = NV;
  // Drops the variables read so far; with a message, shows it first.
  auto fail = [&](const char* message) {
    while (NV > NOLD) delete_var(NV - 1);
    if (message) warn1(message, 3);
    return code;
  };
  std::vector<Chosen> chosen;
  for (int i = 0; i < k; ++i) {
    Chosen c;
    c.file_var = picked[size_t(i)];
    if (c.file_var < 0 || c.file_var >= hdr.nv) continue;
    bool str = hdr.vars[size_t(c.file_var)].is_string;
    if (sinit(str ? kMaxCats : 0) != 1) return fail(nullptr);
    VARREF* v = V[NV];
    c.v = NV++;
    std::string note = std::string(lex(Lx::read_from_spss_pc_file)) + " \"" + file + "\" ";
    TrackedArray<char> inf(note.size() + 1, "r_s", __LINE__);
    if (inf) {
      std::memcpy(inf.get(), note.c_str(), note.size() + 1);
      _free(v->inf, "r_s", __LINE__);
      v->inf = inf.release();
    } else {
      warn1(lex(Lx::note_cannot_be_stored), 2);
    }
    v->nval = unsigned(cases);
    if (str) {
      v->U.Q.grd = 0;
      v->U.Q.ptr = static_cast<int*>(_calloc(cases ? cases : 1, sizeof(int), "r_s", __LINE__));
      if (!v->U.Q.ptr) return fail(lex(Lx::no_memory));
    } else {
      v->U.C.ptr = static_cast<double*>(_calloc(cases ? cases : 1, sizeof(double), "r_s", __LINE__));
      if (!v->U.C.ptr) return fail(lex(Lx::no_memory));
    }
    chosen.push_back(std::move(c));
  }

  fastText(lex(Lx::object), 23, 30);
  std::vector<unsigned char> payload(sys_case_payload(hdr.nd, hdr.nk, hdr.ntype));
  const size_t fl = size_t(hdr.ntype) * 4;
  size_t pos = hdr.data_start;
  for (size_t o = 0; o < cases; ++o) {
    if (o % 256 == 0) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%zu", o + 1);
      fastText(buf, 23, 30 + int(std::strlen(lex(Lx::object))));
    }
    if (!sys_decode_case(bytes.data(), bytes.size(), pos, hdr.nd, hdr.nk, hdr.ntype, payload.data()))
      break;  // cannot happen: only complete cases are counted
    for (Chosen& c : chosen) {
      const SysVarInfo& info = hdr.vars[size_t(c.file_var)];
      VARREF* v = V[c.v];
      if (!info.is_string) {
        double x = sys_numeric(payload.data(), info.index, hdr.ntype);
        if (sys_is_missing(x, hdr.ntype) || std::isnan(x) || x == DMISVAL) {
          ++v->nmis;
          x = DMISVAL;
        }
        v->U.C.ptr[o] = x;
        continue;
      }
      if (c.too_many) continue;
      char text[13];
      std::memcpy(text, payload.data() + size_t(hdr.nd) * fl + size_t(info.index) * kSysStringBytes, 12);
      text[12] = '\0';
      int len = 12;
      while (len > 0 && text[len - 1] == ' ') --len;
      text[len] = '\0';
      if (len == 0) {
        ++v->nmis;
        v->U.Q.ptr[o] = IMISVAL;
        continue;
      }
      int cat = seadd(v, text, c.counts);
      if (cat < 0) {
        c.too_many = true;
        continue;
      }
      ++c.counts[size_t(cat)];
      v->U.Q.ptr[o] = cat;
    }
  }
  if (too_many) warn1(lex(Lx::too_many_objects_for_analysis), 3);

  // Names: the temporary ones the new variables were made with are
  // dropped first, so a file name is compared only with the names that
  // existed before the read and those given so far. A variable whose file
  // name cannot be used keeps its temporary name when that is still free,
  // else takes the first free Vk.
  bool warned = false;
  std::vector<std::string> made_as;
  for (Chosen& c : chosen) {
    made_as.emplace_back(V[c.v]->name);
    V[c.v]->name[0] = '\0';
  }
  std::vector<size_t> unnamed;
  for (size_t i = 0; i < chosen.size(); ++i)
    if (!settle_name(V[chosen[i].v], hdr.vars[size_t(chosen[i].file_var)].name, warned)) unnamed.push_back(i);
  for (size_t i : unnamed) {
    char name[9];
    std::snprintf(name, sizeof name, "%s", made_as[i].c_str());
    if (searchname(name) >= 0) free_vname(name);  // v's own name is empty: no clash with itself
    std::memcpy(V[chosen[i].v]->name, name, 9);
  }
  // Finishing, last variable first so that deleting keeps the indices of
  // the ones still to settle.
  for (size_t i = chosen.size(); i-- > 0;) {
    Chosen& c = chosen[i];
    VARREF* v = V[c.v];
    if (c.too_many) {
      warn1(lex(Lx::too_many_categories), 2);
      delete_var(c.v);
      continue;
    }
    if (int(cases) - v->nmis < 2) {
      char msg[120];
      std::snprintf(msg, sizeof msg, "%s  %s", lex(Lx::too_few_values_variable), v->name);
      warn1(msg, 2);
      delete_var(c.v);
      continue;
    }
    if (is_continuous(v)) {
      elemstat(c.v);
    } else {
      double n = double(int(cases) - v->nmis);
      for (int j = 0; j < v->U.Q.grd; ++j) v->U.Q.freq[j] = c.counts[size_t(j)] / n;
    }
  }
  if (NV == NOLD) return code;
  for (int i = NOLD; i < NV; ++i) new_regist(i);
  NO = int(cases);
  return code;
}

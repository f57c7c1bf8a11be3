// Command 5, loading variable files of the database directory into the
// active set, and command 55, deleting variable files from it.
#include "interchange/rsf.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

#include "base/command_codes.h"
#include "base/_alloc.h"
#include "database/common1.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "platform/dos.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

struct Attrs {
  int cursor, selected, selected_cursor;
};

// The choice from the catalog: Ins marks, "+" all, "-" none, Enter ends
// (with nothing marked the line under the cursor). Lines whose variable is
// active cannot be marked. Returns the number marked, 0 when left (IND4
// tells Esc).
int choose_lines(char (*slots)[kCatSlot], int n, std::vector<char>& sel, int room, const Attrs& a,
                 bool refuse_active) {
  const int vis = n < 15 ? n : 15;
  const int top = 5;
  SavedRect saved(top - 1, 34, top + vis + 1, 50);
  // Frame columns 34 and 50; a line shows the whole 14-character catalog
  // slot (name and object count) after one blank.
  set_window_attr(top - 1, 34, top + vis, 50, 7, 1, 0);
  clear_text_window(SCR, top - 1, 34, top + vis, 50);
  frame(top - 1, 34, top + vis, 50);
  fastText(std::string(lex(Lx::variables)).substr(0, 13).c_str(), top - 1, 36);
  online_help(lex(Lx::ins_mark_variable_enter_accept));
  int first = 0, cur = 0;
  auto marked = [&]() {
    int k = 0;
    for (char c : sel) k += c;
    return k;
  };
  auto try_mark = [&](int i) {
    char name[9];
    copy_name(name, slots[i]);
    if (refuse_active && searchname(name) >= 0) {
      warn((std::string(name) + "   " + lex(Lx::name_is_already_used)).c_str());
      ifsmth(-1, "dup_name");
      return false;
    }
    if (marked() >= room) return false;
    sel[static_cast<size_t>(i)] = 1;
    return true;
  };
  for (;;) {
    for (int i = 0; i < vis; ++i) {
      const int l = first + i;
      char buf[16];
      std::snprintf(buf, sizeof buf, " %-14.14s", slots[l]);
      const int attr = l == cur ? (sel[static_cast<size_t>(l)] ? a.selected_cursor : a.cursor)
                                : (sel[static_cast<size_t>(l)] ? a.selected : 0x17);
      fastWrite(buf, top + i, 35, attr);
    }
    if (!ifsmth(-1, " ")) return 0;
    const int c = CL, s = CH;
    if (c == key::kEnter) {
      if (marked() == 0 && !try_mark(cur)) continue;
      return marked();
    }
    if (c == '+') {
      for (int i = 0; i < n; ++i)
        if (!sel[static_cast<size_t>(i)]) {
          char name[9];
          copy_name(name, slots[i]);
          if ((!refuse_active || searchname(name) < 0) && marked() < room) sel[static_cast<size_t>(i)] = 1;
        }
    } else if (c == '-') {
      std::fill(sel.begin(), sel.end(), 0);
    } else if (c == 0) {
      if (s == key::kIns) {
        if (sel[static_cast<size_t>(cur)]) sel[static_cast<size_t>(cur)] = 0;
        else try_mark(cur);
        if (cur < n - 1) ++cur;
      } else if (s == key::kUp && cur > 0) {
        --cur;
      } else if (s == key::kDown && cur < n - 1) {
        ++cur;
      } else if (s == key::kHome) {
        cur = 0;
      } else if (s == key::kEnd) {
        cur = n - 1;
      } else if (s == key::kPgUp) {
        cur = cur - vis > 0 ? cur - vis : 0;
      } else if (s == key::kPgDn) {
        cur = cur + vis < n - 1 ? cur + vis : n - 1;
      }
    }
    if (cur < first) first = cur;
    if (cur >= first + vis) first = cur - vis + 1;
  }
}

// An empty choice of the load command: true when the catalog has lines
// but every one of them is an active variable already.
bool all_loaded(char (*slots)[kCatSlot]) {
  if (MET != Cmd::load_variables || NV == 0) return false;
  const int met = MET;
  MET = 0;  // catread leaves out the active variables only for loading
  const int all = catread(slots);
  MET = met;
  return all > 0;
}

// Directory and catalog (and the panel): the chosen catalog lines marked
// in sel. 1 chosen; 0 left; MET after Esc.
int pick_files(char (*slots)[kCatSlot], int& n, std::vector<char>& sel, int room, const Attrs& attrs,
               bool refuse_active, int& result, bool& from_panel) {
  from_panel = false;
  TrackedArray<char[13]> panel(kMaxVars, "rsf", 120);
  if (!panel) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    result = MET;
    return 0;
  }
  online_help(lex(Lx::choose_file_tab_edit_path));
  for (;;) {
    int picked = 0;
    if (!(EACHREAD && NV > 0 && MET == Cmd::load_variables)) {
      char path[80];
      std::snprintf(path, sizeof path, "%s", PATHSD);
      int count = room;
      if (setpath(path, &count, panel.get()) != 1) {
        result = IND4 ? MET : 0;
        return 0;
      }
      std::snprintf(PATHSD, sizeof PATHSD, "%s", path);
      picked = count;
    }
    if (picked > 0) {
      // Files picked in the panel: their names without ".TVD".
      n = 0;
      for (int i = 0; i < picked && n < kMaxVars; ++i) {
        std::string f(panel[static_cast<size_t>(i)]);
        if (f.size() > 4 && strcasecmp(f.c_str() + f.size() - 4, ".tvd") == 0) f.resize(f.size() - 4);
        if (f.empty() || f.size() > 8) continue;
        std::snprintf(slots[n++], kCatSlot, "%s", f.c_str());
      }
      sel.assign(static_cast<size_t>(n), 1);
      if (refuse_active)
        for (int i = 0; i < n; ++i)
          if (searchname(slots[i]) >= 0) {
            warn((std::string(slots[i]) + "   " + lex(Lx::name_is_already_used)).c_str());
            ifsmth(-1, "dup_name");
            sel[static_cast<size_t>(i)] = 0;
          }
      online_help(lex(Lx::settings));
      from_panel = true;
      return 1;
    }
    n = catread(slots);
    if (n <= 0) {
      warn(n < 0 ? lex(Lx::file_cannot_be_opened) : all_loaded(slots) ? lex(Lx::all_variables_loaded) : lex(Lx::no_variable_files_found));
      if (!ifsmth(-1, "path") && !IND4) {
        result = 0;
        return 0;
      }
      online_help(lex(Lx::give_path_of_database));
      continue;
    }
    sel.assign(static_cast<size_t>(n), 0);
    if (choose_lines(slots, n, sel, room, attrs, refuse_active) == 0) {
      result = IND4 ? MET : 0;
      if (IND4) {
        online_help(lex(Lx::give_path_of_database));
        continue;
      }
      return 0;
    }
    return 1;
  }
}

std::string native(const std::string& dos) {
  std::string n;
  if (!pc::map_path(dos, n)) return dos;
  return pc::resolve_ci(n);
}

}  // namespace

void copy_name(char* name, const char* line) {
  int i = 0;
  for (; i < 8 && line[i] && line[i] != ' '; ++i) name[i] = line[i];
  name[i] = '\0';
}

namespace {

// The whole of file f, read at once into bytes; false (f then rewound)
// when its size is unknown, it is empty, or there is no room for it.
bool whole_file(FILE* f, std::vector<unsigned char>& bytes) {
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = size > 0 && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    try {
      bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  ok = ok && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (!ok) {
    bytes.clear();
    std::rewind(f);
  }
  return ok;
}

}  // namespace

int load_var(const char* name) {
  if (!pc::safe_name(name)) return -1;
  FILE* f = pc::fopen_dos(var_path(name), "rb");
  if (!f) return -1;
  // One read of the file; the header is then parsed from memory and the
  // values are converted straight from the bytes read.
  std::vector<unsigned char> bytes;
  if (whole_file(f, bytes)) {
    if (FILE* m = fmemopen(bytes.data(), bytes.size(), "rb")) {
      std::fclose(f);
      f = m;
    } else {
      bytes.clear();
      std::rewind(f);
    }
  }
  TvdHeader h;
  if (!tvd_read_header(f, h)) {
    std::fclose(f);
    return -1;
  }
  if (NV > 0 && h.nval != NO) {
    std::fclose(f);
    return -2;
  }
  // A file whose name differs from its header name, or a name already
  // active, would give two variables one file.
  if (strcasecmp(h.name.c_str(), name) != 0 || searchname(h.name.c_str()) >= 0) {
    std::fclose(f);
    return -1;
  }
  const bool cont = h.continuous();
  if (EACHREAD) {
    // The slot of the on-disk record exists before the variable does, so
    // removing a half-made variable always finds it.
    auto** grown = static_cast<FileVar**>(_realloc(FV, sizeof(FileVar*) * static_cast<size_t>(NV + 1)));
    if (!grown) {
      std::fclose(f);
      warn1(lex(Lx::no_memory), 3);
      return 0;
    }
    FV = grown;
    FV[NV] = nullptr;
  }
  if (sinit(cont ? 0 : h.grd) != 1) {
    std::fclose(f);
    return 0;
  }
  VARREF* v = V[NV];
  ++NV;  // from here on a failure removes the variable again
  auto fail = [&]() {
    std::fclose(f);
    delete_var(NV - 1);
    return -1;
  };
  auto* note = static_cast<char*>(_realloc(v->inf, h.inf.size() + 1));
  if (note) {
    v->inf = note;
    std::memcpy(v->inf, h.inf.c_str(), h.inf.size() + 1);
  } else {
    warn1(lex(Lx::note_cannot_be_stored), 4);
  }
  std::snprintf(v->name, sizeof v->name, "%s", h.name.c_str());
  std::snprintf(v->scale, sizeof v->scale, "%s", h.scale.c_str());
  std::snprintf(v->miss, sizeof v->miss, "%s", h.miss.c_str());
  v->nval = static_cast<unsigned>(h.nval);
  v->nmis = h.nmis;
  if (cont) {
    v->U.C.mean = h.mean;
    v->U.C.stdev = h.stdev;
    v->U.C.max = h.max;
    v->U.C.min = h.min;
  } else {
    for (int i = 0; i < h.grd; ++i) {
      std::snprintf(v->U.Q.cnm + 13 * i, 13, "%s", h.cnm[static_cast<size_t>(i)].c_str());
      v->U.Q.z[i] = h.z[static_cast<size_t>(i)];
      v->U.Q.freq[i] = h.freq[static_cast<size_t>(i)];
    }
    std::snprintf(v->U.Q.dep, sizeof v->U.Q.dep, "%s", h.dep.c_str());
    std::snprintf(v->U.Q.indep, sizeof v->U.Q.indep, "%s", h.indep.c_str());
  }
  int result = 1;
  if (EACHREAD) {
    std::fclose(f);
    f = nullptr;
    if (!over_struct(NV - 1)) {
      delete_var(NV - 1);
      return 0;
    }
  } else {
    void* arr = cont ? _malloc(v->nval * sizeof(double), "rsf", 465) : _malloc(v->nval * sizeof(int), "rsf", 417);
    if (!arr) {
      // Reported here: the file itself is sound, so no disk-file error.
      warn1(lex(Lx::no_memory), 3);
      fail();
      return 0;
    }
    if (cont) v->U.C.ptr = static_cast<double*>(arr); else v->U.Q.ptr = static_cast<int*>(arr);
    const int got = bytes.empty() ? tvd_read_values(f, cont, arr, h.nval)
                                  : tvd_decode_values(bytes.data() + h.offset, bytes.size() - static_cast<size_t>(h.offset),
                                                      cont, arr, h.nval);
    if (got < h.nval) {
      if (!cont || got < 2) return fail();
      // A short real file keeps what it has; the rest of the objects are
      // missing, so every variable keeps NO values.
      for (int o = got; o < h.nval; ++o) v->U.C.ptr[o] = DMISVAL;
      v->nmis += h.nval - got;
      result = 2;
    }
    if (!cont) {
      // Every value a category index or missing (one test for the lot).
      const int* p = v->U.Q.ptr;
      const unsigned grd = static_cast<unsigned>(h.grd);
      int bad = 0;
      for (int o = 0; o < h.nval; ++o) bad |= (p[o] != IMISVAL) & (static_cast<unsigned>(p[o]) >= grd);
      if (bad) return fail();
    }
    std::fclose(f);
  }
  NO = h.nval;
  return result;
}

int rsf() {
  TrackedArray<char[kCatSlot]> slots(kMaxVars, "rsf", 60);
  if (!slots) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return MET;
  }
  std::vector<char> sel;
  int n = 0, result = MET;
  const int room = kMaxVars - NV;
  if (room <= 1) {
    warn(lex(Lx::too_many_variables));
    ifsmth(-1, " ");
    return MET;
  }
  bool from_panel = false;
  if (!pick_files(slots.get(), n, sel, room - 1, Attrs{0x67, 0x14, 0x6C}, true, result, from_panel)) return result;
  if (!EACHREAD) {
    set_window_attr(4, 30, 4, 50, 7, 1, 0);
    fastText(lex(Lx::variables), 4, 31);
  }
  int loaded = 0, k = 0;
  for (int i = 0; i < n; ++i) {
    if (!sel[static_cast<size_t>(i)]) continue;
    char name[9];
    copy_name(name, slots[i]);
    online_help(lex(Lx::computing_esc_stop));
    const int r = load_var(name);
    if (r == -2) {
      // Another number of objects: the file is skipped.
      warn((std::string(lex(Lx::variables_differ_in_number)) + " \"" + name + "\"").c_str());
      online_help(lex(Lx::remove_active_variables_first));  // what to do about it
      if (!ifsmth(-1, " ")) break;
      continue;
    }
    if (r < 0) {
      warn1((std::string(lex(Lx::disk_file_error)) + " \"" + name + "\"").c_str(), 4);
      continue;
    }
    if (r == 2) {
      warn((std::string(lex(Lx::fewer_values_than_expected_in)) + name + "\"").c_str());
      ifsmth(-1, "sdir");
    }
    if (r >= 1) {
      ++loaded;
      char line[40];
      std::string q = std::string("\"") + name + "\"";
      std::snprintf(line, sizeof line, " %-16s%u", q.c_str(), V[NV - 1]->nval);
      roll(6, 22, k++, line);
    }
    if (stopit()) break;
  }
  if (loaded > 0) {
    online_help(lex(Lx::press_any_key));
    warn(lex(Lx::done));
    ifsmth(-1, "space");
  }
  workarea_set();
  return MET;
}

int delpasv() {
  TrackedArray<char[kCatSlot]> slots(kMaxVars, "rsf", 300);
  if (!slots) {
    warn(lex(Lx::no_memory));
    ifsmth(-1, "space");
    return MET;
  }
  std::vector<char> sel;
  int n = 0, result = MET;
  bool from_panel = false;
  if (!pick_files(slots.get(), n, sel, kMaxVars, Attrs{0x3F, 0x1C, 0x3C}, false, result, from_panel)) return result;
  // With files picked in the panel, mark the catalog lines of those names.
  std::vector<std::string> picked;
  if (from_panel) {
    for (int i = 0; i < n; ++i)
      if (sel[static_cast<size_t>(i)]) picked.push_back(slots[i]);
    n = catread(slots.get());
    if (n < 0) {
      warn(lex(Lx::file_cannot_be_opened));
      ifsmth(-1, "path");
      return MET;
    }
    sel.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      char name[9];
      copy_name(name, slots[i]);
      for (const auto& p : picked)
        if (strncasecmp(p.c_str(), name, 8) == 0) sel[static_cast<size_t>(i)] = 1;
    }
  }
  // Files of variables read from disk now cannot go.
  for (int i = 0; i < n; ++i) {
    char name[9];
    copy_name(name, slots[i]);
    if (sel[static_cast<size_t>(i)] && EACHREAD && searchname(name) >= 0) {
      sel[static_cast<size_t>(i)] = 0;
      warn((std::string(name) + "   " + lex(Lx::name_is_already_used)).c_str());
      if (!ifsmth(-1, "sdir")) return IND4 ? MET : 0;
    }
  }
  int count = 0, one = -1;
  for (int i = 0; i < n; ++i)
    if (sel[static_cast<size_t>(i)]) {
      ++count;
      one = i;
    }
  if (count == 0) return MET;
  // One file (the highlighted one when nothing was marked) is named, so
  // the question says which file goes.
  std::string question = lex(Lx::delete_selected_variable_files);
  if (count == 1) {
    char name[9];
    copy_name(name, slots[one]);
    question = std::string(lex(Lx::delete_the_variable_file)) + " \"" + name + ".TVD\"?";
  }
  if (yes_no(question.c_str()) != 1) return MET;
  // The new catalog first, atomically; then the files. A file that cannot
  // be deleted keeps its catalog line.
  std::vector<std::string> kept;
  for (int i = 0; i < n; ++i)
    if (!sel[static_cast<size_t>(i)]) kept.push_back(slots[i]);
  if (!catalog_rewrite(kept)) {
    warn(lex(Lx::disk_file_error));
    ifsmth(-1, "s_dir");
    return MET;
  }
  bool restored = false;
  for (int i = 0; i < n; ++i) {
    if (!sel[static_cast<size_t>(i)]) continue;
    char name[9];
    copy_name(name, slots[i]);
    const std::string path = native(var_path(name));
    if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
      sel[static_cast<size_t>(i)] = 0;
      restored = true;
      warn((std::string(lex(Lx::disk_file_error)) + " \"" + name + "\"").c_str());
      if (!ifsmth(-1, "sdir")) break;
    }
  }
  if (restored) {
    kept.clear();
    for (int i = 0; i < n; ++i)
      if (!sel[static_cast<size_t>(i)]) kept.push_back(slots[i]);
    catalog_rewrite(kept);
  }
  warn1(lex(Lx::done), 2);
  workarea_set();
  return MET;
}

// cluster: command 51. The user picks continuous variables and initial
// centres by object number; the centres are improved by assigning every
// object to its nearest centre and moving each centre to its cluster's
// mean, empty clusters being dropped. The report shows the correlation
// ratio and each cluster's objects; the clusters can become a new category
// variable.
#include "multivariate/cluster.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/common6.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/varfile.h"
#include "multivariate/classerv.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {


std::string cut(const std::string& s, size_t width) { return s.size() > width ? s.substr(0, width) : s; }

// Gives the 1-based column: a text of 20 characters starts at 31, one of 80 at 1. The size is
// subtracted unsigned, so callers cut the text to 80 characters first.
int centred_col(const std::string& s) { return static_cast<int>(80 - s.size()) / 2 + 1; }

std::string number_text(double x, int width) {
  char buf[96];
  ftoa(x, width, buf);
  return buf;
}

// After a refused allocation: F10 leaves (0), anything else backs out (-1).
int no_memory() {
  warn(lex(Lx::no_memory));
  // Leaving and backing out both come from ifsmth as 0, and IND4 tells them apart: zero means
  // leave, nonzero means Esc. The same test recurs throughout the code below.
  return ifsmth(-1, "space") == 0 && !IND4 ? 0 : -1;
}

// The lines of the centre input, the last ones on rows 9..22.
void draw_centres(const int* chosen, int count, int t, int field_end) {
  clear_text_window(SCR, 9, 1, 22, 80);
  const int first = std::max(1, count + 1 - 13);
  for (int l = first; l <= count + 1; ++l) {
    const int row = 9 + (l - first);
    d_write(SCR, std::to_string(l).c_str(), row, t + 2);
    if (l <= count) {
      const std::string n = std::to_string(chosen[l - 1]);
      d_write(SCR, n.c_str(), row, field_end - static_cast<int>(n.size()) + 1);
    }
  }
}

// The centre numbers: count of them (>= 2), 0 left, -1 Esc at the start.
int choose_centres(const ClusterInput& in, int* chosen) {
  clear_text_window(SCR, 2, 1, 23, 80);
  online_help(lex(Lx::type_object_numbers_of_first));
  const std::string title = cut(lex(Lx::initial_centres_object_numbers), 80);
  const int t = centred_col(title);
  fastWrite(title.c_str(), 7, t, 0x30);
  // The numbers end under the title's last character, but at least 8 columns from its start, so
  // that a short title still leaves room for line number and input field.
  const int field_end = std::max(t + static_cast<int>(title.size()) - 1, t + 8);
  int count = 0;
  for (;;) {
    draw_centres(chosen, count, t, field_end);
    // Must agree with the row draw_centres gives the blank line: 5 entries put it on row 14, and
    // from 13 entries on it stays on row 22.
    const int row = 9 + std::min(count, 13);
    set_cursor(row, field_end - 3);
    if (ifsmth(-1, "cluster") == 0) {
      if (!IND4) return 0;
      if (count == 0) return -1;
      // Esc takes back the last accepted number; the redraw at the top of the loop then shows the
      // shorter list.
      --count;
      continue;
    }
    if (CL == 0 && CH == key::kF6) {
      if (count >= 2) return count;
      warn1(lex(Lx::give_at_least_two_centres), 5);
      continue;
    }
    if (CL == 0) continue;  // other function keys start no number
    // The key just read is the number's first character, so it is put back for readnum to read it
    // with the rest.
    unagetch();
    const int d = readnum(row, field_end - 4);
    // Esc inside a number discards only what was being typed and, unlike Esc before a number,
    // keeps the earlier entries.
    if (d == kReadCancel) {
      if (!IND4) return 0;
      if (count == 0) return -1;
      continue;
    }
    const char* refusal = nullptr;
    // The range test has to come before the look at in.use, which is indexed with d - 1. Refusing
    // duplicates also keeps the count from exceeding NO, the room in chosen.
    if (std::find(chosen, chosen + count, d) != chosen + count) refusal = lex(Lx::object_was_entered_before);
    else if (d < 1 || d > NO) refusal = lex(Lx::invalid_number);
    else if (!in.use[d - 1]) refusal = lex(Lx::object_has_missing_value);
    if (refusal) {
      warn1(refusal, 3);
      continue;
    }
    chosen[count++] = d;
    if (count >= NO) return count;
  }
}

// The iteration screen: title, header and one row per cluster.
void draw_header(const ClusterInput& in) {
  clear_text_window(SCR, 2, 1, 23, 80);
  const std::string title = cut(lex(Lx::cluster_centres), 80);
  fastWrite(title.c_str(), 3, centred_col(title), 0x30);
  std::string head = " N   ";
  // A row has 10 characters for number and size and 10 for each value, so six variables take 70 of
  // the 80 columns. Further variables still count in the distances but are not shown.
  const int shown = std::min(in.q, 6);
  for (int v = 0; v < shown; ++v) {
    std::string name = V[in.vars[v]]->name;
    // Centres the name in 10 columns: 5 characters get 2 blanks before and 3 after. The
    // subtraction is unsigned and relies on names no longer than 10.
    const size_t pad = (10 - name.size()) / 2;
    head += std::string(pad, ' ') + name + std::string(10 - name.size() - pad, ' ');
  }
  d_write(SCR, cut(head, 80).c_str(), 4, 1);
}

void draw_rows(const ClusterInput& in, int k, const int* numbers, const int* sizes, const double* centres,
               int last_row) {
  clear_text_window(SCR, 5, 1, 22, 80);
  const int shown = std::min(in.q, 6);
  for (int j = 0; j < k && 5 + j <= last_row; ++j) {
    char lead[32];
    std::snprintf(lead, sizeof lead, "%3d %5d ", numbers[j], sizes[j]);
    std::string line = lead;
    for (int v = 0; v < shown; ++v) {
      std::string s = number_text(centres[static_cast<long>(j) * in.q + v], 8);
      // The size test prevents an unsigned wrap when the number's text is longer than 10
      // characters.
      line += std::string(s.size() < 10 ? 10 - s.size() : 0, ' ') + s;
    }
    d_write(SCR, cut(line, 80).c_str(), 5 + j, 1);
  }
}

}  // namespace

// Takes the chosen objects as first centres, then repeats cluster_pass and the removal of empty
// clusters until a stopping rule holds, and finally has corrat compute the ratio. Returns the
// number of clusters left, 0 when the user leaves, -1 when backing out. The output arrays, *B and
// *ratio are set only when a cluster count is returned; assign may already have been written
// otherwise.
int macqueen(const ClusterInput& in, int* assign, TrackedArray<int>& sizes_out, TrackedArray<int>& numbers_out,
             TrackedArray<double>& within_out, double* B, double* ratio) {
  const int q = in.q;
  TrackedArray<int> chosen(static_cast<size_t>(NO), "cluster", __LINE__);
  if (!chosen) return no_memory();
  int k = choose_centres(in, chosen.get());
  if (k <= 0) return k;
  TrackedArray<double> centres(static_cast<size_t>(k) * q, "cluster", __LINE__),
      sums(static_cast<size_t>(k) * q, "cluster", __LINE__);
  TrackedArray<int> sizes(static_cast<size_t>(k), "cluster", __LINE__),
      numbers(static_cast<size_t>(k), "cluster", __LINE__);
  TrackedArray<double> within(static_cast<size_t>(k), "cluster", __LINE__);
  if (!centres || !sums || !sizes || !numbers || !within) return no_memory();
  for (int j = 0; j < k; ++j) {
    numbers[j] = j + 1;
    // Object numbers start at 1 while the rows of x start at 0: object 3 with q = 2 begins at
    // x[4].
    const double* xo = in.x + static_cast<long>(chosen[j] - 1) * q;
    std::copy(xo, xo + q, centres.get() + static_cast<long>(j) * q);
  }
  draw_header(in);
  draw_rows(in, k, numbers.get(), sizes.get(), centres.get(), 22);
  const std::string label = lex(Lx::iteration);
  const int number_col = std::min(static_cast<int>(label.size()) + 3, 74);
  // Stopping rule: no centre coordinate moved in a pass, the user stopped,
  // or ITER1 passes were made.
  ClusterBounds bounds;
  // The bounds are declared outside the loop because each pass builds on those left by the pass
  // before.
  for (int it = 1;; ++it) {
    online_help(lex(Lx::computing_esc_stop));
    clear_text_window(SCR, 23, 1, 23, 80);
    d_write(SCR, cut(label, 70).c_str(), 23, 2);
    d_write(SCR, std::to_string(it).c_str(), 23, number_col);
    const int moved = cluster_pass(in.x, in.use, NO, q, k, centres.get(), sizes.get(), sums.get(), assign, bounds);
    draw_rows(in, k, numbers.get(), sizes.get(), centres.get(), 21);
    // A cluster can be empty from the first pass: if two chosen objects have equal values, ties go
    // to the lower index and the other centre gets nothing. Since j is not advanced after a
    // removal, the cluster that moved up into its place is tested too.
    for (int j = 0; j < k;) {
      if (sizes[j] > 0) {
        ++j;
        continue;
      }
      // The message must come before drop_cluster, which overwrites numbers[j]. Dropping index 1
      // of clusters 1, 2, 3 leaves numbers 1, 3, and assignments of 2 become 1.
      warn1((std::to_string(numbers[j]) + lex(Lx::empty_class_dropped)).c_str(), 3);
      drop_cluster(j, k, q, centres.get(), numbers.get(), sizes.get(), assign, NO);
      --k;
      if (k < 2) {
        warn(lex(Lx::fewer_than_two_classes_remain));
        // Any other key goes on with the single cluster. The count cannot fall to 0, because the
        // chosen objects are all in use and each pass puts them somewhere.
        if (ifsmth(-1, " ") == 0) return IND4 ? -1 : 0;
      }
    }
    // The result of the pass still holds after removals: an empty cluster had no members, so
    // losing it changes neither the other means nor any object's nearest centre.
    if (!moved) break;
    if (stopit()) break;
    if (it >= ITER1) {
      warn(lex(Lx::no_convergence));
      if (ifsmth(-1, " ") == 0 && !IND4) return 0;
      // Stopping early still leaves a consistent result, since the pass has already moved the
      // centres to the means of the present assignment.
      break;
    }
  }
  clear_text_window(SCR, 23, 1, 23, 80);
  warn1(lex(Lx::done), 2);
  online_help(lex(Lx::press_any_key));
  if (ifsmth(-1, " ") == 0 && !IND4) return 0;
  *ratio = corrat(k, q, in.x, assign, NO, sizes.get(), centres.get(), B, within.get());
  // Handed over only after corrat has used them. The arrays keep the length of the first k, so
  // after removals only the first k entries returned are meaningful.
  sizes_out = std::move(sizes);
  numbers_out = std::move(numbers);
  within_out = std::move(within);
  return k;
}

namespace {

// The report: per cluster its heading line and its framed object numbers.
std::vector<std::string> report_lines(int k, const int* numbers, const int* sizes, const double* within,
                                      const int* assign) {
  std::vector<std::string> lines;
  // Every line must be exactly 80 characters, because run joins them without separators and gives
  // rtext only their count.
  auto pad = [](std::string s) {
    s.resize(80, ' ');
    return s;
  };
  for (int j = 0; j < k; ++j) {
    lines.push_back(pad(std::string(lex(Lx::class_numbered)) + std::to_string(numbers[j]) + "    " + lex(Lx::size) + " " +
                        std::to_string(sizes[j]) + "  " + lex(Lx::variance_within) + number_text(within[j], 8)));
    std::string top(80, static_cast<char>(HBAR));
    top[0] = static_cast<char>(CORNLUP);
    top[79] = static_cast<char>(CORNRUP);
    lines.push_back(top);
    std::string line;
    auto open = [&]() {
      line.assign(80, ' ');
      line[0] = line[79] = static_cast<char>(VBAR);
    };
    open();
    int at = 2;
    for (int o = 0; o < NO; ++o) {
      // Objects left out have kNoClass, which equals no j, so they appear under no cluster.
      if (assign[o] != j) continue;
      const std::string n = std::to_string(o + 1) + " ";
      // Position 79 holds the frame, so a number and its trailing blank must end by 78. At
      // position 75, "123 " just fits, while "1234 " starts a new line.
      if (at + static_cast<int>(n.size()) - 1 > 78) {
        lines.push_back(line);
        open();
        at = 2;
      }
      line.replace(static_cast<size_t>(at), n.size(), n);
      at += static_cast<int>(n.size());
    }
    lines.push_back(line);
    std::string bottom(80, static_cast<char>(HBAR));
    bottom[0] = static_cast<char>(CORNLDN);
    bottom[79] = static_cast<char>(CORNRDN);
    lines.push_back(bottom);
    lines.push_back(std::string(80, ' '));
  }
  return lines;
}

// The first free name: the word, else the word with 1, 2, ... appended
// while it fits in 8 characters; false when none is free.
bool free_name(const char* word, char* name) {
  std::string base = cut(word, 8);
  if (!base.empty() && searchname(base.c_str()) < 0) {
    std::snprintf(name, 9, "%s", base.c_str());
    return true;
  }
  // A word of 7 characters can take the digits 1 to 9 and then fails at 10; one of 8 characters
  // can take none. The caller's buffer needs 9 bytes.
  for (int i = 1;; ++i) {
    const std::string n = base + std::to_string(i);
    if (n.size() > 8) return false;
    if (searchname(n.c_str()) < 0) {
      std::snprintf(name, 9, "%s", n.c_str());
      return true;
    }
  }
}

// The clusters as a new category variable; the next command code.
int save_clusters(const ClusterInput& in, int k, const int* numbers, const int* sizes, int* assign, int cmd) {
  if (EACHREAD) {
    // The on-disk record slot exists before the variable, so removing a
    // half-made variable always finds it.
    auto** grown = static_cast<FileVar**>(_realloc(FV, sizeof(FileVar*) * static_cast<size_t>(NV + 1)));
    // The result is checked before FV is replaced, so a failure does not overwrite the pointer to
    // the existing table.
    if (!grown) return no_memory() == 0 ? 0 : cmd;
    FV = grown;
    FV[NV] = nullptr;
  }
  const int s = sinit(k);
  if (s == 0) return IND4 ? cmd : 0;
  if (s != 1) return cmd;
  std::string note = lex(Lx::classes_by);
  for (int t = 0; t < in.q; ++t) note += std::string(V[in.vars[t]]->name) + ", ";
  note.back() = '.';
  char name[9];
  NewClassVar nv;
  nv.note = note.c_str();
  nv.name = free_name(lex(Lx::class_text_title), name) ? name : nullptr;
  nv.k = k;
  nv.sizes = sizes;
  // The codes are the original cluster numbers, so the categories match the report even when
  // dropped clusters left gaps.
  nv.codes = numbers;
  nv.classes = assign;
  const KeepClassVar kept = keep_class_var(nv);
  if (kept == KeepClassVar::kRefused) return 0;
  if (kept != KeepClassVar::kKept) return cmd;
  if (!EACHREAD) zerfreq(7, 20, 60);
  return cmd;
}

// Continuous variables of one length: 1 chosen, 0 left, -1 backed out.
int choose_vars(std::vector<int>& vars) {
  std::vector<char[9]> slots(static_cast<size_t>(NV) + 1);
  for (;;) {
    online_help(lex(Lx::ins_mark_variable_enter_accept));
    const int n = catal(0, slots.data(), 2001, 'c');
    if (n == 0) return 0;
    if (n < 0) return -1;
    vars.clear();
    for (int i = 0; i < n; ++i) vars.push_back(searchname(slots[static_cast<size_t>(i)]));
    // All variables must have as many values as the first, since they become the columns of one
    // table with a row per object.
    bool fit = true;
    for (int v : vars)
      if (v < 0 || !is_continuous(V[v]) || V[v]->nval != V[vars[0]]->nval) fit = false;
    if (fit) {
      // Sets the global object count that the array sizes and object loops below rely on.
      NO = static_cast<int>(V[vars[0]]->nval);
      return 1;
    }
    warn1(lex(Lx::variables_differ_in_number), 2);
  }
}

// Returns the next command code: 0 when the user leaves, otherwise cmd, also after failures and
// backing out. Data go from the chosen variables into x and use, through macqueen into assign, and
// from there into the report and the saved variable.
int run(int cmd) {
  if (nqt() == 0) {
    warn(lex(Lx::not_enough_suitable_variables));
    return ifsmth(-1, " ") == 0 && !IND4 ? 0 : cmd;
  }
  std::vector<int> vars;
  const int c = choose_vars(vars);
  if (c <= 0) return c == 0 ? 0 : cmd;
  const int q = static_cast<int>(vars.size());
  TrackedArray<double> x(static_cast<size_t>(NO) * q, "cluster", __LINE__);
  TrackedArray<unsigned char> use(static_cast<size_t>(NO), "cluster", __LINE__);
  TrackedArray<int> assign(static_cast<size_t>(NO), "cluster", __LINE__);
  if (!x || !use || !assign) return no_memory() == 0 ? 0 : cmd;
  // Cleared before the reads so that the check after the loop reports only failures that happened
  // here.
  clear_disk_failure();
  // Objects with a missing value on a chosen variable are left out of the
  // distances and means; the saved variable marks them missing.
  for (int o = 0; o < NO; ++o) {
    use[o] = 1;
    for (int t = 0; t < q; ++t) {
      const double d = get_dval(vars[static_cast<size_t>(t)], o);
      // Missing values are stored as they are; only use keeps them out of the computation, so code
      // reading x must check it first.
      x[static_cast<long>(o) * q + t] = d;
      if (d == DMISVAL) use[o] = 0;
    }
  }
  if (disk_read_failed()) return cmd;
  ClusterInput in{q, vars.data(), x.get(), use.get()};
  TrackedArray<int> sizes, numbers;
  TrackedArray<double> within;
  double B = 0, ratio = 0;
  const int k = macqueen(in, assign.get(), sizes, numbers, within, &B, &ratio);
  if (k <= 0) return k == 0 ? 0 : cmd;
  clear_text_window(SCR, 2, 1, 23, 80);
  online_help(lex(Lx::please_wait));
  d_write(SCR, cut(std::string(lex(Lx::between_within_variance_ratio)) + number_text(ratio, 8), 80).c_str(), 3, 1);
  const std::vector<std::string> lines = report_lines(k, numbers.get(), sizes.get(), within.get(), assign.get());
  std::string text;
  for (const auto& l : lines) text += l;
  online_help(lex(Lx::up_down_pgup_pgdn_scroll));
  if (rtext(0, 5, 1, 22, 80, static_cast<int>(lines.size()), text.c_str()) == 0 && !IND4) return 0;
  const int next = save_clusters(in, k, numbers.get(), sizes.get(), assign.get(), cmd);
  // The saved variable owns the assignments now.
  if (NV > 0 && V[NV - 1]->U.Q.ptr == assign.get()) assign.release();
  return next;
}

}  // namespace

int cluster() {
  // MET is read before workarea_set runs, so run gets the command code as it was on entry.
  const int cmd = MET;
  workarea_set();
  return run(cmd);
}

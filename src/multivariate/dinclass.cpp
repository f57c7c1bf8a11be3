// dinclass: engines of the dynamic classification (transition matrices,
// likelihoods, reallocation of objects between classes, the listing).
#include "multivariate/dinclass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/_alloc.h"
#include "database/catal.h"
#include "database/common1.h"
#include "database/common5.h"
#include "database/common6.h"
#include "database/delvar.h"
#include "database/globals.h"
#include "database/param.h"
#include "database/selchn.h"
#include "database/varfile.h"
#include "multivariate/classerv.h"
#include "transform/etalon.h"
#include "shell/commands.h"
#include "shell/globals.h"
#include "tables/prttab.h"
#include "ui/keys.h"
#include "ui/messages.h"
#include "ui/screen.h"

namespace {

// Guards both matrix indices: only a code from 0 to g - 1 may address a row or column. Missing
// values and codes outside the range both fail, so a transition that touches one is left out.
bool valid(int v, int g) { return v != IMISVAL && v >= 0 && v < g; }

// A value that is not finite becomes five blanks, so infinity or NaN never reaches ftoa.
std::string fmt5(double v) {
  char buf[40] = {0};
  if (!std::isfinite(v)) return "     ";
  ftoa(v, 5, buf);
  return buf;
}

// Brings a line to exactly 80 characters, cutting or filling with blanks. show_partition joins the
// lines without separators and displays them at width 80, so a line of another length would shift
// all those after it.
void pad80(std::string& s) {
  if (s.size() > 80) s.resize(80);
  s.append(80 - s.size(), ' ');
}

}  // namespace

// Multiplies the matrix entries of the object's successive steps s[k] -> s[k+1]. A step with an
// invalid end contributes a factor of 1: with d = 4 and codes 0, 1, missing, 1 only 0 -> 1 counts.
// An object without a usable step therefore scores 1.
double likelihood(int object, int d, int g, const int* chain, const double* matrix) {
  const int* s = chain + static_cast<long>(object) * d;
  double r = 1.0;
  for (int k = 0; k + 1 < d; ++k)
    if (valid(s[k], g) && valid(s[k + 1], g)) r *= matrix[s[k] * g + s[k + 1]];
  return r;
}

// Sums logarithms where likelihood multiplies, so long chains can be compared between classes
// without the product underflowing to zero. Both skip the same steps; an object without a usable
// step gets 0 here.
double loglikelihood(int object, int d, int g, const int* chain, const double* matrix) {
  const int* s = chain + static_cast<long>(object) * d;
  double r = 0.0;
  for (int k = 0; k + 1 < d; ++k) {
    if (!valid(s[k], g) || !valid(s[k + 1], g)) continue;
    double p = matrix[s[k] * g + s[k + 1]];
    // One step of probability zero makes the whole chain impossible, so the rest need not be read.
    // Minus infinity loses against any finite value in imax.
    if (p <= 0.0) return -std::numeric_limits<double>::infinity();
    r += std::log(p);
  }
  return r;
}

// Estimates a class's g x g transition matrix, row = from, column = to, over the objects listed in
// members. The old contents are overwritten. With size 0 the matrix is all zeros.
void stattran(int d, int g, int size, const int* chain, double* matrix, const int* members) {
  std::fill(matrix, matrix + g * g, 0.0);
  for (int m = 0; m < size; ++m) {
    const int* s = chain + static_cast<long>(members[m]) * d;
    for (int k = 0; k + 1 < d; ++k)
      if (valid(s[k], g) && valid(s[k + 1], g)) matrix[s[k] * g + s[k + 1]] += 1.0;
  }
  // Turns counts into row shares: a row with counts 1 and 3 becomes 0.25 and 0.75. A row without
  // transitions stays zero instead of being divided by zero.
  for (int i = 0; i < g; ++i) {
    double sum = 0.0;
    for (int j = 0; j < g; ++j) sum += matrix[i * g + j];
    if (sum > 0.0)
      for (int j = 0; j < g; ++j) matrix[i * g + j] /= sum;
  }
}

// Fits one matrix to all objects, as if there were a single class, and returns their mean
// likelihood under it. The class assignment plays no part, so the result stays the same however
// objects are moved. The fitted matrix is left in the caller's buffer.
double pooled_reference(int no, int d, int g, const int* chain, double* matrix) {
  std::fill(matrix, matrix + g * g, 0.0);
  if (no <= 0) return 0.0;
  for (int o = 0; o < no; ++o) {
    const int* s = chain + static_cast<long>(o) * d;
    for (int k = 0; k + 1 < d; ++k)
      if (valid(s[k], g) && valid(s[k + 1], g)) matrix[s[k] * g + s[k + 1]] += 1.0;
  }
  for (int i = 0; i < g; ++i) {
    double sum = 0.0;
    for (int j = 0; j < g; ++j) sum += matrix[i * g + j];
    if (sum > 0.0)
      for (int j = 0; j < g; ++j) matrix[i * g + j] /= sum;
  }
  double sum = 0.0;
  for (int o = 0; o < no; ++o) sum += likelihood(o, d, g, chain, matrix);
  return sum / no;
}

// The strict comparison gives ties to the lowest index. Expects n of at least 1, since index 0 is
// returned even for an empty array.
int imax(const double* values, int n) {
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (values[i] > values[best]) best = i;
  return best;
}

// Removes entry i by closing the gap, which keeps the order of the rest. Source and target
// overlap, hence memmove. An index outside the list changes nothing.
void ishift(int* array, int* n, int i) {
  if (i < 0 || i >= *n) return;
  std::memmove(array + i, array + i + 1, sizeof(int) * static_cast<size_t>(*n - i - 1));
  --*n;
}

// Class j owns the slice of no entries from j * no in members and the g * g block from j * g * g
// in mats. Call this after every change of the class's member list, or its likelihoods are
// computed from an outdated matrix.
static void estimate(DynPartition& p, int j) {
  stattran(p.d, p.g, p.sizes[j], p.seqs, p.mats + static_cast<long>(j) * p.g * p.g,
           p.members + static_cast<long>(j) * p.no);
}

// Rebuilds sizes, member lists and matrices from classOf, which is the input here. Objects are
// visited in ascending order, so each list comes out ascending. An object whose class lies outside
// 0..t-1 joins no list.
void dyn_fill(DynPartition& p) {
  // The sizes must start at zero because they serve as the write positions of the lists below.
  for (int j = 0; j < p.t; ++j) p.sizes[j] = 0;
  for (int o = 0; o < p.no; ++o) {
    int c = p.classOf[o];
    if (c < 0 || c >= p.t) continue;
    p.members[static_cast<long>(c) * p.no + p.sizes[c]++] = o;
  }
  for (int j = 0; j < p.t; ++j) estimate(p, j);
}

// Closes the gap left by class j: later classes move down one place in sizes, members and mats,
// and classOf is renumbered to match. Objects still assigned to j become -1. Removing class 1 of
// 0..3 turns 2 into 1 and 3 into 2.
void dyn_remove_class(DynPartition& p, int j) {
  if (j < 0 || j >= p.t) return;
  const long gg = static_cast<long>(p.g) * p.g;
  for (int k = j; k + 1 < p.t; ++k) {
    p.sizes[k] = p.sizes[k + 1];
    // sizes[k] already holds the size of the class being moved down, so exactly its used entries
    // are copied.
    std::memcpy(p.members + k * static_cast<long>(p.no), p.members + (k + 1) * static_cast<long>(p.no),
                sizeof(int) * static_cast<size_t>(p.sizes[k]));
    std::memcpy(p.mats + k * gg, p.mats + (k + 1) * gg, sizeof(double) * static_cast<size_t>(gg));
  }
  --p.t;
  p.sizes[p.t] = 0;
  for (int o = 0; o < p.no; ++o) {
    if (p.classOf[o] == j) p.classOf[o] = -1;
    else if (p.classOf[o] > j) --p.classOf[o];
  }
}

// Mean likelihood of the members under their own class matrix, so the matrix must be current. An
// empty or unknown class gives 0.
double dyn_class_mean(const DynPartition& p, int j) {
  if (j < 0 || j >= p.t || p.sizes[j] <= 0) return 0.0;
  const double* m = p.mats + static_cast<long>(j) * p.g * p.g;
  const int* list = p.members + static_cast<long>(j) * p.no;
  double sum = 0.0;
  for (int k = 0; k < p.sizes[j]; ++k) sum += likelihood(list[k], p.d, p.g, p.seqs, m);
  return sum / p.sizes[j];
}

// Moves each object to the class under which its chain is most likely, re-estimating the affected
// matrices after every single move, so later objects are judged by the updated classes. Ends when
// a full pass makes no move, at maxPass, or when a hook asks for it. An object moved to a later
// class is met again in the same pass. On entry the lists and matrices must agree with classOf, as
// dyn_fill leaves them.
int dyn_reallocate(DynPartition& p, int maxPass, const DynHooks& hooks, int* passes) {
  double* lik = p.lik;
  const long gg = static_cast<long>(p.g) * p.g;
  int pass = 0;
  if (passes) *passes = 0;
  while (pass < maxPass) {
    ++pass;
    if (passes) *passes = pass;
    int moves = 0;
    if (hooks.show) hooks.show(pass, moves);
    int J = 0;
    while (J < p.t) {
      int* list = p.members + J * static_cast<long>(p.no);
      bool removed = false;
      int i = 0;
      while (i < p.sizes[J]) {
        const int o = list[i];
        // The object's own matrix was estimated with it as a member, so its own class gives a
        // finite value. An object without a usable step gets 0 in every class and so ends up in
        // class 0.
        for (int c = 0; c < p.t; ++c) lik[c] = loglikelihood(o, p.d, p.g, p.seqs, p.mats + c * gg);
        int N = imax(lik, p.t);
        // Equal likelihoods keep the object where it is only when its own
        // class is the first of them; imax gives the first on ties.
        if (N == J) { ++i; continue; }
        ++moves;
        if (hooks.show) hooks.show(pass, moves);
        // Removal and insertion are done together with classOf so that the three views of the
        // partition agree before any matrix is estimated.
        ishift(list, &p.sizes[J], i);
        p.members[N * static_cast<long>(p.no) + p.sizes[N]++] = o;
        p.classOf[o] = N;
        // While J still has members, i is not advanced: ishift has already brought the next object
        // to that position.
        if (p.sizes[J] > 0) {
          estimate(p, J);
          estimate(p, N);
          continue;
        }
        // Here J is still present with size 0, so a false answer returns with the empty class in
        // the partition.
        if (hooks.on_empty && !hooks.on_empty(J)) return kDynLeave;
        // Dropping J would leave fewer than two classes, so there is nothing left to move between.
        // The on_too_few hook chooses between the method menu and leaving.
        if (p.t - 1 < 2) {
          if (hooks.on_too_few && hooks.on_too_few()) return kDynMenu;
          return kDynLeave;
        }
        dyn_remove_class(p, J);
        // The removal shifted the target class down if it lay behind J: with J = 1 and N = 3 the
        // object is now in class 2. Its matrix has not yet taken in the new member, so it is
        // estimated under the corrected index.
        if (N > J) --N;
        estimate(p, N);
        removed = true;
        break;
      }
      // The stop request is polled after each class, not after each object; at this point lists
      // and matrices agree again.
      if (hooks.stop && hooks.stop()) return kDynStopped;
      // After a removal, index J already denotes the following class, so advancing would skip it.
      if (!removed) ++J;
    }
    if (moves == 0) return kDynSettled;
  }
  return kDynIterLimit;
}

// Builds the listing as lines of 80 characters: a heading with x, then for each class a title, a
// frame with the object numbers counted from 1, and a blank line. kind is the menu row that made
// the classes; 8 adds score intervals and 10 adds trends, while other values add nothing.
std::vector<std::string> displgrps_lines(const DynPartition& p, int kind, const int* bounds, double x) {
  std::vector<std::string> out;
  std::string s = lex(Lx::mean_likelihood_of_partition);
  s += ' ';
  s += fmt5(x);
  pad80(s);
  out.push_back(s);
  const std::string hbar(78, static_cast<char>(HBAR));
  for (int i = 0; i < p.t; ++i) {
    s = std::string(lex(Lx::class_numbered)) + std::to_string(i + 1) + "    " + lex(Lx::size) + std::to_string(p.sizes[i]);
    // bounds[i + 1] is the start of the next interval, so the last score is one less: 3 and 5
    // print as 3,4. This needs p.t + 1 entries.
    if (kind == 8 && bounds)
      s += std::string(" ") + lex(Lx::scores) + std::to_string(bounds[i]) + "," + std::to_string(bounds[i + 1] - 1) + "]";
    if (kind == 10) {
      // The trend a class stands for: its own, once empty classes are gone.
      const int trend = bounds ? bounds[i] : i;
      if (trend >= 0 && trend < 4) s += std::string(" ") + lex(Lx::constant, trend);
    }
    s += std::string("   ") + lex(Lx::mean_likelihood) + fmt5(dyn_class_mean(p, i));
    pad80(s);
    out.push_back(s);
    out.push_back(std::string(1, static_cast<char>(CORNLUP)) + hbar + static_cast<char>(CORNRUP));
    const int* list = p.members + i * static_cast<long>(p.no);
    std::string line(1, static_cast<char>(VBAR));
    line += ' ';
    for (int k = 0; k < p.sizes[i]; ++k) {
      std::string num = std::to_string(list[k] + 1) + " ";
      // Text stops at column 78, then blanks fill up to 79 and the bar makes 80. A line of 76
      // characters cannot take "12 ", since 79 exceeds 78, so the number starts a new line.
      if (line.size() + num.size() > 78) {
        line.resize(79, ' ');
        line += static_cast<char>(VBAR);
        out.push_back(line);
        line = std::string(1, static_cast<char>(VBAR)) + ' ';
      }
      line += num;
    }
    line.resize(79, ' ');
    line += static_cast<char>(VBAR);
    out.push_back(line);
    out.push_back(std::string(1, static_cast<char>(CORNLDN)) + hbar + static_cast<char>(CORNRDN));
    out.push_back(std::string(80, ' '));
  }
  return out;
}

std::string dyn_note(const std::vector<std::string>& names) {
  std::string s = lex(Lx::classes_by);
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) s += ", ";
    s += names[i];
  }
  return s + ".";
}

// Finds a free name of at most 8 characters by letting a number replace the tail of the base. If
// abcdefgh is taken, abcdefg1 is tried, and with 10 it is abcdef10. The loop limit keeps the
// number within 8 digits, so the substr length cannot go below zero.
std::string dyn_name(const std::string& base0, const std::function<bool(const std::string&)>& taken) {
  std::string base = base0.substr(0, 8);
  if (!taken(base)) return base;
  for (int n = 1; n < 100000000; ++n) {
    std::string num = std::to_string(n);
    std::string cand = base.substr(0, 8 - num.size()) + num;
    if (!taken(cand)) return cand;
  }
  return base;
}

// ---------------------------------------------------------------------------
// Command 36.

namespace {

// Outcome of one dialogue step of the command.
enum Step { kGoOn = 1, kMenu = 2, kEnd = 0 };

// After a message box: kEnd when the user left (F10 or a hot key), else kGoOn.
int told(const char* text, const char* topic = " ") {
  warn(text);
  // IND4 turns a zero answer from ifsmth into going on; only a zero answer without IND4 ends the
  // command.
  return ifsmth(-1, topic) == 0 && !IND4 ? kEnd : kGoOn;
}

// The method menu: the chosen row 6..11, or 0 when the user left.
int method_menu(int* current) {
  const int m = static_cast<int>(std::strlen(lex(Lx::trend_constant_rising_falling)));
  SavedRect saved(4, 27, 13, m + 32);
  set_window_attr(5, 28, 12, m + 31, 7, 1, 0);
  clear_text_window(SCR, 5, 28, 12, m + 31);
  frame(5, 28, 12, m + 31);
  for (int i = 0; i < 6; ++i) d_write(SCR, lex(Lx::consecutive_blocks_of_objects, i), 6 + i, 30);
  online_help(lex(Lx::choose_method));
  const int row = select(0, 6, 29, 11, m + 30, *current);
  if (row < 6 || row > 11) return 0;
  *current = row;
  return row;
}

// Number of classes for the row: the number, 0 back to the menu, -1 end.
int ask_classes(int no, int least) {
  // Asks again until the number lies in least..no. The inner block ends the life of the SavedRect
  // before a message is put up.
  for (;;) {
    int k;
    {
      SavedRect saved(5, 26, 9, 53);
      set_window_attr(6, 27, 8, 52, 7, 1, 0);
      clear_text_window(SCR, 6, 27, 8, 52);
      frame(6, 27, 8, 52);
      d_write(SCR, lex(Lx::number_of_classes), 7, 29);
      online_help(least == 1 ? (std::string(lex(Lx::type_number_of_classes_enter)) + " ( <32 )").c_str() : lex(Lx::type_number_of_classes_enter));
      k = readnum(7, 47);
    }
    if (k == kReadCancel) return IND4 ? 0 : -1;
    if (k >= least && k <= no) return k;
    if (told(lex(Lx::invalid_number)) == kEnd) return -1;
  }
}

// Owns the arrays of one command run. DynPartition only holds raw pointers into them, so a Work
// must outlive the partition built on it.
struct Work {
  int d = 0, g = 0;
  TrackedArray<int> chain, seqs, classOf, sizes, members, scratch, bounds;
  TrackedArray<double> mats, lik, pooled;
};

// The listing of the partition under hint 98: false when the user left.
bool show_partition(const DynPartition& p, int kind, const int* bounds, double x) {
  const auto lines = displgrps_lines(p, kind, bounds, x);
  // A listing too big for memory is only reported; the result is still true, so the command
  // carries on with the partition.
  if (!enough(static_cast<long>(lines.size()) * 80 + 1)) {
    warn1(lex(Lx::groups_cannot_be_listed), 4);
    return true;
  }
  std::string text;
  for (const auto& l : lines) text += l;
  wt();  // the work is done: the hint label replaces the working notice
  online_help(lex(Lx::up_down_pgup_pgdn_scroll));
  return rtext(0, 4, 1, 22, 80, static_cast<int>(lines.size()), text.c_str()) != 0;
}

// Keeps the partition as a new variable; returns the next command code.
int keep(Work& w, DynPartition& p, int cmd) {
  if (EACHREAD) {
    // The result goes into a separate pointer first, so FV stays usable when the enlargement
    // fails. The new slot is set to null before anything can look at it.
    auto** grown = static_cast<FileVar**>(_realloc(FV, sizeof(FileVar*) * static_cast<size_t>(NV + 1)));
    if (!grown) return told(lex(Lx::no_memory), "space") == kEnd ? 0 : cmd;
    FV = grown;
    FV[NV] = nullptr;
  }
  const int s = sinit(p.t);
  if (s == 0) return IND4 ? cmd : 0;
  if (s != 1) return cmd;
  std::vector<std::string> names;
  for (int k = 0; k < w.d; ++k) names.push_back(V[w.chain[k]]->name);
  const std::string note = dyn_note(names);
  const std::string name = dyn_name(lex(Lx::class_text_title), [](const std::string& n) { return searchname(n.c_str()) >= 0; });
  NewClassVar nv;
  // nv takes bare pointers into note and name, so both strings must live until keep_class_var has
  // returned.
  nv.note = note.c_str();
  nv.name = name.c_str();
  nv.k = p.t;
  nv.sizes = p.sizes;
  nv.classes = w.classOf.get();
  const KeepClassVar kept = keep_class_var(nv);
  if (kept == KeepClassVar::kRefused) return 0;
  if (kept != KeepClassVar::kKept) return cmd;
  // Only the kept outcome gives up ownership. On the returns above, Work still frees the array.
  w.classOf.release();  // the variable owns the class indices now
  return cmd;
}

int run(int cmd) {
  if (nql() <= 2) return told(lex(Lx::need_chain_of_three), "chain") == kEnd ? 0 : cmd;
  Work w;
  w.chain = TrackedArray<int>(static_cast<size_t>(NV) + 1, "dinclass", __LINE__);
  if (!w.chain) return told(lex(Lx::no_memory), "space") == kEnd ? 0 : cmd;
  int d = 2;
  const int sc = selct_chain(&d, w.chain.get());
  if (sc == 0) return IND4 ? cmd : 0;
  if (sc != 1) return cmd;
  w.d = d;
  // The first chain variable sets the number of categories for the whole chain; codes of later
  // variables at or above g are skipped by valid.
  w.g = static_cast<int>(V[w.chain[0]]->U.Q.grd);
  const int g = w.g;
  w.classOf = TrackedArray<int>(static_cast<size_t>(NO), "dinclass", __LINE__);
  w.seqs = TrackedArray<int>(static_cast<size_t>(NO) * d, "dinclass", __LINE__);
  if (!w.classOf || !w.seqs) return told(lex(Lx::no_memory), "space") == kEnd ? 0 : cmd;
  clear_disk_failure();
  // Stored object by object: the value of chain position k for object o is at o * d + k, the
  // layout the likelihood functions rely on.
  for (int o = 0; o < NO; ++o)
    for (int k = 0; k < d; ++k) w.seqs[static_cast<size_t>(o) * d + k] = get_ival(w.chain[k], o);
  if (disk_read_failed()) return cmd;

  int current = 6;
  for (;;) {
    const int row = method_menu(&current);
    if (row == 0) return IND4 ? cmd : 0;
    int k = 4, var = -1;
    if (row == 6 || row == 7 || row == 8 || row == 9) {
      k = ask_classes(row == 7 ? std::min(kMaxPatterns - 1, NO) : NO, row == 7 ? 1 : 2);
      if (k < 0) return 0;
      if (k == 0) continue;
    }
    if (row == 11) {
      std::vector<char[9]> slots(static_cast<size_t>(NV) + 1);
      // leave records how the selection ended: -1 a variable was chosen, -2 back to the method
      // menu, 0 or more the value to return.
      int leave = -1;
      for (;;) {
        online_help(lex(Lx::choose_grouping_variable));
        const int n = catal(0, slots.data(), 1, 'q');
        if (n == 0) { leave = 0; break; }
        if (n < 0) { leave = cmd; break; }
        var = searchname(slots[0]);
        if (var >= 0 && static_cast<int>(V[var]->nval) == NO) break;
        warn(lex(Lx::variables_differ_in_number));
        if (ifsmth(var, " ") == 0) { leave = IND4 ? -2 : 0; break; }
        if (nql() <= d) { leave = cmd; break; }
      }
      if (leave == -2) continue;
      if (leave >= 0) return leave;
      k = static_cast<int>(V[var]->U.Q.grd);
      if (k < 1) k = 1;
    }
    // Sizes the per-class arrays from the requested number of classes with one place to spare;
    // bounds gets one entry more, because intervals need an end after the last class.
    const int cap = k + 1;
    w.sizes = TrackedArray<int>(static_cast<size_t>(std::max(cap, 32)), "dinclass", __LINE__);
    w.members = TrackedArray<int>(static_cast<size_t>(cap) * NO, "dinclass", __LINE__);
    w.scratch = TrackedArray<int>(static_cast<size_t>(NO), "dinclass", __LINE__);
    w.bounds = TrackedArray<int>(static_cast<size_t>(cap) + 1, "dinclass", __LINE__);
    w.mats = TrackedArray<double>(static_cast<size_t>(cap) * g * g, "dinclass", __LINE__);
    w.lik = TrackedArray<double>(static_cast<size_t>(cap), "dinclass", __LINE__);
    w.pooled = TrackedArray<double>(static_cast<size_t>(g) * g, "dinclass", __LINE__);
    if (!w.sizes || !w.members || !w.scratch || !w.bounds || !w.mats || !w.lik || !w.pooled) {
      if (told(lex(Lx::no_memory), "space") == kEnd) return 0;
      continue;
    }
    process();
    int made = 1;
    // Each method fills classOf, on which dyn_fill then builds. Methods given &k can change the
    // number of classes, so the partition is set up only afterwards.
    switch (row) {
      case 6: made = arbcls(k, NO, w.sizes.get(), w.scratch.get(), w.classOf.get()); break;
      case 8: made = actcls(d, &k, w.chain.get(), w.sizes.get(), w.scratch.get(), w.classOf.get(), w.bounds.get()); break;
      case 9: made = abscls(d, &k, w.chain.get(), w.sizes.get(), w.scratch.get(), w.classOf.get()); break;
      case 7: made = autocls(d, &k, w.chain.get(), w.sizes.get(), w.scratch.get(), w.classOf.get()); break;
      case 10: made = dircls(d, w.chain.get(), w.sizes.get(), w.scratch.get(), w.classOf.get()); k = 4; break;
      default: made = varcls(var, w.sizes.get(), w.scratch.get(), w.classOf.get()); break;
    }
    if (made <= 0) {
      if (IND4) continue;
      return 0;
    }
    if (row == 10)
      for (int j = 0; j < k; ++j) w.bounds[j] = j;  // trend of each class
    DynPartition p{NO, d, g, k, w.seqs.get(), w.sizes.get(), w.members.get(), w.mats.get(), w.classOf.get(), w.lik.get()};
    dyn_fill(p);
    bool back = false;
    // j advances only past a class with members, because after a removal the next class sits at
    // the same index.
    for (int j = 0; j < p.t && !back;) {
      if (p.sizes[j] > 0) { ++j; continue; }
      warn((std::string(lex(Lx::class_text)) + std::to_string(j + 1) + lex(Lx::has_no_members_and_is_removed)).c_str());
      if (ifsmth(-1, " ") == 0) return IND4 ? cmd : 0;
      dyn_remove_class(p, j);
      // Score intervals and trends follow their classes.
      if (row == 8)
        for (int b = j + 1; b <= p.t; ++b) w.bounds[b] = w.bounds[b + 1];
      if (row == 10)
        for (int b = j; b < p.t; ++b) w.bounds[b] = w.bounds[b + 1];
    }
    // The pattern classes may be a single class.
    if (p.t < (row == 7 ? 1 : 2)) {
      if (told(lex(Lx::fewer_than_two_classes_remain)) == kEnd) return 0;
      continue;
    }
    process();
    // Computed once and used for both listings, since moving objects between classes does not
    // affect it.
    const double x = pooled_reference(NO, d, g, w.seqs.get(), w.pooled.get());
    online_help(lex(Lx::please_wait));
    dyn_fill(p);
    if (!show_partition(p, row, w.bounds.get(), x)) return IND4 ? cmd : 0;
    if (yes_no(lex(Lx::improve_classes_by_moving)) == 1) {
      const std::string passLabel = lex(Lx::iteration), movesLabel = lex(Lx::moves);
      const int passCol = 24 + static_cast<int>(passLabel.size());
      const int movesCol = passCol + 5 + static_cast<int>(movesLabel.size());
      clear_text_window(SCR, 23, 1, 23, 80);
      d_write(SCR, (passLabel + "     " + movesLabel).c_str(), 23, 24);
      online_help(lex(Lx::computing_esc_stop));
      DynHooks h;
      h.show = [&](int pass, int moves) {
        // Pads to exactly five cells so that a shorter number wipes out the digits of a longer
        // one. The column tests keep those cells on the 80-column line.
        if (movesCol < 76) d_write(SCR, std::to_string(moves).append(4, ' ').substr(0, 5).c_str(), 23, movesCol);
        if (passCol < 76) d_write(SCR, std::to_string(pass).append(4, ' ').substr(0, 5).c_str(), 23, passCol);
      };
      h.on_empty = [&](int J) {
        warn((std::to_string(J + 1) + lex(Lx::empty_class_dropped)).c_str());
        return ifsmth(-1, " ") != 0;
      };
      h.on_too_few = [&] {
        warn(lex(Lx::fewer_than_two_classes_remain));
        return ifsmth(-1, " ") != 0;
      };
      h.stop = [] { return stopit() != 0; };
      int passes = 0;
      const int r = dyn_reallocate(p, ITER1, h, &passes);
      clear_text_window(SCR, 23, 1, 23, 80);
      if (r == kDynLeave) return IND4 ? cmd : 0;
      if (r == kDynMenu) continue;
      // Reaching the pass limit is reported but does not discard the classes; like a settled or
      // stopped run, it goes on to the listing and to keep.
      if (r == kDynIterLimit && told(lex(Lx::no_convergence)) == kEnd) return 0;
      // Kind 0 without bounds: once objects have moved, the score intervals and trends no longer
      // describe the classes.
      if (!show_partition(p, 0, nullptr, x)) return IND4 ? cmd : 0;
    }
    return keep(w, p, cmd);
  }
}

}  // namespace

int dinclass() {
  // The command code is read before any dialogue runs, and run hands this value back wherever the
  // command does not end with 0.
  const int cmd = MET;
  workarea_set();
  const int next = run(cmd);
  if (!EACHREAD) zerfreq(7, 20, 60);
  else frmem();
  return next;
}

// The rules that turn the columns of a foreign data file into variables:
// names, kinds, categories, frequency weights and the database's limits.
#include "interchange/dataset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <strings.h>

#include "database/globals.h"

namespace {

constexpr int kLabelMax = 12;

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool is_taken(const std::vector<std::string>& taken, const std::string& n) {
  for (const auto& t : taken)
    if (same_name(t, n)) return true;
  return false;
}

// A whole number in the signed 16-bit range: 7 and -3 pass, 2.5 and 40000 do not. NaN fails the
// first comparison.
bool is_code(double x) { return std::floor(x) == x && x >= -32768 && x <= 32767; }

// The distinct numbers of a numeric column, ascending, with the text of
// each number's first appearance.
std::vector<double> distinct_numbers(const SourceColumn& c) {
  // Labelled values join the data's values even when no row holds them, so an unused answer still
  // becomes a category: data 1 and 3 with labels for 1, 2 and 3 give 1, 2, 3.
  std::vector<double> v = c.number;
  for (const auto& [value, label] : c.value_labels) {
    (void)label;
    v.push_back(value);
  }
  std::sort(v.begin(), v.end());
  // unique drops only neighbouring duplicates, hence the sort before it.
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// For a numeric column this can exceed c.number.size(), because labelled values without a row are
// counted as well.
int distinct_count(const SourceColumn& c) {
  return c.numeric ? static_cast<int>(distinct_numbers(c).size()) : static_cast<int>(c.texts.size());
}

std::string number_text(double x) {
  char b[32];
  // Up to 12 significant digits; a sign, point or exponent can make the text longer than a
  // category name, and category_name then cuts it.
  std::snprintf(b, sizeof b, "%.12g", x);
  return b;
}

// A category name: one line, at most 12 bytes, distinct from `used`.
std::string category_name(const std::string& text, std::vector<std::string>& used) {
  std::string base = text;
  for (char& ch : base)
    if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
  // Cutting can make two different texts equal, which is why uniqueness is settled afterwards:
  // "Strongly agree" becomes "Strongly agr", and a following "Strongly agreed" becomes "Strongly
  // a~2".
  if (base.size() > static_cast<size_t>(kLabelMax)) base.resize(kLabelMax);
  std::string name = base;
  for (int k = 2; std::find(used.begin(), used.end(), name) != used.end(); ++k) {
    const std::string suffix = "~" + std::to_string(k);
    // Each try starts again from base, so suffixes do not pile up, and base gives way to the
    // suffix to stay within 12 bytes.
    name = base.substr(0, kLabelMax - suffix.size()) + suffix;
  }
  used.push_back(name);
  return name;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

void number_column(SourceColumn& c, const std::vector<double>& values) {
  c.number.clear();
  // A few distinct values (codes) are found by comparison; many by sorting
  // the values with their positions.
  constexpr size_t kFew = 16;
  // few holds the distinct values in order of appearance, and tentative the position in few of
  // each value; both are provisional until the values are ranked.
  std::vector<double> few;
  std::vector<int> tentative;
  tentative.reserve(values.size());
  bool is_few = true;
  for (double x : values) {
    size_t k = 0;
    while (k < few.size() && few[k] != x) ++k;
    if (k == few.size()) {
      // A 17th distinct value ends this attempt; the partial tentative list is dropped and the
      // sorting path below starts afresh from values.
      if (few.size() == kFew) {
        is_few = false;
        break;
      }
      few.push_back(x);
    }
    tentative.push_back(static_cast<int>(k));
  }
  if (is_few) {
    std::vector<size_t> order(few.size());
    // order lists the positions in few by ascending value, and rank is its inverse, from
    // provisional to final index. Values 3, 1, 3 give few {3, 1} and tentative 0, 1, 0; order is
    // {1, 0}, rank {1, 0}, c.number {1, 3}, and the rows get 1, 0, 1.
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return few[a] < few[b]; });
    std::vector<int> rank(few.size());
    for (size_t k = 0; k < order.size(); ++k) {
      rank[order[k]] = static_cast<int>(k);
      c.number.push_back(few[order[k]]);
    }
    size_t k = 0;
    // The k-th row marked -2 takes the k-th value, while rows at -1 stay missing and use none up.
    // There must be a value for every -2, since k is not checked against the end.
    for (int& i : c.index)
      if (i == -2) i = rank[static_cast<size_t>(tentative[k++])];
    return;
  }
  std::vector<std::pair<double, int>> sorted(values.size());
  // The position travels with its value through the sort, so that the result can be put back in
  // row order.
  for (size_t k = 0; k < values.size(); ++k) sorted[k] = {values[k], static_cast<int>(k)};
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> id(values.size());
  for (size_t k = 0; k < sorted.size(); ++k) {
    // Equal values are neighbours now, so a new number begins only where the value differs from
    // the last one kept; id is filled by original position, not sorted position.
    if (c.number.empty() || c.number.back() != sorted[k].first) c.number.push_back(sorted[k].first);
    id[static_cast<size_t>(sorted[k].second)] = static_cast<int>(c.number.size() - 1);
  }
  size_t k = 0;
  for (int& i : c.index)
    if (i == -2) i = id[k++];
}

std::string make_name(const std::string& source, std::vector<std::string>& taken) {
  std::string base;
  // ch is a copy, so upper-casing leaves source alone. Bytes outside the allowed set, accented
  // letters included, are dropped rather than replaced.
  for (unsigned char ch : source) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_') base += static_cast<char>(ch);
  }
  // "2nd" becomes V2ND, and a header with nothing usable becomes V.
  if (base.empty() || !(base[0] >= 'A' && base[0] <= 'Z')) base = "V" + base;
  if (base.size() > 8) base.resize(8);
  std::string name = base;
  for (int k = 2; is_taken(taken, name); ++k) {
    const std::string suffix = std::to_string(k);
    // The number replaces the tail only when there is no room for it: a second AGE becomes AGE2,
    // while a second INCOME20 becomes INCOME22.
    name = base.substr(0, std::min(base.size(), 8 - suffix.size())) + suffix;
  }
  // Recorded here so that the next call with the same list avoids this name too.
  taken.push_back(name);
  return name;
}

bool can_be_categories(const SourceColumn& c, std::string* why) {
  // Counts labelled values as well as those in the rows, since build_columns makes a category of
  // each.
  const int n = distinct_count(c);
  if (n <= kMaxCats) return true;
  if (why)
    *why = quoted(c.header) + " has " + std::to_string(n) + " distinct values; a variable holds at most " +
           std::to_string(kMaxCats) + " categories";
  return false;
}

bool can_be_continuous(const SourceColumn& c) { return c.numeric; }

// The evidence is taken in order of strength: text, value labels, the source's measurement level,
// and last the numbers themselves. Where categories are favoured but there are too many, a numeric
// column falls back to continuous instead of failing.
ColumnKind automatic_kind(const SourceColumn& c) {
  if (!c.numeric) return kKindCategories;
  // Labels outweigh a scale level given by the source, because they are tested first.
  if (!c.value_labels.empty()) return can_be_categories(c) ? kKindCategories : kKindContinuous;
  if (c.measure == 3) return kKindContinuous;
  if (c.measure == 1 || c.measure == 2) return can_be_categories(c) ? kKindCategories : kKindContinuous;
  bool codes = true;
  for (double x : c.number) codes = codes && is_code(x);
  // With no hints, 1 to 5 become categories; 0.5 and 1 are continuous because 0.5 is no code, and
  // eleven different codes are continuous because of their number.
  return codes && distinct_count(c) <= kFewCodes ? kKindCategories : kKindContinuous;
}

int find_freq_column(const SourceTable& t, const std::string& wanted, std::string& error) {
  // Each distinct number is tested once rather than row by row; the rows are then searched only
  // for missing values, which also rule a column out.
  auto whole = [&](const SourceColumn& c) {
    if (!c.numeric) return false;
    for (double x : c.number)
      if (x < 0 || std::floor(x) != x || x > kMaxObjects) return false;
    for (int i : c.index)
      if (i < 0) return false;
    return true;
  };
  for (size_t i = 0; i < t.cols.size(); ++i) {
    const SourceColumn& c = t.cols[i];
    // Freq and Count match in any case, but n only in lower case.
    const bool named = wanted.empty()
                           ? same_name(c.header, "Freq") || same_name(c.header, "Count") || c.header == "n"
                           : same_name(c.header, wanted);
    if (!named) continue;
    if (whole(c)) return static_cast<int>(i);
    // A column asked for by name is final: the first match that does not qualify is an error. In
    // the automatic search an unsuitable candidate is passed over and later columns are still
    // tried.
    if (!wanted.empty()) {
      error = "frequency column " + quoted(c.header) + " does not hold whole numbers from 0 to " +
              std::to_string(kMaxObjects) + " in every row";
      return -2;
    }
  }
  if (!wanted.empty()) {
    error = "no column named " + quoted(wanted) + " for the frequencies";
    return -2;
  }
  return -1;
}

std::string build_columns(const SourceTable& t, const std::vector<ColumnKind>& kinds, int freq,
                          std::vector<std::string> taken, std::vector<DataColumn>& out, int& objects) {
  // Cleared at the start and filled only at the end from the local cols, so every error return
  // leaves out empty.
  out.clear();
  objects = 0;
  // Objects per row.
  std::vector<int> weight(static_cast<size_t>(t.rows), 1);
  long total = t.rows;
  if (freq >= 0) {
    const SourceColumn& f = t.cols[static_cast<size_t>(freq)];
    total = 0;
    for (int r = 0; r < t.rows; ++r) {
      const int i = f.index[static_cast<size_t>(r)];
      // A row with a missing frequency stands for no objects. The conversion to int relies on the
      // range that find_freq_column has checked.
      weight[static_cast<size_t>(r)] = i < 0 ? 0 : static_cast<int>(f.number[static_cast<size_t>(i)]);
      total += weight[static_cast<size_t>(r)];
      // Stopping at the first excess keeps the sum small; the remaining weights do not matter, as
      // the test below returns an error.
      if (total > kMaxObjects) break;
    }
  }
  if (total > kMaxObjects)
    return "the file holds more than " + std::to_string(kMaxObjects) +
           " objects, the most a database holds";
  // Reached with no rows, or when all frequencies are zero.
  if (total < 1) return "the file holds no objects";
  int wanted = 0;
  for (size_t i = 0; i < t.cols.size(); ++i) {
    const ColumnKind k = i < kinds.size() ? kinds[i] : kKindAuto;
    if (static_cast<int>(i) != freq && k != kKindDrop) ++wanted;
  }
  if (wanted == 0) return "no column to import";
  // Worked out before the loop below, in which make_name lengthens taken with the new names.
  const int room = kMaxActive - static_cast<int>(taken.size());
  if (wanted > room)
    return std::to_string(wanted) + " variables do not fit: a database holds at most " +
           std::to_string(kMaxActive) + " variables" +
           (taken.empty() ? std::string() : " and already has " + std::to_string(taken.size()));

  std::vector<DataColumn> cols;
  for (size_t ci = 0; ci < t.cols.size(); ++ci) {
    ColumnKind kind = ci < kinds.size() ? kinds[ci] : kKindAuto;
    if (static_cast<int>(ci) == freq || kind == kKindDrop) continue;
    const SourceColumn& s = t.cols[ci];
    // Settled before the two checks, which thus apply alike to a requested and to an automatic
    // kind.
    if (kind == kKindAuto) kind = automatic_kind(s);
    std::string why;
    if (kind == kKindCategories && !can_be_categories(s, &why))
      return why + (s.numeric ? " (import it as continuous)" : "");
    if (kind == kKindContinuous && !can_be_continuous(s))
      return "column " + quoted(s.header) + " holds text, not numbers; it cannot be continuous";
    DataColumn d;
    d.source = s.header;
    d.name = make_name(s.header, taken);
    // The note keeps the source's name (when the name had to change) and
    // its variable label.
    if (s.label.empty()) d.note = s.header;
    else d.note = d.name == s.header ? s.label : s.header + ": " + s.label;
    if (d.note.size() > 318) d.note.resize(318);
    d.continuous = kind == kKindContinuous;
    d.ordinal = s.measure == 2;
    // Per distinct text: the category index or the value.
    const size_t distinct = s.numeric ? s.number.size() : s.texts.size();
    // Translates the source's index into a category index. The two differ when labels add values:
    // numbers {1, 3} among categories {1, 2, 3} give cat_of {0, 2}.
    std::vector<int> cat_of(distinct, IMISVAL);
    if (!d.continuous) {
      std::vector<std::string> used;
      if (s.numeric) {
        const std::vector<double> values = distinct_numbers(s);
        // The numbers serve as codes only if all of them qualify; otherwise the categories are
        // numbered from 1, so 0.5, 1 and 1.5 get codes 1, 2 and 3.
        bool codes = true;
        for (double x : values) codes = codes && is_code(x);
        for (size_t k = 0; k < values.size(); ++k) {
          // The label is found by exact equality; a value without one is named by its digits.
          auto lab = s.value_labels.find(values[k]);
          d.labels.push_back(category_name(lab != s.value_labels.end() ? lab->second : number_text(values[k]), used));
          d.codes.push_back(codes ? static_cast<int>(values[k]) : static_cast<int>(k + 1));
        }
        for (size_t i = 0; i < distinct; ++i)
          cat_of[i] = static_cast<int>(std::lower_bound(values.begin(), values.end(), s.number[i]) - values.begin());
      } else {
        for (size_t i = 0; i < s.texts.size(); ++i) {
          d.labels.push_back(category_name(s.texts[i], used));
          d.codes.push_back(static_cast<int>(i + 1));
          cat_of[i] = static_cast<int>(i);
        }
      }
      if (d.labels.empty()) return "column " + quoted(s.header) + " holds no value at all";
      d.ival.reserve(static_cast<size_t>(total));
    } else {
      d.dval.reserve(static_cast<size_t>(total));
    }
    for (int r = 0; r < t.rows; ++r) {
      const int i = s.index[static_cast<size_t>(r)];
      const int w = weight[static_cast<size_t>(r)];
      // Missing values are counted in objects, not rows: a missing cell in a row of frequency 3
      // adds 3.
      if (i < 0) d.nmis += w;
      if (d.continuous) {
        const double x = i < 0 ? DMISVAL : s.number[static_cast<size_t>(i)];
        // The row's value is repeated once per object, so a weight of 0 adds nothing and every
        // variable ends with the same total length.
        d.dval.insert(d.dval.end(), static_cast<size_t>(w), x);
      } else {
        const int x = i < 0 ? IMISVAL : cat_of[static_cast<size_t>(i)];
        d.ival.insert(d.ival.end(), static_cast<size_t>(w), x);
      }
    }
    cols.push_back(std::move(d));
  }
  out = std::move(cols);
  objects = static_cast<int>(total);
  return {};
}

std::vector<int> category_counts(const DataColumn& c) {
  // One entry per label, zero for a category no object has; indexes outside the labels are passed
  // over.
  std::vector<int> n(c.labels.size(), 0);
  for (int x : c.ival)
    if (x >= 0 && static_cast<size_t>(x) < n.size()) ++n[static_cast<size_t>(x)];
  return n;
}

std::string describe_column(const DataColumn& c) {
  std::string s = c.name;
  // Padding to 9 leaves at least one blank after a name of 8 characters.
  s.resize(9, ' ');
  if (c.continuous) {
    // These stay 0 when every value is missing, and the range then reads 0 to 0.
    double lo = 0, hi = 0;
    bool any = false;
    for (double x : c.dval) {
      if (x == DMISVAL) continue;
      if (!any || x < lo) lo = x;
      if (!any || x > hi) hi = x;
      any = true;
    }
    char b[96];
    std::snprintf(b, sizeof b, "continuous  %.6g to %.6g", lo, hi);
    s += b;
  } else {
    s += c.ordinal ? "ordinal     " : "categories  ";
    const std::vector<int> n = category_counts(c);
    for (size_t i = 0; i < n.size(); ++i) {
      if (i) s += ", ";
      // Nine categories are still listed in full; with ten or more the first eight are followed by
      // the total.
      if (i == 8 && n.size() > 9) {
        s += "... (" + std::to_string(n.size()) + " categories)";
        break;
      }
      s += c.labels[i] + " " + std::to_string(n[i]);
    }
  }
  s += "; missing " + std::to_string(c.nmis);
  // The comparison is exact, so a change of case alone also shows the source name: AGE from "Age".
  if (c.source != c.name) s += "  (from \"" + c.source + "\")";
  return s;
}

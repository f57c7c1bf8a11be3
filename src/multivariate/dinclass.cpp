// dinclass: engines of the dynamic classification (transition matrices,
// likelihoods, reallocation of objects between classes, the listing).
#include "multivariate/dinclass.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "database/globals.h"
#include "shell/globals.h"
#include "tables/prttab.h"

namespace {

bool valid(int v, int g) { return v != IMISVAL && v >= 0 && v < g; }

std::string fmt5(double v) {
  char buf[40] = {0};
  if (!std::isfinite(v)) return "     ";
  ftoa(v, 5, buf);
  return buf;
}

void pad80(std::string& s) {
  if (s.size() > 80) s.resize(80);
  s.append(80 - s.size(), ' ');
}

}  // namespace

double likelihood(int object, int d, int g, const int* chain, const double* matrix) {
  const int* s = chain + static_cast<long>(object) * d;
  double r = 1.0;
  for (int k = 0; k + 1 < d; ++k)
    if (valid(s[k], g) && valid(s[k + 1], g)) r *= matrix[s[k] * g + s[k + 1]];
  return r;
}

double loglikelihood(int object, int d, int g, const int* chain, const double* matrix) {
  const int* s = chain + static_cast<long>(object) * d;
  double r = 0.0;
  for (int k = 0; k + 1 < d; ++k) {
    if (!valid(s[k], g) || !valid(s[k + 1], g)) continue;
    double p = matrix[s[k] * g + s[k + 1]];
    if (p <= 0.0) return -std::numeric_limits<double>::infinity();
    r += std::log(p);
  }
  return r;
}

void stattran(int d, int g, int size, const int* chain, double* matrix, const int* members) {
  std::fill(matrix, matrix + g * g, 0.0);
  for (int m = 0; m < size; ++m) {
    const int* s = chain + static_cast<long>(members[m]) * d;
    for (int k = 0; k + 1 < d; ++k)
      if (valid(s[k], g) && valid(s[k + 1], g)) matrix[s[k] * g + s[k + 1]] += 1.0;
  }
  for (int i = 0; i < g; ++i) {
    double sum = 0.0;
    for (int j = 0; j < g; ++j) sum += matrix[i * g + j];
    if (sum > 0.0)
      for (int j = 0; j < g; ++j) matrix[i * g + j] /= sum;
  }
}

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

int imax(const double* values, int n) {
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (values[i] > values[best]) best = i;
  return best;
}

void ishift(int* array, int* n, int i) {
  if (i < 0 || i >= *n) return;
  std::memmove(array + i, array + i + 1, sizeof(int) * static_cast<size_t>(*n - i - 1));
  --*n;
}

static void estimate(DynPartition& p, int j) {
  stattran(p.d, p.g, p.sizes[j], p.seqs, p.mats + static_cast<long>(j) * p.g * p.g,
           p.members + static_cast<long>(j) * p.no);
}

void dyn_fill(DynPartition& p) {
  for (int j = 0; j < p.t; ++j) p.sizes[j] = 0;
  for (int o = 0; o < p.no; ++o) {
    int c = p.classOf[o];
    if (c < 0 || c >= p.t) continue;
    p.members[static_cast<long>(c) * p.no + p.sizes[c]++] = o;
  }
  for (int j = 0; j < p.t; ++j) estimate(p, j);
}

void dyn_remove_class(DynPartition& p, int j) {
  if (j < 0 || j >= p.t) return;
  const long gg = static_cast<long>(p.g) * p.g;
  for (int k = j; k + 1 < p.t; ++k) {
    p.sizes[k] = p.sizes[k + 1];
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

double dyn_class_mean(const DynPartition& p, int j) {
  if (j < 0 || j >= p.t || p.sizes[j] <= 0) return 0.0;
  const double* m = p.mats + static_cast<long>(j) * p.g * p.g;
  const int* list = p.members + static_cast<long>(j) * p.no;
  double sum = 0.0;
  for (int k = 0; k < p.sizes[j]; ++k) sum += likelihood(list[k], p.d, p.g, p.seqs, m);
  return sum / p.sizes[j];
}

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
        for (int c = 0; c < p.t; ++c) lik[c] = loglikelihood(o, p.d, p.g, p.seqs, p.mats + c * gg);
        int N = imax(lik, p.t);
        // Equal likelihoods keep the object where it is only when its own
        // class is the first of them; imax gives the first on ties.
        if (N == J) { ++i; continue; }
        ++moves;
        if (hooks.show) hooks.show(pass, moves);
        ishift(list, &p.sizes[J], i);
        p.members[N * static_cast<long>(p.no) + p.sizes[N]++] = o;
        p.classOf[o] = N;
        if (p.sizes[J] > 0) {
          estimate(p, J);
          estimate(p, N);
          continue;
        }
        if (hooks.on_empty && !hooks.on_empty(J)) return kDynLeave;
        if (p.t - 1 < 2) {
          if (hooks.on_too_few && hooks.on_too_few()) return kDynMenu;
          return kDynLeave;
        }
        dyn_remove_class(p, J);
        if (N > J) --N;
        estimate(p, N);
        removed = true;
        break;
      }
      if (hooks.stop && hooks.stop()) return kDynStopped;
      if (!removed) ++J;
    }
    if (moves == 0) return kDynSettled;
  }
  return kDynIterLimit;
}

std::vector<std::string> displgrps_lines(const DynPartition& p, int kind, const int* bounds, double x) {
  std::vector<std::string> out;
  std::string s = lex(419);
  s += ' ';
  s += fmt5(x);
  pad80(s);
  out.push_back(s);
  const std::string hbar(78, static_cast<char>(HBAR));
  for (int i = 0; i < p.t; ++i) {
    s = std::string(lex(420)) + std::to_string(i + 1) + "    " + lex(421) + std::to_string(p.sizes[i]);
    if (kind == 8 && bounds)
      s += std::string(" ") + lex(422) + std::to_string(bounds[i]) + "," + std::to_string(bounds[i + 1] - 1) + "]";
    if (kind == 10 && i < 4) s += std::string(" ") + lex(423 + i);
    s += std::string("   ") + lex(427) + fmt5(dyn_class_mean(p, i));
    pad80(s);
    out.push_back(s);
    out.push_back(std::string(1, static_cast<char>(CORNLUP)) + hbar + static_cast<char>(CORNRUP));
    const int* list = p.members + i * static_cast<long>(p.no);
    std::string line(1, static_cast<char>(VBAR));
    line += ' ';
    for (int k = 0; k < p.sizes[i]; ++k) {
      std::string num = std::to_string(list[k] + 1) + " ";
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
  std::string s = lex(407);
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) s += ", ";
    s += names[i];
  }
  return s + ".";
}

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

// dinclass: classification of objects by their transition patterns along a
// chain of category variables. Each class has its own first-order
// transition matrix; an object belongs where its sequence is most likely.
#pragma once
#include <functional>
#include <string>
#include <vector>

// The working partition. seqs holds no x d category indices (IMISVAL for a
// missing value), object o at seqs + o * d. Class j's members are at
// members + j * no (room for no each), its matrix at mats + j * g * g.
// classOf is kept in step with the lists.
struct DynPartition {
  int no = 0, d = 0, g = 0, t = 0;
  const int* seqs = nullptr;
  int* sizes = nullptr;
  int* members = nullptr;
  double* mats = nullptr;
  int* classOf = nullptr;
  double* lik = nullptr;  // scratch of one value per class
};

// Product of matrix[from][to] over the transitions of object o (pairs with
// a missing value skipped); 1 when it has none.
double likelihood(int object, int d, int g, const int* chain, const double* matrix);
// Natural log of the same product (-inf when a transition has probability
// 0). Long chains underflow the product, so objects are compared on this.
double loglikelihood(int object, int d, int g, const int* chain, const double* matrix);
// Estimates a g x g matrix from the transitions of size members: counts,
// then each row divided by its sum (a row with no transition stays zero).
void stattran(int d, int g, int size, const int* chain, double* matrix, const int* members);
// Pooled matrix over all no objects; returns the mean likelihood under it.
double pooled_reference(int no, int d, int g, const int* chain, double* matrix);
// Index of the largest of n values, the first on ties (0 when n <= 0).
int imax(const double* values, int n);
// Removes element i of array (n elements), lowering n.
void ishift(int* array, int* n, int i);

// Fills the lists from classOf (objects with a negative class are left out)
// and estimates every class matrix.
void dyn_fill(DynPartition& p);
// Removes class j: later classes move down with their lists and matrices,
// class indices above j are lowered by one.
void dyn_remove_class(DynPartition& p, int j);
// Mean likelihood of class j's members under its own matrix (0 if empty).
double dyn_class_mean(const DynPartition& p, int j);

// What the reallocation asks of its caller.
struct DynHooks {
  // Class J (0-based) was emptied: true to go on, false to leave.
  std::function<bool(int J)> on_empty;
  // Only one class would remain: true goes back to the method menu.
  std::function<bool()> on_too_few;
  // Pass number and moves so far in it.
  std::function<void(int pass, int moves)> show;
  // Polled after each class: true stops the reallocation.
  std::function<bool()> stop;
};

enum DynRealloc {
  kDynSettled = 0,   // a pass without moves
  kDynIterLimit = 1, // the pass limit was reached
  kDynLeave = -1,    // the user left
  kDynMenu = -2,     // back to the method menu
  kDynStopped = -3,  // stopped from the keyboard; partition kept
};

// Iterative reallocation, at most maxPass passes; *passes gets the count.
int dyn_reallocate(DynPartition& p, int maxPass, const DynHooks& hooks, int* passes);

// The listing of a partition: lines of exactly 80 characters. kind 8 adds
// the score intervals (bounds, t + 1 values), kind 10 the direction names
// (bounds, when given, holds each class's direction 0..3; else class i has
// direction i).
std::vector<std::string> displgrps_lines(const DynPartition& p, int kind, const int* bounds, double x);

// Note of a kept partition: lexicon entry 407, the names joined by ", ",
// and a point.
std::string dyn_note(const std::vector<std::string>& names);
// Name of a kept partition: base when free, else base followed by the
// smallest number that gives a free name, the base shortened so that the
// name stays within 8 characters.
std::string dyn_name(const std::string& base, const std::function<bool(const std::string&)>& taken);

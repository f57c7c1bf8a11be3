// classerv: the engine of cluster analysis (nearest-centre iterations and
// the correlation ratio of a partition) and the initial partitions of the
// objects built from category variables taken as successive times.
#pragma once
#include <cstdint>
#include <vector>

// Class of an object that takes no part in a partition (a missing value).
constexpr int kNoClass = -1;

// One assignment pass over no objects of q values each (x row-major, no x
// q). Objects with use[o] == 0 get kNoClass and count nowhere. Each used
// object joins the centre nearest in squared Euclidean distance (lower
// index on ties); sizes and sums (k x q) are refilled, and every centre with
// members moves to their mean. Returns 1 when some centre coordinate moved.
int cluster_pass(const double* x, const unsigned char* use, int no, int q, int k, double* centres, int* sizes,
                 double* sums, int* assign);

// What the passes below keep between passes: for every object an upper
// bound of the distance to its centre and a lower bound of the distance to
// every other centre, and the centres these refer to. Objects whose bounds
// show their centre is still nearest by a wide margin are not measured
// again; the results are those of cluster_pass. A pass with another k (a
// cluster dropped) or a first pass measures everything. One ClusterBounds
// serves the passes over one set of data.
struct ClusterBounds {
  std::vector<double> upper, lower, used;
  std::vector<int> queue;  // room for the objects measured in a pass
  int k = 0, q = 0, no = 0;
  bool valid = false;
};
int cluster_pass(const double* x, const unsigned char* use, int no, int q, int k, double* centres, int* sizes,
                 double* sums, int* assign, ClusterBounds& bounds);

// Whether the passes use the AVX2 copy of the nearest-centre search where
// the processor has it (the default); both copies give the same results.
void cluster_kernel_avx2(bool on);

// Removes cluster j of k (centres k x q, numbers, sizes): later clusters
// move up keeping their numbers, assignments above j decrease by one.
void drop_cluster(int j, int k, int q, double* centres, int* numbers, int* sizes, int* assign, int no);

// Between-cluster sum of squares into *B and per-cluster within variance
// (W_j / (n_j - 1), 0 for a cluster of one) into within; returns
// B / (B + W), or 0 when B + W <= 0. Only objects with a class count, and
// the variable means are taken over them.
double corrat(int k, int q, const double* x, const int* assign, int no, const int* sizes, const double* centres,
              double* B, double* within);

// Initial partitions. members is one array of the objects ordered by class
// (class l's members follow those of class l - 1, in object order); an
// object with no class (a missing value) is in no list and has kNoClass.
// sizes holds room for the number of classes made.

// k blocks of consecutive objects: no / k each, the last takes the rest.
// 1 made, 0 when k < 1.
int arbcls(int k, int no, int* sizes, int* members, int* classOf);
// Classes from given class numbers 0..k-1 (kNoClass allowed); the lists
// follow. Used by every partition below.
void fill_members(const int* classOf, int no, int k, int* sizes, int* members);
// Classes are k intervals of an integer score (INT32_MIN: no class). The
// bounds (k + 1 values) follow the score's range r = max - min + 1; k must
// not exceed r. Returns k.
int interval_classes(const int* score, int no, int k, int* sizes, int* members, int* classOf, int* bounds);
// Range of the scores (INT32_MIN skipped): r, or 0 when there is no score.
int score_range(const int* score, int no, int* smin, int* smax);
// Direction of a sequence of q category indices: 0 constant, 1 never
// decreasing, 2 never increasing, 3 both rising and falling; a pair with
// IMISVAL in it is skipped.
int direction_class(const int* seq, int q);
// Number of changes of category along a sequence.
int changes(const int* seq, int q);

// The partitions over active variables (category indices read with
// get_ival). A missing value on any of the variables leaves the object out,
// except in dircls, which skips the pairs with a missing value.
int varcls(int var, int* sizes, int* members, int* classOf);
int dircls(int q, const int* vars, int* sizes, int* members, int* classOf);
// These two may lower *k to the score's range after a message: 1 made, 0
// the user left.
int abscls(int q, int* k, const int* vars, int* sizes, int* members, int* classOf);
int actcls(int q, int* k, const int* vars, int* sizes, int* members, int* classOf, int* bounds);
// Pattern classes: the response patterns of the objects over at most 12
// variables (etalon) are listed, and for each of the k classes the user
// marks the patterns that found it; each marked pattern's first object
// is placed in its class, and every other object joins the class of the
// most similar of those first objects (simil; the first on ties). Objects
// similar to none of them form one more class when there are any. *k
// receives the number of classes made. 1 made, 0 the user left, -1 they
// could not be made (no memory, no frequent pattern, Esc in the list).
int autocls(int q, int* k, const int* vars, int* sizes, int* members, int* classOf);
// The list line of one pattern (80 characters, blanked first) with its
// text from column c0 (1-based): its first object (1-based), the first 4
// characters of its categories and its count.
void pattern_line(int q, const int* vars, int rep, int count, int c0, char* line);

// Similarity of objects a and b: the sum, over the variables where both have
// the same category, of 1 / that category's relative frequency (categories
// of frequency 0 and missing values skipped).
double simil(int a, int b, int q, const int* vars);

// llad: the model record of the log-linear workbench and its counting
// services: variables and masks, marginal tables of configurations, the
// configuration and effect lists, and the pairwise independence screening.
//
// Variables of a model are numbered k = 0 .. m - 1 and named "A" + k. A
// configuration or effect is a mask over them: bit m - 1 - k stands for
// variable k. A table over a mask lists its cells with the first variable
// of the mask varying fastest.
#pragma once
#include <cstdint>

#include "tables/table.h"

constexpr int kLlaMaxVars = 10;
constexpr int kLlaMaxCells = 32767;      // cells of the full table
constexpr int kLlaMaxConfCells = 16384;  // a marginal table has fewer cells
constexpr int kLlaPairMaxCells = 4096;   // largest table of the pair screening

// Result codes of the pair screening (LlaPair::code).
constexpr int kPairUntested = 0;
constexpr int kPairTooLarge = 256;
constexpr int kPairZeroMargin = 512;

struct LlaVar {
  int16_t var;      // index into V
  int16_t g;        // number of categories
  const int* data;  // per-object category indices (null: read from disk)
};

struct LlaConf {
  uint16_t mask;
  uint16_t* obs;  // observed marginal counts (tracked; null until counted)
  int cells;      // marginal cells (0 until sized)
  int nulls;      // marginal cells with no observation
};

struct LlaPair {
  uint16_t mask;
  int16_t code;
  float p;
};

struct LlaTable {
  int m = 0;
  LlaVar v[kLlaMaxVars] = {};
  int n = 0;                // objects (nval of the variables)
  LlaConf full = {};        // the full observed table
  uint16_t pending = 0;     // mask being added
  int order = 1;            // order of the order model
  int cur = 0, nconf = 0;   // current configuration, number of them
  LlaConf* conf = nullptr;  // configuration list (capacity conf_cap)
  int conf_cap = 0;
  int cur_eff = 0, neff = 0;
  uint16_t* eff = nullptr;  // effects of the shown configuration
  int eff_cap = 0;
  int npairs = 0;
  LlaPair* pairs = nullptr;
  uint16_t* ibuf = nullptr;  // work buffers of the largest configuration
  float* fbuf = nullptr;
  float* fitted = nullptr;   // fitted table, full.cells values
  int buf_cells = 0;
  float df = 0, p = 0, x2 = 0;  // results of the last fit
};

inline uint16_t lla_full_mask(int m) { return static_cast<uint16_t>((1u << m) - 1); }
inline bool lla_has(int m, uint16_t mask, int k) { return (mask >> (m - 1 - k)) & 1u; }
inline bool lla_contains(uint16_t outer, uint16_t inner) { return (outer & inner) == inner; }

// Cells of the table over mask (0 for an empty mask), or -1 when the
// product reaches limit.
long lla_mask_cells(const LlaTable& t, uint16_t mask, long limit);

// Number of cells of the full table; 0 or -1 when too large (the running
// product exceeds 65535 or reaches 32768). On success also counts the full
// observed table. -2 no memory, -3 a failed read from disk.
int def_matr_size(LlaTable& t);
// Count the observed marginal table of c. Number of empty cells; -1 no
// memory, -2 size 0, -3 a failed read from disk. Objects missing on any
// variable of the model are left out, so every margin sums to the full
// table's total.
int define_obs_conf(LlaTable& t, LlaConf& c);
int def1_obs_conf(LlaTable& t, LlaConf& c);
// Cells of the current configuration (stored in it), or -1 (empty mask or
// kLlaMaxConfCells cells or more).
int def_conf_size(LlaTable& t);
int def1_conf_size(LlaTable& t, LlaConf& c);
// Empty cells of the observed table over any mask; -1 no memory.
int def1_null_numbers(LlaTable& t, uint16_t mask);

// Add the pending mask to the list: new number of configurations. A mask
// contained in a listed one only makes that one current.
int modify_suffconf(LlaTable& t);
// Replace the list by all masks of order t.order: 0, or -1 when their
// count is 0 or more than the list holds.
int find_order_configurations(LlaTable& t);
// Effects of mask into t.eff (grouped by decreasing order, then decreasing
// mask): their number, 2^order - 1; -1 when the list cannot hold them.
int def_effects(LlaTable& t, uint16_t mask);
// Remove configuration i (and its marginal table).
void delete_conf(LlaTable& t, int i);
// Free the marginal tables of all configurations (not the full table).
void free_conf_tables(LlaTable& t);

// The model's arrays sized for m variables (list, effects, pairs): 1, or 0
// when memory is short (nothing then stays allocated).
int alloc_lla_arrays(LlaTable& t);
// Free everything the record holds and leave it empty.
void make_free_conf(LlaTable& t);

// Fill t.pairs with every pair of variables, highest mask first, untested.
void init_pairs(LlaTable& t);
// Independence test of pair i: 1 done, 0 no memory, -1 table too large,
// 100 a zero margin; -3 a failed read from disk.
int test_undep(LlaTable& t, int i);

// Text forms: the 6-character pair label (7 bytes), the letters of a mask
// padded to width (width + 1 bytes), and a number in the fixed six-decimal
// form without trailing zeros, fitted into width characters.
char* str_adv(int m, uint16_t mask, char* text, int code);
char* str_conf(int m, uint16_t mask, char* text, int width);
char* a1_double_to_str(double x, char* text, int width);

// The view of the model table that the slice viewer reads (fitted may be
// null before a fit). var and g point into the scratch arrays given.
LlaView lla_view(const LlaTable& t, int16_t* var, int16_t* g);

// Strides of the table over mask for each model variable (0 for a variable
// outside the mask), into stride[kLlaMaxVars].
void lla_strides(const LlaTable& t, uint16_t mask, long* stride);

// The database directory: the catalog CAT.CAT and the variable files
// NAME.TVD (mixed text header and little-endian binary values).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "database/globals.h"

constexpr int kCatSlot = 15;   // one catalog line: 14 characters and a NUL
constexpr int kNoteMax = 318;  // longest note a file keeps
constexpr int kDepMax = 80;    // longest dep / indep text

// A variable-file header as read from disk.
struct TvdHeader {
  std::string inf, name, scale, miss;
  int nmis = 0;
  int nval = 0;
  double mean = 0, stdev = 0, max = 0, min = 0;
  int grd = 0;
  std::vector<std::string> cnm;
  std::vector<int> z;
  std::vector<double> freq;
  std::string dep, indep;
  long offset = 0;  // data offset
  bool continuous() const { return !scale.empty() && scale[0] == 'c'; }
};

// Read a header from the start of f; 1 on success, 0 when the header is
// malformed or out of range. The position is left at the data offset.
int tvd_read_header(FILE* f, TvdHeader& h);
// Read up to n values (2-byte or 8-byte by kind) into dst; the number read.
int tvd_read_values(FILE* f, bool continuous, void* dst, int n);
// The same from bytes in memory: up to n values from src (bytes long) into
// dst (ints or doubles, not overlapping src); the number converted.
int tvd_decode_values(const unsigned char* src, size_t bytes, bool continuous, void* dst, int n);
// Write header and values of v (values from `values`, or v's ptr). Records
// the data offset in *offset. false on a write error.
bool tvd_write(FILE* f, const VARREF* v, const void* values, long* offset);

// Paths in PATHSD.
std::string cat_path();
std::string var_path(const char* name);
// The 14-character catalog line of a variable (out: 15 bytes).
void cat_line(char* out, const char* name, unsigned nval);

// Catalog of PATHSD into slots (320 x 15 bytes); lines kept, or -1 when it
// cannot be opened. While command 5 runs, names already active are dropped.
int catread(char (*slots)[kCatSlot]);
// Append one catalog line; false on failure.
bool catalog_append(const char* name, unsigned nval);
// Rewrite the catalog with the given lines atomically (deleted when none).
bool catalog_rewrite(const std::vector<std::string>& lines);

// Write active variable `name` into PATHSD (atomically) and, when
// catalog_line is set, append its catalog line. Values written, or -1
// cannot create, -2 write failed, -3 catalog not opened, -4 no such
// variable or unsafe name.
int fstore(const char* name, int catalog_line);
int newvar_in_overlay();
int changevar_in_overlay(int index);

// The database-directory dialogue: edits path (80 bytes); with F5 or a
// trailing "*" while loading, the file panel picks files into selection
// (13-byte slots, *count in: room, out: number). 1 accepted, 0 left.
int setpath(char* path, int* count, char (*selection)[13]);

// hist3d: a small matrix of non-negative numbers as a three-dimensional bar
// chart with a cell cursor.
#pragma once

// values: R rows (1..10) by K columns (2..35), row-major; rownames and
// colnames: R and K fields of 13 bytes. Returns 1 when left with Enter,
// Esc (IND4 set) or Alt+X (CH = 45), 0 with F10, -1 when the chart cannot
// be shown (the reason has been shown).
int hist3d(const double* values, int R, int K, const char* rownames, const char* colnames,
           const char* title, const char* rowcaption, const char* colcaption, const char* scalecaption);

// The chart's geometry for a table of R rows and K columns whose longest
// row name has `namelen` characters, on the screen set up by setupGraph.
struct Hist3dLayout {
  int Yb, Xl, stripy, striph, A, m, D, S, H, u, T, r, p;
  bool fits;  // T >= 4*K*w1 and D/h1 >= R
};
Hist3dLayout hist3d_layout(int R, int K, int namelen, int thickness);

// Printing of text screens and text blocks to the printer or print file.
#pragma once
#include <cstddef>

int prscr(int screen);                    // 1 printed, 0 not
int prtext(const char* lines, int count); // count lines of 80 characters

// Page header: 1 written, 0 when printing is impossible (reported).
int prhead();

// The print destination: LPT1, or the print file PATHSAVE (appended) while
// DUMP is set. prn_open reports a file that cannot be opened (entry 18) and
// returns 0; prn_close reports a failed write or close (entry 93) and
// returns 0, so nothing claims to be printed when it was not.
struct PrintSink;
PrintSink* prn_open();
void prn_write(PrintSink* sink, const char* data, size_t n);
void prn_puts(PrintSink* sink, const char* text);
int prn_close(PrintSink* sink);

// Print a table laid out as the viewer shows it (all columns, no paging).
// 1 printed, 0 not (reported).
int print_tab(const char* rlabels, const char* clabels, int nr, int nc, const double* t1, const double* t2,
              const double* rm1, const double* rm2, const double* cm1, const double* cm2, const double* total1,
              const double* total2, int layout, int decimals);

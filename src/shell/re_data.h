// Reading the installation files.
#pragma once
#include <cstddef>
#include <cstdio>

// Number of menu nodes; on a fatal error the message is printed and the
// result is -1 (the program then ends with a non-zero status).
int re_data();
int read_lex(FILE* f);  // entries read, -1 read error, -2 no memory
int pict();
// Write pth.tvo atomically; false when it could not be written.
bool write_pth();

// The readers over a file's bytes (the whole file in memory).
// Lexicon: entries read, -1 when unreadable or short, -2 no memory.
int read_lex_mem(const char* data, size_t len);
// Menu tables, frame characters and bar line: number of nodes, or -1 when
// the file is broken (counts, numbers or lines missing or out of range).
int read_config_mem(const char* data, size_t len);
// Paths and output settings: 0 when read cleanly, otherwise the seconds
// to wait after the file message (2 or 3). Null data: the file is absent.
int read_pth_mem(const char* data, size_t len);

constexpr int kLexMinEntries = 659;  // entries the program refers to
constexpr size_t kLexLineMax = 80;   // characters kept of a lexicon line
constexpr size_t kNodeTextMax = 38;  // characters kept of a node text
constexpr size_t kPathMax = 78;      // characters of a stored path
constexpr long kPrinterMax = 10;     // highest printer model number

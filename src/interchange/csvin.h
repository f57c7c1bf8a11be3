// Reading CSV and TSV files (RFC 4180 quoting) into a SourceTable: the
// character set (UTF-8, else Latin-1) recoded to the installation's code
// page (UTF-16 with a byte order mark is read too), the delimiter and the
// header row detected, distinct texts of each
// column in order of first appearance, empty cells and NA missing.
#pragma once
#include <cstddef>
#include <string>

#include "interchange/dataset.h"

// Reads `size` bytes. `tab_first`: prefer the tab as delimiter (.tsv).
// Empty error on success; otherwise the error says what is wrong and where
// (line numbers are 1-based lines of the file).
std::string csv_read(const char* data, size_t size, bool tab_first, SourceTable& out);

// Reads a file; the error also covers a file that cannot be read.
std::string csv_read_file(const std::string& path, SourceTable& out);

// Whether the bytes are valid UTF-8; and the bytes (UTF-8 or Latin-1)
// recoded to the active code page ('?' for characters it lacks).
bool is_utf8(const char* data, size_t size);
std::string to_codepage(const char* data, size_t size, bool utf8);

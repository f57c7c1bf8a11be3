// Writing variables to a CSV file (RFC 4180, UTF-8): names in the header
// row, category names (or codes) as values, missing values as NA; the file
// is replaced atomically.
#pragma once
#include <string>
#include <vector>

#include "interchange/dataset.h"

// Empty error on success. `codes`: category codes instead of names.
std::string csv_write_file(const std::string& path, const std::vector<DataColumn>& cols, int objects,
                           bool codes);

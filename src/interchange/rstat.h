// SPSS (.sav, .zsav, .por), Stata (.dta) and SAS (.sas7bdat, .xpt) files
// through the ReadStat library: reading into a SourceTable (value labels,
// user-missing values as missing, variable labels, measurement levels) and
// writing variables to .sav and .dta (and .por and .xpt) atomically.
#pragma once
#include <string>
#include <vector>

#include "interchange/dataset.h"

// Whether `path` has one of the extensions read through ReadStat.
bool rstat_readable(const std::string& path);
// Whether it has one of the extensions the export offers (.sav, .dta);
// rstat_write_file also writes .por and .xpt.
bool rstat_writable(const std::string& path);

// Empty error on success.
std::string rstat_read_file(const std::string& path, SourceTable& out);
// The same from the bytes of a file whose extension (".sav", ...) is `ext`.
std::string rstat_read_bytes(std::string data, const std::string& ext, SourceTable& out);
std::string rstat_write_file(const std::string& path, const std::vector<DataColumn>& cols, int objects);

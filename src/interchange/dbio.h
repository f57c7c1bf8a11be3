// Whole variables between a database directory and DataColumns, outside
// the active set: what a directory holds, writing new variables into it
// (variable files first, each atomically, then the catalog in one atomic
// rewrite, so a failure leaves the database as it was), and reading
// variables back for the export.
#pragma once
#include <string>
#include <vector>

#include "interchange/dataset.h"

struct DbInfo {
  bool exists = false;             // the directory exists
  std::vector<std::string> lines;  // catalog lines as stored
  std::vector<std::string> names;  // names of the catalog and of the .TVD files there
  int objects = 0;                 // objects of its variables, 0 when it has none
};

// Native paths. Empty error on success.
std::string db_inspect(const std::string& dir, DbInfo& info);

// Adds the columns as variables of `objects` values to the database in
// `dir` (made when absent). Names must be new there (make_name with the
// names of db_inspect) and objects must match its variables.
std::string db_write(const std::string& dir, const std::vector<DataColumn>& cols, int objects);

// Reads the variables `names` (all of the catalog when empty) of the
// database in `dir`.
std::string db_read(const std::string& dir, const std::vector<std::string>& names,
                    std::vector<DataColumn>& out, int& objects);

// The codes of the menu commands. A command's code is its node number in
// the menu tree of config.tvo and the value of MET while it runs; the
// dispatch table of the command loop (shell/command_table.h) has one row
// for each. Plain enumerators, so they compare with MET as they stand.
#pragma once

namespace Cmd {
enum Code : int {
  // Data
  load_variables = 5,
  save_variables = 8,
  export_text = 9,
  write_spss = 10,
  joint_variable = 18,
  categorise = 21,
  select_objects = 22,
  delete_objects = 23,
  aggregate_categories = 24,
  grouping_by_conditions = 25,
  command_shell = 43,
  import_text = 45,
  read_table = 46,
  read_spss = 48,
  import_data = 50,
  data_editor = 52,
  matrix_editor = 53,
  remove_variables = 54,
  delete_variable_files = 55,
  quit = 56,
  export_data = 57,
  // A second quit code with no node of its own (nodes are numbered 0 to 59).
  quit_without_node = 60,
  // Description
  decision_tree = 12,
  multiway_table = 14,
  correspondence = 15,
  twoway_table = 16,
  association = 17,
  block_structure = 19,
  histograms = 20,
  factor_grouping = 26,
  trajectories = 37,
  reference_cases = 38,
  clusters = 51,
  // Models and tests
  loglinear = 28,
  test_independence = 30,
  test_symmetry = 31,
  test_quasi_symmetry = 32,
  test_marginal_homogeneity = 33,
  homogeneity_in_time = 34,
  first_order_chain = 35,
  dynamic_classification = 36,
  nonparametric_tests = 39,
  quasi_symmetry_models = 40,
  markov_chains = 41,
  // Settings
  printing = 42,
  iterations = 44,
  data_storage = 47,
};
}  // namespace Cmd

// The headings of the menu bar (nodes 1 to 4); none marks no heading.
enum class Heading : int { none = 0, data = 1, description = 2, models = 3, settings = 4 };

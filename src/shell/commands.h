// Entry functions of the menu commands, called by the command loop. Each
// returns the code of the next pass (its own code reopens the menu on its
// item, 0 restarts the menu at its first node).
#pragma once

int rsf();            // 5  load variables from a database directory
int wrsf(int how);    // 8  save variables (0 from the menu, 1 at quit)
int export_();        // 9  export to a text file ("export" is a C++ keyword)
int wrt_sys();        // 10 write an SPSS/PC+ system file
int determ_a();       // 12 decision tree
int mulcont();        // 14 multi-way table
int corran();         // 15 correspondence analysis
int bicont_display(); // 16 two-way table
int mes_ass();        // 17 measures of association
int logmul();         // 18 log-linear multi-way command
int blockrev();       // 19 block structure
int hist();           // 20 charts of single variables
int categ();          // 21 categorisation
int sel_obj();        // 22 selection of objects
int del_obj();        // 23 deletion of objects
int aggreg();         // 24 aggregation of categories
int combine();        // 25 combination of variables
int fact_group();     // 26 factor grouping
int loglan();         // 28 log-linear workbench
int hypottst();       // 30-33 hypothesis tests (reads MET)
int evhyp();          // 34, 35 evolution hypotheses (reads MET)
int dinclass();       // 36 dynamic classification
int trec();           // 37 trajectories
int etalons();        // 38 reference cases
int npartest();       // 39 nonparametric tests
int q_s_models();     // 40 quasi-symmetry models
int marchar();        // 41 Markov chains
int envir();          // 42 printer and output settings
void tavoexit();      // 43 DOS shell
int param();          // 44 iteration settings
int import_();        // 45 text import ("import" is reserved in modules)
int read_table();     // 46 read a table file
int doverlay();       // 47 data on disk / in memory
int read_sys();       // 48 read an SPSS/PC+ system file
int impdata();        // 50 a data file of another program into a database
int cluster();        // 51 cluster analysis
int vred();           // 52 data editor
int matred();         // 53 matrix editor
int delvar();         // 54 delete variables from the active set
int delpasv();        // 55 delete variable files from a database
int expdata();        // 57 active variables to a CSV, SPSS or Stata file
int quit();           // 56, 60 quit: 1 when declined, else ends the program


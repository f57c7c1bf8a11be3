// Chains of category variables observed at successive times.
#pragma once

extern int WRN;  // dummycat asks before adding categories

int selct_chain(int* count, int* numbers);
int dummycat(int a, int b);

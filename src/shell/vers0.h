// The main menu tree and its hot keys.
#pragma once

void make_table(int count);
int vers0();
int what_comm();
int keyask(int parent, int top, int left, int right);
void lett_tab();
int ifletter();

// The information screens: F2 variable descriptions, F3 object values.
#pragma once

int f2();
int ref(const char* name);
int oref();
void ref_help(const char* text);

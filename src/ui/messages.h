// The fixed screen regions, tones, warning boxes, the dialogue key routine
// with its global keys, confirmations, the text viewer and the rolling list.
#pragma once

extern int WRG;                      // a warn box waits for the next ifsmth
extern unsigned char WARNBUF[480];   // rows 12-14 under the warn box
extern char STR1[81];                // scratch line of roll

void workarea_set();
void online_help(const char* text);
void wt();
void process();
void sound1(int frequency, int duration);
void honatick(int seconds);
void beep();
void blah();
void warn(const char* text);
void warn1(const char* text, int seconds);
void wrn_prn(const char* text, int seconds);
// The warning box over an information screen: stays `seconds` or until a key.
void ref_warn(const char* text, int seconds);
int ifsmth(int index, const char* topic);
// The yes/no question, starting on yes (yes_no) or on no (no_yes): 1 yes,
// 0 no (or F10 or a hot key), key::kEsc after Esc.
int yes_no(const char* question);
int no_yes(const char* question);
int rtext(int alternate, int top, int left, int bottom, int right, int count, const char* lines);
void roll(int top, int bottom, int k, const char* text);
int is_printer();

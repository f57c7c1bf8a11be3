// The fixed screen regions, tones, warning boxes, the dialogue key routine
// with its global keys, confirmations, the text viewer and the rolling list.
#pragma once

extern int WRG;                      // a warn box waits for the next ifsmth
extern unsigned char WARNBUF[480];   // rows 12-14 under the warn box
extern char STR1[81];                // scratch line of roll

// Paints the work area (rows 2-23) and the status line with its marks.
void workarea_set();
// Shows a hint centred on row 24 (columns 9-80, cut at 72 characters).
void online_help(const char* text);
// Writes the hint line's label in columns 1-9 of row 24.
void wt();
// Shows the blinking working notice on row 24 while a computation runs.
void process();
// Plays a tone of `frequency` Hz for `duration` units of 2 ms (nothing for values <= 0).
void sound1(int frequency, int duration);
// Waits up to `seconds` for a key, which is discarded.
void honatick(int seconds);
// The warning tones, when sounds are on.
void beep();
// The short low tone, when sounds are on.
void blah();
// A warning box on rows 12-14 that stays until the next dialogue key.
void warn(const char* text);
// A warning box that goes after `seconds` or a key, restoring what it covered.
void warn1(const char* text, int seconds);
// The warning box of graphics modes (the text form when in a text mode).
void wrn_prn(const char* text, int seconds);
// The warning box over an information screen: stays `seconds` or until a key.
void ref_warn(const char* text, int seconds);
// Reads a key into CL/CH and handles the global keys (Alt-X, F1, F2, F3,
// F9, F10, hot keys) for variable `index` (-1 when the dialogue has none)
// and help `topic`. Returns 0 when the dialogue is to be left (Esc sets
// IND4; a hot key stays in CL/CH for the command loop), 1 to go on with the
// key in CL/CH (both clear after a global key).
int ifsmth(int index, const char* topic);
// Yes/No box starting on Yes: 1 yes, 0 no (F10 or a hot key), key::kEsc
// (27) after Esc or Ctrl-C.
int yes_no(const char* question);
// The same box starting on No.
int no_yes(const char* question);
// Scrolls `count` lines of width right-left+1 in the rectangle (on SCR1 when
// `alternate`): 1 on Enter, 0 when the viewer is left.
int rtext(int alternate, int top, int left, int bottom, int right, int count, const char* lines);
// Writes `text` centred on row top+k of a list, scrolling rows top..bottom up when full.
void roll(int top, int bottom, int k, const char* text);
// Opens the printer port afresh: 1 when it is ready, 0 when not.
int is_printer();

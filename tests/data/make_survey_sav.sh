#!/bin/sh
# Makes survey.sav, the SPSS system-file fixture of the import tests, with
# PSPP: value labels, a user-missing code, variable labels, measurement
# levels, a string variable and a system-missing value; and the same data
# as a compressed system file (survey.zsav).
# Usage: tests/data/make_survey_sav.sh   (writes next to this script)
set -e
cd "$(dirname "$0")"
cat > survey.sps <<'SPS'
DATA LIST LIST /id (F3) party (F2) agegrp (F1) income (F8.2) town (A8).
BEGIN DATA
1 1 1 1200.50 Leeds
2 2 3 . York
3 9 2 2500 Leeds
4 3 2 1800.25 Hull
5 1 1 950 York
6 2 . 3100 Leeds
7 1 3 2200 Hull
8 9 2 . York
END DATA.
VARIABLE LABELS party "Party voted for" /agegrp "Age group" /income "Monthly income".
VALUE LABELS party 1 "Labour" 2 "Conservative" 3 "Liberal" 9 "Refused"
  /agegrp 1 "18-34" 2 "35-54" 3 "55 and over".
MISSING VALUES party (9).
VARIABLE LEVEL id income (SCALE) /party (NOMINAL) /agegrp (ORDINAL).
SAVE OUTFILE="survey.sav".
SAVE OUTFILE="survey.zsav" /ZCOMPRESSED.
SPS
pspp survey.sps > /dev/null
rm -f survey.sps

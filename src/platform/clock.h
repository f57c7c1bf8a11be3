// The PC clock: BIOS tick counter (18.2 Hz since midnight) and the time of
// day, both from the host's clocks.
#pragma once
#include <cstdint>

namespace pc {

uint32_t bios_ticks();                 // ticks since midnight, 18.2065 a second
int64_t monotonic_ms();                // milliseconds from an arbitrary start
// DOS time of day (INT 21h function 2Ch).
void time_of_day(int& hour, int& minute, int& second, int& hundredths);
// DOS date (INT 21h function 2Ah).
void date_today(int& year, int& month, int& day);

}  // namespace pc

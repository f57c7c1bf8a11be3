// The BIOS tick counter and the DOS clock. The counter starts at the local
// time of day and then runs on the monotonic clock, so time-outs measured
// in ticks survive changes of the wall clock; it wraps at midnight as the
// BIOS counter does.
#include "platform/clock.h"

#include <ctime>

namespace pc {
namespace {

constexpr uint32_t kTicksPerDay = 0x1800B0;  // 1,573,040
constexpr double kTicksPerSecond = 1193180.0 / 65536.0;

int64_t mono_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct TickBase {
  int64_t mono_start = mono_ns();
  double ticks_at_start;
  TickBase() {
    time_t now = time(nullptr);
    tm lt;
    localtime_r(&now, &lt);
    ticks_at_start = (lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec) * kTicksPerSecond;
  }
};

const TickBase& base() {
  static const TickBase b;
  return b;
}

}  // namespace

int64_t monotonic_ms() { return mono_ns() / 1000000; }

uint32_t bios_ticks() {
  const TickBase& b = base();
  double elapsed = double(mono_ns() - b.mono_start) / 1e9;
  uint64_t t = uint64_t(b.ticks_at_start + elapsed * kTicksPerSecond);
  return uint32_t(t % kTicksPerDay);
}

void time_of_day(int& hour, int& minute, int& second, int& hundredths) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm lt;
  localtime_r(&ts.tv_sec, &lt);
  hour = lt.tm_hour;
  minute = lt.tm_min;
  second = lt.tm_sec;
  hundredths = int(ts.tv_nsec / 10000000);
}

void date_today(int& year, int& month, int& day) {
  time_t now = time(nullptr);
  tm lt;
  localtime_r(&now, &lt);
  year = lt.tm_year + 1900;
  month = lt.tm_mon + 1;
  day = lt.tm_mday;
}

}  // namespace pc

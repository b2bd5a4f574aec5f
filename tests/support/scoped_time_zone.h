// scoped_time_zone.h - sets the TZ zone of the process for a scope and puts
// the previous one back, for tests of local-time rendering.
#ifndef KESTRUM_SCOPED_TIME_ZONE_H
#define KESTRUM_SCOPED_TIME_ZONE_H

#include <stdlib.h>
#include <time.h>

#include <string>

class ScopedTimeZone {
public:
  // zone in the POSIX form, e.g. "UTC0" or "UTC-8" (eight hours east).
  explicit ScopedTimeZone(const char *zone) {
    const char *old = getenv("TZ");
    had_ = old != nullptr;
    if (had_)
      old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_)
      setenv("TZ", old_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone &) = delete;
  ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
  bool had_ = false;
  std::string old_;
};

#endif

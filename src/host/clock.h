// The host's clocks: the local date and time as DOS shows them, replaceable
// in tests, and a steady clock for measuring how long something takes.
#pragma once

#include <cstdint>

#include "util/dates.h"

namespace quorvane {

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time, to the hundredth of a second. A leap second
  // shows as second 59.
  virtual DosDateTime Now() = 0;
  // The same with the local time's offset from UTC, from one reading.
  virtual LocalTimeWithOffset NowWithOffset() = 0;
  // A moment in seconds since 1970 (a file's modification time) as the
  // local date and time, to the second (no hundredths).
  virtual DosDateTime LocalTimeOf(std::int64_t seconds) = 0;
  // Waits for the given number of seconds; nothing for zero or less (a fake
  // clock just moves on).
  virtual void Sleep(double seconds) = 0;
};

// The host's local time, in the host's time zone.
class SystemClock : public Clock {
 public:
  DosDateTime Now() override;
  LocalTimeWithOffset NowWithOffset() override;
  DosDateTime LocalTimeOf(std::int64_t seconds) override;
  // Waits the whole time, also when a signal interrupts the wait.
  void Sleep(double seconds) override;
};

namespace host {

// Seconds on the host's steady clock: never goes back, whatever is done to
// the date and time; only differences between two readings mean anything.
double SteadySeconds();

}  // namespace host
}  // namespace quorvane

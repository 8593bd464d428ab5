// The DOS clock: local date and time with hundredths, replaceable in tests.
#pragma once

#include "util/dates.h"

namespace quorvane {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DosDateTime Now() = 0;
  // Waits for the given number of seconds (a fake clock just moves on).
  virtual void Sleep(double seconds) = 0;
};

// The host's local time.
class SystemClock : public Clock {
 public:
  DosDateTime Now() override;
  void Sleep(double seconds) override;
};

}  // namespace quorvane

#pragma once

#include "GameState.h"

#include <string>

namespace zanto {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime Now() = 0; // current local date-time
};

// The wall clock in local time.
class SystemClock final : public Clock {
public:
    DateTime Now() override;
};

struct TimeParts {
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
    int Milliseconds = 0;
};

// The time of day of a date-time (its fraction, taken into [0, 1)), to the nearest millisecond.
TimeParts DecodeTime(DateTime value);

// The long time format: "hh:mm:ss", two digits each. The status label and the
// high-score table both show times this way.
std::string FormatLongTime(DateTime value);

} // namespace zanto

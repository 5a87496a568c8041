#include "Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zanto {

namespace {

constexpr int64_t MillisecondsPerDay = 86'400'000;
// Days from the date-time epoch 1899-12-30 to the Unix epoch 1970-01-01.
constexpr int64_t UnixEpochDay = 25'569;

} // namespace

DateTime SystemClock::Now()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);

    const year_month_day date{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                              day{static_cast<unsigned>(local.tm_mday)}};
    const int64_t dayNumber = sys_days{date}.time_since_epoch().count() + UnixEpochDay;
    // A leap second (tm_sec 60) simply runs into the next minute.
    const int64_t msOfDay = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * int64_t{1000}
                            + (millis < 0 ? millis + 1000 : millis);
    return static_cast<double>(dayNumber)
           + static_cast<double>(msOfDay) / static_cast<double>(MillisecondsPerDay);
}

TimeParts DecodeTime(DateTime value)
{
    if (!std::isfinite(value))
        return {};
    // Before the epoch the time of day still counts forward from midnight.
    const double fraction = value - std::floor(value);
    // To the nearest millisecond, not truncated: a difference of date-times such as 75 s comes out
    // a hair short and would show 00:01:14. nearbyint rounds halves to the even neighbour, like
    // every real-to-integer conversion here.
    auto ms = static_cast<int64_t>(std::nearbyint(fraction * static_cast<double>(MillisecondsPerDay)));
    if (ms >= MillisecondsPerDay)
        ms = 0;
    TimeParts parts;
    parts.Milliseconds = static_cast<int>(ms % 1000);
    ms /= 1000;
    parts.Seconds = static_cast<int>(ms % 60);
    ms /= 60;
    parts.Minutes = static_cast<int>(ms % 60);
    parts.Hours = static_cast<int>(ms / 60);
    return parts;
}

std::string FormatLongTime(DateTime value)
{
    const TimeParts parts = DecodeTime(value);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", parts.Hours, parts.Minutes, parts.Seconds);
    return text;
}

} // namespace zanto

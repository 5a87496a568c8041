/*
 * Decides, from the caller's clock readings, whether a waiting picture change is shown at once or
 * held back.
 */
#include "FramePace.h"

#include <algorithm>

namespace zanto {

bool FramePace::ShowNow(int64_t began, int64_t now, int64_t period)
{
    if (!inBurst_) {
        inBurst_ = true;
        since_ = began;
    }
    waiting_ = true;
    return now - since_ >= period && (!lastShown_ || now - *lastShown_ >= period);
}

void FramePace::Shown(int64_t now)
{
    lastShown_ = now;
    since_ = now;
    waiting_ = false;
}

int64_t FramePace::Delay(int64_t now, int64_t period) const
{
    // Shown at 100, period 16, now 110: 6 remain.
    return lastShown_ ? std::max<int64_t>(*lastShown_ + period - now, 0) : 0;
}

} // namespace zanto

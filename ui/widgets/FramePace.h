#pragma once

#include <cstdint>
#include <optional>

namespace zanto {

// When the changes of a picture drawn step by step go to the screen: at most once per refresh
// of the screen, and the last of a burst (the steps of one handler) as soon as the handler is
// done. A step that hands over its change a refresh or more after the burst began, or after
// the burst's last picture, goes out at once, so a machine too slow for the refresh still
// shows each step it could not draw within one. Times are nanoseconds of one steady clock.
class FramePace {
public:
    // A step that began at began has handed over its change at now; the screen refreshes
    // every period. True when what waits goes to the screen now; else it waits for the end
    // of the burst.
    bool ShowNow(int64_t began, int64_t now, int64_t period);
    // What waited went to the screen at now.
    void Shown(int64_t now);
    // The handler is done. What still waits may go this long after now: a refresh after the
    // screen last got a picture.
    void BurstEnded() { inBurst_ = false; }
    int64_t Delay(int64_t now, int64_t period) const;
    bool Waiting() const { return waiting_; }

private:
    std::optional<int64_t> lastShown_;
    int64_t since_ = 0; // the burst's beginning or its last picture
    bool inBurst_ = false;
    bool waiting_ = false;
};

} // namespace zanto

#pragma once

// How a save waits for a lock that others hold.
#include <QRandomGenerator>

#include <chrono>
#include <thread>
#include <tuple>

#include <sys/stat.h>

namespace zanto {

// A short, jittered pause, so that copies waiting together do not retry in step.
inline void PauseBeforeRetry()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + QRandomGenerator::global()->bounded(8)));
}

// Who tracks the holder: every save makes a new lock file, so while they change, the saves
// ahead are moving.
class LockPatience {
public:
    explicit LockPatience(std::chrono::milliseconds patience) : patience_(patience) {}
    bool Exhausted(const struct stat& holder)
    {
        const std::tuple<dev_t, ino_t, time_t, long> now{holder.st_dev, holder.st_ino, holder.st_ctim.tv_sec,
                                                        holder.st_ctim.tv_nsec};
        if (now != holder_) {
            holder_ = now;
            changed_ = std::chrono::steady_clock::now();
            return false;
        }
        return std::chrono::steady_clock::now() - changed_ >= patience_;
    }

private:
    std::chrono::milliseconds patience_;
    std::tuple<dev_t, ino_t, time_t, long> holder_{};
    std::chrono::steady_clock::time_point changed_ = std::chrono::steady_clock::now();
};

} // namespace zanto

#include "Random.h"

#include <bit>
#include <chrono>
#include <stdexcept>
#include <string>

namespace zanto {

MersenneRandom::MersenneRandom(uint32_t seed)
    : engine_(seed)
{
}

void MersenneRandom::SeedFrom(DateTime now)
{
    // The clock value alone repeats for starts within the same millisecond; the
    // monotonic clock's nanoseconds tell such starts apart.
    const auto bits = std::bit_cast<uint64_t>(now);
    const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq seq{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32),
                      static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
    engine_.seed(seq);
}

int32_t MersenneRandom::Next(int32_t range)
{
    if (range < 1)
        throw std::invalid_argument("random range " + std::to_string(range) + " is empty");
    std::uniform_int_distribution<int32_t> distribution(0, range - 1);
    return distribution(engine_);
}

} // namespace zanto

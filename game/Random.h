#pragma once

#include "GameState.h"

#include <cstdint>
#include <random>

namespace zanto {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void SeedFrom(DateTime now) = 0;
    virtual int32_t Next(int32_t range) = 0; // uniform in 0 .. range - 1
};

// The program's generator; tests seed it with a fixed value or script their own source.
class MersenneRandom final : public RandomSource {
public:
    explicit MersenneRandom(uint32_t seed = 5489u);
    void SeedFrom(DateTime now) override;
    int32_t Next(int32_t range) override;

private:
    std::mt19937 engine_;
};

} // namespace zanto

#pragma once

#include <cstdint>

namespace zanto {

// A point of the picture in logical pixels, such as where the projection puts a corner.
struct Pixel {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const Pixel&) const = default;
};

} // namespace zanto

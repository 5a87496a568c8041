#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zanto {

// A fixed-size array whose every access is bounds-checked: a stray index is an
// error the caller sees, never a silent read or write next door.
template <typename T, int N>
class CheckedArray {
public:
    static constexpr int Size = N;

    T& operator[](int index) { return data_[Check(index)]; }
    const T& operator[](int index) const { return data_[Check(index)]; }

    bool operator==(const CheckedArray&) const = default;

private:
    static std::size_t Check(int index)
    {
        if (index < 0 || index >= N)
            throw std::out_of_range("index " + std::to_string(index) + " outside 0.."
                                    + std::to_string(N - 1));
        return static_cast<std::size_t>(index);
    }

    std::array<T, static_cast<std::size_t>(N)> data_{};
};

// Counter arithmetic that refuses to wrap around.
int32_t CheckedAdd(int32_t a, int32_t b);
int32_t CheckedSub(int32_t a, int32_t b);
int32_t CheckedMul(int32_t a, int32_t b);

} // namespace zanto

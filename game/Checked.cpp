/*
 * Does int32_t arithmetic through compiler builtins that report overflow, so a result that does
 * not fit throws std::overflow_error with both operands in the message.
 */
#include "Checked.h"

namespace zanto {

int32_t CheckedAdd(int32_t a, int32_t b)
{
    int32_t result = 0;
    if (__builtin_add_overflow(a, b, &result))
        throw std::overflow_error(std::to_string(a) + " + " + std::to_string(b) + " overflows");
    return result;
}

int32_t CheckedSub(int32_t a, int32_t b)
{
    int32_t result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        throw std::overflow_error(std::to_string(a) + " - " + std::to_string(b) + " overflows");
    return result;
}

int32_t CheckedMul(int32_t a, int32_t b)
{
    int32_t result = 0;
    // 46340 * 46340 still fits; 46341 * 46341 is 2147488281, above 2147483647, and throws.
    if (__builtin_mul_overflow(a, b, &result))
        throw std::overflow_error(std::to_string(a) + " * " + std::to_string(b) + " overflows");
    return result;
}

} // namespace zanto

/*
 * Turns a byte string into UTF-16 text through DecodeByte, handing on the rule for undefined
 * bytes.
 */
#include "Windows1252.h"

namespace zanto::windows1252 {

std::u16string Decode(std::string_view bytes, UndefinedBytes rule)
{
    std::u16string text;
    text.reserve(bytes.size());
    for (const char c : bytes)
        text.push_back(DecodeByte(static_cast<unsigned char>(c), rule));
    return text;
}

} // namespace zanto::windows1252

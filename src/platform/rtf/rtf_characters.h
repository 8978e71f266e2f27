#pragma once

#include <array>

// The character classes of RTF's syntax, shared by the tokenizer and the
// parts that read a kept group's RTF again (the list tables, pictures).
namespace RtfCharacters {

inline bool isLetter(char c)
{
    return unsigned((c | 0x20) - 'a') < 26;
}

inline bool isDigit(char c)
{
    return unsigned(c - '0') < 10;
}

// The value of each hex digit, -1 for a byte that is none.
inline constexpr auto kHexValue = [] {
    std::array<signed char, 256> value{};
    for (int b = 0; b < 256; ++b)
        value[b] = b >= '0' && b <= '9'   ? b - '0'
                   : b >= 'a' && b <= 'f' ? b - 'a' + 10
                   : b >= 'A' && b <= 'F' ? b - 'A' + 10
                                          : -1;
    return value;
}();

inline int hexValue(char h)
{
    return kHexValue[static_cast<unsigned char>(h)];
}

} // namespace RtfCharacters

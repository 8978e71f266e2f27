#pragma once

#include <array>

// The character classes of RTF's syntax, which hold under every C library
// locale; shared by the tokenizer and every part that looks at RTF bytes.
namespace RtfCharacters {

inline bool isLetter(char c)
{
    return unsigned((c | 0x20) - 'a') < 26;
}

inline bool isDigit(char c)
{
    return unsigned(c - '0') < 10;
}

// The white space a file may have before its first brace: the C locale's.
inline bool isSpace(char c)
{
    return c == ' ' || unsigned(c - '\t') < 5;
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

/*
 * Reads the data in one forward pass, one token per call of next(), without copying: text spans
 * are views into the caller's bytes, which must outlive them. next() decides by the first byte and
 * leaves the token's content in members that later calls overwrite. readWord() and skipBinary()
 * are shared with skipGroup(), which walks to a closing brace without making tokens and lowers
 * m_depth itself, so that next() can go on after it.
 */
#include "platform/rtf/rtf_tokenizer.h"
#include "platform/rtf/rtf_characters.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using RtfCharacters::hexValue;
using RtfCharacters::isDigit;
using RtfCharacters::isLetter;

// Bytes that end a span of plain text.
constexpr auto kSpecial = [] {
    std::array<bool, 256> special{};
    special['\\'] = special['{'] = special['}'] = special['\r'] = special['\n'] = true;
    return special;
}();

} // namespace

RtfTokenizer::RtfTokenizer(QByteArrayView data)
    : m_begin(data.data())
    , m_p(data.data())
    , m_end(data.data() + data.size())
{
}

RtfTokenizer::Token RtfTokenizer::next()
{
    while (m_p < m_end) {
        m_tokenStart = m_p;
        const char c = *m_p;
        switch (c) {
        case '{':
            ++m_p;
            m_groupDepth = ++m_depth;
            return Token::OpenGroup;
        case '}':
            ++m_p;
            // Taken before the depth drops, so a closing brace reports the same groupDepth() as
            // its opening one. A surplus brace reports 0 and leaves m_depth at 0.
            m_groupDepth = m_depth;
            if (m_depth > 0)
                --m_depth;
            return Token::CloseGroup;
        case '\r':
        case '\n':
            ++m_p;
            continue;
        case '\\':
            break;
        default: {
            const char *start = m_p;
            while (m_p < m_end && !kSpecial[static_cast<unsigned char>(*m_p)])
                ++m_p;
            m_text = std::string_view(start, m_p - start);
            return Token::Text;
        }
        }
        // A control word or symbol
        ++m_p;
        if (m_p >= m_end)
            return Token::End;
        const char s = *m_p;
        if (isLetter(s)) {
            readWord();
            // Without a number there is no payload length, so a bare \bin stays an ordinary word.
            if (m_word == "bin" && m_hasParam) {
                skipBinary();
                return Token::Binary;
            }
            return Token::Word;
        }
        ++m_p;
        switch (s) {
        case '\'':
            // \'e1 gives 14 * 16 + 1 = 225. Without two hex digits only the apostrophe is
            // consumed, and what follows is read as the next token.
            if (m_end - m_p >= 2) {
                const int high = hexValue(m_p[0]);
                const int low = hexValue(m_p[1]);
                if (high >= 0 && low >= 0) {
                    m_p += 2;
                    m_byte = static_cast<unsigned char>(high * 16 + low);
                    return Token::Byte;
                }
            }
            break;
        case '\\':
        case '{':
        case '}':
            // An escaped character is text of its own.
            m_text = std::string_view(m_p - 1, 1);
            return Token::Text;
        case '\r':
        case '\n':
            // A backslash before a line break is a paragraph mark.
            m_word = "par";
            m_hasParam = false;
            m_param = 0;
            return Token::Word;
        default:
            break;
        }
        m_symbol = s;
        return Token::Symbol;
    }
    return Token::End;
}

void RtfTokenizer::readWord()
{
    const char *start = m_p;
    while (m_p < m_end && isLetter(*m_p))
        ++m_p;
    // Names are short; a longer one is no word the reader knows.
    const qsizetype length = m_p - start;
    m_word = length <= kMaxWordLength ? std::string_view(start, length) : std::string_view("?");

    m_hasParam = false;
    bool negative = false;
    // A minus belongs to the number only when a digit follows; otherwise it stays in the data as
    // text.
    if (m_p < m_end && *m_p == '-' && m_p + 1 < m_end && isDigit(m_p[1])) {
        negative = true;
        ++m_p;
    }
    std::int64_t value = 0;
    while (m_p < m_end && isDigit(*m_p)) {
        m_hasParam = true;
        // Accumulating stops at 2^32, so value cannot overflow 64 bits, while the remaining digits
        // are still consumed. 99999999999 stops at 9999999999 and is clamped to 2147483647 below.
        if (value < (std::int64_t(1) << 32))
            value = value * 10 + (*m_p - '0');
        ++m_p;
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p; // the delimiter belongs to the word
    if (negative)
        value = -value;
    m_param = int(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

void RtfTokenizer::skipBinary()
{
    // A zero or negative length gives an empty payload, and one past the end of the data is cut to
    // what is left.
    const qsizetype count = m_param > 0 ? std::min<qsizetype>(m_param, m_end - m_p) : 0;
    m_text = std::string_view(m_p, count);
    m_p += count;
}

void RtfTokenizer::skipGroup()
{
    // The group's opening brace has already been read, so counting starts at level 1.
    m_groupClosed = false;
    int level = 1;
    while (m_p < m_end) {
        const char c = *m_p++;
        if (c == '\\') {
            if (m_p >= m_end)
                break;
            if (isLetter(*m_p)) {
                readWord();
                // The payload may contain brace bytes, which must not be counted.
                if (m_word == "bin" && m_hasParam)
                    skipBinary();
            } else {
                ++m_p;
            }
        } else if (c == '{') {
            ++level;
        } else if (c == '}') {
            if (--level == 0) {
                m_groupClosed = true;
                break;
            }
        }
    }
    // Also when the file ended inside the skipped group.
    if (m_depth > 0)
        --m_depth;
}

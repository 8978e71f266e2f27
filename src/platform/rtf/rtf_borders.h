#pragma once

#include "platform/rtf/rtf_tokenizer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <string_view>

// Borders as the reader reads them. A side word (\brdrt, \chbrdr) starts a
// border, and the border words after it (\brdrs, \brdrw10, \brsp20, \brdrcf1)
// describe it. A paragraph's or characters' border is one entry of their kept
// words, keyed by its side's word, which the writer writes back as it is; a
// table row's or cell's border words go to the row or cell being defined.
class RtfBorders {
public:
    // Whose border the border words describe.
    enum class Scope : std::uint8_t { None, Paragraph, Characters };

    // A side word starts its entry in words anew.
    void start(std::string_view side, QByteArray *words);
    // A border word's entry added to that of the border started last; a
    // border that goes on without end is cut.
    void extend(QByteArrayView wordEntry, QByteArray *words) const;

private:
    char m_key[RtfTokenizer::kMaxWordLength + 2] = {};
};

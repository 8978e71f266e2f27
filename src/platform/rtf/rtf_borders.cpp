/*
 * Gathers a border's words into one entry filed under its side word: start() sets the key that
 * later extend() calls look up.
 */
#include "platform/rtf/rtf_borders.h"

#include "platform/rtf/rtf_kept_words.h"

#include <algorithm>

void RtfBorders::start(std::string_view side, QByteArray *words)
{
    m_key[0] = '\\';
    *std::copy(side.begin(), side.end(), m_key + 1) = 0;
    const QByteArrayView key(m_key);
    RtfKeptWords::set(words, key, key);
}

void RtfBorders::extend(QByteArrayView wordEntry, QByteArray *words) const
{
    const QByteArrayView key(m_key);
    const QByteArrayView entry = RtfKeptWords::find(*words, key);
    // Size is tested before adding, so the last word taken may carry the entry past the limit.
    if (entry.isEmpty() || entry.size() > RtfTokenizer::kMaxBorderEntry)
        return;
    QByteArray grown = entry.toByteArray();
    grown += wordEntry;
    RtfKeptWords::set(words, key, grown);
}

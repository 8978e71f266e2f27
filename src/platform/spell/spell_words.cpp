/*
 * Cuts text into pieces at spaces, drops pieces that look like addresses and passes the words
 * worth checking to a callback. forEachIn does the cutting: forEach gives it the whole text, and
 * at gives it the piece that pieceAround finds around a position. Positions count from the start
 * of the whole text, also when only a part of it is scanned.
 */
#include "platform/spell/spell_words.h"

#include <algorithm>

namespace SpellWords {

namespace {

bool isSpace(QChar c)
{
    // A picture stands in the text as an object replacement character and parts words like a
    // space.
    return c.isSpace() || c == QChar::Nbsp || c == QChar::ObjectReplacementCharacter;
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == u'\u2019';
}

bool isWordChar(QChar c)
{
    // Digits belong to the run so that "5km" is rejected whole instead of "km" being checked;
    // marks keep a letter and its combining accent together.
    return c.isLetterOrNumber() || c.isMark();
}

bool isAddress(QStringView piece)
{
    return piece.contains(u"://") || piece.startsWith(u"www.", Qt::CaseInsensitive) || piece.contains(u'@');
}

// Whether the run is to be checked at all.
bool worthChecking(QStringView word)
{
    int letters = 0;
    bool lower = false;
    for (QChar c : word) {
        if (c.isDigit())
            return false;
        if (c.isLetter()) {
            ++letters;
            lower = lower || !c.isUpper();
        }
    }
    // "ČR" has two letters but no lower-case one, and "a" has only one letter, so both are passed
    // over.
    return letters >= 2 && lower;
}

} // namespace

void forEach(const QString &text, const std::function<void(const Word &)> &take)
{
    forEachIn(text, 0, int(text.size()), take);
}

std::pair<int, int> pieceAround(const QString &text, int from, int to)
{
    const int n = int(text.size());
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    while (from > 0 && !isSpace(text.at(from - 1)))
        --from;
    while (to < n && !isSpace(text.at(to)))
        ++to;
    return {from, to};
}

void forEachIn(const QString &text, int from, int to, const std::function<void(const Word &)> &take)
{
    const int n = to;
    int i = from;
    while (i < n) {
        while (i < n && isSpace(text.at(i)))
            ++i;
        const int pieceStart = i;
        while (i < n && !isSpace(text.at(i)))
            ++i;
        const int pieceEnd = i;
        if (pieceEnd == pieceStart || isAddress(QStringView(text).mid(pieceStart, pieceEnd - pieceStart)))
            continue;
        int j = pieceStart;
        while (j < pieceEnd) {
            while (j < pieceEnd && !isWordChar(text.at(j)))
                ++j;
            const int start = j;
            while (j < pieceEnd) {
                // An apostrophe stays inside only between letters: "don't" is one word, while
                // 'ahoj' in single quotes gives ahoj.
                if (isWordChar(text.at(j)))
                    ++j;
                else if (isApostrophe(text.at(j)) && j > start && j + 1 < pieceEnd
                         && text.at(j + 1).isLetter() && text.at(j - 1).isLetter())
                    ++j;
                else
                    break;
            }
            if (j > start && worthChecking(QStringView(text).mid(start, j - start)))
                take({start, j - start, j < int(text.size()) && text.at(j) == u'.'});
        }
    }
}

Word at(const QString &text, int position)
{
    Word found;
    const auto [from, to] = pieceAround(text, position, position);
    forEachIn(text, from, to, [&](const Word &word) {
        // The end counts too, so a cursor just behind a word finds it: in "jdu domů", position 8
        // belongs to the word that starts at 4 with length 4.
        if (word.start <= position && position <= word.start + word.length)
            found = word;
    });
    return found;
}

} // namespace SpellWords

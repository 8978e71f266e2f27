#pragma once

#include <QString>

#include <functional>
#include <utility>

// The words of a paragraph that the spelling check looks at. Text splits at
// spaces into pieces; a piece that is an Internet address (a scheme with
// "://", "www." or an e-mail address) is left whole. Inside a piece, a word
// is a run of letters, with an apostrophe between two letters belonging to
// it. Left out are one-letter words, words with a digit in them ("A4", "5km")
// and words of capitals only ("ČR", "NATO").
namespace SpellWords {

struct Word {
    int start = 0; // in the paragraph's text
    int length = 0;
    bool dotFollows = false; // "např." may be a dictionary word with its dot
};

// Calls take for each word to check, in order.
void forEach(const QString &text, const std::function<void(const Word &)> &take);
// The same for the words of text[from, to), a range that begins and ends at
// a space or an end of text (see pieceAround).
void forEachIn(const QString &text, int from, int to, const std::function<void(const Word &)> &take);
// The range of the space-delimited pieces that touch text[from, to): from
// the space before from to the space after to.
std::pair<int, int> pieceAround(const QString &text, int from, int to);

// The word to check that covers position (start <= position <= end); a
// Word of length 0 when there is none.
Word at(const QString &text, int position);

} // namespace SpellWords

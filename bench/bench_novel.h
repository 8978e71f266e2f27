#pragma once

// The novel the benchmarks type into and search: paragraphs of Czech words
// in runs of several colours and sizes, the same at every run.

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>

namespace {

constexpr int kNovelParagraphs = 10000;
constexpr int kParagraphChars = 500;

// A small deterministic generator, so that every run types into the same text.
class Random {
public:
    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint32_t m_state = 2463534242u;
};

// Fills an empty document with the test text: paragraphs of Czech words in
// runs of different colours and sizes.
inline void fillDocument(QTextDocument *document, int paragraphs = kNovelParagraphs)
{
    static const char *const words[] = {
        "příliš", "žluťoučký", "kůň",    "úpěl",  "ďábelské", "ódy",    "večer",  "přišel",  "domů",
        "a",      "psal",      "dopis",  "své",   "sestře",   "která",  "žije",   "v",       "Brně",
        "čas",    "běží",      "rychle", "když",  "člověk",   "píše",   "knihu",  "o",       "řece",
        "stromy", "šumí",      "ve",     "větru", "na",       "louce",  "kvetou", "červené", "máky",
        "noc",    "je",        "tichá",  "jen",   "hodiny",   "tikají", "ticho",  "světlo",  "lampy",
        "dopadá", "na",        "stůl",   "plný",  "papírů",   "ještě",  "jedna",  "věta",    "zítra"};
    constexpr int wordCount = int(sizeof(words) / sizeof(words[0]));
    static const QColor colors[] = {QColor(208, 208, 208), QColor(0, 192, 0), QColor(230, 180, 40),
                                    QColor(120, 170, 255), QColor(255, 110, 110)};
    static const float sizes[] = {12, 12, 14, 18, 10};

    Random random;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (int p = 0; p < paragraphs; ++p) {
        if (p > 0)
            cursor.insertBlock();
        int written = 0;
        while (written < kParagraphChars) {
            // One run: a handful of words in one colour and size.
            QString run;
            const int runWords = 8 + random.below(12);
            for (int w = 0; w < runWords && written + run.size() < kParagraphChars; ++w) {
                run += QString::fromUtf8(words[random.below(wordCount)]);
                run += QLatin1Char(' ');
            }
            QTextCharFormat format;
            format.setForeground(colors[random.below(5)]);
            format.setFontPointSize(sizes[random.below(5)]);
            cursor.insertText(run, format);
            written += int(run.size());
        }
    }
    cursor.endEditBlock();
}

} // namespace

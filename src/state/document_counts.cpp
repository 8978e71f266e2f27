/*
 * Counts words and characters of plain text in a single pass and keeps a document's totals current
 * by storing one count per paragraph. Following a document connects to its contentsChange signal
 * and counts it whole once. After that each change takes the touched paragraphs' old counts out of
 * the total and puts their new ones in. The total must equal the sum of the stored counts whenever
 * changed() goes out, so a change whose paragraph numbers do not fit the stored list leads to a
 * full recount.
 */
#include "state/document_counts.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

bool isParagraphMark(QChar c)
{
    return c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

bool isBlank(QChar c)
{
    return c.isSpace() || isParagraphMark(c);
}

} // namespace

TextCounts TextCounts::of(const QString &text)
{
    TextCounts counts;
    bool inRun = false;
    bool runIsWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Spaces and tabs are characters, paragraph marks are not, and both end a run. "a - b\n"
        // gives 5 characters and 2 words, as the lone hyphen holds no letter or digit.
        if (isBlank(c)) {
            if (!isParagraphMark(c))
                ++counts.characters;
            if (runIsWord)
                ++counts.words;
            inRun = runIsWord = false;
            continue;
        }
        // A combining accent belongs to the letter before it; the second
        // half of a surrogate pair to the first.
        const char32_t code = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                                  ? QChar::surrogateToUcs4(c, text.at(i + 1))
                                  : char32_t(c.unicode());
        if (code > 0xffff)
            ++i;
        const QChar::Category category = QChar::category(code);
        // A mark with no run before it has no letter to join and counts by itself; an "e" followed
        // by U+0301 counts once.
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
                          || category == QChar::Mark_SpacingCombining;
        if (!(mark && inRun))
            ++counts.characters;
        inRun = true;
        runIsWord = runIsWord || QChar::isLetterOrNumber(code);
    }
    // The last word has no blank after it to close it.
    if (runIsWord)
        ++counts.words;
    return counts;
}

TextCounts &TextCounts::operator+=(const TextCounts &other)
{
    words += other.words;
    characters += other.characters;
    return *this;
}

TextCounts &TextCounts::operator-=(const TextCounts &other)
{
    words -= other.words;
    characters -= other.characters;
    return *this;
}

DocumentCounts::DocumentCounts(QObject *parent)
    : QObject(parent)
{
}

void DocumentCounts::follow(QTextDocument *document)
{
    if (m_document == document)
        return;
    // Without this the former document's edits would be applied to the new one's paragraph counts.
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document)
        connect(m_document, &QTextDocument::contentsChange, this, &DocumentCounts::onContentsChange);
    recountAll();
}

void DocumentCounts::recountAll()
{
    m_blocks.clear();
    m_total = TextCounts();
    if (m_document) {
        m_blocks.reserve(size_t(m_document->blockCount()));
        for (QTextBlock b = m_document->begin(); b.isValid(); b = b.next()) {
            m_blocks.push_back(TextCounts::of(b.text()));
            m_total += m_blocks.back();
        }
    }
    Q_EMIT changed();
}

// The paragraphs that now hold the changed text replace those that held it
// before: the ones from the first touched paragraph up to the last, less the
// paragraphs the change added. Everything after them only moved.
void DocumentCounts::onContentsChange(int position, int, int charsAdded)
{
    const QTextBlock first = m_document->findBlock(position);
    QTextBlock last = m_document->findBlock(position + charsAdded);
    if (!last.isValid())
        last = m_document->lastBlock();
    if (!first.isValid()) {
        recountAll();
        return;
    }
    const qsizetype firstIndex = first.blockNumber();
    const qsizetype lastIndex = last.blockNumber();
    // Pressing Enter inside paragraph 2 of 5 gives firstIndex 2, lastIndex 3, added 1 and oldLast
    // 2: one old count makes way for two new ones. Joining paragraphs 2 and 3 gives added -1 and
    // oldLast 3.
    const qsizetype added = qsizetype(m_document->blockCount()) - qsizetype(m_blocks.size());
    const qsizetype oldLast = lastIndex - added;
    if (oldLast < firstIndex || oldLast >= qsizetype(m_blocks.size())) {
        recountAll();
        return;
    }
    // The old counts must leave the total before they are overwritten below.
    for (qsizetype i = firstIndex; i <= oldLast; ++i)
        m_total -= m_blocks[size_t(i)];
    std::vector<TextCounts> fresh;
    fresh.reserve(size_t(lastIndex - firstIndex + 1));
    for (QTextBlock b = first; b.isValid() && b.blockNumber() <= lastIndex; b = b.next()) {
        fresh.push_back(TextCounts::of(b.text()));
        m_total += fresh.back();
    }
    // Replace in place where the number of paragraphs stays.
    const auto from = m_blocks.begin() + firstIndex;
    const qsizetype oldCount = oldLast - firstIndex + 1;
    const qsizetype common = std::min<qsizetype>(oldCount, qsizetype(fresh.size()));
    std::copy(fresh.begin(), fresh.begin() + common, from);
    if (oldCount > common)
        m_blocks.erase(from + common, from + oldCount);
    else
        m_blocks.insert(from + common, fresh.begin() + common, fresh.end());
    Q_EMIT changed();
}

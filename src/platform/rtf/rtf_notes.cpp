#include "platform/rtf/rtf_notes.h"

#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_list_levels.h"
#include "platform/rtf/rtf_model.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

bool RtfNotes::readSetting(const RtfKeywords::Keyword &keyword, int param)
{
    using RtfKeywords::Note;
    if (m_marks > 0)
        return false;
    switch (Note(keyword.code)) {
    case Note::FootnoteStart:
        m_footnoteNumber = std::clamp(param, 0, RtfTokenizer::kMaxNoteNumber);
        break;
    case Note::EndnoteStart:
        m_endnoteNumber = std::clamp(param, 0, RtfTokenizer::kMaxNoteNumber);
        break;
    case Note::FootnoteStyle:
        m_footnoteStyle = keyword.character;
        break;
    case Note::EndnoteStyle:
        m_endnoteStyle = keyword.character;
        break;
    default:
        break;
    }
    return true;
}

QString RtfNotes::nextMark(bool endnote)
{
    ++m_marks;
    m_read.push_back({endnote ? m_endnoteNumber++ : m_footnoteNumber++, endnote});
    return text(m_read.back());
}

QString RtfNotes::text(const Mark &mark) const
{
    return number(mark.number, mark.endnote ? m_endnoteStyle : m_footnoteStyle);
}

namespace {

// The characters of one mark as the writer writes it: fragments next to each
// other in a paragraph that share the mark's id.
struct MarkRun {
    int start = 0;
    int end = 0;
    int id = 0;
};

std::vector<MarkRun> markRuns(const QTextDocument *document)
{
    std::vector<MarkRun> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        bool joins = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!RtfModel::get(format, RtfModel::NoteMark)) {
                joins = false;
                continue;
            }
            const int id = RtfModel::get(format, RtfModel::NoteId);
            if (joins && id && id == runs.back().id && runs.back().end == fragment.position())
                runs.back().end = fragment.position() + fragment.length();
            else
                runs.push_back({fragment.position(), fragment.position() + fragment.length(), id});
            joins = true;
        }
    }
    return runs;
}

// Puts the number in place of the mark's characters in their formats: the
// first's kept RTF before, the last's after.
void replaceNumber(QTextDocument *document, const MarkRun &run, const QString &number)
{
    QTextCursor cursor(document);
    QList<QTextCharFormat> formats;
    for (int position = run.start; position < run.end; ++position) {
        cursor.setPosition(position + 1);
        formats << cursor.charFormat();
    }
    const int n = int(formats.size());
    const int m = int(number.size());
    cursor.setPosition(run.start);
    cursor.setPosition(run.end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (int j = 0; j < m; ++j) {
        QTextCharFormat format = n == m ? formats.at(j) : formats.at(j == m - 1 ? n - 1 : std::min(j, n - 1));
        if (n != m) {
            if (j == 0 && m == 1 && RtfModel::has(formats.constFirst(), RtfModel::KeptBefore))
                RtfModel::set(format, RtfModel::KeptBefore,
                              RtfModel::get(formats.constFirst(), RtfModel::KeptBefore));
            else if (j > 0)
                RtfModel::clear(format, RtfModel::KeptBefore);
            if (j < m - 1)
                RtfModel::clear(format, RtfModel::KeptAfter);
        }
        cursor.insertText(QString(number.at(j)), format);
    }
}

} // namespace

void RtfNotes::renumber(QTextDocument *document) const
{
    if (m_read.size() < 2)
        return;
    std::vector<MarkRun> runs = markRuns(document);
    std::vector<std::pair<size_t, QString>> changes; // run, its number
    for (const bool endnote : {false, true}) {
        std::vector<size_t> shown; // runs of this kind in the document's order
        std::vector<int> ids;
        for (size_t i = 0; i < runs.size(); ++i) {
            const int id = runs[i].id;
            if (id >= 1 && size_t(id) <= m_read.size() && m_read[size_t(id) - 1].endnote == endnote) {
                shown.push_back(i);
                ids.push_back(id);
            }
        }
        if (std::is_sorted(ids.begin(), ids.end()))
            continue;
        std::sort(ids.begin(), ids.end());
        for (size_t k = 0; k < shown.size(); ++k) {
            const Mark &mark = m_read[size_t(ids[k]) - 1];
            if (mark.number != m_read[size_t(runs[shown[k]].id) - 1].number)
                changes.emplace_back(shown[k], text(mark));
        }
    }
    // From the end, so that the runs before keep their positions.
    std::sort(changes.begin(), changes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[run, number] : changes)
        replaceNumber(document, runs[run], number);
}

QString RtfNotes::number(int number, char16_t style)
{
    switch (style) {
    case 'a':
    case 'A': {
        // a to z, then aa to zz, ...
        if (number < 1)
            break;
        const QChar letter(char16_t(style + (number - 1) % 26));
        return QString((number - 1) / 26 + 1 > 64 ? 1 : (number - 1) / 26 + 1, letter);
    }
    case 'i':
    case 'I':
        if (number < 1 || number > 3999)
            break;
        return RtfListLevels::romanNumber(number, style == 'I');
    case '*':
        if (number >= 1 && number <= 64)
            return QString(number, QLatin1Char('*'));
        break;
    default:
        break;
    }
    return QString::number(number);
}

void RtfNotes::readMark(const RtfTokenizer &tokens, RtfDocumentBuilder &builder, const RtfCharState &format,
                        Qt::Alignment align)
{
    // A list's marker text, which the list's own marker may replace, shows
    // no note's number.
    if (builder.inListText())
        return;
    const QString number = nextMark(endnoteFollows(tokens));
    // Half a surrogate pair before it is text of its own, not of the mark.
    builder.endSurrogate(format, align);
    // Written back as the mark it is, not as its number, apart from the text
    // before it.
    builder.formatMayChange();
    RtfCharState mark = format;
    mark.noteMark = m_marks;
    for (const QChar c : number)
        builder.appendUnit(c.unicode(), mark, align);
    // The text after the mark is in the group's own format.
    builder.formatMayChange();
}

bool RtfNotes::endnoteFollows(const RtfTokenizer &tokens)
{
    using Token = RtfTokenizer::Token;
    // The note must start within kLookahead bytes and \ftnalt stand within
    // kWords bytes of \footnote, before the first group inside the note.
    constexpr qsizetype kLookahead = 256;
    constexpr qsizetype kWords = 64;
    const qsizetype from = tokens.offset();
    RtfTokenizer look = tokens;
    const auto spaces = [&look] { return look.text().find_first_not_of(' ') == std::string_view::npos; };
    Token t = look.next();
    while (t == Token::CloseGroup || (t == Token::Text && spaces()))
        t = look.next();
    if (t != Token::OpenGroup)
        return false;
    // Only a whole note is kept, and so written back with its mark.
    RtfTokenizer note = look;
    for (t = look.next(); t == Token::Text && spaces();)
        t = look.next();
    if (t == Token::Symbol && look.symbol() == '*') {
        for (t = look.next(); t == Token::Text && spaces();)
            t = look.next();
    }
    if (t != Token::Word || look.word() != "footnote")
        return false;
    const qsizetype words = look.tokenOffset() + qsizetype(sizeof "\\footnote" - 1);
    const qsizetype end = std::min(from + kLookahead, words + kWords);
    bool endnote = false;
    for (t = look.next(); t != Token::End && t != Token::OpenGroup && t != Token::CloseGroup;
         t = look.next()) {
        if (look.offset() > end)
            break;
        if (t == Token::Word && look.word() == "ftnalt") {
            endnote = true;
            break;
        }
    }
    if (!endnote)
        return false;
    note.skipGroup();
    return note.groupClosed();
}

void RtfNotes::writeMark(const QTextCharFormat &format, int *lastId, QByteArray *out)
{
    const int id = RtfModel::get(format, RtfModel::NoteId);
    if (!id || id != *lastId)
        out->append("\\chftn ");
    *lastId = id;
}

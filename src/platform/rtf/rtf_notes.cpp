#include "platform/rtf/rtf_notes.h"

#include "platform/rtf/rtf_model.h"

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
    return endnote ? number(m_endnoteNumber++, m_endnoteStyle) : number(m_footnoteNumber++, m_footnoteStyle);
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
        return RtfModel::romanNumber(number, style == 'I');
    case '*':
        if (number >= 1 && number <= 64)
            return QString(number, QLatin1Char('*'));
        break;
    default:
        break;
    }
    return QString::number(number);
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
    const int id = format.intProperty(RtfModel::NoteId);
    if (!id || id != *lastId)
        out->append("\\chftn ");
    *lastId = id;
}

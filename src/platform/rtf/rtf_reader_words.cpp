#include "platform/rtf/rtf_reading.h"

#include "platform/rtf/rtf_breaks.h"
#include "platform/rtf/rtf_fields.h"
#include "platform/rtf/rtf_lists.h"
#include "platform/rtf/rtf_picture.h"

#include <utility>

namespace RtfReading {

// A word in shown text, handed to its feature.
void Reading::shownWord(const Keyword &keyword)
{
    // Border words describe the border of the word just before them.
    const BorderScope borderScope = std::exchange(m_borderScope, BorderScope::None);
    if (keyword.has(Words::First) && !m_wordStartsGroup) {
        skipGroup();
        return;
    }
    if (keyword.has(Words::Kept)) {
        keptWord(keyword);
        return;
    }
    switch (keyword.feature) {
    case Feature::Reader:
        if (keyword.is(Read::Symbol))
            appendChar(keyword.character);
        else if (keyword.is(Read::Unicode))
            unicodeCharacter();
        break;
    case Feature::Characters:
        characterWord(keyword);
        break;
    case Feature::Paragraph:
        paragraphWord(keyword, borderScope);
        break;
    case Feature::Lists:
        listWord(keyword);
        break;
    case Feature::Tables:
        tableWord(keyword);
        break;
    case Feature::Pictures: {
        // The group is read before the format of the place it stands in.
        const QByteArrayView rtf = keepGroup();
        RtfPicture::read(Words::Picture(keyword.code), rtf, m_builder, top().chr, top().align);
        break;
    }
    case Feature::Fields:
        fieldWord(keyword);
        break;
    case Feature::Notes:
        // The bytes before the mark have gone out with the word.
        if (keyword.is(Words::Note::Mark))
            m_notes.readMark(m_tokens, m_builder, top().chr, top().align);
        break;
    case Feature::Breaks:
        RtfBreaks::read(keyword.is(Words::Break::Page), top().para.depth, m_builder, top().chr, top().align);
        break;
    case Feature::None:
        m_builder.tables().definitionWord(m_tokens.word(), lastWord());
        break;
    case Feature::Document:
    case Feature::Place:
        break;
    }
}

// A word the program does not understand but keeps as the file has it.
void Reading::keptWord(const Keyword &keyword)
{
    GroupState &g = top();
    const bool group = keyword.kind == Kind::Destination;
    switch (keyword.feature) {
    // The settings after a \sect, up to the section's first paragraph, are
    // that section's; the others the document's.
    case Feature::Document: {
        const QByteArrayView rtf = group ? keepGroup() : lastWord();
        if (m_builder.sectionOpen())
            m_builder.keepForSection(rtf);
        else
            m_builder.keepForDocument(rtf);
        return;
    }
    case Feature::Place: {
        if (group) {
            m_builder.keep(keepGroup());
            return;
        }
        // Kept with its delimiter, so that text written after it stays text.
        const QByteArrayView word = lastWord();
        m_builder.keep(word);
        if (!word.endsWith(' '))
            m_builder.keep(" ");
        return;
    }
    case Feature::Characters:
        keepWord(keyword, &g.chars.main.words);
        g.chr = g.chars.shown();
        return;
    case Feature::Paragraph:
        keepWord(keyword, &g.para.words);
        paragraphChanged();
        return;
    default:
        return;
    }
}

// How notes are numbered belongs to the document's settings before its
// text; a setting after the first mark is dropped, also when written back,
// and so is one inside a table or another destination. The note itself is
// kept only whole, only where the word opens its group and only in shown
// text. False for the mark, which only shown text has.
bool Reading::noteWord(const Keyword &keyword)
{
    const GroupState &g = top();
    using Words::Note;
    switch (Note(keyword.code)) {
    case Note::Note: {
        if (!m_wordStartsGroup || g.dest != Dest::Text) {
            skipGroup();
            return true;
        }
        // The note's text is not shown but kept after its mark.
        const QByteArrayView rtf = keepGroup();
        if (!rtf.isEmpty())
            m_builder.keepAfterLast(rtf);
        return true;
    }
    case Note::Mark:
        return false;
    default:
        break;
    }
    if (g.dest == Dest::Text && m_notes.readSetting(keyword, param()))
        m_builder.keepForDocument(lastWord());
    return true;
}

// Fields: the group, its instruction with the link it makes, its result.
void Reading::fieldWord(const Keyword &keyword)
{
    GroupState &g = top();
    using Words::Field;
    switch (Field(keyword.code)) {
    case Field::Field:
        // Only as its group's first word; elsewhere it means nothing.
        if (m_wordStartsGroup) {
            g.kind = GroupKind::Field;
            g.afterWord = m_tokens.offset();
        }
        return;
    case Field::Instruction:
        fieldInstruction();
        return;
    case Field::Result:
        if (m_stack.size() >= 2) {
            GroupState &field = m_stack[m_stack.size() - 2];
            if (field.kind == GroupKind::Field && field.field >= 0) {
                field.sawResult = true;
                g.chr.field = g.chars.main.field = field.field;
            }
        }
        return;
    }
}

void Reading::fieldInstruction()
{
    const qsizetype instructionStart = top().start;
    const QByteArrayView rtf = keepGroup();
    GroupState &field = top();
    if (field.kind != GroupKind::Field || field.afterWord < 0 || rtf.isEmpty())
        return;
    field.field = RtfFields::readInstruction(
        m_tokens.span(field.afterWord, std::max(field.afterWord, instructionStart)), rtf, m_builder);
}

// The list tables, a list item's marker as text, the old numbering, and a
// paragraph's list.
void Reading::listWord(const Keyword &keyword)
{
    const auto word = Words::List(keyword.code);
    if (RtfLists::isMarkerText(word)) {
        top().listText = m_builder.listTextStarts(top().chr, top().align);
        return;
    }
    const int value = param();
    // The group read is closed: the word sets the format of the one around it.
    const QByteArrayView group = RtfLists::readsGroup(word) ? keepGroup() : QByteArrayView();
    if (m_builder.lists().read(word, value, group, &top().para))
        paragraphChanged();
}

// The paragraph's mark, its borders, and its format.
void Reading::paragraphWord(const Keyword &keyword, BorderScope borderScope)
{
    GroupState &g = top();
    if (keyword.is(Words::Para::Mark)) {
        m_builder.paragraph(g.chr, g.align);
    } else if (keyword.is(Words::Para::Border)) {
        startBorder(&g.para.words, BorderScope::Paragraph);
        paragraphChanged();
    } else if (keyword.is(Words::Para::BorderWord)) {
        borderWord(keyword, borderScope);
    } else if (RtfParagraphFormat::read(keyword, m_tokens.hasParam(), param(), &g.para, &g.align)) {
        paragraphChanged();
    }
}

// A word of the border the word before it started: the paragraph's, the
// characters', or the table row's or cell's being defined.
void Reading::borderWord(const Keyword &keyword, BorderScope borderScope)
{
    GroupState &g = top();
    m_borderScope = borderScope;
    switch (borderScope) {
    case BorderScope::Paragraph:
        extendBorder(keyword, &g.para.words);
        paragraphChanged();
        return;
    case BorderScope::Characters:
        extendBorder(keyword, &g.chars.main.words);
        g.chr.words = g.chars.main.words;
        return;
    default:
        m_builder.tables().borderWord(lastWord());
        return;
    }
}

// Table rows and cells: their definitions, their ends and the paragraph's
// depth in them.
void Reading::tableWord(const Keyword &keyword)
{
    GroupState &g = top();
    if (m_builder.tables().read(Words::Table(keyword.code), param(), &g.tableProps, &g.para, &m_builder,
                                g.chr, g.align))
        paragraphChanged();
}

void Reading::fontTableWord(const Keyword &keyword)
{
    if (keyword.is(Words::Char::Font)) {
        m_fonts.startFont(param(), m_tokens, top().start);
    } else if (keyword.is(Read::Charset)) {
        m_fonts.setCharset(param());
    } else if (keyword.is(Read::Unicode)) {
        m_fonts.unicodeCharacter(param());
        m_ucSkip = top().uc;
    } else if (keyword.is(Read::CodePage)) {
        m_fonts.setCodePage(param());
    }
}

// The characters' format, and two words of it that the reader itself takes:
// hidden text, which it does not keep, and the characters' border.
void Reading::characterWord(const Keyword &keyword)
{
    GroupState &g = top();
    if (keyword.is(Words::Char::Hidden)) {
        if (on())
            m_builder.lost(QStringLiteral("skrytý text"));
    } else if (keyword.is(Words::Char::Border)) {
        startBorder(&g.chars.main.words, BorderScope::Characters);
        g.chr.words = g.chars.main.words;
        m_builder.formatMayChange();
    } else {
        g.chars.read(keyword, m_tokens.hasParam(), param());
        g.chr = g.chars.shown();
    }
}

} // namespace RtfReading

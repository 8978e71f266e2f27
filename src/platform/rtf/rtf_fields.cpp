/*
 * Carries a field or object from file to text and back. On reading, the RTF in front of the result
 * goes to the builder with the link found in it, and toQt marks the result's characters with that
 * RTF and a number. On writing, Writing::enter turns each change of key into the end of one group
 * and the start of another. It has to see the formats in text order, and close has to follow the
 * last one, or the group's braces stay open.
 */
#include "platform/rtf/rtf_fields.h"

#include "platform/rtf/rtf_characters.h"
#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

namespace RtfFields {

QString linkOf(QByteArrayView instruction)
{
    // The instruction's words: HYPERLINK "address" makes a link.
    QString href;
    const QByteArray text = instruction.toByteArray();
    const qsizetype at = text.indexOf("HYPERLINK");
    if (at >= 0) {
        // With an opening quote but no closing one, close is -1, so the unquoted branch is taken,
        // as it is with no quotes.
        const qsizetype open = text.indexOf('"', at);
        const qsizetype close = open >= 0 ? text.indexOf('"', open + 1) : -1;
        if (close > open)
            href = QString::fromLatin1(text.mid(open + 1, close - open - 1)).remove(QLatin1Char('\\'));
        else
            href = QString::fromLatin1(text.mid(at + 9).trimmed()).section(QLatin1Char(' '), 0, 0);
        // The unquoted branch cuts at a space, not at the group's end: "{\*\fldinst HYPERLINK
        // a.html}" gives "a.html}", which loses its brace here.
        href.remove(QLatin1Char('}'));
    }
    return href;
}

QByteArray ownWords(std::string_view rtf)
{
    using Token = RtfTokenizer::Token;
    QByteArray words;
    RtfTokenizer tokens(QByteArrayView(rtf.data(), qsizetype(rtf.size())));
    for (Token t = tokens.next(); t != Token::End; t = tokens.next()) {
        if (t == Token::Text && tokens.text().find_first_not_of(' ') == std::string_view::npos)
            continue;
        QByteArrayView word(tokens.tokenStart(), tokens.position() - tokens.tokenStart());
        // A backslash before a line end is a paragraph mark, no word; a word
        // the reader knows has been read already and would be read twice.
        if (t != Token::Word || !RtfCharacters::isLetter(word.at(1))
            || RtfKeywords::lookup(tokens.word()).kind != RtfKeywords::Kind::Unknown)
            return {};
        // The space was just the word's delimiter, and the next word's backslash or the
        // instruction's brace delimits as well: "\flddirty \fldlock " becomes "\flddirty\fldlock".
        if (word.endsWith(' '))
            word.chop(1);
        words.append(word);
    }
    return words;
}

int readInstruction(std::string_view beforeInstruction, QByteArrayView instruction,
                    RtfDocumentBuilder &builder)
{
    // The field's own words before the instruction (\flddirty, \fldlock)
    // go with it, without the spaces between them; anything else there is
    // not kept twice.
    QByteArray rtf = instruction.toByteArray();
    rtf.prepend(ownWords(beforeInstruction));
    return builder.addField(rtf, linkOf(instruction), {});
}

void toQt(const Field &field, int id, QTextCharFormat *format)
{
    RtfModel::set(*format, RtfModel::FieldId, id);
    // One of the two properties is set, and open tells an object from a field by which one it
    // finds.
    if (!field.objectRtf.isEmpty())
        RtfModel::set(*format, RtfModel::ObjectRtf, field.objectRtf);
    else
        RtfModel::set(*format, RtfModel::FieldInstruction, field.fieldRtf);
    if (!field.href.isEmpty()) {
        format->setAnchor(true);
        format->setAnchorHref(field.href);
    }
}

QString key(const QTextCharFormat &format)
{
    // The number comes first, so two neighbouring fields with the same link stay two. Links
    // without a number are compared by address and run together when equal. The prefixes keep
    // field 7 apart from a link to "7".
    if (RtfModel::has(format, RtfModel::FieldId))
        return QStringLiteral("field ") + QString::number(RtfModel::get(format, RtfModel::FieldId));
    if (format.isAnchor() && !format.anchorHref().isEmpty())
        return QStringLiteral("link ") + format.anchorHref();
    return QString();
}

QByteArray open(const QTextCharFormat &format, const QByteArray &escapedHref)
{
    QByteArray out;
    const QByteArray object = RtfModel::get(format, RtfModel::ObjectRtf);
    if (!object.isEmpty()) {
        out.append("{\\object");
        // Its words go on after a delimiter where they would lengthen \object.
        if (object.front() != '\\' && object.front() != '{' && object.front() != '}')
            out.append(' ');
        out.append(object);
        out.append("{\\result ");
        return out;
    }
    // As with an object, two groups are left open here, the field's and its result's, which is
    // what the two braces of kClose end.
    out.append("{\\field");
    const QByteArray instruction = RtfModel::get(format, RtfModel::FieldInstruction);
    if (!instruction.isEmpty()) {
        out.append(instruction);
    } else {
        out.append("{\\*\\fldinst HYPERLINK \"");
        out.append(escapedHref);
        out.append("\"}");
    }
    out.append("{\\fldrslt ");
    return out;
}

void Writing::enter(const QTextCharFormat &format, Escape escape, RtfCharacterFormat::Writing *characters,
                    QByteArray *out)
{
    const QString key = RtfFields::key(format);
    if (key == m_key)
        return;
    // Closing comes before current() is read: it restores the format from before the old field,
    // and that is the one to save for the new field, not the one used inside the old result.
    close(characters, out);
    if (key.isEmpty())
        return;
    m_before = characters->current();
    out->append(open(format, escape(format.anchorHref())));
    m_key = key;
}

void Writing::close(RtfCharacterFormat::Writing *characters, QByteArray *out)
{
    if (m_key.isEmpty())
        return;
    out->append(kClose);
    // A reader of the RTF drops the group's formatting at its brace, so the writer's idea of the
    // current format has to go back too, or later changes would be left out.
    characters->restore(m_before);
    m_key.clear();
}

} // namespace RtfFields

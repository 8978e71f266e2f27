#pragma once

#include "platform/rtf/rtf_character_format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextCharFormat>

#include <string_view>

class RtfDocumentBuilder;

// Fields and objects, both ways. A field ({\field{\*\fldinst ...}{\fldrslt
// ...}}) shows its result; its instruction is kept with the result's
// characters, and a HYPERLINK instruction makes them a link. An object
// ({\object ...{\result ...}}) shows its result and keeps its data the same
// way. Written back, the result is wrapped in the field or object again; a
// link from elsewhere becomes a HYPERLINK field. Used by the reader, the
// document builder and the writer.
namespace RtfFields {

// One field or object of a file, as the reader finds it.
struct Field {
    QByteArray fieldRtf;  // the field's RTF before its result
    QString href;         // the link it makes
    QByteArray objectRtf; // an object's RTF before its result
};

// The link a field's instruction, "{\*\fldinst ...}", makes; empty for none.
QString linkOf(QByteArrayView instruction);
// A field's own words before its instruction (\flddirty, \fldlock), without
// the spaces between them; empty when anything else stands there, such as
// text, which is shown and not kept, or a word the reader knows (\cell,
// \b), which it has read.
QByteArray ownWords(std::string_view rtf);

// A field's instruction as the reader meets it, "{\*\fldinst ...}", with
// the RTF between the field's first word and it: the field, which the
// builder numbers for the characters of its result.
int readInstruction(std::string_view beforeInstruction, QByteArrayView instruction,
                    RtfDocumentBuilder &builder);

// The result's characters' part of Qt's format; id tells one field's
// characters from another's.
void toQt(const Field &field, int id, QTextCharFormat *format);

// What makes the characters of a format one field's or one link's, the same
// for all of them; empty for characters of none.
QString key(const QTextCharFormat &format);
// The RTF that opens the field or object of a result's format, up to its
// result; escapedHref is the link as the writer escapes text.
QByteArray open(const QTextCharFormat &format, const QByteArray &escapedHref);
// What closes it after the result.
constexpr const char *kClose = "}}";

// The fields as the writer writes them around their results: the field
// whose result is being written, and the format in effect before it, which
// the end of its group restores.
class Writing {
public:
    // How the writer escapes text, for a link's address.
    using Escape = QByteArray (*)(const QString &text);

    // Before characters of format: closes the field being written where they
    // are not of its result, and opens the field they are the result of.
    void enter(const QTextCharFormat &format, Escape escape, RtfCharacterFormat::Writing *characters,
               QByteArray *out);
    // Closes the field being written, if one is.
    void close(RtfCharacterFormat::Writing *characters, QByteArray *out);

private:
    QString m_key;
    RtfCharacterFormat::Run m_before;
};

} // namespace RtfFields

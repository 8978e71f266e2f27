#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QTextDocument;

// Writes a text document as RTF that word processors open with the same text,
// colours, sizes, fonts and bold, italic, underline and strike-through:
// windows-1250 with every character outside ASCII also given as Unicode.
// Text without a colour of its own is written in the automatic colour.
// Used by the text area's SaveFile and by the rtf-tool.
class RtfWriter {
public:
    bool write(QIODevice *device, const QTextDocument *document);
    QString errorString() const { return m_errorString; }

    // Text as it stands in a group of plain text: braces and backslashes
    // escaped, characters beyond ASCII as \u with a question mark for
    // readers without Unicode, control characters left out.
    static QByteArray escaped(const QString &text);

private:
    QString m_errorString;
};

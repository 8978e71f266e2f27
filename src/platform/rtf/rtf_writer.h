#pragma once

#include <QByteArray>
#include <QString>

class QFont;
class QIODevice;
class QTextCharFormat;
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

    // The size in points that the text is shown in, and so written: a size in
    // points, in pixels (pasted from a web page, 96 to the inch) or the base
    // font's, scaled by an HTML size step (<big>, <font size=6>) as the text
    // layout does.
    static double shownPointSize(const QTextCharFormat &format, const QFont &base);
    // Text as it stands in a group of plain text: braces and backslashes
    // escaped, characters beyond ASCII as \u with a question mark for
    // readers without Unicode, control characters left out.
    static QByteArray escaped(const QString &text);

private:
    QString m_errorString;
};

#pragma once

#include <QString>

class QIODevice;
class QTextDocument;

// Reads an RTF file into a text document: the text with its character formats
// (font family, size, bold, italic, underline, strike-through, colours,
// super- and subscript) and the paragraphs' alignment. Everything the program
// does not show (pictures, style sheets, headers, document information, ...)
// is skipped. The reader never fails on damaged content: it keeps what it could
// read. It fails only when the device cannot be read or does not hold RTF.
// Used by the text area's LoadFile and by the rtf-tool.
class RtfReader {
public:
    // Appends the file's content to the document, which should be empty.
    // Characters without a colour in the file get no foreground property.
    bool read(QIODevice *device, QTextDocument *document);
    // Reads RTF held in memory.
    bool read(const QByteArray &data, QTextDocument *document);
    QString errorString() const { return m_errorString; }

private:
    QString m_errorString;
};

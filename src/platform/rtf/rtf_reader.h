#pragma once

#include <QString>

class QIODevice;
class QTextDocument;

// Reads an RTF file into a text document: the text with its character and
// paragraph formats, lists, tables, pictures, fields and note marks. What the
// program does not show but can write back (style sheets, headers, page
// settings, the notes' text, words it does not know) is kept with the
// document as the file's RTF; what it can neither show nor keep is named in
// the document's list of lost parts. The reader never fails on damaged
// content: it keeps what it could read. It fails only when the device cannot
// be read or does not hold RTF. Used by the text area's LoadFile and by the
// rtf-tool.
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

#pragma once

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

private:
    QString m_errorString;
};

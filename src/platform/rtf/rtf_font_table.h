#pragma once

#include <QByteArray>
#include <QString>

class RtfDecoder;
class RtfDocumentBuilder;

// The file's font table as the reader reads it: each font's number, name,
// character set and code page. A font's definition ends with its ';', its
// group or the next font's \f; then the builder learns its family and the
// decoder the code page its text is in.
class RtfFontTable {
public:
    RtfFontTable(RtfDecoder &decoder, RtfDocumentBuilder &builder)
        : m_decoder(decoder)
        , m_builder(builder)
    {
    }

    // \fN: the definition of font N starts, and the one before it ends.
    void startFont(int index);
    // The number of the font being defined, -1 for none.
    int font() const { return m_index; }
    void setCharset(int charset) { m_charset = charset; }
    void setCodePage(int codePage) { m_codePage = codePage; }
    // A character of the name given as \uN.
    void unicodeCharacter(int unit);
    // A byte of the name in the font's code page; ';' ends the definition.
    void byte(unsigned char byte);
    // The definition ends.
    void finishFont();

private:
    int codePage() const;
    QString decodeName();

    RtfDecoder &m_decoder;
    RtfDocumentBuilder &m_builder;
    int m_index = -1;
    int m_charset = -1;
    int m_codePage = 0;
    QByteArray m_name;
    QString m_nameText;
};

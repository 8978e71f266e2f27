#pragma once

#include "platform/rtf/rtf_keywords.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <string_view>

class RtfDecoder;
class RtfDocumentBuilder;
class RtfTokenizer;

// The file's font table as the reader reads it: each font's number, name,
// character set and code page. A font's definition ends with its ';', its
// group or the next font's \f; then the builder learns its family and the
// decoder the code page its text is in. A font's own group, opened by its
// \f, is kept as the file has it, for writing back.
class RtfFontTable {
public:
    RtfFontTable(RtfDecoder &decoder, RtfDocumentBuilder &builder)
        : m_decoder(decoder)
        , m_builder(builder)
    {
    }

    // \fN: the definition of font N starts, and the one before it ends;
    // groupStart is where the brace of the group the word stands in is.
    void startFont(int index, const RtfTokenizer &tokens, qsizetype groupStart);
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
    // A group closes: the font's own group goes to the builder with its RTF
    // when it stayed the font table's, not when a word in it turned it into
    // another destination.
    void groupCloses(const RtfTokenizer &tokens, bool fontTable);
    // The groups deeper than depth were skipped to their ends: a font's own
    // among them is not kept.
    void groupsSkipped(int depth)
    {
        if (m_groupDepth > depth)
            m_groupDepth = -1;
    }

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
    // The font's own group: its depth, -1 for none, its start and its font.
    int m_groupDepth = -1;
    qsizetype m_groupStart = 0;
    int m_groupIndex = -1;
};

// The file's colour table as the reader reads it: an entry's \red, \green
// and \blue, ended by its ';'. An entry without them is the automatic colour.
class RtfColorTable {
public:
    // The table starts.
    void start() { m_hasPart = false; }
    void word(const RtfKeywords::Keyword &keyword, int param);
    // Text of the table, whose ';' end entries.
    void text(std::string_view bytes, RtfDocumentBuilder &builder);

private:
    bool m_hasPart = false;
    int m_red = 0, m_green = 0, m_blue = 0;
};

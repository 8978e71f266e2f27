#pragma once

#include <QByteArrayView>

#include <string_view>

// Cuts RTF into tokens: group braces, control words with their parameters,
// control symbols, \'hh bytes, spans of plain text and \bin payloads, and
// skips a whole group fast when the reader has no use for it. The limits on
// what a file can ask for live here, where the bytes enter, and every part of
// the RTF code takes them from here (see the list below). Used by the
// RtfReader and by every part that reads a kept group's RTF again.
class RtfTokenizer {
public:
    enum class Token {
        End,        // the data is used up
        OpenGroup,  // {: groupDepth()
        CloseGroup, // }: groupDepth()
        Word,       // \word or \word-123: word(), hasParam(), param()
        Symbol,     // \ and one character that is no letter: symbol()
        Byte,       // \'hh: byte(); an \' without two hex digits is a Symbol
        Text,       // plain bytes up to the next \ { } or line break: text()
        Binary,     // \binN and its N bytes, text() the payload
    };

    // What a file can ask for.
    // Groups nested deeper get no level of their own: the reader reads their
    // text in the format of the deepest level.
    static constexpr int kMaxDepth = 400;
    // A control word with more letters is no word the reader knows; a
    // parameter is clamped to an int.
    static constexpr int kMaxWordLength = 32;
    // Colour table entries; further ones are dropped.
    static constexpr int kMaxColors = 65536;
    // Distinct font families in the formats: text in further fonts takes the
    // document's own.
    static constexpr int kMaxFontFamilies = 4096;
    // Entries of the font table, the list table and the list override table.
    static constexpr int kMaxTableEntries = 4096;
    // A length or indent in twips (22 inches) either way; a cell edge up to
    // four times that.
    static constexpr int kMaxTwips = 31680;
    // Font sizes in half points: 1 to 1638 points.
    static constexpr int kMinHalfPoints = 2;
    static constexpr int kMaxHalfPoints = 3276;
    // Fallback characters after a \u (\uc), and the first note numbers.
    static constexpr int kMaxFallback = 1000;
    static constexpr int kMaxNoteNumber = 1 << 20;
    // Tab stops of a paragraph; letters of a font's name.
    static constexpr int kMaxTabStops = 64;
    static constexpr int kMaxFontNameLength = 256;
    // Kept words: one border's entry, all entries of one format, the words of
    // one table row or cell.
    static constexpr int kMaxBorderEntry = 256;
    static constexpr int kMaxKeptWords = 2048;
    static constexpr int kMaxRowWords = 4096;
    // Tables: nesting, rows of one table and cells of one row.
    static constexpr int kMaxTableDepth = 16;
    static constexpr int kMaxTableRows = 100000;
    static constexpr int kMaxTableColumns = 64;
    // A picture's data is decoded up to this size (it is kept beyond it), and
    // into no image that needs more memory than kMaxImageBytes.
    static constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;
    static constexpr qint64 kMaxImageBytes = 256LL * 1024 * 1024;

    explicit RtfTokenizer(QByteArrayView data);

    Token next();
    // Skips the rest of the innermost open group, its subgroups and its
    // closing brace.
    void skipGroup();
    // Whether the last skipped group ended with its brace, not with the file.
    bool groupClosed() const { return m_groupClosed; }
    // Where the last token starts in the data, and where reading goes on: the
    // RTF between two such places is kept as it is for writing back.
    const char *tokenStart() const { return m_tokenStart; }
    const char *position() const { return m_p; }
    qsizetype tokenOffset() const { return m_tokenStart - m_begin; }
    // How far the data has been read, and what is left of it.
    qsizetype offset() const { return m_p - m_begin; }
    std::string_view rest() const { return std::string_view(m_p, m_end - m_p); }
    std::string_view span(qsizetype from, qsizetype to) const
    {
        return std::string_view(m_begin + from, to - from);
    }
    // Groups open now.
    int depth() const { return m_depth; }
    // The depth of the group that the last brace opened or closed; 1 for the
    // outermost group.
    int groupDepth() const { return m_groupDepth; }
    static bool tooDeep(int depth) { return depth > kMaxDepth; }

    // The last token's content.
    std::string_view word() const { return m_word; }
    bool hasParam() const { return m_hasParam; }
    int param() const { return m_param; }
    char symbol() const { return m_symbol; }
    unsigned char byte() const { return m_byte; }
    std::string_view text() const { return m_text; }

private:
    void readWord();
    void skipBinary();

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    const char *m_tokenStart = nullptr;
    bool m_groupClosed = false;
    int m_depth = 0;
    int m_groupDepth = 0;

    std::string_view m_word;
    bool m_hasParam = false;
    int m_param = 0;
    char m_symbol = 0;
    unsigned char m_byte = 0;
    std::string_view m_text;
};

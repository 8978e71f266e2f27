#pragma once

#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

#include <cstdint>
#include <string_view>
#include <vector>

class QTextDocument;

// The character format in effect, as the file states it.
struct RtfCharState {
    enum Underline : std::uint8_t { NoLine, SingleLine, DotLine, DashLine, WaveLine };
    enum VPos : std::uint8_t { Baseline, Superscript, Subscript };
    static constexpr int kDefaultHalfPoints = 24;

    int font = -1; // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    int fg = -1; // colour table index, -1: auto
    int bg = -1;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    std::uint8_t underline = NoLine;
    std::uint8_t vpos = Baseline;

    bool operator==(const RtfCharState &) const = default;
};

// Builds the document the reader reads: collects text in runs of one format
// and inserts each run with one QTextCursor call, starts paragraphs lazily so
// that a last paragraph mark leaves no empty paragraph behind, turns table
// cells into tab-separated text, and makes each distinct format once. It owns
// the font families and colours the formats refer to. The text it is given is
// UTF-16; it pairs surrogates and drops what a document must not hold. All
// inserts happen in one edit block, from begin() to end().
class RtfDocumentBuilder {
public:
    explicit RtfDocumentBuilder(QTextDocument *document);

    void begin();
    // Ends the last paragraph and closes the edit block.
    void end(const RtfCharState &format, Qt::Alignment align);

    void setDefaultFont(int index) { m_defaultFont = index; }
    void defineFont(int index, const QString &family) { m_families.insert(index, family); }
    // Colour table entries in order; an invalid colour is the automatic one.
    // Entries beyond the tokenizer's limit are dropped.
    void addColor(const QColor &color)
    {
        if (m_colors.size() < size_t(RtfTokenizer::kMaxColors))
            m_colors.push_back(color);
    }

    // The format may change before the next text: the run is checked again.
    void formatMayChange() { m_runCurrent = false; }

    // One UTF-16 unit of text in the given format.
    void appendUnit(char16_t c, const RtfCharState &format, Qt::Alignment align)
    {
        if (m_runCurrent && !m_pendingHigh && plain(c))
            m_run.append(QChar(c));
        else
            appendUnitSlowly(c, format, align);
    }
    // Bytes of a single-byte code page through its table, which has 0 for
    // every byte that shows nothing.
    void appendBytes(std::string_view bytes, const RtfCodePage::ByteTable &table, const RtfCharState &format,
                     Qt::Alignment align);

    // The RTF of a footnote or endnote, {\footnote ...}, whose mark was
    // just shown. The note's text is not shown; this is where it would join
    // the document to be kept.
    void note([[maybe_unused]] std::string_view rtf) {}

    // A paragraph mark with the paragraph's alignment and format.
    void paragraph(const RtfCharState &format, Qt::Alignment align);
    // Ends the paragraph unless it is empty: text of its own, such as a text
    // box's, starts and ends on a paragraph of its own.
    void separateParagraph(const RtfCharState &format, Qt::Alignment align)
    {
        if (!m_pendingParagraph && (!m_run.isEmpty() || !m_blockEmpty))
            paragraph(format, align);
    }
    // The end of a table cell: a tab before the next cell's text.
    void cellEnd(const RtfCharState &format, Qt::Alignment align);

    // Whether the first half of a surrogate pair waits for its second.
    bool hasPendingSurrogate() const { return m_pendingHigh != 0; }
    // Whether a character may go straight into the run.
    static bool plain(char16_t c);

private:
    void appendUnitSlowly(char16_t c, const RtfCharState &format, Qt::Alignment align);
    void beginText(const RtfCharState &format, Qt::Alignment align);
    void flushRun();
    void materializeParagraph(const RtfCharState &format, Qt::Alignment align);
    QTextCharFormat qtFormat(const RtfCharState &c);
    // The one family list that all formats in this family share; null beyond
    // the limit of distinct families.
    const QStringList *familyList(const QString &family);

    QTextCursor m_cursor;
    QString m_defaultFamily;
    int m_defaultFont = 0;
    QHash<int, QString> m_families;
    QHash<QString, QStringList> m_familyLists;
    std::vector<QColor> m_colors;
    QHash<RtfCharState, QTextCharFormat> m_formats;

    // The run being collected; its capacity is kept from run to run.
    QString m_run;
    // Whether the run is open in the current format, so that text can go
    // straight into it.
    bool m_runCurrent = false;
    RtfCharState m_runFormat;
    char16_t m_pendingHigh = 0;
    bool m_pendingParagraph = false;
    bool m_pendingTab = false;
    Qt::Alignment m_blockAlign = Qt::AlignLeft;
    Qt::Alignment m_alignAtLastText = Qt::AlignLeft;
    bool m_blockEmpty = true;
    bool m_blockHasCharFormat = false;
    RtfCharState m_blockChar;
};

size_t qHash(const RtfCharState &c, size_t seed = 0);

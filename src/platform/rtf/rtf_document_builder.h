#pragma once

#include "platform/rtf/rtf_breaks.h"
#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_fields.h"
#include "platform/rtf/rtf_lists.h"
#include "platform/rtf/rtf_paragraph_format.h"
#include "platform/rtf/rtf_tables.h"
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

// Builds the document the reader reads: collects text in runs of one format
// and inserts each run with one QTextCursor call, starts paragraphs lazily so
// that a last paragraph mark leaves no empty paragraph behind, puts table
// cells into QTextTables (RtfTables) and list paragraphs into QTextLists
// (RtfLists), places the file's kept RTF with the text it belongs to, and
// makes each distinct format once. It owns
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
    // Whether the run is open in the format of the text that comes, so that a
    // plain character can go straight into it.
    bool runOpen() const { return m_runCurrent && !m_pendingHigh; }
    // A character for which plain() holds into the open run.
    void appendPlain(char16_t c) { m_run.append(QChar(c)); }
    // Bytes of a single-byte code page through its table, which has 0 for
    // every byte that shows nothing.
    void appendBytes(std::string_view bytes, const RtfCodePage::ByteTable &table, const RtfCharState &format,
                     Qt::Alignment align);

    // A paragraph mark with the paragraph's alignment and format.
    void paragraph(const RtfCharState &format, Qt::Alignment align);
    // Ends the paragraph unless it is empty: text of its own, such as a text
    // box's, starts and ends on a paragraph of its own.
    void separateParagraph(const RtfCharState &format, Qt::Alignment align)
    {
        if (!m_pendingParagraph && (!m_run.isEmpty() || !m_blockEmpty))
            paragraph(format, align);
    }
    // A page break (\page) outside a table: it ends the paragraph, and the
    // paragraph after it starts on a new page. Right after a paragraph mark it
    // makes no empty paragraph; a second one in a row does.
    void pageBreak(const RtfCharState &format, Qt::Alignment align);
    // A section break (\sect) outside a table: it ends the paragraph as a page
    // break does, and the paragraph after it starts the section whose settings
    // come until then (keepForSection).
    void sectionBreak(const RtfCharState &format, Qt::Alignment align);
    // Whether a section has begun whose first paragraph has not: the
    // settings read now are that section's.
    bool sectionOpen() const { return m_pendingBreak.section; }
    // A setting of the section that has begun, as the file has it.
    void keepForSection(QByteArrayView rtf);
    // The end of a table cell at a nesting depth; outside any table (a file
    // without \intbl) a tab before the next cell's text.
    void cellEnd(const RtfCharState &format, Qt::Alignment align, int depth);
    // The end of a table row; outside any table a paragraph mark.
    void rowEnd(const RtfCharState &format, Qt::Alignment align, int depth);

    // The format of the paragraph being read beyond its alignment.
    void setParagraph(const RtfParaState &paragraph) { m_para = paragraph; }
    RtfTables &tables() { return m_tables; }
    RtfLists &lists() { return m_lists; }

    // A picture: its RTF as in the file, shown as RtfPicture decodes it.
    void appendPicture(const QByteArray &rtf, QByteArrayView pict, const RtfCharState &format,
                       Qt::Alignment align);
    // RTF that belongs to the picture just appended (Word's \nonshppict
    // beside its \shppict); false when the last thing was no picture.
    bool extendPicture(QByteArrayView rtf);
    // Kept RTF at this place in the text: it goes with the next character,
    // or with the paragraph's last when the paragraph ends first.
    void keep(QByteArrayView rtf);
    // Kept RTF that belongs to the character just read (a note to its mark);
    // before the next one when the paragraph has none yet.
    void keepAfterLast(QByteArrayView rtf);
    // Kept RTF of the whole document, in the file's order.
    void keepForDocument(QByteArrayView rtf);
    // A field or object whose result follows: the RTF before its result, and
    // the link it makes. Returns the index for RtfCharState::field.
    int addField(const QByteArray &fieldRtf, const QString &href, const QByteArray &objectRtf);
    // A marker the file gives as text (\listtext, \pntext) at a paragraph's
    // start: dropped when the paragraph turns out to be in a list that shows
    // its own. False where it is no marker: text came before it, or a marker.
    bool listTextStarts(const RtfCharState &format, Qt::Alignment align);
    void listTextEnds();
    bool inListText() const { return m_listTextStart >= 0 && m_listTextEnd < 0; }
    // Whether anything of the text has come: kept RTF before that belongs to
    // the document as a whole.
    bool hasContent() const
    {
        return m_cursor.position() > 0 || !m_run.isEmpty() || m_pendingParagraph || !m_pendingKept.isEmpty()
               || !m_blockEmpty;
    }
    // Something of the file that the document does not keep, in Czech words.
    void lost(const QString &what);
    // The file's font entries and their numbers, for writing kept RTF back.
    void keepFont(int index, const QString &family, int charset);
    // The RTF of the font's own group in the file, for the entry keepFont made last.
    void keepFontRtf(int index, QByteArrayView rtf);

    // Whether the first half of a surrogate pair waits for its second.
    bool hasPendingSurrogate() const { return m_pendingHigh != 0; }
    // A first half that waits is replaced, in the format given.
    void endSurrogate(const RtfCharState &format, Qt::Alignment align);
    // Whether a character may go straight into the run.
    static bool plain(char16_t c);

private:
    void ensureParagraph(const RtfCharState &format, Qt::Alignment align);
    QTextBlockFormat blockFormatWithBreak(Qt::Alignment align);
    void markParagraph(const RtfCharState &format, Qt::Alignment align);
    QTextBlockFormat blockFormat(Qt::Alignment align);
    void finishParagraph();
    void attachPendingKept();
    void appendUnitSlowly(char16_t c, const RtfCharState &format, Qt::Alignment align);
    void beginText(const RtfCharState &format, Qt::Alignment align);
    void flushRun();
    void keepApart(QTextCharFormat *format, int position) const;
    // Whether a character in the format would be written with the one before
    // it as one: in the same format the two join; in another that keeps the
    // same RTF before it, the writer writes that once for both, as typing
    // after a character continues its format.
    static bool joins(const QTextCharFormat &previous, const QTextCharFormat &format);
    static void toggleApart(QTextCharFormat *format);
    QByteArray keptIn(int from, int to) const;
    void keepAt(int position, const QByteArray &kept);
    void keepInEmptyParagraph(const QByteArray &kept);
    void materializeParagraph(const RtfCharState &format, Qt::Alignment align);
    const QTextCharFormat &qtFormat(const RtfCharState &c);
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

    RtfParaState m_para;
    RtfParaState m_blockPara;
    // The block format made last, for the paragraphs after it.
    QTextBlockFormat m_cachedBlock;
    Qt::Alignment m_cachedBlockAlign = Qt::AlignLeft;
    RtfParaState m_cachedBlockPara;
    bool m_cachedBlockListed = false;
    bool m_cachedBlockValid = false;
    RtfBreaks::Break m_pendingBreak; // for the next paragraph
    RtfBreaks::Break m_blockBreak;   // of the paragraph being read
    RtfTables m_tables;
    RtfLists m_lists;
    std::vector<RtfFields::Field> m_fields;
    QByteArray m_pendingKept; // goes with the next character
    bool m_keptRun = false;   // the run is the one character kept RTF goes with
    bool m_markKept = false;  // the last paragraph mark took kept RTF
    int m_lastPicture = -1;   // the position of the picture just appended
    int m_pictures = 0;
    int m_listTextStart = -1, m_listTextEnd = -1; // the marker text of this paragraph
    QByteArray m_documentRtf;
    QStringList m_fonts; // "number\nfamily\nentry"
    QStringList m_lost;
};

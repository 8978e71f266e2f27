/*
 * Writes a QTextDocument as RTF in two passes. The font, colour and list tables stand before the
 * text that refers to them by number, so collect() first visits every paragraph and fragment to
 * give out the numbers, and only then do header() and frame() produce output. frame(), item(),
 * block() and table() follow the document's nesting, with RtfTables calling back into the writer
 * for the content of cells. All output gathers in m_out, which flush() hands to the device; after
 * a failed write m_failed stops the walk.
 */
#include "platform/rtf/rtf_writer.h"

#include "platform/rtf/rtf_breaks.h"
#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_fields.h"
#include "platform/rtf/rtf_kept_places.h"
#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_lists.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_notes.h"
#include "platform/rtf/rtf_paragraph_format.h"
#include "platform/rtf/rtf_picture.h"
#include "platform/rtf/rtf_tables.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

using RtfCharacterFormat::Run;
using RtfCharacterFormat::VerticalPosition;
using RtfParagraphFormat::Para;

// The size from which flush() writes without being forced. It is checked at the ends of paragraphs
// and rows, so the buffer can grow beyond it.
constexpr qsizetype kChunk = 64 * 1024;

// What a reader without Unicode shows for a character outside windows-1250: a
// question mark, as an escape, since some readers skip the character after a
// literal fallback.
constexpr const char *kFallback = "\\'3f";

// One writing of one document: a first pass collects the fonts, colours and
// lists for the tables, a second writes the document's frames, tables and
// paragraphs, in chunks to the device.
class Writer : private RtfCharacterFormat::Tables, private RtfTables::Output {
public:
    // m_characters is given the default font and this writer as its source of font and colour
    // numbers, so m_defaultFont has to stay declared before it.
    Writer(QIODevice *device, const QTextDocument *document)
        : m_device(device)
        , m_document(document)
        , m_defaultFont(defaultFontOf(document))
        , m_characters(this, m_defaultFont)
    {
    }

    bool run(QString *error);

private:
    void keptTables();
    void collect();
    static QFont defaultFontOf(const QTextDocument *document);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &colour);
    int font(const QString &family) override { return fontIndex(family); }
    int colour(const QColor &colour) override { return colorIndex(colour); }
    const Run &runFor(int formatIndex, const QTextCharFormat &format)
    {
        return m_characters.runFor(formatIndex, format);
    }
    void header();
    void frame(const QTextFrame *frame, int depth);
    void item(QTextFrame::iterator it, int depth, const char *end) override;
    void table(const QTextTable *table, int depth);
    // What a table's writing takes of the writer.
    QByteArray &rtf() override { return m_out; }
    void emptyParagraph(int depth, const char *end) override;
    void paragraphFormatReset() override { m_paragraphs.forget(); }
    // Flushing after each row keeps a long table from piling up in memory; failed() lets the
    // table's writing see that a flush went wrong.
    void rowWritten() override { flush(false); }
    bool failed() const override { return m_failed; }
    void block(const QTextBlock &block, int depth, const char *end);
    Para paraFor(const QTextBlock &block, int depth);
    void switchPara(const Para &para) { m_paragraphs.switchTo(para, &m_out); }
    void listText(const QTextBlock &block);
    void fragment(const QTextFragment &fragment);
    void closeField() { m_fields.close(&m_characters, &m_out); }
    void switchTo(const Run &run) { m_characters.switchTo(run, m_deff, &m_out); }
    void text(const QString &text);
    void number(int value);
    void word(const char *name, int value) { put(name), number(value); }
    void put(const char *s) { m_out.append(s); }
    void fontName(const QString &name);
    // A byte of the code page as \'hh.
    void hexByte(unsigned char b);
    bool flush(bool force);

    QIODevice *m_device;
    const QTextDocument *m_document;
    QFont m_defaultFont;
    QByteArray m_out;
    bool m_failed = false;

    // Font table: number to entry; the file's own entries are kept as they were.
    std::map<int, QByteArray> m_fontEntries;
    // Family to font number. When several entries share a family, the first one's number is used.
    QHash<QString, int> m_fontIndex;
    // One above the highest number in use, so a new font never takes the number of a kept entry.
    int m_nextFont = 0;
    int m_deff = 0;
    std::vector<QColor> m_colors; // from index 1
    // Keyed by the RGB value without alpha; the value is the index in the colour table, one more
    // than the position in m_colors.
    QHash<QRgb, int> m_colorIndex;
    RtfCharacterFormat::Writing m_characters;

    RtfLists::Writing m_lists;
    RtfParagraphFormat::Writing m_paragraphs;
    RtfBreaks::Writing m_breaks;

    RtfFields::Writing m_fields;
    RtfKeptPlaces::Writing m_kept;
    int m_lastNoteId = 0; // the note mark written last, when it may go on
};

QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\');
            out.append(char(u));
        } else if (u >= 0x20 && u < 0x7F) {
            out.append(char(u));
        } else if (u >= 0x80) {
            out.append("\\u" + QByteArray::number(int(static_cast<qint16>(u))) + "\\'3f");
        }
    }
    return out;
}

// The file's font and colour tables, when the document came from one: kept
// RTF refers to them by number.
void Writer::keptTables()
{
    // Each string is the font's number, its family and its RTF entry, parted by line breaks. Only
    // the first two breaks are separators.
    const QStringList fonts = RtfModel::get(m_document, RtfModel::FileFonts);
    for (const QString &font : fonts) {
        // The entry is the file's own RTF, which may hold line breaks.
        const qsizetype numberEnd = font.indexOf(QLatin1Char('\n'));
        const qsizetype familyEnd = numberEnd < 0 ? -1 : font.indexOf(QLatin1Char('\n'), numberEnd + 1);
        if (familyEnd < 0)
            continue;
        bool ok = false;
        const int number = QStringView(font).left(numberEnd).toInt(&ok);
        // An entry without a usable number, or with one already taken, is skipped: the first entry
        // of a number wins.
        if (!ok || number < 0 || number > 0x7FFF || m_fontEntries.count(number))
            continue;
        const QString family = font.mid(numberEnd + 1, familyEnd - numberEnd - 1);
        m_fontEntries[number] = QStringView(font).mid(familyEnd + 1).toLatin1();
        // Later entries of the same family still go into the table, because kept RTF may use their
        // numbers; only new text settles on the first.
        if (!m_fontIndex.contains(family))
            m_fontIndex.insert(family, number);
        m_nextFont = std::max(m_nextFont, number + 1);
    }
    // The file's default font counts only if its entry was kept; otherwise \deff would name a font
    // missing from the table.
    if (const int deff = RtfModel::get(m_document, RtfModel::FileDefaultFont);
        RtfModel::has(m_document, RtfModel::FileDefaultFont) && m_fontEntries.count(deff))
        m_deff = deff;
    m_lists.keepTables(m_document);
    const QList<QColor> colors = RtfModel::get(m_document, RtfModel::FileColors);
    // Index 0 is the automatic colour, which header() writes itself. Every other entry is pushed,
    // duplicates and invalid ones too, since leaving one out would shift the numbers after it.
    for (qsizetype i = 1; i < colors.size(); ++i) {
        const QColor color = colors.at(i);
        m_colors.push_back(color);
        if (color.isValid() && !m_colorIndex.contains(color.rgb() & 0xFFFFFF))
            m_colorIndex.insert(color.rgb() & 0xFFFFFF, int(i));
    }
}

// Static because the constructor calls it while the members are still being initialised.
QFont Writer::defaultFontOf(const QTextDocument *document)
{
    QFont font = document->defaultFont();
    // Without a font database (no GUI) the default font has no name.
    if (font.family().isEmpty())
        font.setFamily(QStringLiteral("Courier New"));
    return font;
}

// Gives the family's number, adding a table entry for a new family. Once header() has written the
// table an addition would no longer reach the file, so collect() has to meet each family first.
int Writer::fontIndex(const QString &family)
{
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int number = m_nextFont++;
    QByteArray entry = "{\\f" + QByteArray::number(number) + "\\fnil\\fcharset238 ";
    // fontName() appends to m_out, so the entry takes the buffer's place while the name is written
    // and the second swap restores the output.
    std::swap(entry, m_out);
    fontName(family);
    std::swap(entry, m_out);
    m_fontEntries[number] = entry + ";}";
    m_fontIndex.insert(family, number);
    return number;
}

// Alpha is ignored, so colours differing only in transparency share an entry. Black gets an entry
// of its own and is not taken for the automatic colour.
int Writer::colorIndex(const QColor &colour)
{
    const QRgb rgb = colour.rgb() & 0xFFFFFF;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors.push_back(QColor(rgb));
    const int index = int(m_colors.size()); // 0 is the automatic colour
    m_colorIndex.insert(rgb, index);
    return index;
}

// First pass: the fonts, colours and lists the document uses, for the tables.
void Writer::collect()
{
    // The kept tables come first, so the file's numbers are occupied before new fonts and colours
    // receive theirs.
    keptTables();
    // If no entry has the number in m_deff, as in a document without kept fonts, the document's
    // default font becomes \deff. The call after it registers that font even when a kept one stays
    // the default.
    m_deff = m_fontEntries.count(m_deff) ? m_deff : fontIndex(m_defaultFont.family());
    fontIndex(m_defaultFont.family());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        // A block's length includes its separator, so 1 means an empty paragraph. It has no
        // fragments, but block() still writes its character format, whose font and colours must be
        // in the tables.
        if (block.length() <= 1)
            runFor(block.charFormatIndex(), block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runFor(fragment.charFormatIndex(), fragment.charFormat());
        }
        m_lists.collect(block);
    }
    // Numbers are given only after every paragraph has been seen.
    m_lists.number();
}

void Writer::number(int value)
{
    RtfKeywords::appendWord(&m_out, {}, value);
}

void Writer::fontName(const QString &name)
{
    // Maps a UTF-16 unit to its windows-1250 byte, with 0 where the code page has none.
    const auto &bytes = RtfCodePage::unitTable(1250);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // A semicolon would end the font's entry early, and braces or a backslash would be read as
        // syntax, so they are left out of the name.
        if (u == '\\' || u == '{' || u == '}' || u == ';' || u < 0x20)
            continue;
        if (u < 0x80) {
            m_out.append(char(u));
        } else if (const unsigned char b = bytes[u]) {
            hexByte(b);
        } else {
            word("\\u", int(static_cast<qint16>(u)));
            put(kFallback);
        }
    }
}

void Writer::header()
{
    put("{\\rtf1\\ansi\\ansicpg1250");
    word("\\deff", m_deff);
    put("\\uc1{\\fonttbl");
    for (const auto &[number, entry] : m_fontEntries)
        m_out.append(entry);
    // The lone semicolon is entry 0, the automatic colour. With red as the first colour the table
    // reads ;\red255\green0\blue0; and red has index 1.
    put("}\r\n{\\colortbl ;");
    for (const QColor &color : m_colors) {
        // An invalid colour leaves just its semicolon, an empty entry that keeps the later indexes
        // in place.
        if (color.isValid()) {
            word("\\red", color.red());
            word("\\green", color.green());
            word("\\blue", color.blue());
        }
        put(";");
    }
    put("}\r\n");
    m_lists.writeTables(&m_out);
    put("{\\*\\generator Nivra;}");
    m_out.append(RtfModel::get(m_document, RtfModel::DocumentRtf));
    // The space ends the control word, so that text coming next cannot run into it.
    put("\\viewkind4\\pard ");
}

void Writer::hexByte(unsigned char b)
{
    // Two digits always, as the escape requires: 0xE1 becomes \'e1, 0x0A becomes \'0a.
    static const char hex[] = "0123456789abcdef";
    m_out.append("\\'");
    m_out.append(hex[b >> 4]);
    m_out.append(hex[b & 15]);
}

// Writes text in the run that is current, so callers switch the run first.
void Writer::text(const QString &text)
{
    const auto &bytes = RtfCodePage::unitTable(1250);
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    for (; p < end; ++p) {
        const char16_t u = *p;
        if (u >= 0x20 && u < 0x7F && m_characters.current().symbol) {
            word("\\u", int(u));
            put(kFallback);
            continue;
        }
        if (u >= 0x20 && u < 0x7F) {
            if (u == '\\' || u == '{' || u == '}')
                m_out.append('\\');
            m_out.append(char(u));
            continue;
        }
        if (u == '\t') {
            put("\\tab ");
            continue;
        }
        if (u == QChar::LineSeparator) {
            put("\\line ");
            continue;
        }
        // By now tabs and line separators are written; the remaining control characters and these
        // units have no text to show and are dropped.
        if (u < 0x80 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0xFFFE || u == 0xFFFF
            || u == QChar::ParagraphSeparator)
            continue;
        word("\\u", int(static_cast<qint16>(u)));
        if (const unsigned char b = bytes[u])
            hexByte(b);
        else
            put(kFallback);
    }
}

Para Writer::paraFor(const QTextBlock &block, int depth)
{
    // The block's own format is the base, then the list adds its part, and the depth comes from
    // the caller because the block format does not carry it.
    const QTextBlockFormat f = block.blockFormat();
    Para p = RtfParagraphFormat::fromQt(f);
    m_lists.paragraph(block, &p);
    p.depth = depth;
    return p;
}

// The marker of a list item as text, for readers that do not number lists.
void Writer::listText(const QTextBlock &block)
{
    // The marker passes through text(), so it is escaped like the paragraph's own characters and
    // appears in the current run.
    RtfLists::Writing::writeMarker(block, &m_out, [this](const QString &marker) { text(marker); });
}

void Writer::fragment(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    // The order matters: the field is entered or left first, then kept RTF that stands before the
    // fragment, then the run's format, the content, and last the kept RTF that follows it.
    m_fields.enter(format, escaped, &m_characters, &m_out);
    m_kept.before(format, &m_out);
    switchTo(runFor(fragment.charFormatIndex(), format));
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        // Neighbouring images of equal format share one fragment with one character for each, so
        // the picture is written once per character.
        for (qsizetype i = 0; i < fragment.length(); ++i)
            m_out.append(RtfPicture::write(image, m_document));
    } else if (RtfModel::get(format, RtfModel::NoteMark)) {
        RtfNotes::writeMark(format, &m_lastNoteId, &m_out);
    } else {
        text(fragment.text());
    }
    // Any other fragment ends the note mark, so a later one with the same id is not taken for its
    // continuation.
    if (!RtfModel::get(format, RtfModel::NoteMark))
        m_lastNoteId = 0;
    RtfKeptPlaces::Writing::after(format, &m_out);
}

// The format of the paragraph an item of a frame starts with.
static QTextBlockFormat startFormat(QTextFrame::iterator it)
{
    // A table is represented by the first paragraph of its first cell, where a break before it is
    // stored. Another kind of frame gives a default format, so it asks for no break.
    if (const auto *table = qobject_cast<const QTextTable *>(it.currentFrame()))
        return RtfTables::firstCellFormat(table);
    return it.currentFrame() ? QTextBlockFormat() : it.currentBlock().blockFormat();
}

void Writer::block(const QTextBlock &block, int depth, const char *end)
{
    // The breaks after the paragraph's words, which end a table's before them.
    const QTextBlockFormat paragraph = block.blockFormat();
    switchPara(paraFor(block, depth));
    // Breaks are written only for paragraphs outside tables.
    if (depth == 0)
        m_breaks.start(paragraph, &m_out);
    bool empty = true;
    bool marker = block.textList() != nullptr;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        // The marker goes out once, before the first fragment and in that fragment's format. An
        // empty list item has no fragment and gets its marker further down.
        if (marker) {
            switchTo(runFor(f.charFormatIndex(), f.charFormat()));
            listText(block);
            marker = false;
        }
        fragment(f);
        empty = false;
    }
    // A field still open is closed here, before the mark that ends the paragraph.
    closeField();
    // An empty paragraph has no fragment to carry its format or kept places, so both are taken
    // from the block's character format.
    if (empty) {
        const QTextCharFormat format = block.charFormat();
        switchTo(runFor(block.charFormatIndex(), format));
        if (marker)
            listText(block);
        m_kept.before(format, &m_out);
        RtfKeptPlaces::Writing::after(format, &m_out);
    }
    m_kept.paragraphEnded();
    put(end);
    // The line break also delimits the control word in end; readers ignore it otherwise.
    put("\r\n");
    m_breaks.ended(end);
    flush(false);
}

// One item of a frame: a paragraph, a table or a frame of paragraphs.
void Writer::item(QTextFrame::iterator it, int depth, const char *end)
{
    if (QTextFrame *child = it.currentFrame()) {
        // A table's cells lie one level deeper than the table itself, while a plain frame's
        // paragraphs stay at the depth of their surroundings.
        if (const auto *t = qobject_cast<const QTextTable *>(child))
            table(t, depth + 1);
        else
            frame(child, depth);
    } else {
        block(it.currentBlock(), depth, end);
    }
}

void Writer::frame(const QTextFrame *frame, int depth)
{
    for (auto it = frame->begin(); !it.atEnd() && !m_failed; ++it) {
        QTextFrame::iterator next = it;
        ++next;
        const char *end = "\\par";
        // Outside tables the mark may depend on the next item, whose format can ask for a break.
        // The last item, and paragraphs of frames inside cells, end with plain \par.
        if (depth == 0 && !it.currentFrame() && !next.atEnd())
            end = RtfBreaks::Writing::end(it.currentBlock(), startFormat(next));
        item(it, depth, end);
    }
}

// A table as rows of cells, after the break before it.
void Writer::table(const QTextTable *table, int depth)
{
    // An open field must not reach into the table's row definitions.
    closeField();
    // A break before the table is its first cell's, as the reader has it.
    if (depth == 1)
        m_breaks.start(RtfTables::firstCellFormat(table), &m_out);
    RtfTables::write(table, depth, this);
    // Rows and cells have changed the paragraph state, so the next paragraph must state its format
    // in full and not as a difference from the one before the table.
    m_paragraphs.forget();
}

// A paragraph without text, in the format of a paragraph at that depth.
void Writer::emptyParagraph(int depth, const char *end)
{
    // All properties but the depth stay at their defaults.
    Para para;
    para.depth = depth;
    switchPara(para);
    put(end);
    put("\r\n");
}

// True as long as nothing has failed, also when the buffer is still too small to be written.
// Failure is permanent: later calls return false without touching the device.
bool Writer::flush(bool force)
{
    if (m_failed)
        return false;
    if (!force && m_out.size() < kChunk)
        return true;
    // A short write counts as a failure, because the rest is not tried again.
    if (m_device->write(m_out) != m_out.size()) {
        m_failed = true;
        return false;
    }
    m_out.clear();
    return true;
}

bool Writer::run(QString *error)
{
    m_out.reserve(kChunk * 2);
    // Collecting has to come before the header, which writes the tables, and the header before the
    // text that uses their numbers.
    collect();
    header();
    frame(m_document->rootFrame(), 0);
    put("}\r\n");
    // This also returns false for a write that failed earlier, so one check covers the whole run.
    // The brace just added closes the group opened in header().
    if (!flush(true)) {
        const QString why = m_device->errorString();
        // Qt's stock text says nothing useful, so the message then states that writing was not
        // completed.
        const bool unknown = why.isEmpty() || why == QLatin1String("Unknown error");
        *error = QStringLiteral("Zápis do souboru selhal: %1")
                     .arg(unknown ? QStringLiteral("zápis nebyl dokončen.") : why);
        return false;
    }
    return true;
}

} // namespace

QByteArray RtfWriter::escaped(const QString &text)
{
    // The leading :: picks the file's own function; without it the method would call itself.
    return ::escaped(text);
}

bool RtfWriter::write(QIODevice *device, const QTextDocument *document)
{
    // A message from an earlier call must not outlast a successful one.
    m_errorString.clear();
    if (!device || !device->isWritable()) {
        m_errorString = QStringLiteral("Do souboru nelze zapisovat.");
        return false;
    }
    // A fresh Writer for each call, since its tables and current formats belong to a single
    // document and output.
    Writer writer(device, document);
    return writer.run(&m_errorString);
}

#include "platform/rtf/rtf_document_builder.h"

#include "platform/rtf/rtf_kept_places.h"
#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_picture.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument *document)
    : m_cursor(document)
    , m_tables(&m_cursor)
{
    m_cursor.movePosition(QTextCursor::End);
    m_defaultFamily = document->defaultFont().family();
}

void RtfDocumentBuilder::begin()
{
    // One edit block: the cursor then skips laying out the paragraph after each
    // insertion, which would make long paragraphs of many runs quadratic.
    m_cursor.beginEditBlock();
}

bool RtfDocumentBuilder::plain(char16_t c)
{
    // Not the document's own structure marks, no non-characters, no
    // surrogates (they are paired first).
    if (c < 0x20)
        return c == '\t';
    if (c < 0x7F)
        return true;
    return c != 0x7F && c != 0xFDD0 && c != 0xFDD1 && c != 0xFFFE && c != 0xFFFF && c != 0xFFFC && c != 0x2029
           && !QChar::isSurrogate(c);
}

void RtfDocumentBuilder::appendUnitSlowly(char16_t c, const RtfCharState &format, Qt::Alignment align)
{
    if (QChar::isHighSurrogate(c)) {
        if (m_pendingHigh)
            appendUnitSlowly(0xFFFD, format, align);
        m_pendingHigh = c;
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        if (!m_pendingHigh) {
            c = 0xFFFD;
        } else {
            beginText(format, align);
            m_run.append(QChar(m_pendingHigh));
            m_run.append(QChar(c));
            m_pendingHigh = 0;
            if (m_keptRun)
                flushRun();
            return;
        }
    }
    endSurrogate(format, align);
    if (!plain(c))
        return;
    beginText(format, align);
    m_run.append(QChar(c));
    if (m_keptRun)
        flushRun();
}

void RtfDocumentBuilder::endSurrogate(const RtfCharState &format, Qt::Alignment align)
{
    if (!m_pendingHigh)
        return;
    m_pendingHigh = 0;
    beginText(format, align);
    m_run.append(QChar(0xFFFD));
    if (m_keptRun)
        flushRun();
}

void RtfDocumentBuilder::appendBytes(std::string_view bytes, const RtfCodePage::ByteTable &table,
                                     const RtfCharState &format, Qt::Alignment align)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end && !table[*p])
        ++p;
    if (p == end)
        return;
    if (!m_runCurrent || m_pendingHigh)
        appendUnitSlowly(table[*p++], format, align);
    // The whole span in one go, into the run's kept capacity; only bytes
    // that show nothing make it shorter again.
    const qsizetype old = m_run.size();
    m_run.resize(old + (end - p));
    char16_t *const begin = reinterpret_cast<char16_t *>(m_run.data());
    char16_t *out = begin + old;
    for (; p < end; ++p) {
        const char16_t c = table[*p];
        *out = c;
        out += c != 0;
    }
    if (out != begin + m_run.size())
        m_run.truncate(out - begin);
}

// Makes the run ready to take a character in the given format.
void RtfDocumentBuilder::beginText(const RtfCharState &format, Qt::Alignment align)
{
    ensureParagraph(format, align);
    if (m_pendingTab) {
        m_pendingTab = false;
        // The tab is text of its own, not part of a note's mark.
        RtfCharState tab = format;
        tab.noteMark = 0;
        // It is the first of the text kept RTF waits for.
        if (!m_pendingKept.isEmpty() && !m_keptRun) {
            flushRun();
            m_keptRun = true;
        }
        if (!m_run.isEmpty() && !(m_runFormat == tab))
            flushRun();
        if (m_run.isEmpty())
            m_runFormat = tab;
        m_run.append(QChar('\t'));
        if (m_keptRun)
            flushRun();
    }
    if (!m_pendingKept.isEmpty() && !m_keptRun) {
        // Kept RTF goes with the next character alone.
        flushRun();
        m_keptRun = true;
    }
    if (!m_run.isEmpty() && !(m_runFormat == format))
        flushRun();
    if (m_run.isEmpty())
        m_runFormat = format;
    m_alignAtLastText = align;
    m_runCurrent = true;
}

void RtfDocumentBuilder::flushRun()
{
    m_runCurrent = false;
    if (m_run.isEmpty())
        return;
    if (m_keptRun) {
        QTextCharFormat format = qtFormat(m_runFormat);
        RtfModel::set(format, RtfModel::KeptBefore, std::exchange(m_pendingKept, QByteArray()));
        keepApart(&format, m_cursor.position());
        m_keptRun = false;
        m_cursor.insertText(m_run, format);
        m_run.resize(0);
        m_blockEmpty = false;
        return;
    }
    m_cursor.insertText(m_run, qtFormat(m_runFormat));
    // Keeps the capacity; the document has copied the text.
    m_run.resize(0);
    m_blockEmpty = false;
}

// A paragraph is made when its first text or its mark comes, and also when
// the text moves into or out of a table.
void RtfDocumentBuilder::ensureParagraph(const RtfCharState &format, Qt::Alignment align)
{
    if (m_pendingParagraph || m_tables.depth() != m_para.depth) {
        flushRun();
        materializeParagraph(format, align);
    }
}

// The paragraph's format with what starts it: a page break, a section.
QTextBlockFormat RtfDocumentBuilder::blockFormatWithBreak(Qt::Alignment align)
{
    if (!m_blockBreak.any())
        return blockFormat(align);
    QTextBlockFormat block = blockFormat(align);
    RtfBreaks::toQt(m_blockBreak, &block);
    return block;
}

QTextBlockFormat RtfDocumentBuilder::blockFormat(Qt::Alignment align)
{
    // Paragraphs mostly come in runs of one format: the last one made is
    // used again, with the hash Qt keeps in it.
    const RtfParaState &p = m_para;
    // A list item shows the indent of its level; its own stays for writing.
    const bool listed = m_lists.listed(p);
    if (m_cachedBlockValid && m_cachedBlockAlign == align && m_cachedBlockListed == listed
        && m_cachedBlockPara == m_para)
        return m_cachedBlock;
    QTextBlockFormat block;
    RtfParagraphFormat::toQt(p, align, listed, &block);
    m_cachedBlock = block;
    m_cachedBlockAlign = align;
    m_cachedBlockPara = m_para;
    m_cachedBlockListed = listed;
    m_cachedBlockValid = true;
    return block;
}

void RtfDocumentBuilder::materializeParagraph(const RtfCharState &format, Qt::Alignment align)
{
    m_pendingParagraph = false;
    // A break before the paragraph starts it; one before a table starts the
    // table's first cell, where it is written back before the table. In the
    // midst of a table it is not kept.
    m_blockBreak = std::exchange(m_pendingBreak, RtfBreaks::Break{});
    if (m_blockBreak.any() && m_para.depth > 0 && !(m_para.depth == 1 && m_tables.depth() == 0)) {
        if (m_blockBreak.page)
            lost(QStringLiteral("konce stránek"));
        if (m_blockBreak.section)
            lost(QStringLiteral("konce oddílů"));
        m_blockBreak = RtfBreaks::Break{};
    }
    if (m_blockBreak.section)
        RtfKeptWords::delimitLastWord(&m_blockBreak.sectionRtf);
    // A new cell, or the paragraph after a table, is there already.
    if (m_tables.enter(m_para.depth)) {
        m_cursor.setBlockFormat(blockFormatWithBreak(align));
        m_cursor.setBlockCharFormat(qtFormat(format));
    } else {
        m_cursor.insertBlock(blockFormatWithBreak(align), qtFormat(format));
    }
    m_blockAlign = align;
    m_blockPara = m_para;
    m_blockEmpty = true;
    m_blockHasCharFormat = true;
    m_blockChar = format;
    m_listTextStart = m_listTextEnd = -1;
}

// The paragraph's mark: its alignment and format, its list, and the kept RTF
// still waiting for a character.
void RtfDocumentBuilder::markParagraph(const RtfCharState &format, Qt::Alignment align)
{
    if (m_pendingHigh)
        appendUnitSlowly(0xFFFD, format, align);
    flushRun();
    ensureParagraph(format, align);
    m_pendingTab = false;
    // The paragraph mark carries the paragraph's alignment and, for an empty
    // paragraph, the format of its (invisible) text.
    if (align != m_blockAlign || !(m_para == m_blockPara)) {
        m_cursor.setBlockFormat(blockFormatWithBreak(align));
        m_blockAlign = align;
        m_blockPara = m_para;
    }
    if (m_blockEmpty && (!m_blockHasCharFormat || !(m_blockChar == format))) {
        m_cursor.setBlockCharFormat(qtFormat(format));
        m_blockChar = format;
        m_blockHasCharFormat = true;
    }
    finishParagraph();
}

void RtfDocumentBuilder::finishParagraph()
{
    attachPendingKept();
    const bool listed = m_lists.add(m_cursor, m_para);
    // The list shows its own marker: the file's marker text goes, and the
    // RTF its characters kept goes with the text after it.
    if (listed && m_listTextStart >= 0 && m_listTextEnd > m_listTextStart
        && m_listTextEnd <= m_cursor.position()) {
        const QByteArray kept = keptIn(m_listTextStart, m_listTextEnd);
        QTextCursor marker(m_cursor.document());
        marker.setPosition(m_listTextStart);
        marker.setPosition(m_listTextEnd, QTextCursor::KeepAnchor);
        marker.removeSelectedText();
        if (!kept.isEmpty())
            keepAt(m_listTextStart, kept);
    }
    m_listTextStart = m_listTextEnd = -1;
}

// The RTF the characters from one position to another of the paragraph keep,
// as the writer would write it.
QByteArray RtfDocumentBuilder::keptIn(int from, int to) const
{
    QByteArray kept;
    RtfKeptPlaces::Writing writing;
    const QTextBlock block = m_cursor.block();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() + fragment.length() <= from || fragment.position() >= to)
            continue;
        writing.before(fragment.charFormat(), &kept);
        RtfKeptPlaces::Writing::after(fragment.charFormat(), &kept);
    }
    return kept;
}

// Kept RTF that goes before the character at a position of the paragraph;
// at its end, after the last character, or with the paragraph when empty.
void RtfDocumentBuilder::keepAt(int position, const QByteArray &kept)
{
    const QTextBlock block = m_cursor.block();
    if (position >= block.position() + block.length() - 1) {
        if (position > block.position())
            keepAfterLast(kept);
        else
            keepInEmptyParagraph(kept);
        return;
    }
    QTextCursor probe(m_cursor.document());
    probe.setPosition(position + 1);
    QTextCharFormat format = probe.charFormat();
    RtfModel::set(format, RtfModel::KeptBefore, kept + RtfModel::get(format, RtfModel::KeptBefore));
    keepApart(&format, position);
    // The character after it must not be written with it either.
    if (position + 2 < block.position() + block.length()) {
        probe.setPosition(position + 2);
        if (joins(format, probe.charFormat()))
            toggleApart(&format);
    }
    probe.setPosition(position);
    probe.setPosition(position + 1, QTextCursor::KeepAnchor);
    probe.setCharFormat(format);
}

// Kept RTF that found no character before the paragraph ended goes with the
// paragraph's last character, or with the empty paragraph itself.
void RtfDocumentBuilder::attachPendingKept()
{
    m_markKept = !m_pendingKept.isEmpty();
    if (m_pendingKept.isEmpty())
        return;
    const QByteArray kept = std::exchange(m_pendingKept, QByteArray());
    flushRun();
    if (!m_pendingParagraph && m_cursor.position() == m_cursor.block().position())
        keepInEmptyParagraph(kept);
    else
        keepAfterLast(kept);
}

// An empty paragraph keeps it in its own format.
void RtfDocumentBuilder::keepInEmptyParagraph(const QByteArray &kept)
{
    QTextCharFormat format = m_cursor.blockCharFormat();
    RtfModel::set(format, RtfModel::KeptAfter, kept + RtfModel::get(format, RtfModel::KeptAfter));
    m_cursor.setBlockCharFormat(format);
    m_blockHasCharFormat = false;
}

void RtfDocumentBuilder::paragraph(const RtfCharState &format, Qt::Alignment align)
{
    markParagraph(format, align);
    m_pendingParagraph = true;
}

void RtfDocumentBuilder::pageBreak(const RtfCharState &format, Qt::Alignment align)
{
    if (!m_pendingParagraph || m_pendingBreak.page)
        paragraph(format, align);
    m_pendingBreak.page = true;
}

void RtfDocumentBuilder::sectionBreak(const RtfCharState &format, Qt::Alignment align)
{
    if (!m_pendingParagraph || m_pendingBreak.section)
        paragraph(format, align);
    m_pendingBreak.section = true;
    m_pendingBreak.sectionRtf.clear();
}

void RtfDocumentBuilder::keepForSection(QByteArrayView rtf)
{
    m_pendingBreak.sectionRtf.append(rtf.data(), rtf.size());
}

void RtfDocumentBuilder::cellEnd(const RtfCharState &format, Qt::Alignment align, int depth)
{
    if (depth == 0 && m_tables.depth() == 0) {
        // A table without \intbl: its cells as tab-separated text.
        m_runCurrent = false;
        // Some writers end a cell's text with \par before \cell: that mark
        // ends the cell, not a paragraph of its own. One that took kept RTF
        // stays a paragraph, as the kept RTF goes after its last character;
        // so does one after which kept RTF waits for the text to come.
        if (!m_markKept && m_pendingKept.isEmpty())
            m_pendingParagraph = false;
        // A tab between cells; the one after the last cell of a row is dropped.
        if (m_pendingTab)
            appendUnitSlowly('\t', format, align);
        m_pendingTab = true;
        return;
    }
    // The cell's last paragraph ends with the cell; one ended by \par
    // before \cell leaves no empty paragraph behind, unless kept RTF waits
    // for it: that stays in this cell.
    if (!m_pendingParagraph || !m_pendingKept.isEmpty())
        markParagraph(format, align);
    m_tables.endCell(std::max(depth, 1));
    m_pendingParagraph = true;
}

void RtfDocumentBuilder::rowEnd(const RtfCharState &format, Qt::Alignment align, int depth)
{
    if (m_tables.depth() == 0) {
        if (m_pendingTab)
            paragraph(format, align);
        else if (depth == 0)
            paragraph(format, align);
        m_pendingTab = false;
        return;
    }
    flushRun();
    m_tables.endRow(std::max(depth, 1));
    m_pendingParagraph = true;
}

void RtfDocumentBuilder::appendPicture(const QByteArray &rtf, QByteArrayView pict, const RtfCharState &format,
                                       Qt::Alignment align)
{
    beginText(format, align);
    flushRun();
    QTextImageFormat image = RtfPicture::toQt(rtf, pict, qtFormat(format), m_cursor.document());
    if (!m_pendingKept.isEmpty()) {
        RtfModel::set(image, RtfModel::KeptBefore, std::exchange(m_pendingKept, QByteArray()));
        keepApart(&image, m_cursor.position());
    }
    m_keptRun = false;
    m_cursor.insertImage(image);
    m_blockEmpty = false;
    m_lastPicture = m_cursor.position() - 1;
    ++m_pictures;
}

bool RtfDocumentBuilder::extendPicture(QByteArrayView rtf)
{
    if (m_lastPicture < 0 || !m_run.isEmpty() || m_lastPicture != m_cursor.position() - 1)
        return false;
    QTextCursor picture(m_cursor.document());
    picture.setPosition(m_lastPicture);
    picture.setPosition(m_lastPicture + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format = picture.charFormat();
    if (!format.isImageFormat())
        return false;
    RtfModel::set(format, RtfModel::PictureRtf,
                  RtfModel::get(format, RtfModel::PictureRtf) + QByteArray(rtf.data(), rtf.size()));
    picture.setCharFormat(format);
    return true;
}

void RtfDocumentBuilder::keep(QByteArrayView rtf)
{
    m_runCurrent = false;
    m_pendingKept.append(rtf.data(), rtf.size());
}

void RtfDocumentBuilder::keepAfterLast(QByteArrayView rtf)
{
    flushRun();
    if (!m_pendingParagraph && m_cursor.position() > m_cursor.block().position()) {
        QTextCursor last = m_cursor;
        last.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        QTextCharFormat format = last.charFormat();
        // The selection's format is that of the character after its start.
        QTextCursor probe(m_cursor.document());
        probe.setPosition(last.selectionEnd());
        format = probe.charFormat();
        RtfModel::set(format, RtfModel::KeptAfter,
                      RtfModel::get(format, RtfModel::KeptAfter) + QByteArray(rtf.data(), rtf.size()));
        keepApart(&format, last.selectionStart());
        last.setCharFormat(format);
        return;
    }
    // Nothing of the paragraph before it: it goes with what comes.
    keep(rtf);
}

// A character that keeps RTF of its own and would be written with the one
// before it (see joins()) gets a mark apart from it.
void RtfDocumentBuilder::keepApart(QTextCharFormat *format, int position) const
{
    if (position <= m_cursor.block().position())
        return;
    QTextCursor before(m_cursor.document());
    before.setPosition(position);
    if (joins(before.charFormat(), *format))
        toggleApart(format);
}

// Marks the format apart from a neighbour that has it the other way.
void RtfDocumentBuilder::toggleApart(QTextCharFormat *format)
{
    if (RtfModel::get(*format, RtfModel::KeptApart))
        RtfModel::clear(*format, RtfModel::KeptApart);
    else
        RtfModel::set(*format, RtfModel::KeptApart, true);
}

bool RtfDocumentBuilder::joins(const QTextCharFormat &previous, const QTextCharFormat &format)
{
    if (previous == format)
        return true;
    return RtfModel::has(format, RtfModel::KeptBefore) && RtfModel::has(previous, RtfModel::KeptBefore)
           && RtfModel::get(previous, RtfModel::KeptBefore) == RtfModel::get(format, RtfModel::KeptBefore)
           && RtfModel::get(previous, RtfModel::KeptApart) == RtfModel::get(format, RtfModel::KeptApart);
}

void RtfDocumentBuilder::keepForDocument(QByteArrayView rtf)
{
    m_documentRtf.append(rtf.data(), rtf.size());
}

int RtfDocumentBuilder::addField(const QByteArray &fieldRtf, const QString &href, const QByteArray &objectRtf)
{
    m_fields.push_back(RtfFields::Field{fieldRtf, href, objectRtf});
    return int(m_fields.size()) - 1;
}

bool RtfDocumentBuilder::listTextStarts(const RtfCharState &format, Qt::Alignment align)
{
    ensureParagraph(format, align);
    flushRun();
    // Only the paragraph's first text is its marker, and only once.
    if (m_listTextStart >= 0 || m_cursor.position() > m_cursor.block().position())
        return false;
    m_listTextStart = m_cursor.position();
    m_listTextEnd = -1;
    return true;
}

void RtfDocumentBuilder::listTextEnds()
{
    flushRun();
    if (m_listTextStart >= 0)
        m_listTextEnd = m_cursor.position();
}

void RtfDocumentBuilder::lost(const QString &what)
{
    if (!m_lost.contains(what))
        m_lost << what;
}

void RtfDocumentBuilder::keepFont(int index, const QString &family, int charset)
{
    if (m_fonts.size() >= RtfTokenizer::kMaxTableEntries)
        return;
    QByteArray entry = "{\\f" + QByteArray::number(index) + "\\fnil";
    if (charset >= 0)
        entry += "\\fcharset" + QByteArray::number(charset);
    entry += ' ';
    for (const QChar c : family) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}' || u == ';' || u < 0x20)
            continue;
        if (u < 0x80)
            entry += char(u);
        else
            entry += "\\u" + QByteArray::number(int(static_cast<qint16>(u))) + "\\'3f";
    }
    entry += ";}";
    m_fonts << QString::number(index) + QLatin1Char('\n') + family + QLatin1Char('\n')
                   + QString::fromLatin1(entry);
}

void RtfDocumentBuilder::keepFontRtf(int index, QByteArrayView rtf)
{
    if (m_fonts.isEmpty() || rtf.isEmpty())
        return;
    QString &entry = m_fonts.last();
    const qsizetype number = entry.indexOf(QLatin1Char('\n'));
    const qsizetype family = entry.indexOf(QLatin1Char('\n'), number + 1);
    if (family < 0 || QStringView(entry).left(number) != QString::number(index))
        return;
    entry.truncate(family + 1);
    entry += QString::fromLatin1(rtf);
}

void RtfDocumentBuilder::end(const RtfCharState &format, Qt::Alignment align)
{
    if (m_pendingHigh)
        appendUnitSlowly(0xFFFD, format, align);
    flushRun();
    // A break at the end starts an empty last paragraph, on the new page or
    // in the new section.
    if (m_pendingBreak.any()) {
        if (!m_pendingParagraph)
            paragraph(format, align);
        paragraph(format, align);
    }
    // A last paragraph without its mark takes the alignment of its last text;
    // one already ended by \par keeps what it had there.
    if (!m_pendingParagraph && !m_blockEmpty) {
        if (m_alignAtLastText != m_blockAlign) {
            QTextBlockFormat block = m_cursor.blockFormat();
            block.setAlignment(m_alignAtLastText);
            m_cursor.setBlockFormat(block);
        }
        finishParagraph();
    }
    attachPendingKept();
    m_tables.finish();

    // What the document keeps of the file as a whole.
    QTextDocument *document = m_cursor.document();
    if (!m_documentRtf.isEmpty())
        RtfModel::set(document, RtfModel::DocumentRtf, m_documentRtf);
    if (!m_fonts.isEmpty()) {
        RtfModel::set(document, RtfModel::FileFonts, m_fonts);
        RtfModel::set(document, RtfModel::FileDefaultFont, m_defaultFont);
    }
    if (!m_colors.empty()) {
        RtfModel::set(document, RtfModel::FileColors, QList<QColor>(m_colors.begin(), m_colors.end()));
    }
    m_lists.finish(document);
    if (!m_lost.isEmpty())
        RtfModel::set(document, RtfModel::LostParts, m_lost);
    m_cursor.endEditBlock();
}

const QStringList *RtfDocumentBuilder::familyList(const QString &family)
{
    auto it = m_familyLists.find(family);
    if (it == m_familyLists.end()) {
        if (m_familyLists.size() >= RtfTokenizer::kMaxFontFamilies)
            return nullptr;
        it = m_familyLists.insert(family, QStringList{family});
    }
    return &*it;
}

const QTextCharFormat &RtfDocumentBuilder::qtFormat(const RtfCharState &c)
{
    const auto it = m_formats.constFind(c);
    if (it != m_formats.constEnd())
        return *it;
    QTextCharFormat f;
    const auto family = m_families.constFind(c.font < 0 ? m_defaultFont : c.font);
    if (family != m_families.constEnd() && !family->isEmpty() && *family != m_defaultFamily) {
        if (const QStringList *families = familyList(*family)) {
            f.setFontFamilies(*families);
            // Qt's format collection hashes a family list by its type alone,
            // so formats that differ only in the family would all share one
            // hash and every new one be compared with all of them; the single
            // family, a string, hashes by its value.
            f.setProperty(QTextFormat::FontFamily, families->constFirst());
        }
    }
    RtfCharacterFormat::toQt(c, m_colors, &f);
    if (c.noteMark) {
        RtfModel::set(f, RtfModel::NoteMark, true);
        RtfModel::set(f, RtfModel::NoteId, c.noteMark);
    }
    if (c.field >= 0 && size_t(c.field) < m_fields.size())
        RtfFields::toQt(m_fields[c.field], c.field + 1, &f);
    return *m_formats.insert(c, f);
}

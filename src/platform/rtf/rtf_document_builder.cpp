#include "platform/rtf/rtf_document_builder.h"

#include <QTextBlock>
#include <QTextDocument>

size_t qHash(const RtfCharState &c, size_t seed)
{
    return qHashMulti(seed, c.font, c.halfPoints, c.fg, c.bg, c.bold, c.italic, c.strike, c.underline,
                      c.vpos);
}

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument *document)
    : m_cursor(document)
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
            return;
        }
    }
    if (m_pendingHigh) {
        m_pendingHigh = 0;
        beginText(format, align);
        m_run.append(QChar(0xFFFD));
    }
    if (!plain(c))
        return;
    beginText(format, align);
    m_run.append(QChar(c));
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
    // The whole span in one go, into the run's kept capacity.
    const qsizetype old = m_run.size();
    m_run.resize(old + (end - p));
    char16_t *out = reinterpret_cast<char16_t *>(m_run.data()) + old;
    for (; p < end; ++p) {
        const char16_t c = table[*p];
        *out = c;
        out += c != 0;
    }
    m_run.resize(out - reinterpret_cast<const char16_t *>(m_run.constData()));
}

// Makes the run ready to take a character in the given format.
void RtfDocumentBuilder::beginText(const RtfCharState &format, Qt::Alignment align)
{
    if (m_pendingParagraph) {
        flushRun();
        materializeParagraph(format, align);
    }
    if (m_pendingTab) {
        m_pendingTab = false;
        if (!m_run.isEmpty() && !(m_runFormat == format))
            flushRun();
        if (m_run.isEmpty())
            m_runFormat = format;
        m_run.append(QChar('\t'));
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
    m_cursor.insertText(m_run, qtFormat(m_runFormat));
    // Keeps the capacity; the document has copied the text.
    m_run.resize(0);
    m_blockEmpty = false;
}

void RtfDocumentBuilder::materializeParagraph(const RtfCharState &format, Qt::Alignment align)
{
    m_pendingParagraph = false;
    QTextBlockFormat block;
    if (align != Qt::AlignLeft)
        block.setAlignment(align);
    m_cursor.insertBlock(block, qtFormat(format));
    m_blockAlign = align;
    m_blockEmpty = true;
    m_blockHasCharFormat = true;
    m_blockChar = format;
}

void RtfDocumentBuilder::paragraph(const RtfCharState &format, Qt::Alignment align)
{
    if (m_pendingHigh)
        appendUnitSlowly(0xFFFD, format, align);
    flushRun();
    if (m_pendingParagraph)
        materializeParagraph(format, align);
    m_pendingTab = false;
    // The paragraph mark carries the paragraph's alignment and, for an empty
    // paragraph, the format of its (invisible) text.
    if (align != m_blockAlign) {
        QTextBlockFormat block;
        block.setAlignment(align);
        m_cursor.setBlockFormat(block);
        m_blockAlign = align;
    }
    if (m_blockEmpty && (!m_blockHasCharFormat || !(m_blockChar == format))) {
        m_cursor.setBlockCharFormat(qtFormat(format));
        m_blockChar = format;
        m_blockHasCharFormat = true;
    }
    m_pendingParagraph = true;
}

void RtfDocumentBuilder::cellEnd(const RtfCharState &format, Qt::Alignment align)
{
    m_runCurrent = false;
    // Some writers end a cell's text with \par before \cell: that mark ends the
    // cell, not a paragraph of its own.
    m_pendingParagraph = false;
    // A tab between cells; the one after the last cell of a row is dropped.
    if (m_pendingTab)
        appendUnitSlowly('\t', format, align);
    m_pendingTab = true;
}

void RtfDocumentBuilder::end(const RtfCharState &format, Qt::Alignment align)
{
    if (m_pendingHigh)
        appendUnitSlowly(0xFFFD, format, align);
    flushRun();
    // A last paragraph without its mark takes the alignment of its last text;
    // one already ended by \par keeps what it had there.
    if (!m_pendingParagraph && !m_blockEmpty && m_alignAtLastText != m_blockAlign) {
        QTextBlockFormat block;
        block.setAlignment(m_alignAtLastText);
        m_cursor.setBlockFormat(block);
    }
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

QTextCharFormat RtfDocumentBuilder::qtFormat(const RtfCharState &c)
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
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    if (c.italic)
        f.setFontItalic(true);
    if (c.strike)
        f.setFontStrikeOut(true);
    switch (c.underline) {
    case RtfCharState::SingleLine:
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    case RtfCharState::DotLine:
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case RtfCharState::DashLine:
        f.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case RtfCharState::WaveLine:
        f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        break;
    default:
        break;
    }
    if (c.fg >= 0 && size_t(c.fg) < m_colors.size() && m_colors[c.fg].isValid())
        f.setForeground(m_colors[c.fg]);
    if (c.bg >= 0 && size_t(c.bg) < m_colors.size() && m_colors[c.bg].isValid())
        f.setBackground(m_colors[c.bg]);
    if (c.vpos == RtfCharState::Superscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vpos == RtfCharState::Subscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    m_formats.insert(c, f);
    return f;
}

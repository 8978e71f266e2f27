/*
 * Collects the font and colour tables piece by piece and hands finished entries to the builder. A
 * font gathers its name as raw bytes and decoded text until finishFont passes it on and sets
 * m_index to -1, after which further bytes are ignored. Its group closes later than its ';', so
 * the group has its own copy of the font's number. A colour gathers its parts until a ';' adds it.
 */
#include "platform/rtf/rtf_font_table.h"

#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_decoder.h"
#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <algorithm>

void RtfFontTable::startFont(int index, const RtfTokenizer &tokens, qsizetype groupStart)
{
    // The font before may have had no ';', and its number and name are about to be overwritten.
    finishFont();
    m_index = index;
    m_groupDepth = -1;
    // The group is the font's own when \f directly follows its brace, as in "{\f0". A second \f in
    // the same group fails this test, and the group is then kept for neither font.
    if (!RtfTokenizer::tooDeep(tokens.groupDepth()) && m_index >= 0
        && tokens.tokenStart() == tokens.span(groupStart, groupStart).data() + 1) {
        m_groupDepth = tokens.groupDepth();
        m_groupStart = groupStart;
        m_groupIndex = m_index;
    }
    m_charset = -1;
    m_codePage = 0;
    m_name.clear();
    m_nameText.clear();
}

void RtfFontTable::unicodeCharacter(int unit)
{
    if (m_index < 0 || m_nameText.size() >= RtfTokenizer::kMaxFontNameLength)
        return;
    // Bytes waiting so far come before this character, so they are decoded first to keep the
    // order.
    m_nameText += decodeName();
    // RTF writes units above 32767 as negative numbers: -3913 becomes 61623, which is U+F0B7.
    if (unit < 0)
        unit += 65536;
    if (unit > 0 && unit <= 0xFFFF && !QChar::isSurrogate(char16_t(unit)))
        m_nameText.append(QChar(char16_t(unit)));
}

void RtfFontTable::byte(unsigned char byte)
{
    // Tested before the length limit, so a name that is full still ends.
    if (byte == ';') {
        finishFont();
        return;
    }
    if (m_index >= 0 && m_name.size() < RtfTokenizer::kMaxFontNameLength)
        m_name.append(char(byte));
}

void RtfFontTable::finishFont()
{
    if (m_index < 0)
        return;
    // Control characters and braces name nothing, and the font table written
    // back leaves them out.
    QString name = m_nameText + decodeName();
    name.removeIf([](QChar c) { return c.unicode() < 0x20 || c == u'\\' || c == u'{' || c == u'}'; });
    name = name.trimmed();
    // A known symbol font's code page goes before the one its character set or code page word
    // gives.
    const int symbolFont = RtfCodePage::forSymbolFont(name, m_charset);
    m_decoder.setFontCodePage(m_index, symbolFont ? symbolFont : codePage());
    // Text read in a symbol font is turned into the characters it shows, which
    // the text area's font shows better than the symbol font would.
    m_builder.defineFont(m_index, symbolFont ? QString() : name);
    m_builder.keepFont(m_index, name, m_charset);
    m_index = -1;
    m_name.clear();
    m_nameText.clear();
}

void RtfFontTable::groupCloses(const RtfTokenizer &tokens, bool fontTable)
{
    // Groups nested in the font's own close at a greater depth and leave it open.
    if (m_groupDepth < 0 || tokens.groupDepth() > m_groupDepth)
        return;
    if (tokens.groupDepth() == m_groupDepth && fontTable) {
        const std::string_view rtf = tokens.span(m_groupStart, tokens.offset());
        m_builder.keepFontRtf(m_groupIndex, QByteArrayView(rtf.data(), qsizetype(rtf.size())));
    }
    m_groupDepth = -1;
}

// The code page of the font being defined; 0 for the document's.
int RtfFontTable::codePage() const
{
    if (m_codePage > 0)
        return m_codePage;
    // Character set 1 is RTF's default and names no code page, so the document's is used.
    return m_charset == 1 ? 0 : RtfCodePage::forCharset(m_charset);
}

QString RtfFontTable::decodeName()
{
    if (m_name.isEmpty())
        return QString();
    const int page = codePage();
    const QString name = RtfDecoder::decode(page > 0 ? page : m_decoder.documentCodePage(), m_name);
    m_name.clear();
    return name;
}

void RtfColorTable::word(const RtfKeywords::Keyword &keyword, int param)
{
    using RtfKeywords::Read;
    const int part = std::clamp(param, 0, 255);
    if (keyword.is(Read::Red))
        m_red = part;
    else if (keyword.is(Read::Green))
        m_green = part;
    else if (keyword.is(Read::Blue))
        m_blue = part;
    else
        return;
    // Tells "\red0\green0\blue0;", which is black, from a bare ";", which adds an invalid QColor.
    m_hasPart = true;
}

void RtfColorTable::text(std::string_view bytes, RtfDocumentBuilder &builder)
{
    for (const char b : bytes) {
        if (b == ';') {
            builder.addColor(m_hasPart ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_hasPart = false;
        }
    }
}

/*
 * Turns the bytes and Unicode numbers of the file's text into UTF-16 units for the document
 * builder. The font's code page, or else the document's, picks a codec, which is made once and
 * kept. Single-byte text goes to the builder at once, while multi-byte text gathers in
 * m_pendingBytes until flush() decodes it in one go. So order depends on flushing: pending bytes
 * have to be out before other text is appended or the format changes.
 */
#include "platform/rtf/rtf_decoder.h"

#include "platform/rtf/rtf_document_builder.h"

void RtfDecoder::readWord(RtfKeywords::Read word, bool hasParam, int param)
{
    using RtfKeywords::Read;
    switch (word) {
    case Read::Ansi:
        m_docCodePage = 1252;
        break;
    case Read::Mac:
        m_docCodePage = 10000;
        break;
    case Read::Pc:
        m_docCodePage = 437;
        break;
    case Read::Pca:
        m_docCodePage = 850;
        break;
    case Read::Ansicpg:
        // A missing, zero or negative number leaves the code page as it was.
        if (hasParam && param > 0)
            m_docCodePage = param;
        break;
    default:
        break;
    }
}

// A font that is not in the table, or has 0 there, takes the document's code page. The font and
// document page are noted with the codec, since its choice rests on both.
RtfDecoder::Codec *RtfDecoder::changeCodec(int font)
{
    int page = m_docCodePage;
    const auto it = m_fontCodePages.constFind(font);
    if (it != m_fontCodePages.constEnd() && *it != 0)
        page = *it;
    m_codec = codecFor(page);
    m_codecFont = font;
    m_codecDocPage = m_docCodePage;
    return m_codec;
}

RtfDecoder::Codec *RtfDecoder::codecFor(int codePage)
{
    // The slot owns the codec on the heap, so the pointers held in m_codec and m_bytesCodec
    // outlive later additions.
    auto &slot = m_codecs[codePage];
    if (slot)
        return slot.get();
    slot = std::make_unique<Codec>();
    if (codePage == RtfCodePage::kSymbolFont || codePage == RtfCodePage::kWingdingsFont) {
        slot->symbolFont = codePage;
        return slot.get();
    }
    slot->multiByte = RtfCodePage::isMultiByte(codePage);
    if (slot->multiByte) {
        slot->decoder = RtfCodePage::decoder(codePage);
        return slot.get();
    }
    slot->table = &RtfCodePage::byteTable(codePage);
    // One table for all code pages with the same converter.
    const QByteArray name = RtfCodePage::converterName(codePage);
    // Code pages 10000 and 10010, for example, both lead to "macintosh" and share one table.
    auto shown = m_shownTables.find(name);
    if (shown == m_shownTables.end()) {
        const RtfCodePage::ByteTable &table = *slot->table;
        RtfCodePage::ByteTable filtered;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = b < 0x80 ? char16_t(b) : table[b];
            // 0 marks a byte that has no character or whose character the builder does not count
            // as plain.
            filtered[b] = RtfDocumentBuilder::plain(c) ? c : 0;
        }
        shown = m_shownTables.emplace(name, filtered).first;
    }
    slot->shown = &shown->second;
    return slot.get();
}

void RtfDecoder::appendByte(Codec *codec, unsigned char byte, RtfDocumentBuilder &builder,
                            const RtfCharState &format, Qt::Alignment align)
{
    if (codec->symbolFont) {
        flush(builder, format, align);
        appendCodePoint(RtfCodePage::symbolCharacter(codec->symbolFont, byte), builder, format, align);
        return;
    }
    if (codec->multiByte) {
        if (waitingInOther(codec))
            flush(builder, format, align);
        // Nothing is decoded yet: a character's bytes may arrive in separate calls.
        m_bytesCodec = codec;
        m_pendingBytes.append(char(byte));
        return;
    }
    if (const char16_t c = byte < 0x80 ? char16_t(byte) : (*codec->table)[byte])
        builder.appendUnit(c, format, align);
}

void RtfDecoder::appendText(Codec *codec, std::string_view bytes, RtfDocumentBuilder &builder,
                            const RtfCharState &format, Qt::Alignment align)
{
    if (waitingInOther(codec))
        flush(builder, format, align);
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (byte == '\t') {
            flush(builder, format, align);
            // The tab is appended directly, after the pending text that precedes it.
            builder.appendUnit(u'\t', format, align);
        } else if (byte >= 0x20 || (waiting() && byte != 0)) {
            appendByte(codec, byte, builder, format, align);
        }
    }
}

// The decoded text takes the format passed here, not the one in effect when its bytes came. The
// codec's decoder lives on between calls, so a character cut off at the end is completed by the
// next bytes.
void RtfDecoder::flush(RtfDocumentBuilder &builder, const RtfCharState &format, Qt::Alignment align)
{
    if (!m_bytesCodec)
        return;
    Codec *codec = m_bytesCodec;
    m_bytesCodec = nullptr;
    if (m_pendingBytes.isEmpty())
        return;
    const QString text = (*codec->decoder)(m_pendingBytes);
    m_pendingBytes.resize(0);
    for (const QChar c : text)
        builder.appendUnit(c.unicode(), format, align);
    // The text after them is checked again.
    builder.formatMayChange();
}

void RtfDecoder::appendUnicode(Codec *codec, int unit, RtfDocumentBuilder &builder,
                               const RtfCharState &format, Qt::Alignment align)
{
    // The number may be written as signed 16-bit: -3913 becomes 61623, which is 0xF0B7, and in a
    // symbol font stands for byte 0xB7.
    if (unit < 0)
        unit += 65536;
    if (unit >= 0xF020 && unit <= 0xF0FF && codec->symbolFont)
        appendCodePoint(RtfCodePage::symbolCharacter(codec->symbolFont, unit - 0xF000), builder, format,
                        align);
    else if (unit >= 0 && unit <= 0xFFFF)
        builder.appendUnit(char16_t(unit), format, align);
}

void RtfDecoder::appendCodePoint(char32_t c, RtfDocumentBuilder &builder, const RtfCharState &format,
                                 Qt::Alignment align)
{
    if (c > 0xFFFF) {
        builder.appendUnit(QChar::highSurrogate(c), format, align);
        builder.appendUnit(QChar::lowSurrogate(c), format, align);
    } else if (c) {
        builder.appendUnit(char16_t(c), format, align);
    }
}

// Independent of the running text: a multi-byte page gets a fresh decoder, so no state carries
// over from or into other calls. Bytes whose table entry is 0 are left out.
QString RtfDecoder::decode(int codePage, const QByteArray &bytes)
{
    if (RtfCodePage::isMultiByte(codePage))
        return (*RtfCodePage::decoder(codePage))(bytes);
    QString text;
    const RtfCodePage::ByteTable &table = RtfCodePage::byteTable(codePage);
    for (const char byte : bytes) {
        if (const char16_t c = table[static_cast<unsigned char>(byte)])
            text.append(QChar(c));
    }
    return text;
}

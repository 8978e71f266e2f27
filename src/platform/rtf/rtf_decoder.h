#pragma once

#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_keywords.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>

#include <map>
#include <memory>
#include <string_view>

class RtfDocumentBuilder;

// The reader's code pages: which one the text of each font is in, the
// document's for fonts that name none, and a codec for each, made once per
// reading. Bytes of pages whose characters take more than one byte wait here
// until the reader takes them as text.
class RtfDecoder {
public:
    // One code page as the reader uses it: the characters bytes show, for a
    // single-byte page, or a stateful decoder for pages whose characters take
    // more than one byte.
    struct Codec {
        bool multiByte = false;
        int symbolFont = 0; // RtfCodePage::kSymbolFont, kWingdingsFont or 0
        const RtfCodePage::ByteTable *table = nullptr;
        const RtfCodePage::ByteTable *shown = nullptr; // 0 for bytes that show nothing
        std::unique_ptr<QStringDecoder> decoder;
    };

    int documentCodePage() const { return m_docCodePage; }
    // \ansi, \mac, \pc, \pca or \ansicpgN: the document's code page.
    void readWord(RtfKeywords::Read word, bool hasParam, int param);
    // The code page of a font of the font table; 0 for the document's.
    void setFontCodePage(int font, int codePage)
    {
        m_fontCodePages.insert(font, codePage);
        m_codecFont = -2; // the code page of the current font may have changed
    }

    // The codec of the text in a font.
    Codec *codec(int font)
    {
        if (m_codec && font == m_codecFont && m_docCodePage == m_codecDocPage)
            return m_codec;
        return changeCodec(font);
    }

    // Whether bytes of a multi-byte code page wait for the rest of a character.
    bool waiting() const { return m_bytesCodec != nullptr; }

    // Text into the builder in the format it is shown in: a byte in the
    // codec's code page, bytes of text (tabs among them), the characters of
    // the bytes that wait, and one character by its code point.
    void appendByte(Codec *codec, unsigned char byte, RtfDocumentBuilder &builder, const RtfCharState &format,
                    Qt::Alignment align);
    void appendText(Codec *codec, std::string_view bytes, RtfDocumentBuilder &builder,
                    const RtfCharState &format, Qt::Alignment align);
    // The bytes that wait go out before a word or brace that may change the
    // format; a lead byte whose trail has not come stays in the decoder.
    void flush(RtfDocumentBuilder &builder, const RtfCharState &format, Qt::Alignment align);
    // A \uN's character; symbol fonts' characters are also written as
    // U+F020 to U+F0FF.
    void appendUnicode(Codec *codec, int unit, RtfDocumentBuilder &builder, const RtfCharState &format,
                       Qt::Alignment align);

    // Bytes as a code page reads them, all at once (a font's name).
    static QString decode(int codePage, const QByteArray &bytes);

private:
    static void appendCodePoint(char32_t c, RtfDocumentBuilder &builder, const RtfCharState &format,
                                Qt::Alignment align);
    Codec *changeCodec(int font);
    // Whether bytes of another codec than this one wait.
    bool waitingInOther(const Codec *codec) const { return m_bytesCodec && m_bytesCodec != codec; }
    Codec *codecFor(int codePage);

    int m_docCodePage = 1252;
    QHash<int, int> m_fontCodePages; // 0: the document's
    std::map<int, std::unique_ptr<Codec>> m_codecs;
    std::map<QByteArray, RtfCodePage::ByteTable> m_shownTables;
    int m_codecFont = -2;
    int m_codecDocPage = 0;
    Codec *m_codec = nullptr;
    // Bytes of a multi-byte code page waiting for the rest of a character
    Codec *m_bytesCodec = nullptr;
    QByteArray m_pendingBytes;
};

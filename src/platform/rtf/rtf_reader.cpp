#include "platform/rtf/rtf_reader.h"

#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QHash>
#include <QIODevice>
#include <QTextDocument>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

using RtfKeywords::Id;
using RtfKeywords::Keyword;
using RtfKeywords::Kind;
using Token = RtfTokenizer::Token;

// Font sizes in half points: 1 to 1638 points.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;

enum class Dest : std::uint8_t {
    Text,      // shown
    FontTable, // font definitions
    ColorTable,
    Container, // an object or \upr: only one kind of child group is shown
};

// What a group sets; a group starts with its parent's.
struct GroupState {
    RtfCharState chr;
    Qt::Alignment align = Qt::AlignLeft;
    Dest dest = Dest::Text;
    Id shownChild = Id::None; // for a container: \result or \ud
    bool awaitFirst = false;  // a container's child whose first word decides
    int uc = 1;
};

// One code page as the reader uses it: the characters bytes show, for a
// single-byte page, or a stateful decoder for pages whose characters take
// more than one byte.
struct Codec {
    bool multiByte = false;
    const RtfCodePage::ByteTable *table = nullptr;
    const RtfCodePage::ByteTable *shown = nullptr; // 0 for bytes that show nothing
    std::unique_ptr<QStringDecoder> decoder;
};

// One reading of one file: takes the tokens in order, keeps the group states
// on a stack, follows the destinations (shown text, font table, colour table,
// containers of which one child is shown, skipped groups), decodes the bytes
// in the code page of the current font and hands the text to the document
// builder.
class Reading {
public:
    Reading(QByteArrayView data, QTextDocument *document)
        : m_tokens(data)
        , m_builder(document)
    {
    }

    void run();

private:
    void token(Token t);
    void openGroup();
    void closeGroup();
    void skipGroup();
    bool awaitedChildStarts(Token t, const Keyword *keyword, bool star);
    bool takeFallback(Token t, const Keyword *keyword);

    void controlWord(const Keyword &keyword);
    void fontTableWord(const Keyword &keyword);
    void colorTableWord(const Keyword &keyword);
    void textWord(const Keyword &keyword);
    void controlSymbol(char symbol);
    void hexByte(unsigned char byte);
    void text(std::string_view bytes);

    void appendChar(char16_t c);
    void appendByte(unsigned char byte);
    void flushBytes();
    Codec *currentCodec();
    Codec *codecFor(int codePage);
    void fontTableByte(unsigned char byte);
    void finishFont();
    QString decodeFontName();
    int fontCodePage() const;
    void finish();

    GroupState &top() { return m_stack.back(); }
    int param() const { return m_tokens.param(); }
    bool on() const { return !m_tokens.hasParam() || m_tokens.param() != 0; }

    RtfTokenizer m_tokens;
    RtfDocumentBuilder m_builder;

    std::vector<GroupState> m_stack;
    // The deepest level as it was when groups nested too deep for a level of
    // their own began; it is back when they end.
    GroupState m_deepest;
    bool m_star = false; // \* was the last token
    int m_ucSkip = 0;    // what is left of a \u's fallback

    // Document settings
    int m_docCodePage = 1252;
    int m_deff = 0;
    QHash<int, int> m_fontCodePages; // 0: the document's
    bool m_colorHasPart = false;
    int m_red = 0, m_green = 0, m_blue = 0;

    // The font being defined in the font table
    int m_fontIndex = -1;
    int m_fontCharset = -1;
    int m_fontCpg = 0;
    QByteArray m_fontName;
    QString m_fontNameText;

    // Code pages
    std::map<int, std::unique_ptr<Codec>> m_codecs;
    std::map<QByteArray, RtfCodePage::ByteTable> m_shownTables;
    int m_codecFont = -2;
    int m_codecDocPage = 0;
    Codec *m_codec = nullptr;
    // Bytes of a multi-byte code page waiting for the rest of a character
    Codec *m_bytesCodec = nullptr;
    QByteArray m_pendingBytes;
};

void Reading::run()
{
    m_builder.begin();
    // The document ends with its outermost group, which a destination that is
    // skipped may also close; the file may also end inside a group.
    for (Token t = m_tokens.next(); t != Token::End; t = m_tokens.next()) {
        token(t);
        if (m_stack.empty())
            break;
    }
    finish();
}

void Reading::token(Token t)
{
    const Keyword *keyword = nullptr;
    switch (t) {
    case Token::OpenGroup:
        openGroup();
        return;
    case Token::CloseGroup:
        closeGroup();
        return;
    case Token::Word:
    case Token::Binary:
        m_builder.formatMayChange();
        // Double-byte text read so far keeps the format it was read in; a lead
        // byte waiting for its trail stays in the decoder.
        flushBytes();
        keyword = &RtfKeywords::lookup(t == Token::Binary ? "bin" : m_tokens.word());
        break;
    case Token::Symbol:
        if (m_tokens.symbol() == '*') {
            m_star = true;
            return;
        }
        break;
    default:
        break;
    }
    const bool star = std::exchange(m_star, false);
    if (top().awaitFirst) {
        if (!awaitedChildStarts(t, keyword, star))
            skipGroup();
        return;
    }
    // Behind \* stand destinations a reader may ignore; the few shown ones
    // are read.
    if (star && keyword && keyword->id != Id::Ud && keyword->id != Id::Fldrslt && keyword->id != Id::Result) {
        skipGroup();
        return;
    }
    if (takeFallback(t, keyword))
        return;
    switch (t) {
    case Token::Word:
    case Token::Binary: {
        const Dest dest = top().dest;
        controlWord(*keyword);
        // A group nested too deep has no level whose destination could
        // change: one that starts a destination of its own is skipped.
        if (RtfTokenizer::tooDeep(m_tokens.depth()) && !m_stack.empty() && top().dest != dest) {
            top().dest = dest;
            skipGroup();
        }
        break;
    }
    case Token::Symbol:
        controlSymbol(m_tokens.symbol());
        break;
    case Token::Byte:
        hexByte(m_tokens.byte());
        break;
    case Token::Text:
        text(m_tokens.text());
        break;
    default:
        break;
    }
}

// After \uN come the uc characters of its fallback for readers without
// Unicode, which this reader skips: each byte of text, \'hh, \bin, control
// symbol and control word counts as one, but for \u, which starts a
// character of its own, and a skipped destination. A group's brace ends the
// fallback. Returns whether the token was used up.
bool Reading::takeFallback(Token t, const Keyword *keyword)
{
    if (m_ucSkip == 0)
        return false;
    switch (t) {
    case Token::Text: {
        const std::string_view bytes = m_tokens.text();
        const qsizetype taken = std::min<qsizetype>(m_ucSkip, bytes.size());
        m_ucSkip -= int(taken);
        if (taken == qsizetype(bytes.size()))
            return true;
        text(bytes.substr(taken));
        return true;
    }
    case Token::Word:
        if (keyword->id == Id::U || keyword->id == Id::Skip)
            return false;
        break;
    case Token::Symbol:
        if (m_tokens.symbol() == '\'')
            return false; // an \' without its digits
        break;
    default:
        break;
    }
    --m_ucSkip;
    return true;
}

// A container (\object, \upr) shows one kind of child group: the one whose
// first word is \result, or \*\ud.
bool Reading::awaitedChildStarts(Token t, const Keyword *keyword, bool star)
{
    GroupState &g = top();
    if (t != Token::Word || keyword->id != g.shownChild || (keyword->id == Id::Ud && !star))
        return false;
    g.awaitFirst = false;
    g.dest = Dest::Text;
    g.shownChild = Id::None;
    return true;
}

void Reading::openGroup()
{
    m_builder.formatMayChange();
    m_ucSkip = 0;
    m_star = false;
    if (m_stack.empty()) {
        m_stack.emplace_back();
        return;
    }
    // A group nested too deep shares the deepest level.
    const bool ownLevel = !RtfTokenizer::tooDeep(m_tokens.groupDepth());
    if (m_tokens.groupDepth() == RtfTokenizer::kMaxDepth + 1)
        m_deepest = top();
    if (top().awaitFirst) {
        // A container's child that starts with a group is not the one shown:
        // skip the group just opened and the child around it.
        if (ownLevel)
            m_stack.push_back(top());
        skipGroup();
        skipGroup();
        return;
    }
    if (top().dest != Dest::Container)
        flushBytes();
    if (!ownLevel)
        return;
    m_stack.push_back(top());
    if (top().dest == Dest::Container)
        top().awaitFirst = true;
}

void Reading::closeGroup()
{
    m_builder.formatMayChange();
    m_ucSkip = 0;
    m_star = false;
    if (top().dest == Dest::FontTable)
        finishFont();
    if (top().dest == Dest::Text)
        flushBytes();
    if (RtfTokenizer::tooDeep(m_tokens.groupDepth())) {
        if (m_tokens.groupDepth() == RtfTokenizer::kMaxDepth + 1)
            top() = m_deepest;
        return;
    }
    m_stack.pop_back();
}

// Skips the rest of the current group, including its subgroups, and closes it.
void Reading::skipGroup()
{
    m_builder.formatMayChange();
    const bool ownLevel = !RtfTokenizer::tooDeep(m_tokens.depth());
    m_tokens.skipGroup();
    if (ownLevel)
        m_stack.pop_back();
    else if (m_tokens.depth() == RtfTokenizer::kMaxDepth)
        top() = m_deepest;
    m_ucSkip = 0;
    m_star = false;
}

void Reading::controlWord(const Keyword &keyword)
{
    GroupState &g = top();
    // Words that mean the same in every destination
    switch (keyword.id) {
    case Id::Skip:
        skipGroup();
        return;
    case Id::Bin:
        return; // the tokenizer has skipped the bytes
    case Id::Uc:
        g.uc = std::clamp(param(), 0, 1000);
        return;
    case Id::Ansi:
        m_docCodePage = 1252;
        return;
    case Id::Mac:
        m_docCodePage = 10000;
        return;
    case Id::Pc:
        m_docCodePage = 437;
        return;
    case Id::Pca:
        m_docCodePage = 850;
        return;
    case Id::Ansicpg:
        if (m_tokens.hasParam() && param() > 0)
            m_docCodePage = param();
        return;
    case Id::Deff:
        m_deff = param();
        m_builder.setDefaultFont(m_deff);
        return;
    case Id::Fonttbl:
        g.dest = Dest::FontTable;
        return;
    case Id::Colortbl:
        g.dest = Dest::ColorTable;
        m_colorHasPart = false;
        return;
    case Id::Object:
        g.dest = Dest::Container;
        g.shownChild = Id::Result;
        return;
    case Id::Upr:
        g.dest = Dest::Container;
        g.shownChild = Id::Ud;
        return;
    default:
        break;
    }
    switch (g.dest) {
    case Dest::FontTable:
        fontTableWord(keyword);
        break;
    case Dest::ColorTable:
        colorTableWord(keyword);
        break;
    case Dest::Text:
        textWord(keyword);
        break;
    case Dest::Container:
        break;
    }
}

void Reading::fontTableWord(const Keyword &keyword)
{
    switch (keyword.id) {
    case Id::F:
        finishFont();
        m_fontIndex = param();
        m_fontCharset = -1;
        m_fontCpg = 0;
        m_fontName.clear();
        m_fontNameText.clear();
        break;
    case Id::Fcharset:
        m_fontCharset = param();
        break;
    case Id::U:
        if (m_fontIndex >= 0 && m_fontNameText.size() < 256) {
            m_fontNameText += decodeFontName();
            const int unit = param() < 0 ? param() + 65536 : param();
            if (unit > 0 && unit <= 0xFFFF && !QChar::isSurrogate(char16_t(unit)))
                m_fontNameText.append(QChar(char16_t(unit)));
        }
        m_ucSkip = top().uc;
        break;
    case Id::Cpg:
        m_fontCpg = param();
        break;
    default:
        break;
    }
}

void Reading::colorTableWord(const Keyword &keyword)
{
    const int part = std::clamp(param(), 0, 255);
    switch (keyword.id) {
    case Id::Red:
        m_red = part;
        m_colorHasPart = true;
        break;
    case Id::Green:
        m_green = part;
        m_colorHasPart = true;
        break;
    case Id::Blue:
        m_blue = part;
        m_colorHasPart = true;
        break;
    default:
        break;
    }
}

void Reading::textWord(const Keyword &keyword)
{
    GroupState &g = top();
    if (keyword.kind == Kind::Symbol) {
        appendChar(keyword.character);
        return;
    }
    RtfCharState &c = g.chr;
    switch (keyword.id) {
    case Id::U: {
        int unit = param();
        if (unit < 0)
            unit += 65536;
        if (unit >= 0 && unit <= 0xFFFF)
            m_builder.appendUnit(char16_t(unit), c, g.align);
        m_ucSkip = g.uc;
        break;
    }
    case Id::Par:
        m_builder.paragraph(c, g.align);
        break;
    case Id::Cell:
        m_builder.cellEnd(c, g.align);
        break;
    case Id::Plain:
        c = RtfCharState{};
        break;
    case Id::Pard:
    case Id::Ql:
        g.align = Qt::AlignLeft;
        break;
    case Id::Qc:
        g.align = Qt::AlignHCenter;
        break;
    case Id::Qr:
        g.align = Qt::AlignRight;
        break;
    case Id::Qj:
        g.align = Qt::AlignJustify;
        break;
    case Id::F:
        c.font = param();
        break;
    case Id::B:
        c.bold = on();
        break;
    case Id::I:
        c.italic = on();
        break;
    case Id::Strike:
        c.strike = on();
        break;
    case Id::Ul:
        c.underline = on() ? RtfCharState::SingleLine : RtfCharState::NoLine;
        break;
    case Id::Uld:
        c.underline = on() ? RtfCharState::DotLine : RtfCharState::NoLine;
        break;
    case Id::Uldash:
        c.underline = on() ? RtfCharState::DashLine : RtfCharState::NoLine;
        break;
    case Id::Ulwave:
        c.underline = on() ? RtfCharState::WaveLine : RtfCharState::NoLine;
        break;
    case Id::Ulnone:
        c.underline = RtfCharState::NoLine;
        break;
    case Id::Fs:
        c.halfPoints = m_tokens.hasParam() ? std::clamp(param(), kMinHalfPoints, kMaxHalfPoints)
                                           : RtfCharState::kDefaultHalfPoints;
        break;
    case Id::Cf:
        c.fg = param();
        break;
    case Id::Cb:
        c.bg = param();
        break;
    case Id::Super:
        c.vpos = on() ? RtfCharState::Superscript : RtfCharState::Baseline;
        break;
    case Id::Sub:
        c.vpos = on() ? RtfCharState::Subscript : RtfCharState::Baseline;
        break;
    case Id::NoSuperSub:
        c.vpos = RtfCharState::Baseline;
        break;
    default:
        break;
    }
}

void Reading::controlSymbol(char symbol)
{
    if (top().dest != Dest::Text)
        return;
    if (const char16_t c = RtfKeywords::controlSymbol(symbol))
        appendChar(c);
}

void Reading::hexByte(unsigned char byte)
{
    if (top().dest == Dest::Text)
        appendByte(byte);
    else if (top().dest == Dest::FontTable)
        fontTableByte(byte);
}

void Reading::text(std::string_view bytes)
{
    switch (top().dest) {
    case Dest::Text: {
        Codec *codec = currentCodec();
        if (m_bytesCodec && m_bytesCodec != codec)
            flushBytes();
        if (!codec->multiByte && !m_builder.hasPendingSurrogate()) {
            m_builder.appendBytes(bytes, *codec->shown, top().chr, top().align);
            break;
        }
        for (const char b : bytes) {
            const auto byte = static_cast<unsigned char>(b);
            if (byte == '\t')
                appendChar('\t');
            else if (byte >= 0x20 || (m_bytesCodec && byte != 0))
                appendByte(byte);
        }
        break;
    }
    case Dest::FontTable:
        for (const char b : bytes)
            fontTableByte(static_cast<unsigned char>(b));
        break;
    case Dest::ColorTable:
        for (const char b : bytes) {
            if (b == ';') {
                m_builder.addColor(m_colorHasPart ? QColor(m_red, m_green, m_blue) : QColor());
                m_red = m_green = m_blue = 0;
                m_colorHasPart = false;
            }
        }
        break;
    case Dest::Container:
        break;
    }
}

void Reading::fontTableByte(unsigned char byte)
{
    if (byte == ';') {
        finishFont();
        return;
    }
    if (m_fontIndex >= 0 && m_fontName.size() < 256)
        m_fontName.append(char(byte));
}

void Reading::finishFont()
{
    if (m_fontIndex < 0)
        return;
    m_fontCodePages.insert(m_fontIndex, fontCodePage());
    m_builder.defineFont(m_fontIndex, (m_fontNameText + decodeFontName()).trimmed());
    m_fontIndex = -1;
    m_fontName.clear();
    m_fontNameText.clear();
    m_codecFont = -2; // the code page of the current font may have changed
}

// The code page of the font being defined; 0 for the document's.
int Reading::fontCodePage() const
{
    if (m_fontCpg > 0)
        return m_fontCpg;
    return m_fontCharset == 1 ? 0 : RtfCodePage::forCharset(m_fontCharset);
}

QString Reading::decodeFontName()
{
    if (m_fontName.isEmpty())
        return QString();
    const int page = fontCodePage();
    const int codePage = page > 0 ? page : m_docCodePage;
    QString name;
    if (RtfCodePage::isMultiByte(codePage)) {
        name = (*RtfCodePage::decoder(codePage))(m_fontName);
    } else {
        const RtfCodePage::ByteTable &table = RtfCodePage::byteTable(codePage);
        for (const char byte : std::as_const(m_fontName)) {
            if (const char16_t c = table[static_cast<unsigned char>(byte)])
                name.append(QChar(c));
        }
    }
    m_fontName.clear();
    return name;
}

Codec *Reading::currentCodec()
{
    const int font = top().chr.font < 0 ? m_deff : top().chr.font;
    if (m_codec && font == m_codecFont && m_docCodePage == m_codecDocPage)
        return m_codec;
    int page = m_docCodePage;
    const auto it = m_fontCodePages.constFind(font);
    if (it != m_fontCodePages.constEnd() && *it > 0)
        page = *it;
    m_codec = codecFor(page);
    m_codecFont = font;
    m_codecDocPage = m_docCodePage;
    return m_codec;
}

Codec *Reading::codecFor(int codePage)
{
    auto &slot = m_codecs[codePage];
    if (slot)
        return slot.get();
    slot = std::make_unique<Codec>();
    slot->multiByte = RtfCodePage::isMultiByte(codePage);
    if (slot->multiByte) {
        slot->decoder = RtfCodePage::decoder(codePage);
        return slot.get();
    }
    slot->table = &RtfCodePage::byteTable(codePage);
    // One table for all code pages with the same converter.
    const QByteArray name = RtfCodePage::converterName(codePage);
    auto shown = m_shownTables.find(name);
    if (shown == m_shownTables.end()) {
        const RtfCodePage::ByteTable &table = *slot->table;
        RtfCodePage::ByteTable filtered;
        for (int b = 0; b < 256; ++b) {
            const char16_t c = b < 0x80 ? char16_t(b) : table[b];
            filtered[b] = RtfDocumentBuilder::plain(c) ? c : 0;
        }
        shown = m_shownTables.emplace(name, filtered).first;
    }
    slot->shown = &shown->second;
    return slot.get();
}

void Reading::appendByte(unsigned char byte)
{
    Codec *codec = currentCodec();
    if (codec->multiByte) {
        if (m_bytesCodec != codec) {
            flushBytes();
            m_bytesCodec = codec;
        }
        m_pendingBytes.append(char(byte));
        return;
    }
    if (const char16_t c = byte < 0x80 ? char16_t(byte) : (*codec->table)[byte])
        m_builder.appendUnit(c, top().chr, top().align);
}

void Reading::flushBytes()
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
        m_builder.appendUnit(c.unicode(), top().chr, top().align);
}

void Reading::appendChar(char16_t c)
{
    flushBytes();
    m_builder.appendUnit(c, top().chr, top().align);
}

void Reading::finish()
{
    if (!m_stack.empty() && m_stack.back().dest == Dest::FontTable)
        finishFont();
    if (m_stack.empty())
        m_stack.emplace_back();
    flushBytes();
    m_builder.end(top().chr, top().align);
}

} // namespace

bool RtfReader::read(QIODevice *device, QTextDocument *document)
{
    m_errorString.clear();
    if (!device || !device->isReadable()) {
        m_errorString = QStringLiteral("Soubor nelze číst.");
        return false;
    }
    return read(device->readAll(), document);
}

bool RtfReader::read(const QByteArray &data, QTextDocument *document)
{
    m_errorString.clear();
    qsizetype start = 0;
    while (start < data.size() && std::isspace(static_cast<unsigned char>(data.at(start))))
        ++start;
    if (!QByteArrayView(data).sliced(start).startsWith("{\\rtf")) {
        m_errorString = QStringLiteral("Soubor není dokument RTF.");
        return false;
    }
    Reading reading(QByteArrayView(data).sliced(start), document);
    reading.run();
    return true;
}

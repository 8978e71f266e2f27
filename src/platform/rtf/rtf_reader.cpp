#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_characters.h"
#include "platform/rtf/rtf_reading.h"

#include <QIODevice>
#include <QTextDocument>
#include <algorithm>
#include <utility>
#include <vector>

namespace RtfReading {

void Reading::run()
{
    m_builder.begin();
    // The document ends with its outermost group, which a destination that is
    // skipped may also close; the file may also end inside a group.
    Token t = m_tokens.next();
    while (t != Token::End) {
        if ((t == Token::Text || t == Token::Byte) && plainText(t)) {
            t = m_pushedBack; // the token after the text, not yet taken
            continue;
        }
        token(t);
        if (m_stack.empty())
            break;
        t = m_tokens.next();
    }
    finish();
}

void Reading::token(Token t)
{
    const Keyword *keyword = nullptr;
    const bool atGroupStart = std::exchange(m_atGroupStart, false);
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
        // \* counts where producers put it, directly after a group's brace;
        // elsewhere the group goes on being read.
        if (m_tokens.symbol() == '*') {
            m_star = atGroupStart;
            return;
        }
        break;
    default:
        break;
    }
    const bool star = std::exchange(m_star, false);
    // A \* stands only directly after a brace: the word after it is the group's first.
    m_wordStartsGroup = atGroupStart || star;
    if (top().awaitFirst) {
        if (!awaitedChildStarts(t, keyword, star))
            skipGroup();
        return;
    }
    // Behind \* stand destinations a reader may ignore; the words that say
    // so are read.
    if (star && keyword && !keyword->has(Words::Star)) {
        ignorableGroup(*keyword);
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

// A group behind \* whose first word the reader does not take.
void Reading::ignorableGroup(const Keyword &keyword)
{
    if (keyword.is(Read::Skip) && keyword.kind == Kind::Destination) {
        skipGroup(); // what Nivra writes anew (\*\generator)
        return;
    }
    // Kept as the file's RTF: for the document before its text,
    // at its place in the text after.
    if (top().dest == Dest::Text) {
        const bool document = !m_builder.hasContent();
        const QByteArrayView rtf = keepGroup();
        if (document)
            m_builder.keepForDocument(rtf);
        else
            m_builder.keep(rtf);
    } else {
        skipGroup();
    }
}

// Most of a file is its text: plain bytes and \'hh in a single-byte code
// page, shown in the current format. Those go straight into the run, as
// token() would put them there; false for everything else, which token()
// takes.
bool Reading::plainText(Token t)
{
    if (m_atGroupStart || m_star || m_ucSkip || m_decoder.waiting() || m_builder.hasPendingSurrogate())
        return false;
    const GroupState &group = top();
    if (group.dest != Dest::Text || group.awaitFirst)
        return false;
    const Codec *codec = currentCodec();
    if (codec->multiByte || codec->symbolFont)
        return false;
    // Nothing in text of this kind changes the group, the format or the code
    // page: the text after it goes on in the same way.
    const RtfCodePage::ByteTable &shown = *codec->shown;
    if (t == Token::Byte && !byteIntoRun(shown))
        return false;
    for (;;) {
        if (t == Token::Text)
            m_builder.appendBytes(m_tokens.text(), shown, group.chr, group.align);
        m_wordStartsGroup = false;
        m_pushedBack = m_tokens.next();
        t = m_pushedBack;
        if (t == Token::Text)
            continue;
        if (t != Token::Byte || !byteIntoRun(shown))
            return true;
    }
}

// A \'hh into the open run; false where token() must take it.
bool Reading::byteIntoRun(const RtfCodePage::ByteTable &shown)
{
    // An escaped line end is a paragraph mark; a byte that shows nothing
    // changes nothing once the run is open.
    const unsigned char byte = m_tokens.byte();
    if (byte == '\r' || byte == '\n' || !m_builder.runOpen())
        return false;
    if (const char16_t c = shown[byte])
        m_builder.appendPlain(c);
    return true;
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
        if (keyword->is(Read::Unicode) || keyword->is(Read::Skip) || keyword->is(Words::Note::Note))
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

// What a container's shown child is: a font table's fonts inside a font
// table, text elsewhere. A second container word in the same group (the
// group is a container already) keeps what the first one found.
static Dest containerShows(const GroupState &g)
{
    if (g.dest == Dest::Container)
        return g.shownDest;
    return g.dest == Dest::FontTable ? Dest::FontTable : Dest::Text;
}

// A container (\object, \upr) shows one kind of child group: the one whose
// first word is \result, or \*\ud.
bool Reading::awaitedChildStarts(Token t, const Keyword *keyword, bool star)
{
    GroupState &g = top();
    if (t != Token::Word || !keyword->is(g.shownChild) || (keyword->is(Read::Ud) && !star))
        return false;
    // Only the container's first such child is shown.
    if (m_stack.size() >= 2) {
        bool &shown = m_stack[m_stack.size() - 2].childShown;
        if (shown)
            return false;
        shown = true;
    }
    g.awaitFirst = false;
    g.dest = g.shownDest;
    g.shownChild = Read::None;
    // An object's result: the object's RTF up to here goes with its text.
    if (keyword->is(Read::Result) && g.dest == Dest::Text && m_stack.size() >= 2) {
        GroupState &object = m_stack[m_stack.size() - 2];
        if (object.kind == GroupKind::Object && object.afterWord >= 0 && g.start > object.afterWord) {
            object.sawResult = true;
            const std::string_view rtf = m_tokens.span(object.afterWord, g.start);
            g.chr.field = g.chars.main.field =
                m_builder.addField({}, {}, QByteArray(rtf.data(), qsizetype(rtf.size())));
        }
    }
    return true;
}

void Reading::openGroup()
{
    m_builder.formatMayChange();
    m_ucSkip = 0;
    m_star = false;
    if (m_stack.empty()) {
        m_stack.emplace_back();
        m_atGroupStart = true;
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
    m_atGroupStart = true;
    if (!ownLevel)
        return;
    const bool textBox = std::exchange(top().textBoxNext, false);
    m_stack.push_back(top());
    top().start = m_tokens.offset() - 1;
    top().shapeText = false;
    top().kind = GroupKind::None;
    top().afterWord = -1;
    top().sawResult = false;
    top().listText = false;
    top().childShown = false;
    if (textBox && top().dest == Dest::Hidden) {
        m_builder.separateParagraph(top().chr, top().align);
        top().dest = Dest::Text;
        top().shapeText = true;
    }
    if (top().dest == Dest::Container)
        top().awaitFirst = true;
}

void Reading::closeGroup()
{
    m_builder.formatMayChange();
    m_ucSkip = 0;
    m_star = false;
    if (top().dest == Dest::FontTable)
        m_fonts.finishFont();
    // The font's own group ends: kept when it stayed the font's, not when a
    // word in it turned it into another destination.
    m_fonts.groupCloses(m_tokens, top().dest == Dest::FontTable);
    if (top().dest == Dest::Text)
        flushBytes();
    if (RtfTokenizer::tooDeep(m_tokens.groupDepth())) {
        if (m_tokens.groupDepth() == RtfTokenizer::kMaxDepth + 1)
            top() = m_deepest;
        return;
    }
    if (top().shapeText)
        m_builder.separateParagraph(top().chr, top().align);
    const GroupState &closed = top();
    const bool listText = closed.listText;
    // A field or object without a result has nothing to show or keep.
    const bool noResult =
        (closed.kind == GroupKind::Field || closed.kind == GroupKind::Object) && !closed.sawResult;
    const bool paraChanged = m_stack.size() >= 2 && !(m_stack[m_stack.size() - 2].para == closed.para);
    m_stack.pop_back();
    if (listText)
        m_builder.listTextEnds();
    if (noResult)
        m_builder.lost(QStringLiteral("pole bez výsledku"));
    if (paraChanged)
        paragraphChanged();
}

// Skips the rest of the current group, including its subgroups, and closes it.
void Reading::skipGroup()
{
    m_builder.formatMayChange();
    const bool ownLevel = !RtfTokenizer::tooDeep(m_tokens.depth());
    m_tokens.skipGroup();
    const bool paraChanged =
        ownLevel && m_stack.size() >= 2 && !(m_stack.back().para == m_stack[m_stack.size() - 2].para);
    if (ownLevel)
        m_stack.pop_back();
    else if (m_tokens.depth() == RtfTokenizer::kMaxDepth)
        top() = m_deepest;
    m_fonts.groupsSkipped(m_tokens.depth());
    m_ucSkip = 0;
    m_star = false;
    if (paraChanged)
        paragraphChanged();
}

// Skips the group that the last word began and gives its RTF, braces and
// all, as the file has it.
QByteArrayView Reading::keepGroup()
{
    // A group nested too deep has no level of its own to know its start.
    const bool ownLevel = !RtfTokenizer::tooDeep(m_tokens.depth());
    const qsizetype start = top().start;
    skipGroup();
    // A group the file ends in is no whole group to write back.
    if (!ownLevel || !m_tokens.groupClosed())
        return {};
    const std::string_view rtf = m_tokens.span(start, m_tokens.offset());
    return QByteArrayView(rtf.data(), qsizetype(rtf.size()));
}

// The last control word with its parameter, as the file has it.
QByteArrayView Reading::lastWord() const
{
    return QByteArrayView(m_tokens.tokenStart(), m_tokens.position() - m_tokens.tokenStart());
}

// The last control word as a kept entry holds it: a switch as its name, or
// empty when it is switched off; a word with a value as its name and number.
QByteArrayView Reading::keptEntry(const Keyword &keyword)
{
    if (keyword.kind == Kind::Flag && !on())
        return {};
    return RtfKeptWords::wordEntry(m_entry, m_tokens.word(),
                                   keyword.kind != Kind::Flag && m_tokens.hasParam(), param());
}

// The last control word into kept words: its entry set, or removed when it
// is switched off.
void Reading::keepWord(const Keyword &keyword, QByteArray *words)
{
    RtfKeptWords::setWord(words, m_tokens.word(), keptEntry(keyword));
}

void Reading::controlWord(const Keyword &keyword)
{
    // Words that mean the same in every destination
    if (keyword.feature == Feature::Reader && readerWord(keyword))
        return;
    if (keyword.feature == Feature::Notes && noteWord(keyword))
        return;
    switch (top().dest) {
    case Dest::FontTable:
        fontTableWord(keyword);
        break;
    case Dest::ColorTable:
        m_colors.word(keyword, param());
        break;
    case Dest::Text:
        shownWord(keyword);
        break;
    case Dest::Container:
    case Dest::Hidden:
        break;
    }
}

// The reader's own words that count wherever they stand: destinations, code
// pages, Unicode. False for the others.
bool Reading::readerWord(const Keyword &keyword)
{
    GroupState &g = top();
    switch (Read(keyword.code)) {
    case Read::Skip:
        skipGroup();
        return true;
    case Read::Bin:
        return true; // the tokenizer has skipped the bytes
    case Read::Drawing:
        if (g.dest != Dest::FontTable && g.dest != Dest::ColorTable) {
            g.dest = Dest::Hidden;
            // Its text is shown; the drawing itself is not kept.
            m_builder.lost(QStringLiteral("tvary a kresby"));
        }
        return true;
    case Read::TextBox:
        g.textBoxNext = g.dest == Dest::Hidden;
        return true;
    case Read::ShapeText:
        if (g.dest == Dest::Hidden || g.dest == Dest::Text) {
            flushBytes();
            m_builder.separateParagraph(g.chr, g.align);
            g.dest = Dest::Text;
            g.shapeText = true;
        }
        return true;
    case Read::Uc:
        g.uc = std::clamp(param(), 0, RtfTokenizer::kMaxFallback);
        return true;
    case Read::Ansi:
    case Read::Mac:
    case Read::Pc:
    case Read::Pca:
    case Read::Ansicpg:
        m_decoder.readWord(Read(keyword.code), m_tokens.hasParam(), param());
        return true;
    case Read::DefaultFont:
        m_deff = param();
        m_builder.setDefaultFont(m_deff);
        return true;
    case Read::FontTable:
        g.dest = Dest::FontTable;
        return true;
    case Read::ColorTable:
        // A font's group is kept as it is: nothing in it is read otherwise.
        if (g.dest != Dest::FontTable) {
            g.dest = Dest::ColorTable;
            m_colors.start();
        }
        return true;
    case Read::Object:
        g.shownDest = containerShows(g);
        g.dest = Dest::Container;
        g.shownChild = Read::Result;
        g.kind = GroupKind::Object;
        g.afterWord = m_tokens.offset();
        return true;
    case Read::Upr:
        // In a font table, \upr holds a font's name twice.
        g.shownDest = containerShows(g);
        g.dest = Dest::Container;
        g.shownChild = Read::Ud;
        return true;
    default:
        return false;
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
    if (top().dest == Dest::Text && (byte == '\r' || byte == '\n')) {
        // An escaped line end in text is a paragraph mark, each one.
        flushBytes();
        m_builder.paragraph(top().chr, top().align);
    } else if (top().dest == Dest::Text) {
        appendByte(byte);
    } else if (top().dest == Dest::FontTable)
        m_fonts.byte(byte);
}

void Reading::text(std::string_view bytes)
{
    switch (top().dest) {
    case Dest::Text: {
        Codec *codec = currentCodec();
        const bool singleByte = !codec->multiByte && !codec->symbolFont;
        if (singleByte)
            flushBytes();
        if (singleByte && !m_builder.hasPendingSurrogate())
            m_builder.appendBytes(bytes, *codec->shown, top().chr, top().align);
        else
            m_decoder.appendText(codec, bytes, m_builder, top().chr, top().align);
        break;
    }
    case Dest::FontTable:
        for (const char b : bytes)
            m_fonts.byte(static_cast<unsigned char>(b));
        break;
    case Dest::ColorTable:
        m_colors.text(bytes, m_builder);
        break;
    case Dest::Container:
    case Dest::Hidden:
        break;
    }
}

void Reading::finish()
{
    if (!m_stack.empty() && m_stack.back().dest == Dest::FontTable)
        m_fonts.finishFont();
    if (m_stack.empty())
        m_stack.emplace_back();
    flushBytes();
    m_builder.end(top().chr, top().align);
    m_notes.renumber(m_document);
}

} // namespace RtfReading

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
    while (start < data.size() && RtfCharacters::isSpace(data.at(start)))
        ++start;
    if (!QByteArrayView(data).sliced(start).startsWith("{\\rtf")) {
        m_errorString = QStringLiteral("Soubor není dokument RTF.");
        return false;
    }
    RtfReading::Reading reading(QByteArrayView(data).sliced(start), document);
    reading.run();
    return true;
}

#include "platform/rtf/rtf_reader.h"

#include "platform/rtf/rtf_borders.h"
#include "platform/rtf/rtf_breaks.h"
#include "platform/rtf/rtf_characters.h"
#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_decoder.h"
#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_fields.h"
#include "platform/rtf/rtf_font_table.h"
#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_lists.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_notes.h"
#include "platform/rtf/rtf_picture.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QIODevice>
#include <QTextDocument>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using RtfKeywords::Feature;
using RtfKeywords::Keyword;
using RtfKeywords::Kind;
using RtfKeywords::Read;
namespace Words = RtfKeywords;
using Token = RtfTokenizer::Token;

enum class Dest : std::uint8_t {
    Text,      // shown
    FontTable, // font definitions
    ColorTable,
    Container, // an object or \upr: only one kind of child group is shown
    Hidden,    // a shape or drawing: not shown, but for its text in subgroups
};

// A group whose RTF goes with the text its result shows.
enum class GroupKind : std::uint8_t { None, Field, Object };

// What a group sets; a group starts with its parent's.
struct GroupState {
    RtfCharState chr;                // the format the text is shown in
    RtfCharacterFormat::Group chars; // what \f, \fs, \b, \i, ... set
    Qt::Alignment align = Qt::AlignLeft;
    Dest dest = Dest::Text;
    Read shownChild = Read::None; // for a container: \result or \ud
    Dest shownDest = Dest::Text;  // what the shown child is: text, or a font table's fonts
    bool awaitFirst = false;      // a container's child whose first word decides
    int uc = 1;
    qsizetype start = 0;      // where the group's brace stands
    bool shapeText = false;   // the group holds a shape's text
    bool textBoxNext = false; // a drawing's next group is its text box's text
    bool childShown = false;  // a container has shown its child
    RtfParaState para;        // the paragraph's format beyond its alignment

    // A field or object group: where its RTF goes on after its first word,
    // the field its result shows, and whether a result came.
    GroupKind kind = GroupKind::None;
    qsizetype afterWord = -1;
    int field = -1;
    bool sawResult = false;
    bool listText = false;   // \listtext or \pntext
    bool tableProps = false; // inside \*\nesttableprops
};

using Codec = RtfDecoder::Codec;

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
        , m_document(document)
        , m_fonts(m_decoder, m_builder)
    {
    }

    void run();

private:
    using BorderScope = RtfBorders::Scope;

    void token(Token t);
    bool plainText(Token t);
    bool byteIntoRun(const RtfCodePage::ByteTable &shown);
    void openGroup();
    void closeGroup();
    void skipGroup();
    void ignorableGroup(const Keyword &keyword);
    bool awaitedChildStarts(Token t, const Keyword *keyword, bool star);
    bool takeFallback(Token t, const Keyword *keyword);

    void controlWord(const Keyword &keyword);
    bool readerWord(const Keyword &keyword);
    void shownWord(const Keyword &keyword);
    void keptWord(const Keyword &keyword);
    void unicodeCharacter()
    {
        m_decoder.appendUnicode(currentCodec(), param(), m_builder, top().chr, top().align);
        m_ucSkip = top().uc;
    }
    bool noteWord(const Keyword &keyword);
    void fieldWord(const Keyword &keyword);
    void fieldInstruction();
    void listWord(const Keyword &keyword);
    void paragraphWord(const Keyword &keyword, BorderScope borderScope);
    void borderWord(const Keyword &keyword, BorderScope borderScope);
    void tableWord(const Keyword &keyword);
    void characterWord(const Keyword &keyword);
    QByteArrayView keepGroup();
    QByteArrayView lastWord() const;
    QByteArrayView keptEntry(const Keyword &keyword);
    void keepWord(const Keyword &keyword, QByteArray *words);
    void startBorder(QByteArray *words, BorderScope scope)
    {
        m_border.start(m_tokens.word(), words);
        m_borderScope = scope;
    }
    void extendBorder(const Keyword &keyword, QByteArray *words)
    {
        m_border.extend(keptEntry(keyword), words);
    }
    void paragraphChanged() { m_builder.setParagraph(top().para); }
    void fontTableWord(const Keyword &keyword);
    void controlSymbol(char symbol);
    void hexByte(unsigned char byte);
    void text(std::string_view bytes);

    void appendChar(char16_t c)
    {
        flushBytes();
        m_builder.appendUnit(c, top().chr, top().align);
    }
    void appendByte(unsigned char byte)
    {
        m_decoder.appendByte(currentCodec(), byte, m_builder, top().chr, top().align);
    }
    void flushBytes() { m_decoder.flush(m_builder, top().chr, top().align); }
    Codec *currentCodec() { return m_decoder.codec(top().chr.font < 0 ? m_deff : top().chr.font); }
    void finish();

    GroupState &top() { return m_stack.back(); }
    int param() const { return m_tokens.param(); }
    bool on() const { return !m_tokens.hasParam() || m_tokens.param() != 0; }

    RtfTokenizer m_tokens;
    Token m_pushedBack = Token::End;
    RtfDocumentBuilder m_builder;

    std::vector<GroupState> m_stack;
    // The deepest level as it was when groups nested too deep for a level of
    // their own began; it is back when they end.
    GroupState m_deepest;
    bool m_star = false;            // \* stood directly after the group's brace
    bool m_atGroupStart = false;    // the last token opened a group
    bool m_wordStartsGroup = false; // the word being handled is its group's first
    // What the border words that come now belong to: the border a word just
    // before them started (\brdrt, \chbrdr, \clbrdrt).
    BorderScope m_borderScope = BorderScope::None;
    RtfBorders m_border; // a paragraph's or characters' border being read
    int m_ucSkip = 0;    // what is left of a \u's fallback

    // Document settings
    int m_deff = 0;
    RtfNotes m_notes;
    QTextDocument *m_document;
    char m_entry[RtfKeptWords::kWordEntrySize] = {}; // the entry keptEntry() gives

    RtfDecoder m_decoder;
    RtfFontTable m_fonts;
    RtfColorTable m_colors;
};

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
        g.shownDest = g.dest == Dest::FontTable ? Dest::FontTable : Dest::Text;
        g.dest = Dest::Container;
        g.shownChild = Read::Result;
        g.kind = GroupKind::Object;
        g.afterWord = m_tokens.offset();
        return true;
    case Read::Upr:
        // In a font table, \upr holds a font's name twice.
        g.shownDest = g.dest == Dest::FontTable ? Dest::FontTable : Dest::Text;
        g.dest = Dest::Container;
        g.shownChild = Read::Ud;
        return true;
    default:
        return false;
    }
}

// A word in shown text, handed to its feature.
void Reading::shownWord(const Keyword &keyword)
{
    // Border words describe the border of the word just before them.
    const BorderScope borderScope = std::exchange(m_borderScope, BorderScope::None);
    if (keyword.has(Words::First) && !m_wordStartsGroup) {
        skipGroup();
        return;
    }
    if (keyword.has(Words::Kept)) {
        keptWord(keyword);
        return;
    }
    switch (keyword.feature) {
    case Feature::Reader:
        if (keyword.is(Read::Symbol))
            appendChar(keyword.character);
        else if (keyword.is(Read::Unicode))
            unicodeCharacter();
        break;
    case Feature::Characters:
        characterWord(keyword);
        break;
    case Feature::Paragraph:
        paragraphWord(keyword, borderScope);
        break;
    case Feature::Lists:
        listWord(keyword);
        break;
    case Feature::Tables:
        tableWord(keyword);
        break;
    case Feature::Pictures: {
        // The group is read before the format of the place it stands in.
        const QByteArrayView rtf = keepGroup();
        RtfPicture::read(Words::Picture(keyword.code), rtf, m_builder, top().chr, top().align);
        break;
    }
    case Feature::Fields:
        fieldWord(keyword);
        break;
    case Feature::Notes:
        // The bytes before the mark have gone out with the word.
        if (keyword.is(Words::Note::Mark))
            m_notes.readMark(m_tokens, m_builder, top().chr, top().align);
        break;
    case Feature::Breaks:
        RtfBreaks::read(keyword.is(Words::Break::Page), top().para.depth, m_builder, top().chr, top().align);
        break;
    case Feature::None:
        m_builder.tables().definitionWord(m_tokens.word(), lastWord());
        break;
    case Feature::Document:
    case Feature::Place:
        break;
    }
}

// A word the program does not understand but keeps as the file has it.
void Reading::keptWord(const Keyword &keyword)
{
    GroupState &g = top();
    const bool group = keyword.kind == Kind::Destination;
    switch (keyword.feature) {
    // The settings after a \sect, up to the section's first paragraph, are
    // that section's; the others the document's.
    case Feature::Document: {
        const QByteArrayView rtf = group ? keepGroup() : lastWord();
        if (m_builder.sectionOpen())
            m_builder.keepForSection(rtf);
        else
            m_builder.keepForDocument(rtf);
        return;
    }
    case Feature::Place: {
        if (group) {
            m_builder.keep(keepGroup());
            return;
        }
        // Kept with its delimiter, so that text written after it stays text.
        const QByteArrayView word = lastWord();
        m_builder.keep(word);
        if (!word.endsWith(' '))
            m_builder.keep(" ");
        return;
    }
    case Feature::Characters:
        keepWord(keyword, &g.chars.main.words);
        g.chr = g.chars.shown();
        return;
    case Feature::Paragraph:
        keepWord(keyword, &g.para.words);
        paragraphChanged();
        return;
    default:
        return;
    }
}

// How notes are numbered belongs to the document's settings before its
// text; a setting after the first mark is dropped, also when written back,
// and so is one inside a table or another destination. The note itself is
// kept only whole, only where the word opens its group and only in shown
// text. False for the mark, which only shown text has.
bool Reading::noteWord(const Keyword &keyword)
{
    const GroupState &g = top();
    using Words::Note;
    switch (Note(keyword.code)) {
    case Note::Note: {
        if (!m_wordStartsGroup || g.dest != Dest::Text) {
            skipGroup();
            return true;
        }
        // The note's text is not shown but kept after its mark.
        const QByteArrayView rtf = keepGroup();
        if (!rtf.isEmpty())
            m_builder.keepAfterLast(rtf);
        return true;
    }
    case Note::Mark:
        return false;
    default:
        break;
    }
    if (g.dest == Dest::Text && m_notes.readSetting(keyword, param()))
        m_builder.keepForDocument(lastWord());
    return true;
}

// Fields: the group, its instruction with the link it makes, its result.
void Reading::fieldWord(const Keyword &keyword)
{
    GroupState &g = top();
    using Words::Field;
    switch (Field(keyword.code)) {
    case Field::Field:
        // Only as its group's first word; elsewhere it means nothing.
        if (m_wordStartsGroup) {
            g.kind = GroupKind::Field;
            g.afterWord = m_tokens.offset();
        }
        return;
    case Field::Instruction:
        fieldInstruction();
        return;
    case Field::Result:
        if (m_stack.size() >= 2) {
            GroupState &field = m_stack[m_stack.size() - 2];
            if (field.kind == GroupKind::Field && field.field >= 0) {
                field.sawResult = true;
                g.chr.field = g.chars.main.field = field.field;
            }
        }
        return;
    }
}

void Reading::fieldInstruction()
{
    const qsizetype instructionStart = top().start;
    const QByteArrayView rtf = keepGroup();
    GroupState &field = top();
    if (field.kind != GroupKind::Field || field.afterWord < 0 || rtf.isEmpty())
        return;
    field.field = RtfFields::readInstruction(
        m_tokens.span(field.afterWord, std::max(field.afterWord, instructionStart)), rtf, m_builder);
}

// The list tables, a list item's marker as text, the old numbering, and a
// paragraph's list.
void Reading::listWord(const Keyword &keyword)
{
    const auto word = Words::List(keyword.code);
    if (RtfLists::isMarkerText(word)) {
        top().listText = m_builder.listTextStarts(top().chr, top().align);
        return;
    }
    const int value = param();
    // The group read is closed: the word sets the format of the one around it.
    const QByteArrayView group = RtfLists::readsGroup(word) ? keepGroup() : QByteArrayView();
    if (m_builder.lists().read(word, value, group, &top().para))
        paragraphChanged();
}

// The paragraph's mark, its borders, and its format.
void Reading::paragraphWord(const Keyword &keyword, BorderScope borderScope)
{
    GroupState &g = top();
    if (keyword.is(Words::Para::Mark)) {
        m_builder.paragraph(g.chr, g.align);
    } else if (keyword.is(Words::Para::Border)) {
        startBorder(&g.para.words, BorderScope::Paragraph);
        paragraphChanged();
    } else if (keyword.is(Words::Para::BorderWord)) {
        borderWord(keyword, borderScope);
    } else if (RtfParagraphFormat::read(keyword, m_tokens.hasParam(), param(), &g.para, &g.align)) {
        paragraphChanged();
    }
}

// A word of the border the word before it started: the paragraph's, the
// characters', or the table row's or cell's being defined.
void Reading::borderWord(const Keyword &keyword, BorderScope borderScope)
{
    GroupState &g = top();
    m_borderScope = borderScope;
    switch (borderScope) {
    case BorderScope::Paragraph:
        extendBorder(keyword, &g.para.words);
        paragraphChanged();
        return;
    case BorderScope::Characters:
        extendBorder(keyword, &g.chars.main.words);
        g.chr.words = g.chars.main.words;
        return;
    default:
        m_builder.tables().borderWord(lastWord());
        return;
    }
}

// Table rows and cells: their definitions, their ends and the paragraph's
// depth in them.
void Reading::tableWord(const Keyword &keyword)
{
    GroupState &g = top();
    if (m_builder.tables().read(Words::Table(keyword.code), param(), &g.tableProps, &g.para, &m_builder,
                                g.chr, g.align))
        paragraphChanged();
}

void Reading::fontTableWord(const Keyword &keyword)
{
    if (keyword.is(Words::Char::Font)) {
        m_fonts.startFont(param(), m_tokens, top().start);
    } else if (keyword.is(Read::Charset)) {
        m_fonts.setCharset(param());
    } else if (keyword.is(Read::Unicode)) {
        m_fonts.unicodeCharacter(param());
        m_ucSkip = top().uc;
    } else if (keyword.is(Read::CodePage)) {
        m_fonts.setCodePage(param());
    }
}

// The characters' format, and two words of it that the reader itself takes:
// hidden text, which it does not keep, and the characters' border.
void Reading::characterWord(const Keyword &keyword)
{
    GroupState &g = top();
    if (keyword.is(Words::Char::Hidden)) {
        if (on())
            m_builder.lost(QStringLiteral("skrytý text"));
    } else if (keyword.is(Words::Char::Border)) {
        startBorder(&g.chars.main.words, BorderScope::Characters);
        g.chr.words = g.chars.main.words;
        m_builder.formatMayChange();
    } else {
        g.chars.read(keyword, m_tokens.hasParam(), param());
        g.chr = g.chars.shown();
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
    while (start < data.size() && RtfCharacters::isSpace(data.at(start)))
        ++start;
    if (!QByteArrayView(data).sliced(start).startsWith("{\\rtf")) {
        m_errorString = QStringLiteral("Soubor není dokument RTF.");
        return false;
    }
    Reading reading(QByteArrayView(data).sliced(start), document);
    reading.run();
    return true;
}

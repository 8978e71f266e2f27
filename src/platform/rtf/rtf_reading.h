#pragma once

// The reading of one RTF file, shared by the reader's two files: the engine
// (rtf_reader.cpp: tokens, groups, destinations, text) and the handing of
// words to the features that read them (rtf_reader_words.cpp). Nothing
// outside the reader uses it; RtfReader is the reader's interface.

#include "platform/rtf/rtf_borders.h"
#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_decoder.h"
#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_font_table.h"
#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_notes.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QByteArrayView>

#include <cstdint>
#include <string_view>
#include <vector>

class QTextDocument;

namespace RtfReading {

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

} // namespace RtfReading

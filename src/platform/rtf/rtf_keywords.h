#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <string_view>

// The control words the reader knows, as data: for each word its kind, the
// part of the program whose word it is (the feature), what it is there (its
// code within the feature), how it may stand (its flags), and for the words
// that stand for a character that character. A word that is not in the table
// is ignored in the text; a group it starts behind \* is kept as the file's
// RTF. Used by the RtfReader, which hands each word to its feature's handler.
namespace RtfKeywords {

enum class Kind : std::uint8_t {
    Unknown,
    Destination, // starts a group whose content is read or skipped
    Flag,        // a switch without parameter, or a toggle with an optional 0
    Value,       // takes a number
    Symbol,      // stands for one character
};

// Whose words they are.
enum class Feature : std::uint8_t {
    None,       // a word not in the table
    Reader,     // groups, destinations, Unicode, code pages, font and colour tables
    Characters, // the characters' format
    Paragraph,  // the paragraph's format and its mark
    Lists,
    Tables,
    Pictures,
    Fields,
    Notes,
    Breaks,   // page and section breaks
    Document, // settings of the document or its section, kept as the file has them
    Place,    // marks and groups kept as the file has them where they stand in the text
};

// How a word may stand, and what becomes of it.
enum Flag : std::uint8_t {
    NoFlags = 0,
    // Names its group only as the group's first word: elsewhere the group is
    // dropped, as destinations not shown are.
    First = 1,
    // Read also behind \*, where other words' groups are kept as the file's
    // RTF or, for Read::Skip, dropped.
    Star = 2,
    // Not understood but kept as the file has it: a word with the format of
    // its feature (the characters', the paragraph's, the document's), a group
    // or a mark where it stands.
    Kept = 4,
};

// The codes within each feature.
enum class Read : std::uint8_t {
    None,
    Skip, // a destination whose content is not shown
    FontTable,
    ColorTable,
    Object, // an object: only its \result is shown
    Result,
    Upr, // \upr: only its \*\ud is shown
    Ud,
    Drawing,   // a shape (\shp, \shpinst) or drawing object (\do): hidden but its text
    ShapeText, // the text of a shape or text box: shown
    TextBox,   // a drawing object is a text box: its next group is the text
    Uc,
    Unicode,
    Bin,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    DefaultFont,
    Charset,
    CodePage,
    Red,
    Green,
    Blue,
    Symbol, // a character: Keyword::character
};

enum class Char : std::uint8_t {
    Plain,
    Style, // a run's character style, \cs
    Bold,
    Italic,
    Strike,
    DoubleStrike,
    Underline, // Keyword::character: the RtfModel::Underline
    NoUnderline,
    Caps,
    SmallCaps,
    Expand,      // letter spacing in quarter points
    ExpandTwips, // letter spacing in twips
    Size,
    Colour,
    Background, // \cb
    Shading,    // \chcbpat
    Highlight,
    Border, // starts the characters' border (\chbrdr)
    Super,
    Sub,
    NoSuperSub,
    Hidden, // \v: read and not kept
    Font,
    // Associated character formats, for double-byte and right-to-left runs
    AssociatedFont,
    AssociatedSize,
    AssociatedBold,
    AssociatedItalic,
    Loch,
    Hich,
    Dbch,
    Rtlch,
    Ltrch,
};

enum class Para : std::uint8_t {
    Mark, // \par, \column
    Reset,
    Left,
    Centre,
    Right,
    Justify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    Tab,
    RightTab,
    CentreTab,
    DecimalTab,
    TabLeader, // Keyword::character: the digit of RtfParagraphFormat::tabLeaderWord()
    BarTab,
    Style,      // \s
    Border,     // starts one of the paragraph's borders (\brdrt, \box)
    BorderWord, // what the border started last is like (\brdrs, \brdrw10)
};

enum class List : std::uint8_t {
    Table,
    OverrideTable,
    LooseList,     // a list table entry outside the table
    LooseOverride, // a list override outside its table
    MarkerText,    // a list item's marker as text (\listtext, \pntext)
    OldNumbering,  // \pn
    Override,      // \ls
    Level,         // \ilvl
};

enum class Table : std::uint8_t {
    InTable,
    Depth,
    RowDefinition,
    CellEdge,
    MergeFirst,
    Merge,
    MergeDownFirst,
    MergeDown,
    Cell,
    NestedCell,
    Row,
    NestedRow,
    NestedProperties,
};

enum class Picture : std::uint8_t {
    Picture,
    WordPicture, // \shppict, Word's picture for readers that know it
    StandIn,     // \nonshppict, its stand-in for older readers
};

enum class Field : std::uint8_t {
    Field,
    Instruction,
    Result,
};

enum class Note : std::uint8_t {
    Note, // a footnote or, with \ftnalt, an endnote: not shown
    FootnoteStart,
    EndnoteStart,
    FootnoteStyle, // Keyword::character: 1, a, A, i, I or *
    EndnoteStyle,
    Mark, // \chftn: the mark of the note that follows
};

enum class Break : std::uint8_t {
    Page,
    Section,
};

constexpr Feature featureOf(Read)
{
    return Feature::Reader;
}
constexpr Feature featureOf(Char)
{
    return Feature::Characters;
}
constexpr Feature featureOf(Para)
{
    return Feature::Paragraph;
}
constexpr Feature featureOf(List)
{
    return Feature::Lists;
}
constexpr Feature featureOf(Table)
{
    return Feature::Tables;
}
constexpr Feature featureOf(Picture)
{
    return Feature::Pictures;
}
constexpr Feature featureOf(Field)
{
    return Feature::Fields;
}
constexpr Feature featureOf(Note)
{
    return Feature::Notes;
}
constexpr Feature featureOf(Break)
{
    return Feature::Breaks;
}

struct Keyword {
    std::string_view name;
    Kind kind = Kind::Unknown;
    Feature feature = Feature::None;
    std::uint8_t code = 0;
    std::uint8_t flags = NoFlags;
    char16_t character = 0; // for Kind::Symbol; for a note style: 1, a, A, i, I or *; for an
                            // underline its kind, for a tab leader its digit

    constexpr Keyword() = default;
    // A word with its code in a feature.
    template <typename Code>
    constexpr Keyword(std::string_view n, Kind k, Code c, int f = NoFlags, char16_t ch = 0)
        : name(n)
        , kind(k)
        , feature(featureOf(c))
        , code(std::uint8_t(c))
        , flags(std::uint8_t(f))
        , character(ch)
    {
    }
    // A word that a feature keeps as the file has it.
    constexpr Keyword(std::string_view n, Kind k, Feature f, int fl)
        : name(n)
        , kind(k)
        , feature(f)
        , flags(std::uint8_t(fl))
    {
    }

    template <typename Code> constexpr bool is(Code c) const
    {
        return feature == featureOf(c) && code == std::uint8_t(c) && !(flags & Kept);
    }
    constexpr bool has(Flag f) const { return flags & f; }
};

// The word's row; a row of kind Unknown for a word not in the table.
const Keyword &lookup(std::string_view name);

// The other way: the name of the first row, in the table's order, that has
// this code (and this character, for the words that differ by it), empty
// for none. The writer writes underlines, tab leaders and backgrounds by
// the rows the reader reads them by.
std::string_view nameOf(Feature feature, std::uint8_t code, char16_t character);
template <typename Code> std::string_view nameOf(Code code, char16_t character = 0)
{
    return nameOf(featureOf(code), std::uint8_t(code), character);
}
// The same as a control word to write, "\\name"; empty for none.
QByteArray wordOf(Feature feature, std::uint8_t code, char16_t character);
template <typename Code> QByteArray wordOf(Code code, char16_t character = 0)
{
    return wordOf(featureOf(code), std::uint8_t(code), character);
}

// Appends a control word with its number, \name and the digits, to RTF
// being written.
void appendWord(QByteArray *out, QByteArrayView name, int value);

// The character a control symbol (\~, \-, \_, ...) stands for, 0 for none.
char16_t controlSymbol(char symbol);

} // namespace RtfKeywords

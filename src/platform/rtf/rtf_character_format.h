#pragma once

#include "platform/rtf/rtf_keywords.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QTextCharFormat>

#include <cstdint>
#include <vector>

// The characters' format, both ways: what the file's character words (\b,
// \fs24, \ul, \caps, \cf2, \highlight3, ...) mean when read, the
// QTextCharFormat they become, and how a QTextCharFormat is written back as
// those words. The reader hands each character word of a group to
// Group::read(), the document builder makes Qt's format with toQt(), and
// the writer has Writing make each format's run and switch the file from one
// run to the next. Fonts and colours are numbers of the file's tables, which
// the reader and the writer keep.
namespace RtfCharacterFormat {

// The character format in effect, as the file states it.
struct State {
    enum VPos : std::uint8_t { Baseline, Superscript, Subscript };
    enum Caps : std::uint8_t { NoCaps, AllCaps, SmallCaps };
    static constexpr int kDefaultHalfPoints = 24;

    int font = -1; // -1: the document's default font
    int halfPoints = kDefaultHalfPoints;
    int fg = -1; // colour table index, -1: auto
    int bg = -1;
    int spacing = 0; // letter spacing in twips
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool doubleStrike = false;
    std::uint8_t underline = 0; // RtfModel::Underline
    std::uint8_t vpos = Baseline;
    std::uint8_t caps = NoCaps;
    std::uint8_t bgWord = 0; // RtfModel::Background
    int field = -1;          // the field or object whose result the text is, -1: none
    int noteMark = 0;        // the text is a note's mark: which one in the file, 0 for none
    int style = 0;           // the file's character style, \cs; 0 for none
    // The words kept as the file has them, as RtfModel::CharWords holds them:
    // entries apart by a space, sorted, one for each word.
    QByteArray words;

    bool operator==(const State &) const = default;
};

size_t qHash(const State &c, size_t seed = 0);

// The associated character format: what \af, \afs, \ab and \ai set for the
// characters of double-byte and right-to-left runs; -1 where they keep the
// run's own.
struct Associated {
    int font = -1;
    int halfPoints = -1;
    std::int8_t bold = -1;
    std::int8_t italic = -1;
};

// What one group of the file sets for its characters; a group starts with
// its parent's.
struct Group {
    State main; // what \f, \fs, \b, \i, ... set
    Associated associated;
    bool doubleByte = false;  // \dbch rather than \loch or \hich
    bool rightToLeft = false; // \rtlch rather than \ltrch

    // Takes a character word with its number, if it has one; false for a
    // word that is none of the format's.
    bool read(const RtfKeywords::Keyword &keyword, bool hasParam, int param);
    // The format the group's text is shown in: the characters of
    // double-byte and right-to-left runs take the associated format where
    // the file gives one.
    State shown() const;
};

// The format's part of Qt's format (all but the font family, and the field
// or note the text is): colours by the colour table's entries, an invalid
// one for the automatic colour.
void toQt(const State &c, const std::vector<QColor> &colours, QTextCharFormat *f);

// The two ways of an underline the file gives (RtfModel::Underline): how the
// text area shows it, and the file's word for it, \ulnone for none, as the
// keyword table reads it.
QTextCharFormat::UnderlineStyle shownUnderline(int kind);
QByteArray underlineWord(int kind);
// The underline the file gives for one the text area shows: the kept one
// where it still shows so, the shown one's own otherwise.
int underlineKind(const QTextCharFormat &format);

// Where a run sits against the line's baseline.
enum class VerticalPosition : std::uint8_t { Baseline, Superscript, Subscript };

// A character format as the writer states it; indexes into the font and
// colour tables (colour 0 is the automatic colour, highlight 0 none).
struct Run {
    int font = 0;
    int halfPoints = 24;
    int fg = 0;
    int bg = 0;
    int bgWord = 0;  // RtfModel::Background
    int spacing = 0; // letter spacing in twips
    bool bold = false;
    bool italic = false;
    int underline = 0; // RtfModel::Underline
    bool strike = false;
    bool doubleStrike = false;
    // A symbol font, whose readers take its plain letters for its signs.
    bool symbol = false;
    VerticalPosition vpos = VerticalPosition::Baseline;
    QFont::Capitalization caps = QFont::MixedCase;
    int style = 0;    // the file's character style, 0 for none
    QByteArray words; // the file's words kept as they were, RtfModel::CharWords

    bool operator==(const Run &) const = default;
};

// The size in points that the text is shown in, and so written: a size in
// points, in pixels (pasted from a web page, 96 to the inch) or the base
// font's, scaled by an HTML size step (<big>, <font size=6>) as the text
// layout does.
double shownPointSize(const QTextCharFormat &format, const QFont &base);

// The writer's font and colour tables, which give each font and colour a
// run uses its number.
class Tables {
public:
    virtual int font(const QString &family) = 0;
    virtual int colour(const QColor &colour) = 0;

protected:
    ~Tables() = default;
};

// The characters' formats as the writer writes them: the run of each of the
// document's formats, made once, and the run in effect in the file.
class Writing {
public:
    Writing(Tables *tables, const QFont &defaultFont)
        : m_tables(tables)
        , m_defaultFont(defaultFont)
    {
        // The first run states its font: the default font need not be font 0.
        m_current.font = -1;
    }

    // The run of the document's format with that index.
    const Run &runFor(int formatIndex, const QTextCharFormat &format);
    // Writes the words that take the file from the run in effect to run.
    void switchTo(const Run &run, int defaultFont, QByteArray *out);
    const Run &current() const { return m_current; }
    // The file is in run's format again, as the end of a group restores it.
    void restore(const Run &run) { m_current = run; }

private:
    Run make(const QTextCharFormat &format);

    Tables *m_tables;
    QFont m_defaultFont;
    std::vector<Run> m_runs; // by format index
    std::vector<bool> m_haveRun;
    Run m_current;
};

} // namespace RtfCharacterFormat

using RtfCharState = RtfCharacterFormat::State;

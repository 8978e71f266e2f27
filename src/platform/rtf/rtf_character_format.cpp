#include "platform/rtf/rtf_character_format.h"

#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"
#include "platform/rtf/rtf_writer.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace RtfCharacterFormat {

namespace {

using RtfKeywords::appendWord;
using RtfKeywords::Char;
using RtfKeywords::Keyword;

constexpr int kMaxSpacing = RtfTokenizer::kMaxTwips;

// How a run's background is switched on and off: with the word that
// switched it on, which other readers keep apart from the others.
QByteArray backgroundWord(int how)
{
    const std::string_view name = RtfKeywords::nameOf(how == RtfModel::ShadingBackground ? Char::Shading
                                                      : how == RtfModel::PlainBackground ? Char::Background
                                                                                         : Char::Highlight);
    return '\\' + QByteArray(name.data(), qsizetype(name.size()));
}

} // namespace

size_t qHash(const State &c, size_t seed)
{
    return qHashMulti(seed, c.font, c.halfPoints, c.fg, c.bg, c.spacing, c.bold, c.italic, c.strike,
                      c.doubleStrike, c.underline, c.vpos, c.caps, c.bgWord, c.field, c.noteMark, c.style,
                      c.words);
}

namespace {

int halfPointsOf(bool hasParam, int param)
{
    return hasParam ? std::clamp(param, RtfTokenizer::kMinHalfPoints, RtfTokenizer::kMaxHalfPoints)
                    : State::kDefaultHalfPoints;
}

// The words that switch a side of the format on or off (\b, \ul, \caps,
// \super, ...); false for the others.
bool readSwitch(State &c, const Keyword &keyword, bool on)
{
    switch (Char(keyword.code)) {
    case Char::Bold:
        c.bold = on;
        break;
    case Char::Italic:
        c.italic = on;
        break;
    case Char::Strike:
        c.strike = on;
        c.doubleStrike = false;
        break;
    case Char::DoubleStrike:
        c.strike = c.doubleStrike = on;
        break;
    case Char::Underline:
        c.underline = on ? std::uint8_t(keyword.character) : std::uint8_t(RtfModel::NoUnderline);
        break;
    case Char::NoUnderline:
        c.underline = RtfModel::NoUnderline;
        break;
    case Char::Caps:
        if (on)
            c.caps = State::AllCaps;
        else if (c.caps == State::AllCaps)
            c.caps = State::NoCaps;
        break;
    case Char::SmallCaps:
        if (on)
            c.caps = State::SmallCaps;
        else if (c.caps == State::SmallCaps)
            c.caps = State::NoCaps;
        break;
    case Char::Super:
        c.vpos = on ? State::Superscript : State::Baseline;
        break;
    case Char::Sub:
        c.vpos = on ? State::Subscript : State::Baseline;
        break;
    case Char::NoSuperSub:
        c.vpos = State::Baseline;
        break;
    default:
        return false;
    }
    return true;
}

// The words that give the format a value: font, style, size, spacing and
// colours; false for the others.
bool readValue(State &c, const Keyword &keyword, bool hasParam, int param)
{
    switch (Char(keyword.code)) {
    case Char::Font:
        c.font = param;
        break;
    case Char::Style:
        c.style = std::max(0, param);
        break;
    case Char::Expand:
        c.spacing = std::clamp(param, -kMaxSpacing / 5, kMaxSpacing / 5) * 5;
        break;
    case Char::ExpandTwips:
        c.spacing = std::clamp(param, -kMaxSpacing, kMaxSpacing);
        break;
    case Char::Size:
        c.halfPoints = halfPointsOf(hasParam, param);
        break;
    case Char::Colour:
        c.fg = param;
        break;
    case Char::Background:
    case Char::Shading:
    case Char::Highlight: {
        const std::uint8_t how = keyword.is(Char::Background) ? RtfModel::PlainBackground
                                 : keyword.is(Char::Shading)  ? RtfModel::ShadingBackground
                                                              : RtfModel::HighlightBackground;
        // One word's none leaves the background another word gave
        // (\highlight7\chcbpat0).
        if (param <= 0 && c.bg > 0 && c.bgWord != how)
            break;
        c.bg = param;
        c.bgWord = how;
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace

bool Group::read(const Keyword &keyword, bool hasParam, int param)
{
    const bool on = !hasParam || param != 0;
    Associated &a = associated;
    switch (Char(keyword.code)) {
    case Char::Plain: {
        // The text of a field's result stays its result.
        const int field = main.field;
        main = State{};
        main.field = field;
        a = Associated{};
        doubleByte = rightToLeft = false;
        break;
    }
    case Char::AssociatedFont:
        a.font = param;
        break;
    case Char::AssociatedSize:
        a.halfPoints = halfPointsOf(hasParam, param);
        break;
    case Char::AssociatedBold:
        a.bold = on;
        break;
    case Char::AssociatedItalic:
        a.italic = on;
        break;
    case Char::Loch:
    case Char::Hich:
        doubleByte = false;
        break;
    case Char::Dbch:
        doubleByte = true;
        break;
    case Char::Rtlch:
        rightToLeft = true;
        break;
    case Char::Ltrch:
        rightToLeft = false;
        break;
    default:
        return readSwitch(main, keyword, on) || readValue(main, keyword, hasParam, param);
    }
    return true;
}

State Group::shown() const
{
    State shown = main;
    if (doubleByte || rightToLeft) {
        if (associated.font >= 0)
            shown.font = associated.font;
        if (associated.halfPoints > 0)
            shown.halfPoints = associated.halfPoints;
        if (associated.bold >= 0)
            shown.bold = associated.bold;
        if (associated.italic >= 0)
            shown.italic = associated.italic;
    }
    return shown;
}

void toQt(const State &c, const std::vector<QColor> &colours, QTextCharFormat *format)
{
    QTextCharFormat &f = *format;
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    if (c.italic)
        f.setFontItalic(true);
    if (c.strike) {
        f.setFontStrikeOut(true);
        if (c.doubleStrike)
            f.setProperty(RtfModel::DoubleStrike, true);
    }
    if (c.underline != RtfModel::NoUnderline) {
        // A kind the text area shows as another is kept beside the one shown.
        const QTextCharFormat::UnderlineStyle shown = RtfModel::shownUnderline(c.underline);
        f.setUnderlineStyle(shown);
        if (RtfModel::underlineKind(shown, QVariant()) != c.underline)
            f.setProperty(RtfModel::UnderlineKind, int(c.underline));
    }
    if (c.caps == State::AllCaps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (c.caps == State::SmallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    if (c.spacing) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        f.setFontLetterSpacing(RtfModel::pixels(c.spacing));
    }
    if (c.fg >= 0 && size_t(c.fg) < colours.size() && colours[c.fg].isValid())
        f.setForeground(colours[c.fg]);
    if (c.bg >= 0 && size_t(c.bg) < colours.size() && colours[c.bg].isValid()) {
        f.setBackground(colours[c.bg]);
        if (c.bgWord != RtfModel::HighlightBackground)
            f.setProperty(RtfModel::BackgroundWord, int(c.bgWord));
    }
    // A string, which Qt's format collection hashes by its value.
    if (!c.words.isEmpty())
        f.setProperty(RtfModel::CharWords, QString::fromLatin1(c.words));
    if (c.vpos == State::Superscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vpos == State::Subscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.style > 0)
        f.setProperty(RtfModel::CharStyle, c.style);
}

Run fromQt(const QTextCharFormat &format, const QFont &defaultFont)
{
    Run run;
    const double points = RtfWriter::shownPointSize(format, defaultFont);
    run.halfPoints =
        std::clamp(int(std::lround(points * 2)), RtfTokenizer::kMinHalfPoints, RtfTokenizer::kMaxHalfPoints);
    run.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                           : defaultFont.bold();
    run.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : defaultFont.italic();
    // The file's own underline where the text area still shows it so.
    run.underline =
        format.hasProperty(QTextFormat::TextUnderlineStyle)
            ? RtfModel::underlineKind(format.underlineStyle(), format.property(RtfModel::UnderlineKind))
        : defaultFont.underline() ? int(RtfModel::SingleUnderline)
                                  : int(RtfModel::NoUnderline);
    run.strike =
        format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : defaultFont.strikeOut();
    run.doubleStrike = run.strike && format.boolProperty(RtfModel::DoubleStrike);
    run.caps = format.hasProperty(QTextFormat::FontCapitalization) ? format.fontCapitalization()
                                                                   : defaultFont.capitalization();
    if (format.hasProperty(QTextFormat::FontLetterSpacing)
        && format.fontLetterSpacingType() == QFont::AbsoluteSpacing)
        run.spacing = std::clamp(RtfModel::twips(format.fontLetterSpacing()), -kMaxSpacing, kMaxSpacing);
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        run.vpos = VerticalPosition::Superscript;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        run.vpos = VerticalPosition::Subscript;
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        run.bgWord =
            std::clamp(format.intProperty(RtfModel::BackgroundWord), 0, int(RtfModel::ShadingBackground));
    run.style = std::max(0, format.intProperty(RtfModel::CharStyle));
    run.words = RtfKeptWords::checked(format.stringProperty(RtfModel::CharWords));
    return run;
}

void write(const Run &run, const Run &current, int defaultFont, QByteArray *out)
{
    // A character style is ended by \plain, which also ends every other
    // format word: the run's own are written again from the default format.
    // So are kept words the run does not have: the file's words have no one
    // way to be switched off.
    Run plain;
    plain.font = defaultFont;
    const bool ended =
        (current.style > 0 && run.style == 0) || !RtfKeptWords::keepsAll(run.words, current.words);
    if (ended)
        out->append("\\plain");
    const Run &c = ended ? plain : current;
    if (run.style > 0 && run.style != c.style)
        appendWord(out, "\\cs", run.style);
    if (run.font != c.font)
        appendWord(out, "\\f", run.font);
    if (run.halfPoints != c.halfPoints)
        appendWord(out, "\\fs", run.halfPoints);
    if (run.fg != c.fg)
        appendWord(out, "\\cf", run.fg);
    if (run.bg != c.bg || (run.bg && run.bgWord != c.bgWord)) {
        if (c.bg && (!run.bg || run.bgWord != c.bgWord))
            appendWord(out, backgroundWord(c.bgWord), 0);
        if (run.bg)
            appendWord(out, backgroundWord(run.bgWord), run.bg);
    }
    if (run.bold != c.bold)
        out->append(run.bold ? "\\b" : "\\b0");
    if (run.italic != c.italic)
        out->append(run.italic ? "\\i" : "\\i0");
    if (run.underline != c.underline)
        out->append(RtfModel::underlineWord(run.underline));
    if (run.strike != c.strike || run.doubleStrike != c.doubleStrike) {
        // Each strike-through ended by its own word.
        if (c.doubleStrike)
            out->append("\\striked0");
        else if (c.strike)
            out->append("\\strike0");
        if (run.doubleStrike)
            out->append("\\striked1");
        else if (run.strike)
            out->append("\\strike");
    }
    if (run.caps != c.caps) {
        if (c.caps == QFont::AllUppercase)
            out->append("\\caps0");
        else if (c.caps == QFont::SmallCaps)
            out->append("\\scaps0");
        if (run.caps == QFont::AllUppercase)
            out->append("\\caps");
        else if (run.caps == QFont::SmallCaps)
            out->append("\\scaps");
    }
    if (run.spacing != c.spacing) {
        // Quarter points for readers that know only those, then the twips.
        appendWord(out, "\\expnd", run.spacing / 5);
        appendWord(out, "\\expndtw", run.spacing);
    }
    if (run.vpos != c.vpos)
        out->append(run.vpos == VerticalPosition::Superscript ? "\\super"
                    : run.vpos == VerticalPosition::Subscript ? "\\sub"
                                                              : "\\nosupersub");
    if (run.words != c.words)
        out->append(run.words);
    out->append(' ');
}

} // namespace RtfCharacterFormat

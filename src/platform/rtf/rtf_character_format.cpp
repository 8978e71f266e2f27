#include "platform/rtf/rtf_character_format.h"

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace RtfCharacterFormat {

namespace {

using RtfKeywords::appendWord;
using RtfKeywords::Char;
using RtfKeywords::Keyword;

constexpr int kMaxSpacing = RtfTokenizer::kMaxTwips;

// The words that give a run's background, by RtfModel::Background.
constexpr Char kBackgroundWords[] = {Char::Highlight, Char::Background, Char::Shading};
static_assert(std::size(kBackgroundWords) == RtfModel::ShadingBackground + 1);

// The RtfModel::Background of a word that gives a background.
std::uint8_t backgroundOf(Char word)
{
    const auto it = std::find(std::begin(kBackgroundWords), std::end(kBackgroundWords), word);
    return std::uint8_t(it - std::begin(kBackgroundWords));
}

// How a run's background is switched on and off: with the word that
// switched it on, which other readers keep apart from the others.
QByteArray backgroundWord(int how)
{
    return RtfKeywords::wordOf(kBackgroundWords[std::clamp(how, 0, int(RtfModel::ShadingBackground))]);
}

// How the text area shows each RtfModel::Underline.
constexpr QTextCharFormat::UnderlineStyle kUnderlines[] = {
    QTextCharFormat::NoUnderline,     // \ulnone
    QTextCharFormat::SingleUnderline, // \ul
    QTextCharFormat::DotLine,         // \uld
    QTextCharFormat::DashUnderline,   // \uldash
    QTextCharFormat::DashDotLine,     // \uldashd
    QTextCharFormat::DashDotDotLine,  // \uldashdd
    QTextCharFormat::WaveUnderline,   // \ulwave
    QTextCharFormat::SingleUnderline, // \uldb
    QTextCharFormat::SingleUnderline, // \ulth
    QTextCharFormat::SingleUnderline, // \ulw
    QTextCharFormat::WaveUnderline,   // \ulhwave
    QTextCharFormat::WaveUnderline,   // \ululdbwave
    QTextCharFormat::DotLine,         // \ulthd
    QTextCharFormat::DashUnderline,   // \ulthdash
    QTextCharFormat::DashUnderline,   // \ulldash
    QTextCharFormat::DashUnderline,   // \ulthldash
    QTextCharFormat::DashDotLine,     // \ulthdashd
    QTextCharFormat::DashDotDotLine,  // \ulthdashdd
};
static_assert(std::size(kUnderlines) == RtfModel::UnderlineKinds);

} // namespace

QTextCharFormat::UnderlineStyle shownUnderline(int kind)
{
    return kind > 0 && kind < RtfModel::UnderlineKinds ? kUnderlines[kind] : QTextCharFormat::NoUnderline;
}

QByteArray underlineWord(int kind)
{
    return kind > 0 && kind < RtfModel::UnderlineKinds ? RtfKeywords::wordOf(Char::Underline, char16_t(kind))
                                                       : RtfKeywords::wordOf(Char::NoUnderline);
}

int underlineKind(const QTextCharFormat &format)
{
    const QTextCharFormat::UnderlineStyle shown = format.underlineStyle();
    if (shown == QTextCharFormat::NoUnderline)
        return RtfModel::NoUnderline;
    if (RtfModel::has(format, RtfModel::UnderlineKind)) {
        const int kind = RtfModel::get(format, RtfModel::UnderlineKind);
        if (kind > 0 && kind < RtfModel::UnderlineKinds && kUnderlines[kind] == shown)
            return kind;
    }
    // The first kind shown so is the one the text area's own stands for.
    for (int kind = 1; kind < RtfModel::UnderlineKinds; ++kind) {
        if (kUnderlines[kind] == shown)
            return kind;
    }
    return RtfModel::SingleUnderline; // Qt's spell-check line
}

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
        const std::uint8_t how = backgroundOf(Char(keyword.code));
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
            RtfModel::set(f, RtfModel::DoubleStrike, true);
    }
    if (c.underline != RtfModel::NoUnderline) {
        // A kind the text area shows as another is kept beside the one shown.
        const QTextCharFormat::UnderlineStyle shown = shownUnderline(c.underline);
        f.setUnderlineStyle(shown);
        if (underlineKind(f) != c.underline)
            RtfModel::set(f, RtfModel::UnderlineKind, int(c.underline));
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
            RtfModel::set(f, RtfModel::BackgroundWord, int(c.bgWord));
    }
    // A string, which Qt's format collection hashes by its value.
    if (!c.words.isEmpty())
        RtfModel::set(f, RtfModel::CharWords, QString::fromLatin1(c.words));
    if (c.vpos == State::Superscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vpos == State::Subscript)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.style > 0)
        RtfModel::set(f, RtfModel::CharStyle, c.style);
}

double shownPointSize(const QTextCharFormat &f, const QFont &base)
{
    double points = base.pointSizeF();
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        points = f.fontPointSize();
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    // The steps of HTML's font sizes 1 to 7, from -2 to +4.
    static constexpr double kSteps[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
    if (f.hasProperty(QTextFormat::FontSizeAdjustment))
        points *= kSteps[std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment), -2, 4) + 2];
    return points;
}

namespace {

// The run of Qt's format, where the default font gives what the format
// leaves open; its font and colours are the writer's to number.
Run fromQt(const QTextCharFormat &format, const QFont &defaultFont)
{
    Run run;
    const double points = shownPointSize(format, defaultFont);
    run.halfPoints =
        std::clamp(int(std::lround(points * 2)), RtfTokenizer::kMinHalfPoints, RtfTokenizer::kMaxHalfPoints);
    run.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                           : defaultFont.bold();
    run.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : defaultFont.italic();
    // The file's own underline where the text area still shows it so.
    run.underline = format.hasProperty(QTextFormat::TextUnderlineStyle) ? underlineKind(format)
                    : defaultFont.underline()                           ? int(RtfModel::SingleUnderline)
                                                                        : int(RtfModel::NoUnderline);
    run.strike =
        format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : defaultFont.strikeOut();
    run.doubleStrike = run.strike && RtfModel::get(format, RtfModel::DoubleStrike);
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
            std::clamp(RtfModel::get(format, RtfModel::BackgroundWord), 0, int(RtfModel::ShadingBackground));
    run.style = std::max(0, RtfModel::get(format, RtfModel::CharStyle));
    run.words = RtfKeptWords::checked(RtfModel::get(format, RtfModel::CharWords));
    return run;
}

// The words that switch from the format written last to the run's, ended by
// a space; \plain first where that is the only way, after which the font is
// defaultFont.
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
        out->append(underlineWord(run.underline));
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

} // namespace

const Run &Writing::runFor(int formatIndex, const QTextCharFormat &format)
{
    if (formatIndex < 0)
        formatIndex = 0;
    if (size_t(formatIndex) >= m_runs.size()) {
        m_runs.resize(formatIndex + 1);
        m_haveRun.resize(formatIndex + 1, false);
    }
    if (!m_haveRun[formatIndex]) {
        m_runs[formatIndex] = make(format);
        m_haveRun[formatIndex] = true;
    }
    return m_runs[formatIndex];
}

void Writing::switchTo(const Run &run, int defaultFont, QByteArray *out)
{
    if (run == m_current)
        return;
    write(run, m_current, defaultFont, out);
    m_current = run;
}

Run Writing::make(const QTextCharFormat &format)
{
    Run run = fromQt(format, m_defaultFont);
    QString family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty()) // the single family of older formats, as pasted text may carry
        family = format.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        family = m_defaultFont.family();
    run.font = m_tables->font(family);
    run.symbol = RtfCodePage::forSymbolFont(family, 2) != 0;
    // A colour from a file is stored as the file gave it, however it is shown.
    if (const QColor colour = FileColour::of(format); colour.isValid())
        run.fg = m_tables->colour(colour);
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        run.bg = m_tables->colour(format.background().color());
    return run;
}

} // namespace RtfCharacterFormat

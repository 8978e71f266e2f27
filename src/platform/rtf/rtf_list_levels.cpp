/*
 * Takes one list level between the words of an RTF list table, the QTextListFormat the text area
 * shows and the marker as plain text. In reading, a level text or an old numbering word fills a
 * Level, which toQt() makes a format. In writing, fromQt() takes a Level back from the format and
 * an item of the list, and write() puts it out as RTF. One table of numbering kinds serves both
 * directions, and nothing is kept between calls.
 */
#include "platform/rtf/rtf_list_levels.h"

#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_writer.h"

#include <QTextBlock>
#include <QTextList>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

using RtfListLevels::kLevels;

constexpr int kBullet = 23;    // \levelnfc of a bullet
constexpr int kNoMarker = 255; // \levelnfc of a level that shows no marker

// The numbering kinds, both ways: the list table's \levelnfc, the old
// numbering's word, and the style the text area shows. A level of another
// kind shows decimal numbers; a list of another style is written as bullets.
struct Kind {
    int nfc;
    const char *oldWord;
    QTextListFormat::Style style;
};
constexpr Kind kKinds[] = {
    {0, "pndec", QTextListFormat::ListDecimal},      {1, "pnucrm", QTextListFormat::ListUpperRoman},
    {2, "pnlcrm", QTextListFormat::ListLowerRoman},  {3, "pnucltr", QTextListFormat::ListUpperAlpha},
    {4, "pnlcltr", QTextListFormat::ListLowerAlpha}, {kBullet, "pnlvlblt", QTextListFormat::ListDisc},
};

// A level that shows no marker becomes a disc list, as a bullet level does; toQt() tells the two
// apart by an empty bullet.
QTextListFormat::Style styleOf(int nfc)
{
    if (nfc == kNoMarker)
        return QTextListFormat::ListDisc;
    const auto kind =
        std::find_if(std::begin(kKinds), std::end(kKinds), [nfc](const Kind &k) { return k.nfc == nfc; });
    return kind == std::end(kKinds) ? QTextListFormat::ListDecimal : kind->style;
}

int nfcOf(QTextListFormat::Style style)
{
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [style](const Kind &k) { return k.style == style; });
    return kind == std::end(kKinds) ? kBullet : kind->nfc;
}

// The letters have no zero: z is 26 and aa is 27, so one is taken off before each digit. 28 gives
// 27 % 26 = 1, a "b", then 27 / 26 = 1 gives an "a" before it: "ab". Zero and below give an empty
// text.
QString letters(int number, bool upper)
{
    QString text;
    while (number > 0) {
        --number;
        text.prepend(QChar((upper ? 'A' : 'a') + number % 26));
        number /= 26;
    }
    return text;
}

// A byte of a level text as \'hh.
void appendByte(QByteArray *out, qsizetype byte)
{
    // Two digits are needed, so 10 becomes \'0a; a count above 255 does not fit the byte and is
    // written as ff.
    out->append("\\'");
    out->append(QByteArray::number(std::min<qsizetype>(byte, 255), 16).rightJustified(2, '0'));
}

// Text of a level text: a semicolon there would end it.
QByteArray levelText(const QString &text)
{
    // The semicolon is replaced after the escaping, so that escaped() does not see the backslash
    // put in here.
    return RtfWriter::escaped(text).replace(";", "\\'3b");
}

} // namespace

namespace RtfListLevels {

// *nfc stays as it was for a word that names no kind; oldLevel() relies on this, passing its
// level's own nfc.
bool readOldKind(std::string_view word, int *nfc)
{
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [word](const Kind &k) { return word == k.oldWord; });
    if (kind == std::end(kKinds))
        return false;
    *nfc = kind->nfc;
    return true;
}

// Characters past the stated length are dropped, and a length beyond the end takes what there is.
// The cut comes before control characters are removed, since the length counts them too.
void readText(const QString &text, Level *level)
{
    // The first character is the length; placeholders are the characters 0
    // to 8.
    QString shown = text.mid(1, text.isEmpty() ? 0 : text.at(0).unicode());
    // Control characters other than the placeholders show nothing.
    shown.removeIf(
        [](QChar c) { return (c.unicode() >= kLevels && c.unicode() < 0x20) || c.unicode() == 0x7F; });
    // \'03(\'00) leaves "(", the character 0 and ")" in shown: first and last are both 1, the
    // prefix is "(" and the suffix ")". With several placeholders, as in 1.2, the text between the
    // first and the last is not kept.
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i).unicode() < kLevels) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0) {
        level->bullet = bulletText(shown);
    } else {
        level->prefix = shown.left(first);
        level->suffix = shown.mid(last + 1);
    }
}

QChar latinChar(int byte)
{
    const char16_t c = RtfCodePage::byteTable(1252)[static_cast<unsigned char>(byte)];
    return QChar(c ? c : char16_t(byte));
}

QString bulletText(const QString &text)
{
    if (text.size() != 1)
        return text;
    // U+F0B7 comes down to 0xB7 and is found as U+2022. A character outside the private range is
    // looked up too, so a lone "n" (0x6E) becomes U+25A0.
    char16_t c = text.at(0).unicode();
    if (c >= 0xF000 && c <= 0xF0FF)
        c -= 0xF000;
    // The bullets of those fonts by their byte.
    static constexpr std::pair<char16_t, char16_t> kBullets[] = {
        {0xB7, 0x2022}, {0xA7, 0x25AA}, {0xD8, 0x27A2}, {0xFC, 0x2713},
        {0x76, 0x2756}, {0x6E, 0x25A0}, {0x71, 0x274F},
    };
    for (const auto &[byte, bullet] : kBullets) {
        if (c == byte)
            return QString(QChar(bullet));
    }
    // Others by their Windows-1252 byte (OpenSymbol's U+F095 is •).
    return text.at(0).unicode() >= 0xF080 && text.at(0).unicode() <= 0xF0FF ? QString(latinChar(c)) : text;
}

// ilvl is used as given, so callers bring it into 0 to 8 first. It is stored twice: as Qt's
// indent, which is one more, and as ListLevel, which levelOf() prefers.
QTextListFormat toQt(const Level &level, int ilvl)
{
    QTextListFormat format;
    format.setStyle(styleOf(level.nfc));
    if (format.style() == QTextListFormat::ListDisc) {
        RtfModel::set(format, RtfModel::ListBullet, level.nfc == kNoMarker ? QString() : level.bullet);
    } else {
        format.setNumberPrefix(level.prefix);
        format.setNumberSuffix(level.suffix);
        RtfModel::set(format, RtfModel::ListStart, level.start);
    }
    format.setIndent(ilvl + 1);
    RtfModel::set(format, RtfModel::ListLevel, ilvl);
    return format;
}

Level fromQt(const QTextListFormat &format, const QTextBlock &block)
{
    Level level;
    level.nfc = nfcOf(format.style());
    if (level.nfc == kBullet) {
        level.bullet = marker(block);
    } else {
        level.prefix = format.numberPrefix();
        // numberSuffix() is empty both for a list that sets no suffix and for one that sets an
        // empty one. The first shows Qt's full stop, so hasProperty() has to tell them apart.
        level.suffix =
            format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
        level.start =
            RtfModel::has(format, RtfModel::ListStart) ? RtfModel::get(format, RtfModel::ListStart) : 1;
    }
    return level;
}

void write(const Level &level, int ilvl, QByteArray *out)
{
    RtfKeywords::appendWord(out, "{\\listlevel\\levelnfc", level.nfc);
    RtfKeywords::appendWord(out, "\\levelnfcn", level.nfc);
    RtfKeywords::appendWord(out, "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat", level.start);
    out->append("\\levelspace0\\levelindent0{\\leveltext");
    if (level.nfc == kBullet) {
        appendByte(out, level.bullet.size());
        out->append(levelText(level.bullet));
        out->append(";}{\\levelnumbers;}");
    } else {
        // The length counts the number's placeholder as one character, and \levelnumbers gives its
        // position after the length. Prefix "(" and suffix ")" at level 0 give \'03(\'00); and
        // then \'02;.
        appendByte(out, level.prefix.size() + 1 + level.suffix.size());
        out->append(levelText(level.prefix));
        appendByte(out, ilvl);
        out->append(levelText(level.suffix));
        out->append(";}{\\levelnumbers");
        appendByte(out, level.prefix.size() + 1);
        out->append(";}");
    }
    // Indents grow by 720 twips a level with the marker hanging 360 to the left, so level 2 gets
    // \li2160.
    RtfKeywords::appendWord(out, "\\fi-360\\li", 720 * (ilvl + 1));
    RtfKeywords::appendWord(out, "\\lin", 720 * (ilvl + 1));
    out->append('}');
}

// Without a ListLevel the indent decides: 1 is level 0, and an indent of 0 or above 9 is brought
// into range.
int levelOf(const QTextListFormat &format)
{
    return std::clamp(RtfModel::has(format, RtfModel::ListLevel) ? RtfModel::get(format, RtfModel::ListLevel)
                                                                 : format.indent() - 1,
                      0, kLevels - 1);
}

QString marker(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return QString();
    const QTextListFormat format = list->format();
    // itemNumber() counts from 0, so the third item of a list that starts at 5 shows 2 + 5 = 7.
    const int number =
        list->itemNumber(block)
        + (RtfModel::has(format, RtfModel::ListStart) ? RtfModel::get(format, RtfModel::ListStart) : 1);
    const QTextListFormat::Style style = format.style();
    QString text;
    switch (style) {
    case QTextListFormat::ListDecimal:
        text = QString::number(number);
        break;
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
        text = letters(number, style == QTextListFormat::ListUpperAlpha);
        break;
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        text = romanNumber(number, style == QTextListFormat::ListUpperRoman);
        break;
    default:
        // A bullet: the file's, or the one the text area shows for the style.
        if (RtfModel::has(format, RtfModel::ListBullet))
            return RtfModel::get(format, RtfModel::ListBullet);
        return QString(QChar(style == QTextListFormat::ListCircle   ? u'\u25E6'
                             : style == QTextListFormat::ListSquare ? u'\u25AA'
                                                                    : u'\u2022'));
    }
    // Qt ends a number with a full stop unless the list says otherwise.
    const QString suffix =
        format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
    return format.numberPrefix() + text + suffix;
}

QString romanNumber(int number, bool upper)
{
    if (number <= 0 || number >= 4000)
        return QString::number(number);
    static const struct {
        int value;
        const char *text;
    } parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    // The values fall and include the subtractive pairs, so taking the largest that fits is
    // enough: 1994 gives m, cm, xc, iv.
    for (const auto &part : parts) {
        while (number >= part.value) {
            text += QLatin1String(part.text);
            number -= part.value;
        }
    }
    return upper ? text.toUpper() : text;
}

} // namespace RtfListLevels

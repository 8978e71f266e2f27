#include "platform/rtf/rtf_lists.h"
#include "platform/rtf/rtf_characters.h"

#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

#include <algorithm>
#include <string_view>

namespace {

using RtfCharacters::isLetter;

// The tokenizer's tokens of a group's RTF, as the list tables read them:
// groups, control words with their number, \'hh bytes, and every other
// character, plain or escaped, one at a time.
struct Scanner {
    enum Kind { End, Open, Close, Word, Byte, Char };
    using Token = RtfTokenizer::Token;

    explicit Scanner(QByteArrayView rtf)
        : tokens(rtf)
    {
    }

    Kind next()
    {
        if (!text.empty())
            return nextChar();
        for (;;) {
            switch (tokens.next()) {
            case Token::End:
                return End;
            case Token::OpenGroup:
                return Open;
            case Token::CloseGroup:
                return Close;
            case Token::Text:
                text = tokens.text();
                return nextChar();
            case Token::Byte:
                value = tokens.byte();
                return Byte;
            case Token::Symbol:
                // An \' without its digits stands for nothing.
                if (tokens.symbol() == '\'')
                    continue;
                value = static_cast<unsigned char>(tokens.symbol());
                return Char;
            case Token::Word:
            case Token::Binary:
                // A backslash before a line end is that character.
                if (!isLetter(tokens.tokenStart()[1])) {
                    value = static_cast<unsigned char>(tokens.tokenStart()[1]);
                    return Char;
                }
                word = tokens.word();
                hasValue = tokens.hasParam();
                value = tokens.param();
                return Word;
            }
        }
    }

    Kind nextChar()
    {
        value = static_cast<unsigned char>(text.front());
        text.remove_prefix(1);
        return Char;
    }

    RtfTokenizer tokens;
    std::string_view text; // what is left of a span of text
    std::string_view word;
    int value = 0;
    bool hasValue = false;
};

// One Windows-1252 byte of a level text as a character; a byte the code
// page leaves out stands for itself.
QChar latinChar(int byte)
{
    const char16_t c = RtfCodePage::byteTable(1252)[static_cast<unsigned char>(byte)];
    return QChar(c ? c : char16_t(byte));
}

// Bullets of the Symbol and Wingdings fonts, as Word writes them (private use
// characters or their bytes), to the characters they show.
QString bulletText(const QString &text)
{
    if (text.size() != 1)
        return text;
    char16_t c = text.at(0).unicode();
    if (c >= 0xF000 && c <= 0xF0FF)
        c -= 0xF000;
    switch (c) {
    case 0xB7:
        return QStringLiteral("\u2022");
    case 0xA7:
        return QStringLiteral("\u25AA");
    case 0xD8:
        return QStringLiteral("\u27A2");
    case 0xFC:
        return QStringLiteral("\u2713");
    case 0x76:
        return QStringLiteral("\u2756");
    case 0x6E:
        return QStringLiteral("\u25A0");
    case 0x71:
        return QStringLiteral("\u274F");
    default:
        // Others by their Windows-1252 byte (OpenSymbol's U+F095 is •).
        return text.at(0).unicode() >= 0xF080 && text.at(0).unicode() <= 0xF0FF ? QString(latinChar(c))
                                                                                : text;
    }
}

// Whether rtf opens with this destination ("{\\*\\listtable").
bool opensWith(QByteArrayView rtf, QByteArrayView destination)
{
    return rtf.startsWith(destination)
           && (rtf.size() == destination.size() || !isLetter(rtf.at(destination.size())));
}

// Keeps a table's RTF: a whole table as it is, a loose entry in a table.
void keepTable(QByteArray &kept, QByteArrayView rtf, const char *destination)
{
    if (rtf.isEmpty())
        return;
    const QByteArray open = QByteArray("{\\*\\") + destination;
    if (opensWith(rtf, open)) {
        kept.append(rtf);
    } else {
        kept.append(open);
        kept.append(rtf);
        kept.append('}');
    }
}

} // namespace

RtfLists::RtfLists()
    : m_key(qint64(QRandomGenerator::global()->generate64() >> 1) | 1)
{
}

void RtfLists::readListTable(QByteArrayView rtf)
{
    keepTable(m_listTableRtf, rtf, "listtable");
    Scanner s(rtf);
    int depth = 0;
    int listDepth = -1, levelDepth = -1, textDepth = -1;
    Definition definition;
    int listId = 0;
    int levelIndex = 0;
    Level level;
    QString text; // the level text being read, its length first
    bool textDone = false;
    int skip = 0;      // fallback characters of a \u still to skip
    bool open = false; // a group was just opened: its first word names it
    for (Scanner::Kind kind = s.next(); kind != Scanner::End; kind = s.next()) {
        switch (kind) {
        case Scanner::Open:
            ++depth;
            open = true;
            continue;
        case Scanner::Close:
            if (depth == textDepth)
                textDepth = -1;
            if (depth == levelDepth) {
                if (levelIndex < kLevels)
                    definition.levels[levelIndex] = level;
                ++levelIndex;
                levelDepth = -1;
            }
            if (depth == listDepth) {
                if (listId != 0 && m_definitions.size() < RtfTokenizer::kMaxTableEntries)
                    m_definitions.insert(listId, definition);
                listDepth = -1;
            }
            --depth;
            open = false;
            continue;
        case Scanner::Word: {
            const bool first = open;
            open = false;
            const std::string_view w = s.word;
            if (first && w == "list" && listDepth < 0) {
                listDepth = depth;
                definition = Definition{};
                listId = 0;
                levelIndex = 0;
            } else if (first && w == "listlevel" && listDepth >= 0 && levelDepth < 0) {
                levelDepth = depth;
                level = Level{};
            } else if (first && w == "leveltext" && levelDepth >= 0) {
                textDepth = depth;
                text.clear();
                textDone = false;
            } else if (textDepth >= 0) {
                if (w == "u" && !textDone) {
                    text.append(QChar(char16_t(s.value < 0 ? s.value + 65536 : s.value)));
                    skip = 1;
                }
            } else if (levelDepth >= 0) {
                if (w == "levelnfc")
                    level.nfc = s.value;
                else if (w == "levelstartat")
                    level.start = s.value;
                else if (w == "li")
                    level.li = s.value;
                else if (w == "fi")
                    level.fi = s.value;
            } else if (listDepth >= 0 && w == "listid" && depth == listDepth) {
                listId = s.value;
            }
            if (w == "listid" || w == "listtemplateid")
                m_highestId = std::max(m_highestId, s.value);
            continue;
        }
        case Scanner::Byte:
        case Scanner::Char:
            open = false;
            if (textDepth < 0 || textDone)
                continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            if (kind == Scanner::Char && s.value == ';') {
                textDone = true;
                // The first character is the length; placeholders are the
                // characters 0 to 8.
                QString shown = text.mid(1, text.isEmpty() ? 0 : text.at(0).unicode());
                // Control characters other than the placeholders show nothing.
                shown.removeIf([](QChar c) {
                    return (c.unicode() >= kLevels && c.unicode() < 0x20) || c.unicode() == 0x7F;
                });
                qsizetype first = -1, last = -1;
                for (qsizetype i = 0; i < shown.size(); ++i) {
                    if (shown.at(i).unicode() < kLevels) {
                        if (first < 0)
                            first = i;
                        last = i;
                    }
                }
                if (first < 0) {
                    level.bullet = bulletText(shown);
                } else {
                    level.prefix = shown.left(first);
                    level.suffix = shown.mid(last + 1);
                }
                continue;
            }
            text.append(kind == Scanner::Byte ? latinChar(s.value) : QChar(char16_t(s.value)));
            continue;
        case Scanner::End:
            break;
        }
    }
}

void RtfLists::readOverrideTable(QByteArrayView rtf)
{
    keepTable(m_overrideTableRtf, rtf, "listoverridetable");
    Scanner s(rtf);
    int depth = 0;
    int overrideDepth = -1, levelDepth = -1;
    Override item;
    int ls = 0;
    int levelIndex = 0;
    int start = 0;
    bool open = false;
    for (Scanner::Kind kind = s.next(); kind != Scanner::End; kind = s.next()) {
        if (kind == Scanner::Open) {
            ++depth;
            open = true;
            continue;
        }
        if (kind == Scanner::Close) {
            if (depth == levelDepth) {
                if (levelIndex < kLevels)
                    item.start[levelIndex] = start;
                ++levelIndex;
                levelDepth = -1;
            }
            if (depth == overrideDepth) {
                if (ls != 0 && m_overrides.size() < RtfTokenizer::kMaxTableEntries)
                    m_overrides.insert(ls, item);
                overrideDepth = -1;
            }
            --depth;
            open = false;
            continue;
        }
        const bool first = open;
        open = false;
        if (kind != Scanner::Word)
            continue;
        const std::string_view w = s.word;
        if (w == "ls")
            m_highestLs = std::max(m_highestLs, s.value);
        else if (w == "listid")
            m_highestId = std::max(m_highestId, s.value);
        if (first && w == "listoverride" && overrideDepth < 0) {
            overrideDepth = depth;
            item = Override{};
            ls = 0;
            levelIndex = 0;
        } else if (first && w == "lfolevel" && overrideDepth >= 0) {
            levelDepth = depth;
            start = 0;
        } else if (levelDepth >= 0) {
            if (w == "listoverridestartat" && start == 0)
                start = -1; // the number follows in \levelstartat
            else if (w == "levelstartat" && start != 0)
                start = std::max(1, s.value);
        } else if (overrideDepth >= 0 && w == "listid") {
            item.listId = s.value;
        } else if (overrideDepth >= 0 && w == "ls") {
            ls = s.value;
        }
    }
}

QTextListFormat RtfLists::formatFor(const Level &level, int ilvl)
{
    QTextListFormat format;
    switch (level.nfc) {
    case 1:
        format.setStyle(QTextListFormat::ListUpperRoman);
        break;
    case 2:
        format.setStyle(QTextListFormat::ListLowerRoman);
        break;
    case 3:
        format.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case 4:
        format.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    case 23:
    case 255:
        format.setStyle(QTextListFormat::ListDisc);
        RtfModel::set(format, RtfModel::ListBullet, level.nfc == 255 ? QString() : level.bullet);
        break;
    default:
        format.setStyle(QTextListFormat::ListDecimal);
        break;
    }
    if (format.style() != QTextListFormat::ListDisc) {
        format.setNumberPrefix(level.prefix);
        format.setNumberSuffix(level.suffix);
        RtfModel::set(format, RtfModel::ListStart, level.start);
    }
    format.setIndent(ilvl + 1);
    RtfModel::set(format, RtfModel::ListLevel, ilvl);
    return format;
}

QTextListFormat RtfLists::format(int ls, int ilvl) const
{
    ilvl = std::clamp(ilvl, 0, kLevels - 1);
    const Override item = m_overrides.value(ls);
    Level level = m_definitions.value(item.listId).levels[ilvl];
    if (item.start[ilvl] > 0)
        level.start = item.start[ilvl];
    QTextListFormat format = formatFor(level, ilvl);
    RtfModel::set(format, RtfModel::ListOverride, ls);
    RtfModel::set(format, RtfModel::ListTable, m_key);
    return format;
}

void RtfLists::addTo(QTextCursor &cursor, QPointer<QTextList> &slot, const QTextListFormat &format)
{
    if (slot) {
        slot->add(cursor.block());
    } else {
        slot = cursor.createList(format);
        if (m_made.size() < 100000)
            m_made.emplace_back(slot);
    }
}

void RtfLists::finish()
{
    for (const QPointer<QTextList> &list : m_made) {
        if (!list)
            continue;
        QTextListFormat shown = list->format();
        const QTextListFormat now =
            format(RtfModel::get(shown, RtfModel::ListOverride), RtfModel::get(shown, RtfModel::ListLevel));
        if (shown == now)
            continue;
        RtfModel::clear(shown, RtfModel::ListTable);
        list->setFormat(shown);
    }
}

void RtfLists::addParagraph(QTextCursor &cursor, int ls, int ilvl, int li, int fi)
{
    ilvl = std::clamp(ilvl, 0, kLevels - 1);
    auto &open = m_open[ls];
    // An item of a higher level starts the deeper levels' numbering again.
    for (int deeper = ilvl + 1; deeper < kLevels; ++deeper)
        open[deeper] = nullptr;
    QTextBlockFormat block = cursor.blockFormat();
    RtfModel::set(block, RtfModel::ListLeft, li);
    RtfModel::set(block, RtfModel::ListFirst, fi);
    cursor.setBlockFormat(block);
    addTo(cursor, open[ilvl], format(ls, ilvl));
    m_oldList = nullptr;
}

void RtfLists::addOldStyle(QTextCursor &cursor, QByteArrayView pn, int li, int fi)
{
    Scanner s(pn);
    Level level;
    level.nfc = 0;
    int ilvl = 0;
    int depth = 0;
    int textDepth = -1;
    bool before = false;
    bool open = false;
    // The text around the number; control characters show nothing there.
    auto addText = [&](QChar c) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            (before ? level.prefix : level.suffix).append(c);
    };
    for (Scanner::Kind kind = s.next(); kind != Scanner::End; kind = s.next()) {
        if (kind == Scanner::Open) {
            ++depth;
            open = true;
            continue;
        }
        if (kind == Scanner::Close) {
            if (depth == textDepth)
                textDepth = -1;
            --depth;
            continue;
        }
        const bool first = open;
        open = false;
        if (kind == Scanner::Word) {
            const std::string_view w = s.word;
            if (first && (w == "pntxtb" || w == "pntxta")) {
                textDepth = depth;
                before = w == "pntxtb";
            } else if (w == "pnlvlblt") {
                level.nfc = 23;
            } else if (w == "pnlvl") {
                ilvl = std::clamp(s.value - 1, 0, kLevels - 1);
            } else if (w == "pndec") {
                level.nfc = 0;
            } else if (w == "pnucrm") {
                level.nfc = 1;
            } else if (w == "pnlcrm") {
                level.nfc = 2;
            } else if (w == "pnucltr") {
                level.nfc = 3;
            } else if (w == "pnlcltr") {
                level.nfc = 4;
            } else if (w == "pnstart") {
                level.start = std::max(0, s.value);
            } else if (w == "u" && textDepth >= 0) {
                addText(QChar(char16_t(s.value < 0 ? s.value + 65536 : s.value)));
            }
            continue;
        }
        if (textDepth >= 0)
            addText(kind == Scanner::Byte ? latinChar(s.value) : QChar(char16_t(s.value)));
    }
    // A list table's level text holds at most 255 characters, the number
    // included, so that is all of the text around the number that is kept.
    auto cut = [](QString &text, qsizetype room) {
        if (text.size() <= room)
            return;
        text.truncate(std::max<qsizetype>(room, 0));
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    };
    cut(level.prefix, 254);
    cut(level.suffix, 254 - level.prefix.size());
    if (level.nfc == 23) {
        level.bullet = bulletText(level.prefix.isEmpty() ? QStringLiteral("\u2022") : level.prefix);
        level.prefix.clear();
        level.suffix.clear();
    }
    QTextBlockFormat block = cursor.blockFormat();
    RtfModel::set(block, RtfModel::ListLeft, li);
    RtfModel::set(block, RtfModel::ListFirst, fi);
    cursor.setBlockFormat(block);
    // The numbering goes on while paragraph after paragraph shows the same.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(level.nfc)
                            .arg(ilvl)
                            .arg(level.prefix, level.suffix, level.bullet);
    if (m_oldList && key == m_oldKey && cursor.block().blockNumber() == m_oldBlock + 1)
        m_oldList->add(cursor.block());
    else
        m_oldList = cursor.createList(formatFor(level, ilvl));
    m_oldKey = key;
    m_oldBlock = cursor.block().blockNumber();
}

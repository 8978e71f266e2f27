/*
 * Reads an RTF file's list tables and list paragraphs into QTextLists, and writes a document's
 * lists back as RTF. In reading, tables fill the definitions and overrides at once, while \ls,
 * \ilvl and \pn wait in the paragraph's state until add() puts the paragraph in a list. finish()
 * comes last and leaves the tables' RTF, the highest numbers and a key with the document. Writing
 * goes through keepTables(), collect() for the blocks in document order, number(), and then
 * writeTables() and paragraph(), as later steps use the indices and numbers of earlier ones.
 */
#include "platform/rtf/rtf_lists.h"
#include "platform/rtf/rtf_characters.h"

#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <string_view>

namespace {

using RtfCharacters::isLetter;
using RtfListLevels::bulletText;
using RtfListLevels::latinChar;
using List = RtfKeywords::List;

// The tokenizer's tokens of a group's RTF, as the list tables read them:
// groups, control words with their number, \'hh bytes, and every other
// character, plain or escaped, one at a time.
struct Scanner {
    // Byte and Char stay apart because a byte goes through a code page, and because a semicolon
    // given as a byte does not end a level text.
    enum Kind { End, Open, Close, Word, Byte, Char };
    using Token = RtfTokenizer::Token;

    explicit Scanner(QByteArrayView rtf)
        : tokens(rtf)
    {
    }

    Kind next()
    {
        // A span of text goes out one character per call and has to be used up before the
        // tokenizer moves on.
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

// Whether rtf opens with this destination ("{\\*\\listtable").
bool opensWith(QByteArrayView rtf, QByteArrayView destination)
{
    // A letter after the name makes it a longer word, so {\*\listtables does not open with
    // {\*\listtable. The size is tested first so that at() does not read past the end.
    return rtf.startsWith(destination)
           && (rtf.size() == destination.size() || !isLetter(rtf.at(destination.size())));
}

// Keeps a table's RTF: a whole table as it is, a loose entry in a table.
void keepTable(QByteArray &kept, QByteArrayView rtf, const char *destination)
{
    if (rtf.isEmpty())
        return;
    // Several tables may follow one another in kept, each with its own last brace. writeTables()
    // takes off the final brace to add entries, so kept has to end with one.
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

// The shift clears the sign bit and the lowest bit is set, so the key is positive and differs from
// 0, which definitionFor() takes for no key. It tells the lists of this file's tables from another
// file's with the same \ls.
RtfLists::RtfLists()
    : m_key(qint64(QRandomGenerator::global()->generate64() >> 1) | 1)
{
}

// The reading of a list table: the list, the level and the level text being
// read, each by the depth of the group it started, -1 outside it.
struct RtfLists::TableReading {
    explicit TableReading(RtfLists &into)
        : lists(into)
    {
    }
    void word(std::string_view w, int value);
    void character(bool byte, int value);
    void close();

    RtfLists &lists;
    // The groups open now, the outermost counted as 1.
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
};

void RtfLists::TableReading::word(std::string_view w, int value)
{
    // Taken back by the first word, so a later word of the same name in the group starts nothing.
    const bool first = std::exchange(open, false);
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
            text.append(QChar(char16_t(value < 0 ? value + 65536 : value)));
            skip = 1;
        }
    } else if (levelDepth >= 0) {
        if (w == "levelnfc")
            level.nfc = value;
        else if (w == "levelstartat")
            level.start = value;
        else if (w == "li")
            level.li = value;
        else if (w == "fi")
            level.fi = value;
    } else if (listDepth >= 0 && w == "listid" && depth == listDepth) {
        // Taken at the list's own depth, so a \listid in a group within the list does not name it.
        listId = value;
    }
    // This stands outside the branches so that the ids of lists that are not stored count too;
    // number() goes on above the highest.
    if (w == "listid" || w == "listtemplateid")
        lists.m_highestId = std::max(lists.m_highestId, value);
}

void RtfLists::TableReading::character(bool byte, int value)
{
    open = false;
    if (textDepth < 0 || textDone)
        return;
    // Fallback characters are used up before the semicolon is looked for, so one of them cannot
    // end the text.
    if (skip > 0) {
        --skip;
        return;
    }
    // A semicolon written \'3b comes as a byte and stays text, which is how levelText() writes it.
    // readText() runs here, so a level text without its closing semicolon leaves the level's texts
    // as they were.
    if (!byte && value == ';') {
        textDone = true;
        RtfListLevels::readText(text, &level);
        return;
    }
    text.append(byte ? latinChar(value) : QChar(char16_t(value)));
}

void RtfLists::TableReading::close()
{
    // The depth is compared before it goes down, as it is still that of the group that ends. The
    // level goes into the definition before the definition is stored.
    if (depth == textDepth)
        textDepth = -1;
    if (depth == levelDepth) {
        // Levels after the ninth are counted but not stored.
        if (levelIndex < kLevels)
            definition.levels[levelIndex] = level;
        ++levelIndex;
        levelDepth = -1;
    }
    if (depth == listDepth) {
        // An id of 0 means that the list gave none, and such a list is not stored. A list whose id
        // was there before replaces the earlier one; once the table is full, further lists are
        // dropped.
        if (listId != 0 && lists.m_definitions.size() < RtfTokenizer::kMaxTableEntries)
            lists.m_definitions.insert(listId, definition);
        listDepth = -1;
    }
    --depth;
    open = false;
}

// \list is looked for at whatever depth, so a whole table and a loose entry go through the same
// code.
void RtfLists::readListTable(QByteArrayView rtf)
{
    keepTable(m_listTableRtf, rtf, "listtable");
    Scanner s(rtf);
    TableReading reading(*this);
    for (Scanner::Kind kind = s.next(); kind != Scanner::End; kind = s.next()) {
        switch (kind) {
        case Scanner::Open:
            ++reading.depth;
            reading.open = true;
            break;
        case Scanner::Close:
            reading.close();
            break;
        case Scanner::Word:
            reading.word(s.word, s.value);
            break;
        case Scanner::Byte:
        case Scanner::Char:
            reading.character(kind == Scanner::Byte, s.value);
            break;
        case Scanner::End:
            break;
        }
    }
}

// Maps each \ls to a list id and, level by level, to a start number that goes before the list's
// own. As with the list table, a loose entry is read like a whole table.
void RtfLists::readOverrideTable(QByteArrayView rtf)
{
    keepTable(m_overrideTableRtf, rtf, "listoverridetable");
    Scanner s(rtf);
    int depth = 0;
    int overrideDepth = -1, levelDepth = -1;
    Override item;
    int ls = 0;
    int levelIndex = 0;
    // 0 for no start of its own, -1 once \listoverridestartat has announced one, then the number:
    // \listoverridestartat\levelstartat5 goes 0, -1, 5. A \levelstartat that was not announced is
    // passed over.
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
        // Noted wherever they stand, also for overrides that are not stored, so that new lists do
        // not take their numbers.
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

// An unknown ls or list id is no failure: value() gives a default and a format still comes back.
// An override's start counts when it is above 0, so a -1 left without its number changes nothing.
// The \ls and the key stay with the format for finish() and the writer.
QTextListFormat RtfLists::format(int ls, int ilvl) const
{
    ilvl = std::clamp(ilvl, 0, kLevels - 1);
    const Override item = m_overrides.value(ls);
    Level level = m_definitions.value(item.listId).levels[ilvl];
    if (item.start[ilvl] > 0)
        level.start = item.start[ilvl];
    QTextListFormat format = RtfListLevels::toQt(level, ilvl);
    RtfModel::set(format, RtfModel::ListOverride, ls);
    RtfModel::set(format, RtfModel::ListTable, m_key);
    return format;
}

void RtfLists::addTo(QTextCursor &cursor, QPointer<QTextList> &slot, const QTextListFormat &format)
{
    // The slot is a QPointer, so it is null again once its list is deleted, and the next item
    // makes a new list.
    if (slot) {
        slot->add(cursor.block());
    } else {
        slot = cursor.createList(format);
        // Lists past this number are still shown, but finish() does not look at them again.
        if (m_made.size() < 100000)
            m_made.emplace_back(slot);
    }
}

void RtfLists::finish(QTextDocument *document)
{
    if (m_listTableRtf.isEmpty() && m_overrideTableRtf.isEmpty())
        return;
    for (const QPointer<QTextList> &list : m_made) {
        if (!list)
            continue;
        QTextListFormat shown = list->format();
        // This asks for the format again with the tables as they ended up. Where a later table
        // defined the \ls or its list anew, the list keeps its look but loses the key, so that
        // definitionFor() gives it an entry of its own instead of the file's.
        const QTextListFormat now =
            format(RtfModel::get(shown, RtfModel::ListOverride), RtfModel::get(shown, RtfModel::ListLevel));
        if (shown == now)
            continue;
        RtfModel::clear(shown, RtfModel::ListTable);
        list->setFormat(shown);
    }
    // The tables as the file has them; the lists written next to them take
    // numbers above the highest \ls and list or template id they use.
    RtfModel::set(document, RtfModel::FileListTable, m_listTableRtf);
    RtfModel::set(document, RtfModel::FileOverrideTable, m_overrideTableRtf);
    // The order matters: keepTables() reads the highest \ls at 0 and the highest id at 1.
    RtfModel::set(document, RtfModel::FileListNumbers, QList<int>{m_highestLs, m_highestId});
    RtfModel::set(document, RtfModel::FileListKey, m_key);
}

void RtfLists::keepIndents(QTextCursor &cursor, int li, int fi)
{
    // setBlockFormat() replaces the whole format, so the present one is taken first and the two
    // indents are added to it.
    QTextBlockFormat block = cursor.blockFormat();
    RtfModel::set(block, RtfModel::ListLeft, li);
    RtfModel::set(block, RtfModel::ListFirst, fi);
    cursor.setBlockFormat(block);
}

void RtfLists::addParagraph(QTextCursor &cursor, int ls, int ilvl, int li, int fi)
{
    ilvl = std::clamp(ilvl, 0, kLevels - 1);
    // Each \ls has one slot per level. With items at levels 0, 1, 0, 1 the list at level 0 goes
    // on, while the last item finds its slot cleared and starts a new list.
    auto &open = m_open[ls];
    // An item of a higher level starts the deeper levels' numbering again.
    for (int deeper = ilvl + 1; deeper < kLevels; ++deeper)
        open[deeper] = nullptr;
    keepIndents(cursor, li, fi);
    addTo(cursor, open[ilvl], format(ls, ilvl));
    // Ends the old numbering that was going on, so that addOldStyle() starts a new list next time.
    m_oldList = nullptr;
}

namespace {

// The level an old numbering's "{\*\pn ...}" group describes, and its \pnlvl.
RtfListLevels::Level oldLevel(QByteArrayView pn, int *ilvl)
{
    Scanner s(pn);
    RtfListLevels::Level level;
    // An old numbering that names no kind is decimal, while a Level made by default is a bullet.
    level.nfc = 0;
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
        const bool first = std::exchange(open, false);
        if (kind == Scanner::Word) {
            const std::string_view w = s.word;
            // \pntxtb holds the text before the number and \pntxta the text after it. Further
            // down, \pnlvl counts from 1, so \pnlvl3 gives level 2.
            if (first && (w == "pntxtb" || w == "pntxta")) {
                textDepth = depth;
                before = w == "pntxtb";
            } else if (RtfListLevels::readOldKind(w, &level.nfc)) {
                continue;
            } else if (w == "pnlvl") {
                *ilvl = std::clamp(s.value - 1, 0, RtfListLevels::kLevels - 1);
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
    return level;
}

// A list table's level text holds at most 255 characters, the number
// included, so that is all of the text around the number that is kept.
void cutText(RtfListLevels::Level *level)
{
    auto cut = [](QString &text, qsizetype room) {
        if (text.size() <= room)
            return;
        text.truncate(std::max<qsizetype>(room, 0));
        // A cut through a surrogate pair would leave half a character, so its first half goes as
        // well.
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    };
    // One of the 255 characters is the number's placeholder, which leaves 254 for both texts, the
    // prefix first: a prefix of 200 leaves 54 for the suffix.
    cut(level->prefix, 254);
    cut(level->suffix, 254 - level->prefix.size());
}

} // namespace

void RtfLists::addOldStyle(QTextCursor &cursor, QByteArrayView pn, int li, int fi)
{
    int ilvl = 0;
    Level level = oldLevel(pn, &ilvl);
    cutText(&level);
    // An old bullet stands in the text before the number. It moves to the level's bullet, or a
    // round one takes its place when there is none, and the texts are emptied because a bullet
    // level shows neither.
    if (level.nfc == 23) {
        level.bullet = bulletText(level.prefix.isEmpty() ? QStringLiteral("\u2022") : level.prefix);
        level.prefix.clear();
        level.suffix.clear();
    }
    keepIndents(cursor, li, fi);
    // The numbering goes on while paragraph after paragraph shows the same.
    const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(level.nfc)
                            .arg(ilvl)
                            .arg(level.prefix, level.suffix, level.bullet);
    // The key leaves out the start number and the indents, so a paragraph that repeats its group
    // with another \pnstart still counts on. Decimal "1." at level 0 has the key "0|0||.|". The
    // block numbers have to follow each other, so a paragraph in between starts a new list.
    if (m_oldList && key == m_oldKey && cursor.block().blockNumber() == m_oldBlock + 1)
        m_oldList->add(cursor.block());
    else
        m_oldList = cursor.createList(RtfListLevels::toQt(level, ilvl));
    m_oldKey = key;
    m_oldBlock = cursor.block().blockNumber();
}

bool RtfLists::add(QTextCursor &cursor, const RtfParaState &paragraph)
{
    // A \ls that knows() accepts goes before a \pn group of the same paragraph. False tells the
    // caller that the paragraph was put in no list.
    if (paragraph.ls > 0 && knows(paragraph.ls))
        addParagraph(cursor, paragraph.ls, paragraph.ilvl, paragraph.li, paragraph.fi);
    else if (!paragraph.pn.isEmpty())
        addOldStyle(cursor, paragraph.pn, paragraph.li, paragraph.fi);
    else
        return false;
    return true;
}

// The words for which read() uses the group's RTF; the others go by their number or do nothing.
bool RtfLists::readsGroup(List word)
{
    return word == List::Table || word == List::LooseList || word == List::OverrideTable
           || word == List::LooseOverride || word == List::OldNumbering;
}

// True means that the paragraph's state has changed; a table changes the lists instead and gives
// false.
bool RtfLists::read(List word, int param, QByteArrayView group, RtfParaState *paragraph)
{
    switch (word) {
    case List::Table:
    case List::LooseList:
        readListTable(group);
        return false;
    case List::OverrideTable:
    case List::LooseOverride:
        readOverrideTable(group);
        return false;
    // The marker's text is not used, since the QTextList makes the marker itself.
    case List::MarkerText:
        return false;
    case List::OldNumbering:
        // A copy is needed, since group is a view and pn is read later, in add().
        paragraph->pn = group.toByteArray();
        return true;
    case List::Override:
        // The number is taken unchecked; add() passes over one below 1 or one the tables do not
        // have.
        paragraph->ls = param;
        return true;
    case List::Level:
        paragraph->ilvl = std::clamp(param, 0, kLevels - 1);
        return true;
    }
    return false;
}

// Writing.

RtfLists::Writing::Definition::Definition()
{
    // Levels no list of the document shows are bullets.
    Level bullet;
    bullet.bullet = QStringLiteral("\u2022");
    levels.fill(bullet);
}

void RtfLists::Writing::keepTables(const QTextDocument *document)
{
    m_keptListTable = RtfModel::get(document, RtfModel::FileListTable);
    m_keptOverrideTable = RtfModel::get(document, RtfModel::FileOverrideTable);
    if (m_keptListTable.isEmpty() && m_keptOverrideTable.isEmpty())
        return;
    m_keptListKey = RtfModel::get(document, RtfModel::FileListKey);
    const QList<int> numbers = RtfModel::get(document, RtfModel::FileListNumbers);
    // value() gives 0 for a missing number, and the limit of 2^30 leaves number() room to count up
    // without overflow.
    m_highestLs = std::clamp(numbers.value(0), 0, 1 << 30);
    m_highestListId = std::clamp(numbers.value(1), 0, 1 << 30);
}

void RtfLists::Writing::collect(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return;
    const QTextListFormat format = list->format();
    const int ilvl = RtfListLevels::levelOf(format);
    const auto known = m_listOfQList.constFind(list);
    // The first block met of a list settles its definition, and for a bullet list gives the
    // marker; later blocks find the index here.
    const int index = known != m_listOfQList.constEnd()
                          ? *known
                          : definitionFor(list, RtfListLevels::fromQt(format, block), ilvl);
    // An item of a level starts the numbering of the deeper levels again.
    std::array<const QTextList *, kLevels> &numbering = m_lists[index].numbering;
    // numbering holds, for each level, the list a reader would count on from. With list A at level
    // 0, B at level 1 and then A again, B is forgotten, so a new list at level 1 can share the \ls
    // and still start afresh.
    std::fill(numbering.begin() + ilvl + 1, numbering.end(), nullptr);
    numbering[ilvl] = list;
}

// The definition a list first met shows its level in: the one of its \ls
// where that shows the level so, a new one otherwise.
int RtfLists::Writing::definitionFor(const QTextList *list, const Level &level, int ilvl)
{
    const QTextListFormat format = list->format();
    int index = -1;
    const int override = RtfModel::get(format, RtfModel::ListOverride);
    // The \ls alone does not name a list, since lists from another file may use the same number;
    // the table's key tells them apart.
    const std::pair<qlonglong, int> key(RtfModel::get(format, RtfModel::ListTable), override);
    // A list of the file's own tables keeps its \ls.
    const bool fromFile = override > 0 && m_keptListKey != 0 && key.first == m_keptListKey;
    if (override != 0 && m_listByOverride.contains(key))
        index = m_listByOverride.value(key);
    // A list that shows the level otherwise than one already under the same
    // \ls (the file defined the list anew between them) gets a \ls of its own.
    if (index >= 0 && m_lists[index].used[ilvl] && !(m_lists[index].levels[ilvl] == level))
        index = -1;
    // So does one that a reader would number on from another list at its level.
    if (index >= 0 && m_lists[index].numbering[ilvl])
        index = -1;
    if (index < 0) {
        index = int(m_lists.size());
        m_lists.emplace_back();
        // The first definition under a key is entered and may keep the file's \ls. One split off
        // above finds the key taken and gets a new number. A list without a \ls is not entered, so
        // two of them do not share a definition.
        if (override != 0 && !m_listByOverride.contains(key)) {
            m_listByOverride.insert(key, index);
            m_lists.back().kept = fromFile;
            if (fromFile)
                m_lists.back().ls = override;
        }
    }
    m_listOfQList.insert(list, index);
    m_lists[index].levels[ilvl] = level;
    // From now on another list at this level is compared with it; until then the level is a
    // default bullet that may be replaced.
    m_lists[index].used[ilvl] = true;
    return index;
}

void RtfLists::Writing::number()
{
    // The lists made here take numbers the file's tables do not use.
    int added = 0;
    // This needs the last collect() behind it, as a list added later would stay without numbers.
    // With a highest \ls of 4 and a highest id of 900, the new lists get 5 and 901, then 6 and
    // 902.
    for (Definition &list : m_lists) {
        if (list.kept)
            continue;
        ++added;
        list.ls = m_highestLs + added;
        list.id = m_highestListId + added;
    }
}

void RtfLists::Writing::writeTables(QByteArray *out) const
{
    const bool added =
        std::any_of(m_lists.begin(), m_lists.end(), [](const Definition &list) { return !list.kept; });
    // A kept table takes the new entries before its last brace.
    const auto open = [&](const QByteArray &kept, const char *table) {
        if (kept.isEmpty())
            out->append(table);
        else
            out->append(kept.chopped(1));
    };
    // Tables kept from the file are written even when no list is new; without either there is
    // nothing to write.
    if (!added && m_keptListTable.isEmpty() && m_keptOverrideTable.isEmpty())
        return;
    // The file may have had an override table alone; with no new list, no list table is made for
    // it.
    if (added || !m_keptListTable.isEmpty()) {
        open(m_keptListTable, "{\\*\\listtable");
        for (const Definition &list : m_lists) {
            // A kept list has its entry in the file's table already, so a second one would repeat
            // its id.
            if (list.kept)
                continue;
            RtfKeywords::appendWord(out, "{\\list\\listtemplateid", list.id);
            for (int ilvl = 0; ilvl < kLevels; ++ilvl)
                RtfListLevels::write(list.levels[ilvl], ilvl, out);
            RtfKeywords::appendWord(out, "{\\listname ;}\\listid", list.id);
            out->append('}');
        }
        // Closes a table begun here, or puts back the brace that open() took off a kept one.
        out->append("}\r\n");
    }
    open(m_keptOverrideTable, "{\\*\\listoverridetable");
    for (const Definition &list : m_lists) {
        if (list.kept)
            continue;
        RtfKeywords::appendWord(out, "{\\listoverride\\listid", list.id);
        // No level is overridden here, since a new list's start number stands in its own
        // \listlevel.
        RtfKeywords::appendWord(out, "\\listoverridecount0\\ls", list.ls);
        out->append('}');
    }
    out->append("}\r\n");
}

void RtfLists::Writing::paragraph(const QTextBlock &block, RtfParagraphFormat::Para *p) const
{
    const QTextList *list = block.textList();
    // A list that collect() did not meet has no index, and its paragraph keeps the values it came
    // with.
    const int index = list ? m_listOfQList.value(list, -1) : -1;
    if (index < 0)
        return;
    const QTextBlockFormat f = block.blockFormat();
    p->ls = m_lists[index].ls;
    // Set before the indent, which is worked out from it: with no kept indent, an item at level 1
    // whose li is 0 gets 0 + 720 * 2 = 1440, the same as write() gives that level.
    p->ilvl = RtfListLevels::levelOf(list->format());
    // Qt shows a list's indent by its level; the file's own stays with the
    // paragraph.
    p->li = RtfModel::has(f, RtfModel::ListLeft) ? RtfModel::get(f, RtfModel::ListLeft)
                                                 : p->li + 720 * (p->ilvl + 1);
    p->fi = RtfModel::has(f, RtfModel::ListFirst) ? RtfModel::get(f, RtfModel::ListFirst) : -360;
}

void RtfLists::Writing::writeMarker(const QTextBlock &block, QByteArray *out,
                                    const std::function<void(const QString &)> &text)
{
    const QString marker = RtfListLevels::marker(block);
    if (marker.isEmpty())
        return;
    out->append("{\\listtext ");
    // text is not handed out, so it has to append to the same output itself for the marker to land
    // inside the group.
    text(marker);
    out->append("\\tab}");
}

#include "platform/rtf/rtf_writer.h"

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_breaks.h"
#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_code_page.h"
#include "platform/rtf/rtf_fields.h"
#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_notes.h"
#include "platform/rtf/rtf_paragraph_format.h"
#include "platform/rtf/rtf_picture.h"
#include "platform/rtf/rtf_tables.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

using RtfCharacterFormat::Run;
using RtfCharacterFormat::VerticalPosition;
using RtfParagraphFormat::Para;

constexpr qsizetype kChunk = 64 * 1024;
constexpr int kListLevels = 9;

// What a reader without Unicode shows for a character outside windows-1250: a
// question mark, as an escape, since some readers skip the character after a
// literal fallback.
constexpr const char *kFallback = "\\'3f";

// One level of a list as the list table states it.
struct ListLevel {
    int nfc = 23; // \levelnfc: 0 decimal, 1/2 upper/lower roman, 3/4 upper/lower letter, 23 bullet
    int start = 1;
    QString prefix, suffix;
    QString bullet = QStringLiteral("\u2022");
    bool used = false; // a list of the document shows this level

    bool operator==(const ListLevel &) const = default;
};

// The lists written under one \ls: its levels, its number and its list id.
// A list the file's own tables define is written as the file has it.
struct ListDefinition {
    int ls = 0;
    int id = 0;
    bool kept = false;
    std::array<ListLevel, kListLevels> levels;
    // At each level, the list whose numbering a reader goes on with in the
    // next paragraph written under this \ls.
    std::array<const QTextList *, kListLevels> numbering{};
};

// One writing of one document: a first pass collects the fonts, colours and
// lists for the tables, a second writes the document's frames, tables and
// paragraphs, in chunks to the device.
class Writer : private RtfTables::Output {
public:
    Writer(QIODevice *device, const QTextDocument *document)
        : m_device(device)
        , m_document(document)
    {
        m_defaultFont = document->defaultFont();
        // Without a font database (no GUI) the default font has no name.
        if (m_defaultFont.family().isEmpty())
            m_defaultFont.setFamily(QStringLiteral("Courier New"));
    }

    bool run(QString *error);

private:
    void keptTables();
    void collect();
    void collectList(const QTextBlock &block);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &colour);
    const Run &runFor(int formatIndex, const QTextCharFormat &format);
    Run makeRun(const QTextCharFormat &format);
    void header();
    void listTables();
    void frame(const QTextFrame *frame, int depth);
    void item(QTextFrame::iterator it, int depth, const char *end) override;
    void table(const QTextTable *table, int depth);
    // What a table's writing takes of the writer.
    QByteArray &rtf() override { return m_out; }
    void emptyParagraph(int depth, const char *end) override;
    void paragraphFormatReset() override { m_paraWritten = false; }
    void rowWritten() override { flush(false); }
    bool failed() const override { return m_failed; }
    void block(const QTextBlock &block, int depth, const char *end);
    Para paraFor(const QTextBlock &block, int depth);
    void switchPara(const Para &para);
    void listText(const QTextBlock &block);
    void fragment(const QTextFragment &fragment);
    void picture(const QTextImageFormat &format);
    void openField(const QTextCharFormat &format);
    void closeField();
    void switchTo(const Run &run);
    void text(const QString &text);
    void number(int value);
    void word(const char *name, int value) { put(name), number(value); }
    void put(const char *s) { m_out.append(s); }
    void fontName(const QString &name);
    // A byte of the code page as \'hh.
    void hexByte(unsigned char b);
    bool flush(bool force);

    QIODevice *m_device;
    const QTextDocument *m_document;
    QFont m_defaultFont;
    QByteArray m_out;
    bool m_failed = false;

    // Font table: number to entry; the file's own entries are kept as they were.
    std::map<int, QByteArray> m_fontEntries;
    QHash<QString, int> m_fontIndex;
    int m_nextFont = 0;
    int m_deff = 0;
    std::vector<QColor> m_colors; // from index 1
    QHash<QRgb, int> m_colorIndex;
    std::vector<Run> m_runs; // by format index
    std::vector<bool> m_haveRun;
    Run m_current;

    std::vector<ListDefinition> m_lists;
    QHash<std::pair<qlonglong, int>, int> m_listByOverride; // the tables' key and \ls to m_lists
    // The file's list tables, and the numbers above which new lists take theirs.
    QByteArray m_keptListTable, m_keptOverrideTable;
    qlonglong m_keptListKey = 0;
    int m_highestLs = 0, m_highestListId = 0;
    QHash<const QTextList *, int> m_listOfQList; // to m_lists
    Para m_para;
    bool m_paraWritten = false;
    RtfBreaks::Writing m_breaks;

    // The field whose result is being written: its key, and the format that
    // its group restores when it closes.
    QString m_fieldKey;
    Run m_beforeField;
    QByteArray m_lastKeptBefore;
    bool m_lastKeptApart = false;
    int m_lastNoteId = 0; // the note mark written last, when it may go on
};

QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\');
            out.append(char(u));
        } else if (u >= 0x20 && u < 0x7F) {
            out.append(char(u));
        } else if (u >= 0x80) {
            out.append("\\u" + QByteArray::number(int(static_cast<qint16>(u))) + "\\'3f");
        }
    }
    return out;
}

// The file's font and colour tables, when the document came from one: kept
// RTF refers to them by number.
void Writer::keptTables()
{
    const QStringList fonts = RtfModel::get(m_document, RtfModel::FileFonts);
    for (const QString &font : fonts) {
        // The entry is the file's own RTF, which may hold line breaks.
        const qsizetype numberEnd = font.indexOf(QLatin1Char('\n'));
        const qsizetype familyEnd = numberEnd < 0 ? -1 : font.indexOf(QLatin1Char('\n'), numberEnd + 1);
        if (familyEnd < 0)
            continue;
        bool ok = false;
        const int number = QStringView(font).left(numberEnd).toInt(&ok);
        if (!ok || number < 0 || number > 0x7FFF || m_fontEntries.count(number))
            continue;
        const QString family = font.mid(numberEnd + 1, familyEnd - numberEnd - 1);
        m_fontEntries[number] = QStringView(font).mid(familyEnd + 1).toLatin1();
        if (!m_fontIndex.contains(family))
            m_fontIndex.insert(family, number);
        m_nextFont = std::max(m_nextFont, number + 1);
    }
    if (const int deff = RtfModel::get(m_document, RtfModel::FileDefaultFont);
        RtfModel::has(m_document, RtfModel::FileDefaultFont) && m_fontEntries.count(deff))
        m_deff = deff;
    m_keptListTable = RtfModel::get(m_document, RtfModel::FileListTable);
    m_keptOverrideTable = RtfModel::get(m_document, RtfModel::FileOverrideTable);
    if (!m_keptListTable.isEmpty() || !m_keptOverrideTable.isEmpty()) {
        m_keptListKey = RtfModel::get(m_document, RtfModel::FileListKey);
        const QList<int> numbers = RtfModel::get(m_document, RtfModel::FileListNumbers);
        m_highestLs = std::clamp(numbers.value(0), 0, 1 << 30);
        m_highestListId = std::clamp(numbers.value(1), 0, 1 << 30);
    }
    const QList<QColor> colors = RtfModel::get(m_document, RtfModel::FileColors);
    for (qsizetype i = 1; i < colors.size(); ++i) {
        const QColor color = colors.at(i);
        m_colors.push_back(color);
        if (color.isValid() && !m_colorIndex.contains(color.rgb() & 0xFFFFFF))
            m_colorIndex.insert(color.rgb() & 0xFFFFFF, int(i));
    }
}

int Writer::fontIndex(const QString &family)
{
    const auto it = m_fontIndex.constFind(family);
    if (it != m_fontIndex.constEnd())
        return *it;
    const int number = m_nextFont++;
    QByteArray entry = "{\\f" + QByteArray::number(number) + "\\fnil\\fcharset238 ";
    std::swap(entry, m_out);
    fontName(family);
    std::swap(entry, m_out);
    m_fontEntries[number] = entry + ";}";
    m_fontIndex.insert(family, number);
    return number;
}

int Writer::colorIndex(const QColor &colour)
{
    const QRgb rgb = colour.rgb() & 0xFFFFFF;
    const auto it = m_colorIndex.constFind(rgb);
    if (it != m_colorIndex.constEnd())
        return *it;
    m_colors.push_back(QColor(rgb));
    const int index = int(m_colors.size()); // 0 is the automatic colour
    m_colorIndex.insert(rgb, index);
    return index;
}

Run Writer::makeRun(const QTextCharFormat &format)
{
    Run run = RtfCharacterFormat::fromQt(format, m_defaultFont);
    QString family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty()) // the single family of older formats, as pasted text may carry
        family = format.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        family = m_defaultFont.family();
    run.font = fontIndex(family);
    run.symbol = RtfCodePage::forSymbolFont(family, 2) != 0;
    // A colour from a file is stored as the file gave it, however it is shown.
    if (const QColor colour = FileColour::of(format); colour.isValid())
        run.fg = colorIndex(colour);
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        run.bg = colorIndex(format.background().color());
    return run;
}

const Run &Writer::runFor(int formatIndex, const QTextCharFormat &format)
{
    if (formatIndex < 0)
        formatIndex = 0;
    if (size_t(formatIndex) >= m_runs.size()) {
        m_runs.resize(formatIndex + 1);
        m_haveRun.resize(formatIndex + 1, false);
    }
    if (!m_haveRun[formatIndex]) {
        m_runs[formatIndex] = makeRun(format);
        m_haveRun[formatIndex] = true;
    }
    return m_runs[formatIndex];
}

// The list a paragraph belongs to: lists that share the file's \ls share one
// definition, each other list gets one of its own.
void Writer::collectList(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return;
    const QTextListFormat format = list->format();
    const int level =
        std::clamp(RtfModel::has(format, RtfModel::ListLevel) ? RtfModel::get(format, RtfModel::ListLevel)
                                                              : format.indent() - 1,
                   0, kListLevels - 1);
    // An item of a level starts the numbering of the deeper levels again.
    const auto numbered = [&](int index) {
        std::array<const QTextList *, kListLevels> &numbering = m_lists[index].numbering;
        std::fill(numbering.begin() + level + 1, numbering.end(), nullptr);
        numbering[level] = list;
    };
    if (const auto known = m_listOfQList.constFind(list); known != m_listOfQList.constEnd()) {
        numbered(*known);
        return;
    }
    int index = -1;
    const int override = RtfModel::get(format, RtfModel::ListOverride);
    const std::pair<qlonglong, int> key(RtfModel::get(format, RtfModel::ListTable), override);
    // A list of the file's own tables keeps its \ls.
    const bool fromFile = override > 0 && m_keptListKey != 0 && key.first == m_keptListKey;
    if (override != 0 && m_listByOverride.contains(key))
        index = m_listByOverride.value(key);
    ListLevel l;
    switch (format.style()) {
    case QTextListFormat::ListDecimal:
        l.nfc = 0;
        break;
    case QTextListFormat::ListUpperRoman:
        l.nfc = 1;
        break;
    case QTextListFormat::ListLowerRoman:
        l.nfc = 2;
        break;
    case QTextListFormat::ListUpperAlpha:
        l.nfc = 3;
        break;
    case QTextListFormat::ListLowerAlpha:
        l.nfc = 4;
        break;
    default:
        l.nfc = 23;
        l.bullet = RtfModel::listMarker(block);
        break;
    }
    if (l.nfc != 23) {
        l.prefix = format.numberPrefix();
        l.suffix =
            format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
        l.start = RtfModel::has(format, RtfModel::ListStart) ? RtfModel::get(format, RtfModel::ListStart) : 1;
    }
    l.used = true;
    // A list that shows the level otherwise than one already under the same
    // \ls (the file defined the list anew between them) gets a \ls of its own.
    if (index >= 0 && m_lists[index].levels[level].used && !(m_lists[index].levels[level] == l))
        index = -1;
    // So does one that a reader would number on from another list at its level.
    if (index >= 0 && m_lists[index].numbering[level])
        index = -1;
    if (index < 0) {
        index = int(m_lists.size());
        m_lists.emplace_back();
        if (override != 0 && !m_listByOverride.contains(key)) {
            m_listByOverride.insert(key, index);
            m_lists.back().kept = fromFile;
            if (fromFile)
                m_lists.back().ls = override;
        }
    }
    m_listOfQList.insert(list, index);
    m_lists[index].levels[level] = l;
    numbered(index);
}

// First pass: the fonts, colours and lists the document uses, for the tables.
void Writer::collect()
{
    keptTables();
    m_deff = m_fontEntries.count(m_deff) ? m_deff : fontIndex(m_defaultFont.family());
    fontIndex(m_defaultFont.family());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1)
            runFor(block.charFormatIndex(), block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runFor(fragment.charFormatIndex(), fragment.charFormat());
        }
        collectList(block);
    }
    // The lists made here take numbers the file's tables do not use.
    int added = 0;
    for (ListDefinition &list : m_lists) {
        if (list.kept)
            continue;
        ++added;
        list.ls = m_highestLs + added;
        list.id = m_highestListId + added;
    }
}

void Writer::number(int value)
{
    RtfKeywords::appendWord(&m_out, {}, value);
}

void Writer::fontName(const QString &name)
{
    const auto &bytes = RtfCodePage::unitTable(1250);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}' || u == ';' || u < 0x20)
            continue;
        if (u < 0x80) {
            m_out.append(char(u));
        } else if (const unsigned char b = bytes[u]) {
            hexByte(b);
        } else {
            word("\\u", int(static_cast<qint16>(u)));
            put(kFallback);
        }
    }
}

void Writer::header()
{
    put("{\\rtf1\\ansi\\ansicpg1250");
    word("\\deff", m_deff);
    put("\\uc1{\\fonttbl");
    for (const auto &[number, entry] : m_fontEntries)
        m_out.append(entry);
    put("}\r\n{\\colortbl ;");
    for (const QColor &color : m_colors) {
        if (color.isValid()) {
            word("\\red", color.red());
            word("\\green", color.green());
            word("\\blue", color.blue());
        }
        put(";");
    }
    put("}\r\n");
    listTables();
    put("{\\*\\generator Nivra;}");
    m_out.append(RtfModel::get(m_document, RtfModel::DocumentRtf));
    put("\\viewkind4\\pard ");
}

// The list table and the list override table: the file's own as they were,
// then one list per \ls made here, nine levels.
void Writer::listTables()
{
    const bool added =
        std::any_of(m_lists.begin(), m_lists.end(), [](const ListDefinition &list) { return !list.kept; });
    // A kept table takes the new entries before its last brace.
    const auto open = [&](const QByteArray &kept, const char *table) {
        if (kept.isEmpty())
            put(table);
        else
            m_out.append(kept.chopped(1));
    };
    if (!added && m_keptListTable.isEmpty() && m_keptOverrideTable.isEmpty())
        return;
    if (added || !m_keptListTable.isEmpty()) {
        open(m_keptListTable, "{\\*\\listtable");
        for (const ListDefinition &list : m_lists) {
            if (list.kept)
                continue;
            put("{\\list\\listtemplateid");
            number(list.id);
            for (int level = 0; level < kListLevels; ++level) {
                const ListLevel &l = list.levels[level];
                word("{\\listlevel\\levelnfc", l.nfc);
                word("\\levelnfcn", l.nfc);
                word("\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat", l.start);
                put("\\levelspace0\\levelindent0{\\leveltext");
                if (l.nfc == 23) {
                    hexByte(static_cast<unsigned char>(std::min<qsizetype>(l.bullet.size(), 255)));
                    m_out.append(escaped(l.bullet).replace(";", "\\'3b"));
                    put(";}{\\levelnumbers;}");
                } else {
                    hexByte(static_cast<unsigned char>(
                        std::min<qsizetype>(l.prefix.size() + 1 + l.suffix.size(), 255)));
                    m_out.append(escaped(l.prefix).replace(";", "\\'3b"));
                    hexByte(static_cast<unsigned char>(level));
                    m_out.append(escaped(l.suffix).replace(";", "\\'3b"));
                    put(";}{\\levelnumbers");
                    hexByte(static_cast<unsigned char>(std::min<qsizetype>(l.prefix.size() + 1, 255)));
                    put(";}");
                }
                word("\\fi-360\\li", 720 * (level + 1));
                word("\\lin", 720 * (level + 1));
                put("}");
            }
            word("{\\listname ;}\\listid", list.id);
            put("}");
        }
        put("}\r\n");
    }
    open(m_keptOverrideTable, "{\\*\\listoverridetable");
    for (const ListDefinition &list : m_lists) {
        if (list.kept)
            continue;
        word("{\\listoverride\\listid", list.id);
        word("\\listoverridecount0\\ls", list.ls);
        put("}");
    }
    put("}\r\n");
}

// Writes the control words that take the file from the current format to run.
void Writer::switchTo(const Run &run)
{
    if (run == m_current)
        return;
    RtfCharacterFormat::write(run, m_current, m_deff, &m_out);
    m_current = run;
}

void Writer::hexByte(unsigned char b)
{
    static const char hex[] = "0123456789abcdef";
    m_out.append("\\'");
    m_out.append(hex[b >> 4]);
    m_out.append(hex[b & 15]);
}

void Writer::text(const QString &text)
{
    const auto &bytes = RtfCodePage::unitTable(1250);
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = p + text.size();
    for (; p < end; ++p) {
        const char16_t u = *p;
        if (u >= 0x20 && u < 0x7F && m_current.symbol) {
            word("\\u", int(u));
            put(kFallback);
            continue;
        }
        if (u >= 0x20 && u < 0x7F) {
            if (u == '\\' || u == '{' || u == '}')
                m_out.append('\\');
            m_out.append(char(u));
            continue;
        }
        if (u == '\t') {
            put("\\tab ");
            continue;
        }
        if (u == QChar::LineSeparator) {
            put("\\line ");
            continue;
        }
        if (u < 0x80 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0xFFFE || u == 0xFFFF
            || u == QChar::ParagraphSeparator)
            continue;
        word("\\u", int(static_cast<qint16>(u)));
        if (const unsigned char b = bytes[u])
            hexByte(b);
        else
            put(kFallback);
    }
}

Para Writer::paraFor(const QTextBlock &block, int depth)
{
    const QTextBlockFormat f = block.blockFormat();
    Para p = RtfParagraphFormat::fromQt(f);
    if (const QTextList *list = block.textList()) {
        const int index = m_listOfQList.value(list, -1);
        if (index >= 0) {
            const QTextListFormat lf = list->format();
            p.ls = m_lists[index].ls;
            p.ilvl =
                std::clamp(RtfModel::has(lf, RtfModel::ListLevel) ? RtfModel::get(lf, RtfModel::ListLevel)
                                                                  : lf.indent() - 1,
                           0, kListLevels - 1);
            // Qt shows a list's indent by its level; the file's own stays with
            // the paragraph.
            p.li = RtfModel::has(f, RtfModel::ListLeft) ? RtfModel::get(f, RtfModel::ListLeft)
                                                        : p.li + 720 * (p.ilvl + 1);
            p.fi = RtfModel::has(f, RtfModel::ListFirst) ? RtfModel::get(f, RtfModel::ListFirst) : -360;
        }
    }
    p.depth = depth;
    return p;
}

void Writer::switchPara(const Para &p)
{
    if (m_paraWritten && p == m_para)
        return;
    RtfParagraphFormat::write(p, &m_out);
    m_para = p;
    m_paraWritten = true;
}

// The marker of a list item as text, for readers that do not number lists.
void Writer::listText(const QTextBlock &block)
{
    const QString marker = RtfModel::listMarker(block);
    if (marker.isEmpty())
        return;
    put("{\\listtext ");
    text(marker);
    put("\\tab}");
}

void Writer::openField(const QTextCharFormat &format)
{
    m_beforeField = m_current;
    m_out.append(RtfFields::open(format, escaped(format.anchorHref())));
}

void Writer::closeField()
{
    if (m_fieldKey.isEmpty())
        return;
    put(RtfFields::kClose);
    m_current = m_beforeField;
    m_fieldKey.clear();
}

void Writer::picture(const QTextImageFormat &format)
{
    m_out.append(RtfPicture::write(format, m_document));
}

void Writer::fragment(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    const QString key = RtfFields::key(format);
    if (key != m_fieldKey) {
        closeField();
        if (!key.isEmpty()) {
            openField(format);
            m_fieldKey = key;
        }
    }
    const QByteArray before = RtfModel::get(format, RtfModel::KeptBefore);
    // Kept RTF stands once before the characters that carry it, as typing
    // after them continues their format; the reader keeps the characters that
    // each took their own apart.
    const bool apart = RtfModel::get(format, RtfModel::KeptApart);
    if (!before.isEmpty() && (before != m_lastKeptBefore || apart != m_lastKeptApart))
        m_out.append(before);
    m_lastKeptBefore = before;
    m_lastKeptApart = apart;
    switchTo(runFor(fragment.charFormatIndex(), format));
    if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        for (qsizetype i = 0; i < fragment.length(); ++i)
            picture(image);
    } else if (RtfModel::get(format, RtfModel::NoteMark)) {
        RtfNotes::writeMark(format, &m_lastNoteId, &m_out);
    } else {
        text(fragment.text());
    }
    if (!RtfModel::get(format, RtfModel::NoteMark))
        m_lastNoteId = 0;
    m_out.append(RtfModel::get(format, RtfModel::KeptAfter));
}

// The format of the paragraph an item of a frame starts with.
static QTextBlockFormat startFormat(QTextFrame::iterator it)
{
    if (const auto *table = qobject_cast<const QTextTable *>(it.currentFrame()))
        return RtfTables::firstCellFormat(table);
    return it.currentFrame() ? QTextBlockFormat() : it.currentBlock().blockFormat();
}

void Writer::block(const QTextBlock &block, int depth, const char *end)
{
    // The breaks after the paragraph's words, which end a table's before them.
    const QTextBlockFormat paragraph = block.blockFormat();
    switchPara(paraFor(block, depth));
    if (depth == 0)
        m_breaks.start(paragraph, &m_out);
    bool empty = true;
    bool marker = block.textList() != nullptr;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (marker) {
            switchTo(runFor(f.charFormatIndex(), f.charFormat()));
            listText(block);
            marker = false;
        }
        fragment(f);
        empty = false;
    }
    closeField();
    m_lastKeptBefore.clear();
    if (empty) {
        const QTextCharFormat format = block.charFormat();
        switchTo(runFor(block.charFormatIndex(), format));
        if (marker)
            listText(block);
        m_out.append(RtfModel::get(format, RtfModel::KeptBefore));
        m_out.append(RtfModel::get(format, RtfModel::KeptAfter));
    }
    put(end);
    put("\r\n");
    m_breaks.ended(end);
    flush(false);
}

// One item of a frame: a paragraph, a table or a frame of paragraphs.
void Writer::item(QTextFrame::iterator it, int depth, const char *end)
{
    if (QTextFrame *child = it.currentFrame()) {
        if (const auto *t = qobject_cast<const QTextTable *>(child))
            table(t, depth + 1);
        else
            frame(child, depth);
    } else {
        block(it.currentBlock(), depth, end);
    }
}

void Writer::frame(const QTextFrame *frame, int depth)
{
    for (auto it = frame->begin(); !it.atEnd() && !m_failed; ++it) {
        QTextFrame::iterator next = it;
        ++next;
        const char *end = "\\par";
        if (depth == 0 && !it.currentFrame() && !next.atEnd())
            end = RtfBreaks::Writing::end(it.currentBlock(), startFormat(next));
        item(it, depth, end);
    }
}

// A table as rows of cells, after the break before it.
void Writer::table(const QTextTable *table, int depth)
{
    closeField();
    // A break before the table is its first cell's, as the reader has it.
    if (depth == 1)
        m_breaks.start(RtfTables::firstCellFormat(table), &m_out);
    RtfTables::write(table, depth, this);
    m_paraWritten = false;
}

// A paragraph without text, in the format of a paragraph at that depth.
void Writer::emptyParagraph(int depth, const char *end)
{
    Para para;
    para.depth = depth;
    switchPara(para);
    put(end);
    put("\r\n");
}

bool Writer::flush(bool force)
{
    if (m_failed)
        return false;
    if (!force && m_out.size() < kChunk)
        return true;
    if (m_device->write(m_out) != m_out.size()) {
        m_failed = true;
        return false;
    }
    m_out.clear();
    return true;
}

bool Writer::run(QString *error)
{
    m_out.reserve(kChunk * 2);
    collect();
    header();
    // The first run states its font: the default font need not be font 0.
    m_current.font = -1;
    m_paraWritten = true; // the header's \pard
    frame(m_document->rootFrame(), 0);
    put("}\r\n");
    if (!flush(true)) {
        const QString why = m_device->errorString();
        const bool unknown = why.isEmpty() || why == QLatin1String("Unknown error");
        *error = QStringLiteral("Zápis do souboru selhal: %1")
                     .arg(unknown ? QStringLiteral("zápis nebyl dokončen.") : why);
        return false;
    }
    return true;
}

} // namespace

double RtfWriter::shownPointSize(const QTextCharFormat &f, const QFont &base)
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

bool RtfWriter::write(QIODevice *device, const QTextDocument *document)
{
    m_errorString.clear();
    if (!device || !device->isWritable()) {
        m_errorString = QStringLiteral("Do souboru nelze zapisovat.");
        return false;
    }
    Writer writer(device, document);
    return writer.run(&m_errorString);
}

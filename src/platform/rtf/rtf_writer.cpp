#include "platform/rtf/rtf_writer.h"

#include "platform/rtf/format_description.h"
#include "platform/rtf/rtf_code_page.h"

#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

constexpr qsizetype kChunk = 64 * 1024;

// A character format as the file states it; indexes into the font and colour
// tables (colour 0 is the automatic colour, highlight 0 none).
struct Run {
    int font = 0;
    int halfPoints = 24;
    int fg = 0;
    int bg = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int vpos = 0; // 1 superscript, 2 subscript

    bool operator==(const Run &) const = default;
};

// One writing of one document: a first pass collects the fonts and colours
// for the tables, a second writes the paragraphs, in chunks to the device.
class Writer {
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
    void collect();
    const Run &runFor(int formatIndex, const QTextCharFormat &format);
    Run makeRun(const QTextCharFormat &format);
    void header();
    void body();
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

    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    std::vector<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    std::vector<Run> m_runs; // by format index
    std::vector<bool> m_haveRun;
    Run m_current;
};

int fontIndexOf(QStringList &fonts, QHash<QString, int> &index, const QString &family)
{
    const auto it = index.constFind(family);
    if (it != index.constEnd())
        return *it;
    fonts.append(family);
    index.insert(family, int(fonts.size() - 1));
    return int(fonts.size() - 1);
}

Run Writer::makeRun(const QTextCharFormat &format)
{
    Run run;
    QString family = format.fontFamilies().toStringList().value(0);
    if (family.isEmpty()) // the single family of older formats, as pasted text may carry
        family = format.stringProperty(QTextFormat::FontFamily);
    if (family.isEmpty())
        family = m_defaultFont.family();
    run.font = fontIndexOf(m_fonts, m_fontIndex, family);

    const double points = FormatDescription::pointSize(format, m_defaultFont);
    run.halfPoints = std::clamp(int(std::lround(points * 2)), 2, 3276);

    run.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold
                                                           : m_defaultFont.bold();
    run.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : m_defaultFont.italic();
    run.underline = format.hasProperty(QTextFormat::TextUnderlineStyle)
                        ? format.underlineStyle() != QTextCharFormat::NoUnderline
                        : m_defaultFont.underline();
    run.strike =
        format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : m_defaultFont.strikeOut();
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        run.vpos = 1;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        run.vpos = 2;

    auto colorIndex = [this](const QBrush &brush) {
        const QRgb rgb = brush.color().rgb() & 0xFFFFFF;
        const auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.constEnd())
            return *it;
        m_colors.push_back(rgb);
        const int index = int(m_colors.size()); // 0 is the automatic colour
        m_colorIndex.insert(rgb, index);
        return index;
    };
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        run.fg = colorIndex(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        run.bg = colorIndex(format.background());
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

// First pass: the fonts and colours the document uses, for the tables.
void Writer::collect()
{
    fontIndexOf(m_fonts, m_fontIndex, m_defaultFont.family());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= 1)
            runFor(block.charFormatIndex(), block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runFor(fragment.charFormatIndex(), fragment.charFormat());
        }
    }
}

void Writer::number(int value)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr - buffer);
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
            m_out.append('?');
        }
    }
}

void Writer::header()
{
    put("{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1{\\fonttbl");
    for (int i = 0; i < m_fonts.size(); ++i) {
        word("{\\f", i);
        put("\\fnil\\fcharset238 ");
        fontName(m_fonts.at(i));
        put(";}");
    }
    put("}\r\n{\\colortbl ;");
    for (const QRgb rgb : m_colors) {
        word("\\red", qRed(rgb));
        word("\\green", qGreen(rgb));
        word("\\blue", qBlue(rgb));
        put(";");
    }
    put("}\r\n{\\*\\generator Nivra;}\\viewkind4\\pard ");
}

// Writes the control words that take the file from the current format to run.
void Writer::switchTo(const Run &run)
{
    if (run == m_current)
        return;
    const Run &c = m_current;
    if (run.font != c.font)
        word("\\f", run.font);
    if (run.halfPoints != c.halfPoints)
        word("\\fs", run.halfPoints);
    if (run.fg != c.fg)
        word("\\cf", run.fg);
    if (run.bg != c.bg)
        word("\\highlight", run.bg);
    if (run.bold != c.bold)
        put(run.bold ? "\\b" : "\\b0");
    if (run.italic != c.italic)
        put(run.italic ? "\\i" : "\\i0");
    if (run.underline != c.underline)
        put(run.underline ? "\\ul" : "\\ulnone");
    if (run.strike != c.strike)
        put(run.strike ? "\\strike" : "\\strike0");
    if (run.vpos != c.vpos)
        put(run.vpos == 1 ? "\\super" : run.vpos == 2 ? "\\sub" : "\\nosupersub");
    m_out.append(' ');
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
            m_out.append('?');
    }
}

void Writer::body()
{
    Qt::Alignment align = Qt::AlignLeft;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        Qt::Alignment want = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (want == Qt::AlignCenter || want == Qt::AlignHCenter)
            want = Qt::AlignHCenter;
        else if (want != Qt::AlignRight && want != Qt::AlignJustify)
            want = Qt::AlignLeft;
        if (want != align) {
            put("\\pard");
            if (want == Qt::AlignHCenter)
                put("\\qc");
            else if (want == Qt::AlignRight)
                put("\\qr");
            else if (want == Qt::AlignJustify)
                put("\\qj");
            m_out.append(' ');
            align = want;
        }
        bool empty = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            switchTo(runFor(fragment.charFormatIndex(), fragment.charFormat()));
            text(fragment.text());
            empty = false;
        }
        if (empty)
            switchTo(runFor(block.charFormatIndex(), block.charFormat()));
        put("\\par\r\n");
        if (!flush(false))
            return;
    }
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
    body();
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

// Times the RTF reader and writer on a generated novel written the way WordPad
// writes Czech text: 10,000 paragraphs, about 5 million characters, windows-1250
// \'hh escapes, a chapter heading every 50 paragraphs and several colour runs
// in each paragraph, about 8 MB of RTF. It compares
//   - loading the file with building the same document by QTextCursor insertions,
//   - loading it into the text area, which also shows dark colours lighter,
//   - saving the loaded document with QTextDocument::toHtml of it,
//   - the peak heap while loading with the heap the finished document holds.
// Then it reads files that ask for much: many distinct fonts, a huge colour
// table and deep nesting, each at two sizes, so that the time and the heap per
// megabyte show whether they grow with the file alone.
// Last a document of 200 pictures (PNGs of about 100 kB each) and 50 tables:
// its load and save time and heap against QTextDocument::toHtml of it, and
// hostile pictures: hundreds of megabytes of hex, a PNG that claims 100,000 by
// 100,000 pixels, a JPEG of random bytes.
// Usage: bench_rtf [repetitions]
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/widgets/rich_text_box1.h"
#include "support/png_header.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <vector>

// ---------------------------------------------------------------- heap count
// Every allocation of the process goes through these, so the benchmark sees
// the heap in use and its peak.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
}

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void counted(void *p)
{
    if (!p)
        return;
    const auto size = static_cast<long long>(malloc_usable_size(p));
    const long long now = g_live.fetch_add(size) + size;
    long long peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

void uncounted(void *p)
{
    if (p)
        g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
} // namespace

extern "C" {
void *malloc(size_t size)
{
    void *p = __libc_malloc(size);
    counted(p);
    return p;
}
void *calloc(size_t n, size_t size)
{
    void *p = __libc_calloc(n, size);
    counted(p);
    return p;
}
void *realloc(void *old, size_t size)
{
    uncounted(old);
    void *p = __libc_realloc(old, size);
    if (p)
        counted(p);
    else if (old && size)
        counted(old);
    return p;
}
void free(void *p)
{
    uncounted(p);
    __libc_free(p);
}
void *memalign(size_t alignment, size_t size)
{
    void *p = __libc_memalign(alignment, size);
    counted(p);
    return p;
}
void *aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void **out, size_t alignment, size_t size)
{
    *out = memalign(alignment, size);
    return *out ? 0 : 12;
}
}

namespace {

// ---------------------------------------------------------------- the novel

struct Run {
    QString text;
    int format; // index into the formats below
};

struct Paragraph {
    bool heading;
    std::vector<Run> runs;
};

const char *const kWords[] = {
    "příliš", "žluťoučký", "kůň",      "úpěl",  "ďábelské", "ódy",   "večer",     "město",   "řeka",
    "světlo", "když",      "přišel",   "domů",  "všechno",  "bylo",  "jinak",     "než",     "čekal",
    "okno",   "zůstalo",   "otevřené", "a",     "ticho",    "se",    "rozlévalo", "po",      "pokoji",
    "žena",   "říkala",    "že",       "nikdy", "neodejde", "dům",   "stál",      "na",      "kopci",
    "nad",    "údolím",    "kde",      "mlha",  "ležela",   "až",    "do",        "poledne", "ten",
    "den",    "byl",       "chladný",  "ale",   "jasný",    "Marie", "Tomáš",     "Šimon",   "Čech",
    "děti",   "běžely",    "přes",     "louku", "k",        "lesu",  "který",     "voněl",   "pryskyřicí",
};

std::vector<Paragraph> makeNovel()
{
    QRandomGenerator random(1250);
    std::vector<Paragraph> novel;
    novel.reserve(10000);
    for (int p = 0; p < 10000; ++p) {
        Paragraph paragraph;
        paragraph.heading = p % 50 == 0;
        if (paragraph.heading) {
            paragraph.runs.push_back({QStringLiteral("Kapitola %1: Návrat domů").arg(p / 50 + 1), 1});
            novel.push_back(std::move(paragraph));
            continue;
        }
        // About 500 characters in four to six runs of alternating colours.
        const int runCount = 4 + int(random.bounded(3));
        for (int r = 0; r < runCount; ++r) {
            QString text;
            const int length = 505 / runCount;
            while (text.size() < length) {
                text += QString::fromUtf8(kWords[random.bounded(int(std::size(kWords)))]);
                text += random.bounded(12) == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
            }
            paragraph.runs.push_back({text, r % 2 == 0 ? 0 : 2 + int(random.bounded(3))});
        }
        novel.push_back(std::move(paragraph));
    }
    return novel;
}

// The formats as the reader gives them to the document.
std::vector<QTextCharFormat> makeFormats()
{
    std::vector<QTextCharFormat> formats;
    auto base = [] {
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Calibri")});
        f.setFontPointSize(11);
        f.setFontWeight(QFont::Normal);
        return f;
    };
    formats.push_back(base()); // body text, automatic colour
    QTextCharFormat heading = base();
    heading.setFontPointSize(18);
    heading.setFontWeight(QFont::Bold);
    formats.push_back(heading);
    for (const QColor color : {QColor(192, 0, 0), QColor(0, 112, 192), QColor(0, 176, 80)}) {
        QTextCharFormat f = base();
        f.setForeground(color);
        formats.push_back(f);
    }
    return formats;
}

QByteArray wordpadRtf(const std::vector<Paragraph> &novel)
{
    QByteArray rtf;
    rtf.reserve(9 << 20);
    rtf += "{\\rtf1\\ansi\\ansicpg1250\\deff0\\nouicompat\\deflang1029{\\fonttbl{\\f0\\fnil\\fcharset238 "
           "Calibri;}}\r\n{\\colortbl "
           ";\\red192\\green0\\blue0;\\red0\\green112\\blue192;\\red0\\green176\\blue80;}"
           "\r\n{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n";
    QStringEncoder encoder("windows-1250");
    auto text = [&](const QString &s) {
        const QByteArray bytes = encoder(s);
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                rtf += c;
            } else {
                static const char hex[] = "0123456789abcdef";
                rtf += "\\'";
                rtf += hex[b >> 4];
                rtf += hex[b & 15];
            }
        }
    };
    for (const Paragraph &paragraph : novel) {
        if (paragraph.heading) {
            rtf += "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f0\\fs36\\lang1029 ";
            text(paragraph.runs.front().text);
            rtf += "\\par\r\n\\pard\\sa200\\sl276\\slmult1\\b0\\fs22 ";
            continue;
        }
        for (const Run &run : paragraph.runs) {
            rtf += run.format == 0 ? "\\cf0\\lang1029 "
                                   : "\\cf" + QByteArray::number(run.format - 1) + "\\lang1029 ";
            text(run.text);
        }
        rtf += "\\cf0\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
}

QFont nivraFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(12);
    font.setBold(true);
    return font;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A font table of distinct fonts and a word in each of them, twice over.
QByteArray manyFontsRtf(int fonts)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl";
    for (int i = 0; i < fonts; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil Font " + QByteArray::number(i) + ";}";
    rtf += "}\r\n";
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < fonts; ++i)
            rtf += "{\\f" + QByteArray::number(i) + " word }";
    return rtf + '}';
}

// A colour table of megabytes of empty entries, then some text in colour.
QByteArray manyColoursRtf(int megabytes)
{
    QByteArray rtf = "{\\rtf1{\\colortbl" + QByteArray(megabytes << 20, ';') + "}";
    for (int i = 0; i < 1000; ++i)
        rtf += "{\\cf" + QByteArray::number(i * 97) + " word }";
    return rtf + '}';
}

// Groups nested ever deeper, each with a word and a format of its own.
QByteArray deepNestingRtf(int megabytes)
{
    QByteArray level = "{\\i word ";
    const int levels = (megabytes << 20) / int(level.size() + 1);
    QByteArray rtf = "{\\rtf1 ";
    rtf.reserve((megabytes << 20) + 64);
    for (int i = 0; i < levels; ++i)
        rtf += level;
    rtf += QByteArray(levels, '}');
    return rtf + '}';
}

// Reads rtf, best of repetitions but once only when it takes long, and prints
// the time and peak heap per megabyte of file.
void readHostile(const char *name, const QByteArray &rtf, int repetitions)
{
    double best = 1e9;
    long long peak = 0;
    int characters = 0;
    for (int round = 0; round < repetitions; ++round) {
        QTextDocument document;
        document.setUndoRedoEnabled(false);
        const long long before = g_live.load();
        g_peak.store(before);
        QElapsedTimer timer;
        timer.start();
        RtfReader reader;
        if (!reader.read(rtf, &document))
            std::fprintf(stderr, "%s: not read\n", name);
        best = std::min(best, seconds(timer));
        peak = g_peak.load() - before;
        characters = document.characterCount();
        if (best > 5)
            break;
    }
    const double megabytes = rtf.size() / 1048576.0;
    std::printf("%-34s %6.1f MB %9.3f s %8.3f s/MB  peak heap %7.1f MB = %5.1f x file  %d characters\n", name,
                megabytes, best, best / megabytes, peak / 1048576.0, peak / 1048576.0 / megabytes,
                characters);
}

// A PNG of noise, which does not compress: width x width pixels.
QByteArray noisePng(int width, quint32 seed)
{
    QImage image(width, width, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < width; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width * 3; ++x)
            line[x] = uchar(random.bounded(256));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// 200 pictures of about 100 kB and 50 tables of 5 rows and 4 cells, with a
// paragraph of text between each.
QByteArray picturesAndTablesRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0\\fswiss Arial;}}\r\n";
    for (int i = 0; i < 200; ++i) {
        rtf += "\\pard Obr\\'e1zek " + QByteArray::number(i) + ": ";
        rtf += "{\\*\\shppict{\\pict\\pngblip\\picw180\\pich180\\picwgoal2700\\pichgoal2700\r\n";
        const QByteArray hex = noisePng(180, quint32(i)).toHex();
        for (qsizetype at = 0; at < hex.size(); at += 128)
            rtf += hex.mid(at, 128) + "\r\n";
        rtf += "}}\\par\r\n";
        if (i % 4 == 0) {
            for (int row = 0; row < 5; ++row) {
                rtf += "\\trowd\\trgaph108\\cellx2000\\cellx4000\\cellx6000\\cellx8000\r\n";
                for (int cell = 0; cell < 4; ++cell)
                    rtf += "\\pard\\intbl bu\\'f2ka " + QByteArray::number(row) + "/"
                           + QByteArray::number(cell) + "\\cell ";
                rtf += "\\row\r\n";
            }
        }
    }
    return rtf + "\\pard Konec.\\par}";
}

void picturesAndTables(int repetitions)
{
    const QByteArray rtf = picturesAndTablesRtf();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pictures.rtf"));
    const QString savedPath = dir.filePath(QStringLiteral("saved.rtf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
            return;
    }
    double load = 1e9, save = 1e9, html = 1e9;
    long long peak = 0, held = 0, savePeak = 0, htmlPeak = 0;
    qint64 savedSize = 0;
    for (int round = 0; round < repetitions; ++round) {
        QTextDocument document;
        document.setDefaultFont(nivraFont());
        document.setUndoRedoEnabled(false);
        long long before = g_live.load();
        g_peak.store(before);
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!RtfFile::load(path, &document, &error))
            return;
        load = std::min(load, seconds(timer));
        peak = g_peak.load() - before;
        held = g_live.load() - before;

        before = g_live.load();
        g_peak.store(before);
        timer.restart();
        if (!RtfFile::save(savedPath, &document, &error))
            return;
        save = std::min(save, seconds(timer));
        savePeak = g_peak.load() - before;
        savedSize = QFileInfo(savedPath).size();

        before = g_live.load();
        g_peak.store(before);
        timer.restart();
        const QString text = document.toHtml();
        html = std::min(html, seconds(timer));
        htmlPeak = g_peak.load() - before;
        if (text.isEmpty())
            return;
    }
    std::printf("200 pictures and 50 tables: %.1f MB of RTF, saved as %.1f MB\n", rtf.size() / 1048576.0,
                savedSize / 1048576.0);
    std::printf("  load:   %8.3f s   peak heap %7.1f MB, the document holds %7.1f MB\n", load,
                peak / 1048576.0, held / 1048576.0);
    std::printf("  save:   %8.3f s   peak heap %7.1f MB   %.2f x toHtml\n", save, savePeak / 1048576.0,
                save / html);
    std::printf("  toHtml: %8.3f s   peak heap %7.1f MB\n", html, htmlPeak / 1048576.0);
}

// A picture of megabytes of hex digits (kept as it is, not decoded).
QByteArray hugePictureRtf(int megabytes)
{
    QByteArray rtf = "{\\rtf1 a{\\pict\\pngblip\\picwgoal1440\\pichgoal1440 ";
    rtf += QByteArray(qsizetype(megabytes) << 20, '7');
    return rtf + "}b}";
}

// A PNG whose header claims 100,000 by 100,000 pixels, many times over.
QByteArray bombPicturesRtf()
{
    QImage small(2, 2, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    png = PngHeader::claimingSize(png, 100000, 100000);
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 1000; ++i)
        rtf += "{\\pict\\pngblip " + png.toHex() + "}";
    return rtf + '}';
}

// JPEGs of random bytes.
QByteArray randomJpegsRtf()
{
    QRandomGenerator random(7);
    QByteArray rtf = "{\\rtf1 ";
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes("\xff\xd8\xff\xe0", 4);
        for (int b = 0; b < 20000; ++b)
            bytes += char(random.bounded(256));
        rtf += "{\\pict\\jpegblip\\picw100\\pich100 " + bytes.toHex() + "}";
    }
    return rtf + '}';
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

    const std::vector<Paragraph> novel = makeNovel();
    const std::vector<QTextCharFormat> formats = makeFormats();
    const QByteArray rtf = wordpadRtf(novel);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novel.rtf"));
    const QString savedPath = dir.filePath(QStringLiteral("saved.rtf"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
            return 1;
    }
    QByteArray longParagraphRtf = "{\\rtf1{\\colortbl;\\red192\\green0\\blue0;}";
    for (int i = 0; i < 50000; ++i)
        longParagraphRtf +=
            "{\\cf" + QByteArray::number(i % 2) + "\\fs" + QByteArray::number(20 + i % 9) + " word }";
    longParagraphRtf += '}';
    long long characters = 0;
    for (const Paragraph &p : novel)
        for (const Run &r : p.runs)
            characters += r.text.size();
    std::printf("novel: %zu paragraphs, %lld characters, %.2f MB of RTF\n", novel.size(), characters,
                rtf.size() / 1048576.0);

    double baseline = 1e9, baselineEditBlock = 1e9, load = 1e9, boxLoad = 1e9, save = 1e9, html = 1e9,
           longParagraph = 1e9;
    // Each round's times, for the medians of the figures followed from turn to turn.
    std::vector<double> editBlockTimes, boxLoadTimes, saveTimes, bytesTimes, htmlTimes;
    qint64 savedSize = 0;
    RichTextBox1 box;
    long long peakDuringLoad = 0, documentHeap = 0;
    int loadedChars = 0;
    for (int round = 0; round < repetitions; ++round) {
        // Baseline: the same document built by cursor insertions, plain and
        // (for reference) in one edit block, as the reader builds it.
        for (const bool editBlock : {false, true}) {
            QElapsedTimer timer;
            timer.start();
            QTextDocument document;
            document.setDefaultFont(nivraFont());
            document.setUndoRedoEnabled(false);
            QTextCursor cursor(&document);
            if (editBlock)
                cursor.beginEditBlock();
            bool first = true;
            for (const Paragraph &paragraph : novel) {
                if (!first) {
                    QTextBlockFormat block;
                    if (paragraph.heading)
                        block.setAlignment(Qt::AlignHCenter);
                    cursor.insertBlock(block, formats[paragraph.runs.front().format]);
                } else if (paragraph.heading) {
                    QTextBlockFormat block;
                    block.setAlignment(Qt::AlignHCenter);
                    cursor.setBlockFormat(block);
                }
                first = false;
                for (const Run &run : paragraph.runs)
                    cursor.insertText(run.text, formats[run.format]);
            }
            if (editBlock) {
                cursor.endEditBlock();
                baselineEditBlock = std::min(baselineEditBlock, seconds(timer));
                editBlockTimes.push_back(seconds(timer));
            } else {
                baseline = std::min(baseline, seconds(timer));
            }
        }

        // Nivra's load, with the heap counted.
        QTextDocument document;
        document.setDefaultFont(nivraFont());
        document.setUndoRedoEnabled(false);
        const long long before = g_live.load();
        g_peak.store(before);
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (!RtfFile::load(path, &document, &error)) {
            std::fprintf(stderr, "load failed: %s\n", qPrintable(error));
            return 1;
        }
        load = std::min(load, seconds(timer));
        peakDuringLoad = g_peak.load() - before;
        documentHeap = g_live.load() - before;
        loadedChars = document.characterCount();

        timer.restart();
        if (!RtfFile::save(savedPath, &document, &error)) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error));
            return 1;
        }
        save = std::min(save, seconds(timer));
        saveTimes.push_back(seconds(timer));
        savedSize = QFileInfo(savedPath).size();

        // The floor of saving: the same bytes written by QSaveFile.
        {
            QFile saved(savedPath);
            if (!saved.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray bytes = saved.readAll();
            timer.restart();
            QSaveFile copy(dir.filePath(QStringLiteral("bytes.rtf")));
            if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
                return 1;
            bytesTimes.push_back(seconds(timer));
        }

        // The same file as the user opens it.
        timer.restart();
        if (!box.LoadFile(path)) {
            std::fprintf(stderr, "text area load failed: %s\n", qPrintable(box.errorString()));
            return 1;
        }
        boxLoad = std::min(boxLoad, seconds(timer));
        boxLoadTimes.push_back(seconds(timer));

        // One paragraph of 50,000 differently formatted runs: the time must
        // grow with the length, not with its square.
        timer.restart();
        {
            QTextDocument single;
            single.setUndoRedoEnabled(false);
            RtfReader reader;
            if (!reader.read(longParagraphRtf, &single))
                return 1;
        }
        longParagraph = std::min(longParagraph, seconds(timer));

        timer.restart();
        const QString htmlText = document.toHtml();
        html = std::min(html, seconds(timer));
        htmlTimes.push_back(seconds(timer));
        if (htmlText.isEmpty())
            return 1;
    }

    std::printf("loaded document: %d characters\n", loadedChars);
    std::printf("baseline (QTextCursor insertions): %8.3f s\n", baseline);
    std::printf("baseline in one edit block:        %8.3f s\n", baselineEditBlock);
    std::printf("load (RtfFile::load):              %8.3f s   %.2f x baseline (target <= 2.0)\n", load,
                load / baseline);
    std::printf(
        "                                              %.2f x baseline in one edit block (target <= 2.0)\n",
        load / baselineEditBlock);
    std::printf("load into the text area (LoadFile): %7.3f s   %.2f x baseline\n", boxLoad,
                boxLoad / baseline);
    std::printf("save (RtfFile::save):              %8.3f s   %.2f x toHtml (target <= 1.0)\n", save,
                save / html);
    std::printf("QTextDocument::toHtml:             %8.3f s\n", html);
    std::printf("heap held by the loaded document:  %8.1f MB\n", documentHeap / 1048576.0);
    std::printf("peak heap while loading:           %8.1f MB   %.2f x document (target <= 2.0)\n",
                peakDuringLoad / 1048576.0, double(peakDuringLoad) / double(documentHeap));
    std::printf("one paragraph of 50,000 runs:      %8.3f s to read\n", longParagraph);
    std::printf("best of %d runs\n", repetitions);
    std::printf("medians of %d runs, the novel:\n", repetitions);
    std::printf("ratio save-vs-bytes: %.2f\n", median(saveTimes) / median(bytesTimes));
    std::printf("ratio save-vs-html: %.2f\n", median(saveTimes) / median(htmlTimes));
    std::printf("size size-saved-vs-input: %.2f\n", double(savedSize) / double(rtf.size()));
    std::printf("ratio loadfile-vs-editblock: %.2f\n", median(boxLoadTimes) / median(editBlockTimes));

    readHostile("many fonts: 16,000", manyFontsRtf(16000), repetitions);
    readHostile("many fonts: 64,000", manyFontsRtf(64000), repetitions);
    readHostile("colour table: 4 MB of ';'", manyColoursRtf(4), repetitions);
    readHostile("colour table: 16 MB of ';'", manyColoursRtf(16), repetitions);
    readHostile("deep nesting: 1 MB", deepNestingRtf(1), repetitions);
    readHostile("deep nesting: 4 MB", deepNestingRtf(4), repetitions);

    picturesAndTables(repetitions);
    readHostile("picture of 100 MB of hex", hugePictureRtf(100), 1);
    readHostile("picture of 300 MB of hex", hugePictureRtf(300), 1);
    readHostile("1000 PNGs claiming 100000 x 100000", bombPicturesRtf(), repetitions);
    readHostile("200 JPEGs of random bytes", randomJpegsRtf(), repetitions);
    return 0;
}

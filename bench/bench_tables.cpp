// Times the loading of long tables, so that it shows whether the time per row
// stays the same as a table grows. Two kinds of file, each at 5,000, 10,000,
// 20,000, 40,000 and 100,000 rows:
//   - a table of three cells a row, with a row definition before each row as
//     word processors write it;
//   - one cell holding a nested table of one cell a row: one paragraph per
//     nested row, as a long list pasted into a table becomes.
// For each it prints the time per row, and then the ratio of the time per
// row at 40,000 and at 100,000 rows to that at 5,000 (1 when loading grows
// with the rows alone).
// Usage: bench_tables [repetitions] [largest rows]
#include "platform/rtf/rtf_reader.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray flatTable(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}}\n";
    for (int row = 0; row < rows; ++row) {
        rtf += "\\trowd\\trgaph108\\trleft0\\cellx2000\\cellx4000\\cellx6000\n";
        const QByteArray n = QByteArray::number(row);
        rtf += "\\pard\\intbl Row " + n + "\\cell \\pard\\intbl second " + n
               + "\\cell \\pard\\intbl third\\cell\\row\n";
    }
    rtf += "\\pard After\\par}";
    return rtf;
}

QByteArray nestedTable(int rows)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Courier New;}}\n\\trowd\\cellx8000\n";
    for (int row = 0; row < rows; ++row) {
        rtf += "\\pard\\intbl\\itap2 Line " + QByteArray::number(row)
               + "\\nestcell{\\*\\nesttableprops\\trowd"
                 "\\cellx6000\\nestrow}{\\nonesttables\\par}\n";
    }
    rtf += "\\pard\\intbl\\cell\\row\\pard After\\par}";
    return rtf;
}

// The rows of the first table in the document, and of the first table in it.
int rowsRead(QTextDocument *document, bool nested)
{
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    QTextFrame *frame = frames.isEmpty() ? nullptr : frames.first();
    if (nested && frame) {
        const QList<QTextFrame *> inner = frame->childFrames();
        frame = inner.isEmpty() ? nullptr : inner.first();
    }
    const auto *table = qobject_cast<QTextTable *>(frame);
    return table ? table->rows() : 0;
}

// The best of the repetitions, in seconds.
double loadSeconds(const QByteArray &rtf, int rows, bool nested, int repetitions)
{
    double best = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        QTextDocument document;
        QElapsedTimer timer;
        timer.start();
        RtfReader reader;
        const bool ok = reader.read(rtf, &document);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!ok || rowsRead(&document, nested) != rows) {
            std::fprintf(stderr, "%s table of %d rows read wrongly: %d rows\n", nested ? "nested" : "flat",
                         rows, rowsRead(&document, nested));
            std::exit(1);
        }
        best = std::min(best, seconds);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int largest = argc > 2 ? std::atoi(argv[2]) : 100000;
    const std::vector<int> sizes = {5000, 10000, 20000, 40000, 100000};
    for (const bool nested : {false, true}) {
        const char *name = nested ? "nested" : "flat";
        std::vector<double> perRow;
        for (const int rows : sizes) {
            if (rows > largest)
                break;
            const QByteArray rtf = nested ? nestedTable(rows) : flatTable(rows);
            const double seconds = loadSeconds(rtf, rows, nested, rows >= 40000 ? 1 : repetitions);
            perRow.push_back(seconds / rows);
            std::printf("%s table, %6d rows (%5.1f MB): %8.3f s, %6.2f us a row\n", name, rows,
                        double(rtf.size()) / 1e6, seconds, 1e6 * seconds / rows);
            std::fflush(stdout);
        }
        if (perRow.size() >= 4)
            std::printf("ratio tables-%s-40k-vs-5k: %.2f\n", name, perRow[3] / perRow[0]);
        if (perRow.size() >= 5)
            std::printf("ratio tables-%s-100k-vs-5k: %.2f\n", name, perRow[4] / perRow[0]);
    }
    return 0;
}

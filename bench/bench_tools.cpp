// The writer's tools on a novel: find, replace-all, the kept counts, the text
// column and typewriter scrolling, in the real main window.
//
// The novel: the typing benchmark's (bench_novel.h), 10,000 paragraphs of
// about 500 characters of Czech words (about 5 million characters), each
// paragraph in runs of several sizes and colours.
// It is put into Form1's text area, shown at full-screen size, and laid out
// whole before anything is timed.
//
// Rows:
// - find: the first search (which reads the document's text once) and each
//   next match through the find bar, as Enter runs it, with the window's
//   layout and paint after it;
// - replace-all of a common word, in one undo step, with the layout and paint;
// - typing in the middle of the novel, each key a QKeyEvent press and release
//   through the application followed by the posted events (layout, paint), in
//   batches that take turns between the tools off and the tools on: the goal
//   alone (the kept counts), the typewriter alone, and everything at once
//   (a column of 80 characters, the typewriter and a goal).
// Printed: median and 99th percentile per operation, and "ratio NAME: X"
// lines for the typing p99 with a tool on divided by the p99 with all off.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_tools [keys per mode]

#include "bench_novel.h"
#include "commands/clean_copy.h"
#include "commands/find_replace.h"
#include "main_window/find_bar.h"
#include "main_window/form1.h"
#include "main_window/writer_tools.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/widgets/rich_text_box1.h"
#include "state/document_counts.h"
#include "state/module1.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

constexpr int kParagraphs = kNovelParagraphs;
constexpr int kBatch = 50;

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

void report(const char *what, const std::vector<double> &us)
{
    std::printf("%-40s median %9.3f ms   p99 %9.3f ms   (%zu runs)\n", what, percentile(us, 0.5) / 1000.0,
                percentile(us, 0.99) / 1000.0, us.size());
}

template <class F> double timed(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1000.0;
}

// A letter, a space or a backspace, as the typing benchmark types them.
double typeKey(QWidget *target, int index)
{
    static const QString letters = QStringLiteral("píšu žluťoučkou větu ");
    const QChar c = letters.at(index % letters.size());
    const bool back = index % 23 == 22;
    const int code = back                ? int(Qt::Key_Backspace)
                     : c == u' '         ? int(Qt::Key_Space)
                     : c.unicode() < 128 ? int(Qt::Key_A) + (c.unicode() - 'a')
                                         : int(Qt::Key_unknown);
    const QString text = back ? QString() : QString(c);
    return timed([&] {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    });
}

void placeInMiddle(RichTextBox1 *text)
{
    const QTextBlock block = text->document()->findBlockByNumber(kParagraphs / 2);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + block.length() / 2);
    text->setTextCursor(cursor);
    text->ensureCursorVisible();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int keysPerMode = argc > 1 ? std::max(0, std::atoi(argv[1])) : 2000;
    QTemporaryDir folder;
    Module1::setProgramFolder(folder.path());
    Module1::state() = EditorState{};

    Form1 form;
    form.showFullScreen();
    QApplication::processEvents();
    RichTextBox1 *text = form.richTextBox1();
    fillDocument(text->document());
    text->document()->documentLayout()->blockBoundingRect(text->document()->lastBlock());
    std::printf("novel: %d paragraphs, %d characters\n", text->document()->blockCount(),
                text->document()->characterCount());
    WriterTools *tools = form.writerTools();
    FindBar *bar = tools->findBar();

    // ---- find
    placeInMiddle(text);
    std::vector<double> first, next;
    for (int round = 0; round < 5; ++round) {
        // A change of the text makes the next search read it anew.
        text->textCursor().insertText(QStringLiteral(" "));
        first.push_back(timed([&] {
            bar->open(false);
            bar->findField()->setText(QStringLiteral("sestře"));
            bar->findNext();
        }));
        for (int i = 0; i < 40; ++i)
            next.push_back(timed([&] { bar->findNext(); }));
        bar->close();
    }
    report("find: first search (reads the text)", first);
    report("find: next match", next);

    // ---- replace-all of a common word, and back (one undo step each)
    std::vector<double> replaceAll, undo;
    int replaced = 0;
    for (int round = 0; round < 5; ++round) {
        // Laid out whole, as after a while of writing.
        text->document()->documentLayout()->blockBoundingRect(text->document()->lastBlock());
        bar->open(true);
        bar->findField()->setText(QStringLiteral("večer"));
        bar->replaceField()->setText(QStringLiteral("potok"));
        const int shownAt = text->verticalScrollBar()->value();
        replaceAll.push_back(timed([&] { bar->replaceAll(); }));
        if (text->verticalScrollBar()->value() != shownAt)
            std::printf("warning: the view moved from %d to %d\n", shownAt,
                        text->verticalScrollBar()->value());
        replaced = bar->search().matchesBetween(QStringLiteral("potok"), 0, INT32_MAX).size();
        bar->close();
        undo.push_back(timed([&] { text->undo(); }));
    }
    std::printf("replace-all: %d matches\n", replaced);
    report("replace-all of a common word", replaceAll);
    report("undo of that replace-all", undo);
    text->document()->documentLayout()->blockBoundingRect(text->document()->lastBlock());

    // ---- the clean copies of the novel, into memory
    {
        QElapsedTimer timer;
        timer.start();
        const auto clean = CleanCopy::cleanDocument(*text->document(), QColor(0, 192, 0));
        const double cleaning = double(timer.nsecsElapsed()) / 1e6;
        QBuffer rtf;
        rtf.open(QIODevice::WriteOnly);
        timer.start();
        RtfWriter().write(&rtf, clean.get());
        const double writing = double(timer.nsecsElapsed()) / 1e6;
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        timer.start();
        QString error;
        CleanCopy::writePdf(&pdf, *clean, &error);
        const double printing = double(timer.nsecsElapsed()) / 1e6;
        std::printf(
            "clean copy of the novel: cleaning %.0f ms, RTF %.0f ms (%lld bytes), PDF %.0f ms (%lld bytes)\n",
            cleaning, writing, static_cast<long long>(rtf.size()), printing,
            static_cast<long long>(pdf.size()));
    }

    // ---- the kept counts alone: a letter typed into the middle of a bare
    // copy of the novel (no layout, no window), with and without the counts
    {
        QTextDocument bare;
        fillDocument(&bare);
        DocumentCounts counts;
        std::vector<double> with, without;
        QTextCursor cursor(bare.findBlockByNumber(kParagraphs / 2));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, 250);
        for (int round = 0; round < 40; ++round) {
            counts.follow(round % 2 ? &bare : nullptr);
            for (int k = 0; k < 100; ++k) {
                QElapsedTimer timer;
                timer.start();
                cursor.insertText(QStringLiteral("ž"));
                (round % 2 ? with : without).push_back(double(timer.nsecsElapsed()) / 1000.0);
            }
        }
        report("a letter in a bare novel, no counts", without);
        report("a letter in a bare novel, counts kept", with);
        std::printf("counting costs per key: %+.4f ms (median), %+.4f ms (p99)\n",
                    (percentile(with, 0.5) - percentile(without, 0.5)) / 1000.0,
                    (percentile(with, 0.99) - percentile(without, 0.99)) / 1000.0);
    }

    // ---- typing, taking turns between the modes
    struct Mode {
        const char *name;
        ToolSettings settings;
    };
    const Mode modes[] = {
        {"off", ToolSettings{}},
        {"counts", ToolSettings{0, false, 1000}},
        {"typewriter", ToolSettings{0, true, 0}},
        {"all", ToolSettings{80, true, 1000}},
    };
    std::map<std::string, std::vector<double>> keys;
    int index = 0;
    text->setFocus();
    for (int done = 0; done < keysPerMode; done += kBatch) {
        for (const Mode &mode : modes) {
            Module1::state().Tools = mode.settings;
            tools->Akt_Nastroje();
            placeInMiddle(text);
            QApplication::processEvents();
            for (int k = 0; k < kBatch; ++k)
                keys[mode.name].push_back(typeKey(text, index++));
        }
    }
    if (keysPerMode == 0)
        return 0;
    for (const Mode &mode : modes) {
        const std::string label = std::string("typing, tools ") + mode.name;
        report(label.c_str(), keys[mode.name]);
    }
    const double offMedian = percentile(keys["off"], 0.5);
    std::printf("typing with counts: %+.4f ms per key (median with counts minus without)\n",
                (percentile(keys["counts"], 0.5) - offMedian) / 1000.0);
    std::printf("typewriter costs per key: %+.4f ms (median with it minus without)\n",
                (percentile(keys["typewriter"], 0.5) - offMedian) / 1000.0);
    const double offP99 = percentile(keys["off"], 0.99);
    for (const char *name : {"counts", "typewriter", "all"})
        std::printf("ratio typing_p99_%s_vs_off: %.3f\n", name, percentile(keys[name], 0.99) / offP99);
    return 0;
}

// Spelling benchmark: what the marks under misspelt words cost.
//
// The novel is the spelling tests' Czech text (tests/spell/data) repeated to
// about 8 MB, a few typos in every copy. Printed, each with the target the
// program keeps:
//   typing: the same key presses go into the middle of the novel in three
//     full-screen text areas, one with the marks on and two with them off
//     (the second shows the noise of the measurement), taking turns in
//     batches; per key the press, the release and the delivery of the posted
//     events (layout and paint). Median and 99th percentile, per run and over
//     all runs; on ÷ off ≤ 1.05.
//   checking per key: the time of the marks' part of the change handling of
//     a key typed in the middle of the novel (from the text area's Change,
//     which is raised before, to a handler connected after the marks'); the
//     same without the marks shows what the measurement itself costs; ≤ 50 µs.
//   a screenful after a jump: the view set to a paragraph far away and its
//     paragraphs checked and marked (SpellMarks::markViewNow) ≤ 3 ms.
//   a page full of typos: from setting the scroll bar until the last mark is
//     set, the event loop running as in the program; ≤ 50 ms, and no turn of
//     the event loop longer than 8 ms.
//   turning checking off after reading: the view marked at 200 places
//     through the novel, then the marks turned off (each marked paragraph
//     laid out again would cost a pass over the novel's layout).
//   opening the novel (RichTextBox1::LoadFile) with the marks on and off;
//     the difference of the medians ≤ 10 ms.
//   start-up: the main window built and shown to its first exposure, with the
//     Czech dictionary found and with none; the ratio of the medians ≈ 1.
//   memory: what checking adds on the novel: the growth of the resident size
//     from the novel shown with no dictionary yet to the dictionary loaded,
//     the view marked and twenty jumps marked as well; ≤ 30 MiB.
//   suggestions for the tests' typos: median and 99th percentile ≤ 200 ms.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_spell [keys per run] [runs]
// (defaults 1500 and 3). Needs hunspell-cs.

#include "main_window/form1.h"
#include "platform/spell/dictionary_search.h"
#include "platform/spell/spell_checker.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/spell_marks.h"
#include "state/module1.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString dataFile(const char *name)
{
    return QFileInfo(QString::fromUtf8(__FILE__)).dir().filePath(QStringLiteral("../tests/spell/data/"))
           + QString::fromLatin1(name);
}

QString readText(const char *name)
{
    QFile file(dataFile(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

double valueAt(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size() - 1) + 0.5))];
}

double median(const std::vector<double> &values)
{
    return valueAt(values, 0.5);
}

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : 0;
}

// The novel: the text again and again, each copy with two typos of its own.
QString novel(const QString &text, const QStringList &typos)
{
    QString out;
    int copy = 0;
    while (out.size() < 4'000'000) {
        const QString a = typos.at(copy % typos.size());
        const QString b = typos.at((copy + 7) % typos.size());
        out += a + QLatin1Char(' ') + text + b + QLatin1Char('\n');
        ++copy;
    }
    return out;
}

// Lets Qt finish laying out the documents in the background.
void waitForLayout(const std::vector<RichTextBox1 *> &boxes)
{
    QElapsedTimer clock;
    clock.start();
    auto done = [&] {
        return std::all_of(boxes.begin(), boxes.end(), [](RichTextBox1 *box) {
            return box->document()->lastBlock().layout()->lineCount() > 0;
        });
    };
    while (!done() && clock.elapsed() < 120'000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

std::unique_ptr<RichTextBox1> makeBox(const QString &text, SpellChecker *checker, bool marks,
                                      const QSize &size)
{
    auto box = std::make_unique<RichTextBox1>();
    box->resize(size);
    box->spellMarks()->setChecker(checker);
    box->spellMarks()->setEnabled(marks);
    box->replaceText(text);
    box->show();
    return box;
}

void placeInMiddle(RichTextBox1 *box)
{
    QTextCursor cursor(box->document()->findBlockByNumber(box->document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

double typeKey(RichTextBox1 *box, QChar c)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, c == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &release);
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1000.0;
}

void benchTyping(const QString &text, SpellChecker *checker, int keys, int runs)
{
    const QString typed =
        QStringLiteral("Marie psala dlouhý dopsi sestře do Olomouce a večer ho odnesla na poštu. ");
    const QSize size(1280, 800);
    auto on = makeBox(text, checker, true, size);
    auto off = makeBox(text, checker, false, size);
    auto noise = makeBox(text, checker, false, size);
    std::vector<RichTextBox1 *> boxes{on.get(), off.get(), noise.get()};
    waitForLayout(boxes);
    for (RichTextBox1 *box : boxes)
        placeInMiddle(box);
    std::vector<double> medianRatios, p99Ratios, noiseMedian, noiseP99;
    std::vector<double> allOn, allOff;
    for (int run = 0; run < runs; ++run) {
        std::vector<std::vector<double>> times(3);
        int next = 0;
        for (int done = 0; done < keys; done += 100) {
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                for (int i = 0; i < 100; ++i)
                    times[b].push_back(typeKey(boxes[b], typed.at((next + i) % typed.size())));
            }
            next += 100;
        }
        std::printf(
            "typing run %d: on median %.1f µs p99 %.1f µs; off %.1f / %.1f µs; second off %.1f / %.1f µs\n",
            run + 1, median(times[0]), valueAt(times[0], 0.99), median(times[1]), valueAt(times[1], 0.99),
            median(times[2]), valueAt(times[2], 0.99));
        medianRatios.push_back(median(times[0]) / median(times[1]));
        p99Ratios.push_back(valueAt(times[0], 0.99) / valueAt(times[1], 0.99));
        noiseMedian.push_back(median(times[2]) / median(times[1]));
        noiseP99.push_back(valueAt(times[2], 0.99) / valueAt(times[1], 0.99));
        allOn.insert(allOn.end(), times[0].begin(), times[0].end());
        allOff.insert(allOff.end(), times[1].begin(), times[1].end());
    }
    std::printf("ratio typing_on_off_median: %.3f\n", median(medianRatios));
    std::printf("ratio typing_on_off_p99: %.3f\n", median(p99Ratios));
    std::printf("ratio typing_noise_off_off_median: %.3f\n", median(noiseMedian));
    std::printf("ratio typing_noise_off_off_p99: %.3f\n", median(noiseP99));
    std::printf("ratio typing_all_runs_median: %.3f\n", median(allOn) / median(allOff));
    std::printf("ratio typing_all_runs_p99: %.3f\n", valueAt(allOn, 0.99) / valueAt(allOff, 0.99));

    // The checking alone: the marks' share of the text area's change
    // handling, from the text area's Change (raised first) to a handler
    // connected after the marks', for each typed key.
    std::vector<double> checkOn, checkOff;
    for (RichTextBox1 *box : {on.get(), off.get()}) {
        std::vector<double> &into = box == on.get() ? checkOn : checkOff;
        QElapsedTimer clock;
        const QMetaObject::Connection started =
            QObject::connect(box, &RichTextBox1::Change, [&] { clock.start(); });
        const QMetaObject::Connection ended =
            QObject::connect(box->document(), &QTextDocument::contentsChange,
                             [&] { into.push_back(double(clock.nsecsElapsed()) / 1000.0); });
        // Keys as typed, without the paint that follows them.
        for (int i = 0; i < 2000; ++i) {
            const QChar c = typed.at(i % typed.size());
            QKeyEvent press(QEvent::KeyPress, c == u' ' ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier,
                            QString(c));
            QApplication::sendEvent(box, &press);
        }
        QApplication::processEvents();
        QObject::disconnect(started);
        QObject::disconnect(ended);
    }
    std::printf("checking per key: %.1f µs median, %.1f µs p99 (the same handling without marks: %.1f µs)\n",
                median(checkOn), valueAt(checkOn, 0.99), median(checkOff));

    // A screenful after a jump to paragraphs seen for the first time.
    std::vector<double> jumps;
    QScrollBar *bar = on->verticalScrollBar();
    for (int i = 1; i <= 20; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * ((i * 37) % 100) / 100));
        QElapsedTimer timer;
        timer.start();
        on->spellMarks()->markViewNow();
        jumps.push_back(double(timer.nsecsElapsed()) / 1e6);
        QElapsedTimer again;
        again.start();
        on->spellMarks()->markViewNow();
        std::printf("jump %d: %.2f ms, again %.2f ms\n", i, jumps.back(), double(again.nsecsElapsed()) / 1e6);
    }
    std::printf("screenful after a jump: median %.2f ms, longest %.2f ms\n", median(jumps),
                *std::max_element(jumps.begin(), jumps.end()));
}

// A page of typos in the middle of the novel, scrolled into view.
void benchPageOfTypos(const QString &book, const QStringList &typos, SpellChecker *checker)
{
    QString page;
    for (int p = 0; p < 60; ++p) {
        QStringList words;
        for (int w = 0; w < 12; ++w)
            words << typos.at((p * 12 + w) % typos.size());
        page += words.join(u' ') + u'\n';
    }
    const int middle = int(book.indexOf(u'\n', book.size() / 2)) + 1;
    auto box = makeBox(book.left(middle) + page + book.mid(middle), checker, true, QSize(1280, 800));
    waitForLayout({box.get()});
    const QTextBlock pageStart = box->document()->findBlock(middle);
    std::vector<double> totals, pauses;
    QScrollBar *bar = box->verticalScrollBar();
    const qreal pageTop = box->document()->documentLayout()->blockBoundingRect(pageStart).top();
    for (int i = 0; i < 5; ++i) {
        // Each time to another part of the page, whose marks are gone meanwhile.
        box->spellMarks()->setEnabled(false);
        box->spellMarks()->setEnabled(true);
        QApplication::processEvents();
        while (box->spellMarks()->hasPendingWork())
            QApplication::processEvents();
        QElapsedTimer total;
        total.start();
        bar->setValue(int(pageTop) + i * 200);
        while (box->spellMarks()->hasPendingWork()) {
            QElapsedTimer turn;
            turn.start();
            QApplication::processEvents(QEventLoop::AllEvents);
            pauses.push_back(double(turn.nsecsElapsed()) / 1e6);
        }
        totals.push_back(double(total.nsecsElapsed()) / 1e6);
    }
    std::printf("page full of typos in the novel: all marks after %.2f ms (median), %.2f ms (longest); "
                "longest turn of the event loop %.2f ms (median turn %.2f ms)\n",
                median(totals), *std::max_element(totals.begin(), totals.end()),
                pauses.empty() ? 0.0 : *std::max_element(pauses.begin(), pauses.end()), median(pauses));
}

void benchTurningOff(const QString &book, SpellChecker *checker)
{
    auto box = makeBox(book, checker, true, QSize(1280, 800));
    waitForLayout({box.get()});
    QScrollBar *bar = box->verticalScrollBar();
    for (int i = 0; i < 200; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * i / 200));
        box->spellMarks()->markViewNow();
    }
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    box->spellMarks()->setEnabled(false);
    std::printf("pause turning_off_after_200_screens: %.2f ms\n", double(timer.nsecsElapsed()) / 1e6);
}

void benchOpening(const QString &text, SpellChecker *checker)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("novel.rtf"));
    {
        RichTextBox1 writer;
        writer.replaceText(text);
        writer.SaveFile(path);
    }
    std::vector<double> on, off;
    for (int i = 0; i < 5; ++i) {
        for (bool marks : {true, false}) {
            RichTextBox1 box;
            box.resize(1280, 800);
            box.spellMarks()->setChecker(checker);
            box.spellMarks()->setEnabled(marks);
            box.show();
            QApplication::processEvents();
            QElapsedTimer timer;
            timer.start();
            box.LoadFile(path);
            QApplication::processEvents();
            (marks ? on : off).push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("opening the novel: %.1f ms with marks, %.1f ms without (difference %.1f ms)\n", median(on),
                median(off), median(on) - median(off));
}

// The novel shown with checking on but no dictionary yet; then the
// dictionary loaded, the view marked and marked again after twenty jumps.
void benchMemory(const QString &book, SpellChecker *checker)
{
    auto box = makeBox(book, checker, true, QSize(1280, 800));
    waitForLayout({box.get()});
    placeInMiddle(box.get());
    QApplication::processEvents();
    const double before = residentMiB();
    checker->startLoading(QStringLiteral("cs_CZ"), QString());
    checker->waitUntilLoaded();
    const double loaded = residentMiB();
    box->spellMarks()->markViewNow();
    QScrollBar *bar = box->verticalScrollBar();
    for (int i = 1; i <= 20; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * ((i * 37) % 100) / 100));
        box->spellMarks()->markViewNow();
        QApplication::processEvents();
    }
    const double marked = residentMiB();
    std::printf("memory: %.1f MiB more with checking on the novel (%.1f MiB of it the dictionary loaded)\n",
                marked - before, loaded - before);
}

void benchStartUp()
{
    QTemporaryDir empty;
    std::vector<double> with, without;
    for (int i = 0; i < 8; ++i) {
        for (bool dictionary : {true, false}) {
            DictionarySearch::setFoldersForTesting(
                dictionary ? QStringList{QStringLiteral("/usr/share/hunspell")} : QStringList{empty.path()});
            QElapsedTimer timer;
            timer.start();
            Form1 form;
            form.show();
            while (!form.windowHandle() || !form.windowHandle()->isExposed())
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            (dictionary ? with : without).push_back(double(timer.nsecsElapsed()) / 1e6);
            form.spellChecker()->waitUntilLoaded();
        }
    }
    DictionarySearch::setFoldersForTesting({});
    std::printf("start-up to the first exposure: %.1f ms with the dictionary, %.1f ms without\n",
                median(with), median(without));
    std::printf("ratio start_up_with_without_dictionary: %.3f\n", median(with) / median(without));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int keys = argc > 1 ? std::max(100, atoi(argv[1])) : 1500;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString text = readText("zkusebni_text.txt");
    const QStringList typos = readText("preklepy.txt").split(u'\n', Qt::SkipEmptyParts);
    if (text.isEmpty() || typos.isEmpty()
        || !QFileInfo::exists(QStringLiteral("/usr/share/hunspell/cs_CZ.dic"))) {
        std::fprintf(stderr, "bench_spell: needs tests/spell/data and hunspell-cs\n");
        return 1;
    }
    QTemporaryDir folder;
    Module1::setProgramFolder(folder.path());

    const QString book = novel(text, typos);
    std::printf("novel: %lld characters, %lld bytes of UTF-8\n", qint64(book.size()),
                qint64(book.toUtf8().size()));
    SpellChecker checker;
    benchMemory(book, &checker);

    // Suggestions for the typos, each once.
    std::vector<double> suggestions;
    for (const QString &typo : typos) {
        QElapsedTimer timer;
        timer.start();
        checker.suggestions(typo);
        suggestions.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("suggestions: median %.1f ms, p99 %.1f ms over %d typos\n", median(suggestions),
                valueAt(suggestions, 0.99), int(suggestions.size()));

    benchTyping(book, &checker, keys, runs);
    benchPageOfTypos(book, typos, &checker);
    benchTurningOff(book, &checker);
    benchOpening(book, &checker);
    benchStartUp();
    return 0;
}

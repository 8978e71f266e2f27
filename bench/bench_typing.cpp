// Typing and start-up benchmark of the main window.
//
// Typing: the same key presses go into the middle of the same large document
// (10,000 paragraphs, about 5 million characters of Czech text with several
// colour and size runs in every paragraph), once in Form1's text area and once
// in a bare QTextEdit, both shown at full-screen size in the one run. Each key
// is a QKeyEvent press and release sent through the application (so that
// Form1's key preview, its event filter on the text area, runs exactly as for
// a real key), followed by the delivery of the posted events, which lays out
// and paints the changed part of the window. The two editors take turns in
// batches, so that both see the same growth of the document and the same state
// of the machine. Printed: median and 99th percentile per key and their ratio.
//
// Start-up: the time to the first shown frame, for Form1 and for a bare
// full-screen QWidget (and two reference windows, see makeWindow), taking
// turns, median of several rounds after one warm-up round each. Measured twice:
// from the start of a fresh process of this program (the moment of the frame
// is read on the monotonic clock in the child; the parent notes the moment
// before it starts the child), and from the construction of one more window
// in this running program. The first frame is taken as shown once
// the first Expose event of the window's QWindow, with the window reported
// exposed, has been delivered: Qt's widget window paints and flushes the
// backing store while it handles that event, so when the event loop has
// returned from it the frame is on the screen. A paint of the top-level widget
// must have been seen as well.
//
// Recovery write: the longest pause of the GUI thread while Form1 writes the
// recovery copy of a modified document on the spot (Recovery::writeNow, as on
// a signal), for the typing document (about 12 MB of RTF, with its many
// runs), for a novel of its kind of about 8 MB and for a document of about
// 300 kB; the shortest and the longest of several writes each. Then the
// recovery copy as the timers take it while typing goes on without a pause,
// for the novel and a document of about 32 MB: the longest pause of the GUI
// thread that the copy caused (taking the snapshot, copying paragraphs
// ahead), with the key times meanwhile. The copies go into a temporary state
// folder.
//
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_typing  (or under xvfb-run).
// Optional arguments: number of measured keys per editor (default 3000),
// number of start-up rounds (default 15) and number of recovery writes per
// document (default 10); 0 leaves that part out.

#include "bench_novel.h"
#include "commands/recovery.h"
#include "main_window/form1.h"
#include "platform/system/czech_translation.h"
#include "platform/widgets/resource_pixmap.h"
#include "platform/widgets/rich_text_box1.h"
#include "state/module1.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QWindow>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int kParagraphs = 10000;
constexpr int kBatch = 100;

// Copies the test text into an editor's own document.
void loadInto(QTextEdit *editor, const QTextDocument &source)
{
    QTextCursor cursor(editor->document());
    cursor.insertFragment(QTextDocumentFragment(&source));
    // Lay out the whole document now, so that no background layout runs
    // while the keys are timed.
    QTextDocument *document = editor->document();
    document->documentLayout()->blockBoundingRect(document->lastBlock());
}

// Puts the insertion point into the middle of the middle paragraph.
void placeInMiddle(QTextEdit *editor)
{
    const QTextBlock block = editor->document()->findBlockByNumber(kParagraphs / 2);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + block.length() / 2);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

struct Key {
    int code;
    QString text;
};

// The keys typed: Czech letters, a space and now and then a backspace.
std::vector<Key> keySequence()
{
    std::vector<Key> keys;
    const QString letters = QStringLiteral("píšu žluťoučkou větu ");
    for (const QChar c : letters) {
        const int code = c == QLatin1Char(' ') ? int(Qt::Key_Space)
                         : c.unicode() < 128   ? int(Qt::Key_A) + (c.unicode() - 'a')
                                               : int(Qt::Key_unknown);
        keys.push_back({code, QString(c)});
    }
    keys.push_back({Qt::Key_Backspace, QString()});
    return keys;
}

// One key press and release through the application, then the window's
// layout and paint; returns the time in microseconds.
double typeKey(QWidget *target, const Key &key)
{
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, key.code, Qt::NoModifier, key.text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.code, Qt::NoModifier, key.text);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1000.0;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

// Watches for the first frame of one top-level widget (see the comment at the top).
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(QWidget *widget)
        : m_widget(widget)
    {
        qApp->installEventFilter(this);
    }
    ~FirstFrameWatch() override { qApp->removeEventFilter(this); }
    bool shown() const { return m_exposed && m_painted; }

    // Called after each turn of the event loop: an expose seen before it has
    // now been handled.
    void settle()
    {
        if (m_exposedNext && m_widget && m_widget->windowHandle() && m_widget->windowHandle()->isExposed())
            m_exposed = true;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched == m_widget)
            m_painted = true;
        if (event->type() == QEvent::Expose && m_widget && watched == m_widget->windowHandle())
            m_exposedNext = true;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_exposedNext = false;
    bool m_exposed = false;
    bool m_painted = false;
};

// Shows the widget full screen and runs the event loop until its first frame
// is shown (at most 10 s).
void showAndWaitForFirstFrame(QWidget *widget)
{
    FirstFrameWatch watch(widget);
    widget->showFullScreen();
    QElapsedTimer limit;
    limit.start();
    while (!watch.shown() && limit.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        watch.settle();
    }
    if (!watch.shown())
        std::fprintf(stderr, "warning: no first frame within 10 s\n");
}

long minorPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Microseconds from construction to the first shown frame, in this process;
// adds the minor page faults taken meanwhile (fresh memory touched, mostly the
// window's backing store) to *faults.
double startUp(const std::function<QWidget *()> &make, std::vector<double> *faults = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    const long faultsBefore = minorPageFaults();
    std::unique_ptr<QWidget> widget(make());
    showAndWaitForFirstFrame(widget.get());
    const double us = double(timer.nsecsElapsed()) / 1000.0;
    if (faults)
        faults->push_back(double(minorPageFaults() - faultsBefore));
    widget.reset();
    QApplication::processEvents();
    return us;
}

std::int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The windows whose start-up is measured: Form1, the bare widget it is held
// against, and two references that show where the difference lies. A window
// with one line of text must load the fonts, as every window with text must;
// a window with a full-size empty editor in it builds and paints a text area
// over the whole screen, as every window with a full-size editor must. All of
// them paint the whole of their screen-sized backing store on the first frame.
enum class Kind { Form1, Bare, Label, Editor };
constexpr Kind kKinds[] = {Kind::Form1, Kind::Bare, Kind::Label, Kind::Editor};
constexpr const char *kKindNames[] = {"Form1", "QWidget", "+QLabel", "+QTextEdit"};

QWidget *makeWindow(Kind kind)
{
    if (kind == Kind::Form1) {
        Module1::state() = EditorState{};
        return new Form1;
    }
    // Each reference covers the screen before it is shown, as Form1 makes
    // itself do: without a window manager (as under Xvfb) showFullScreen alone
    // leaves a window at its default size, which would hold a full-screen
    // Form1 against a much smaller window.
    auto *widget = new QWidget;
    widget->setGeometry(widget->screen()->geometry());
    if (kind == Kind::Label)
        (new QLabel(QStringLiteral("N o v ý   d o k u m e n t "), widget))->move(10, 10);
    if (kind == Kind::Editor) {
        auto *editor = new QTextEdit(widget);
        editor->setFrameShape(QFrame::NoFrame);
        editor->setGeometry(QRect(QPoint(0, 8), widget->screen()->geometry().size() - QSize(0, 8)));
    }
    return widget;
}

// The child side of a cold start: the program's own start-up (application,
// settings folder, window) up to the first frame, then the moment of that
// frame on the monotonic clock, on stdout.
int firstFrameChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const Kind kind = Kind(std::clamp(atoi(argv[2]), 0, int(std::size(kKinds)) - 1));
    if (kind == Kind::Form1) {
        QApplication::setApplicationName(QStringLiteral("nivra"));
        QApplication::setWindowIcon(QIcon(ResourcePixmap::png(QStringLiteral(":/nivra/icon.png"))));
        CzechTranslation::install();
        Module1::setProgramFolder(QString::fromLocal8Bit(argv[3]));
    }
    std::unique_ptr<QWidget> widget(makeWindow(kind));
    showAndWaitForFirstFrame(widget.get());
    std::printf("%lld\n", static_cast<long long>(monotonicNanoseconds()));
    return 0;
}

// Microseconds from starting a fresh process to its first shown frame.
double coldStartUp(Kind kind, const QString &folder)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const std::int64_t started = monotonicNanoseconds();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--first-frame"), QString::number(int(kind)), folder});
    if (!child.waitForFinished(20000)) {
        child.kill();
        child.waitForFinished();
        std::fprintf(stderr, "warning: the %s start-up did not finish within 20 s\n", kKindNames[int(kind)]);
        return 0;
    }
    const long long shown = child.readAllStandardOutput().trimmed().toLongLong();
    return double(shown - started) / 1000.0;
}

void printRow(const char *name, const std::vector<double> &values)
{
    std::printf("  %-10s median %9.1f us   p99 %9.1f us\n", name, percentile(values, 0.5),
                percentile(values, 0.99));
}

// Types into Form1 and into a bare QTextEdit holding the same document.
void measureTyping(int keysPerEditor)
{
    QElapsedTimer setup;
    setup.start();
    QTextDocument source;
    fillDocument(&source);
    std::printf("document: %d paragraphs, %d characters (built in %lld ms)\n", source.blockCount(),
                source.characterCount(), setup.restart());

    Module1::state() = EditorState{};
    Form1 form;
    form.showFullScreen();
    RichTextBox1 *nivraEditor = form.richTextBox1();
    loadInto(nivraEditor, source);
    placeInMiddle(nivraEditor);

    // The bare editor gets the same font and size, so that both lay out the same lines.
    QTextEdit bare;
    bare.setFont(nivraEditor->font());
    bare.document()->setDefaultFont(nivraEditor->document()->defaultFont());
    bare.resize(nivraEditor->size());
    bare.show();
    loadInto(&bare, source);
    placeInMiddle(&bare);
    QApplication::processEvents();
    std::printf("editors filled in %lld ms\n", setup.elapsed());

    const std::vector<Key> keys = keySequence();
    std::vector<double> typedNivra, typedBare;
    std::size_t nextNivra = 0, nextBare = 0;
    // A first batch each, not counted, warms the caches.
    for (int warm = 0; warm < kBatch; ++warm) {
        typeKey(nivraEditor, keys[nextNivra++ % keys.size()]);
        typeKey(&bare, keys[nextBare++ % keys.size()]);
    }
    for (int done = 0; done < keysPerEditor; done += kBatch) {
        for (int i = 0; i < kBatch; ++i)
            typedNivra.push_back(typeKey(nivraEditor, keys[nextNivra++ % keys.size()]));
        for (int i = 0; i < kBatch; ++i)
            typedBare.push_back(typeKey(&bare, keys[nextBare++ % keys.size()]));
    }
    if (nivraEditor->Text() != bare.toPlainText())
        std::fprintf(stderr, "warning: the two documents differ after typing\n");

    std::printf("typing, %d keys per editor:\n", int(typedNivra.size()));
    printRow("Nivra", typedNivra);
    printRow("QTextEdit", typedBare);
    const double medianRatio = percentile(typedNivra, 0.5) / percentile(typedBare, 0.5);
    const double p99Ratio = percentile(typedNivra, 0.99) / percentile(typedBare, 0.99);
    std::printf("ratio typing-median-vs-qtextedit: %.2f\n", medianRatio);
    std::printf("ratio typing-p99-vs-qtextedit: %.2f\n", p99Ratio);
}

void printStartUp(const char *title, const std::vector<double> (&times)[std::size(kKinds)])
{
    std::printf("%s, %d rounds:\n", title, int(times[0].size()));
    for (const Kind kind : kKinds)
        printRow(kKindNames[int(kind)], times[int(kind)]);
    const double form1 = percentile(times[int(Kind::Form1)], 0.5);
    const double ratio = form1 / percentile(times[int(Kind::Bare)], 0.5);
    std::printf(
        "  ratio      median %9.2f      (target <= 1.5) %s;   against +QLabel %.2f, +QTextEdit %.2f\n", ratio,
        ratio <= 1.5 ? "met" : "MISSED", form1 / percentile(times[int(Kind::Label)], 0.5),
        form1 / percentile(times[int(Kind::Editor)], 0.5));
}

// Start-up of Form1 against a bare full-screen widget and the two references,
// taking turns, one warm-up round each: cold, as the user starts the program
// (a fresh process, from its start to the first frame), and warm, as one more
// window built in a running program whose fonts and plug-ins are loaded.
void measureStartUp(int rounds, const QString &folder)
{
    std::vector<double> cold[std::size(kKinds)];
    for (const Kind kind : kKinds)
        coldStartUp(kind, folder);
    for (int r = 0; r < rounds; ++r) {
        for (const Kind kind : kKinds)
            cold[int(kind)].push_back(coldStartUp(kind, folder));
    }
    printStartUp("start-up to first frame, fresh process", cold);

    std::vector<double> warm[std::size(kKinds)], faults[std::size(kKinds)];
    for (const Kind kind : kKinds)
        startUp([kind] { return makeWindow(kind); });
    for (int r = 0; r < rounds; ++r) {
        for (const Kind kind : kKinds)
            warm[int(kind)].push_back(startUp([kind] { return makeWindow(kind); }, &faults[int(kind)]));
    }
    printStartUp("construction to first frame, in the running program", warm);
    std::printf("  page faults per first frame (median):");
    for (const Kind kind : kKinds)
        std::printf(" %s %.0f", kKindNames[int(kind)], percentile(faults[int(kind)], 0.5));
    std::printf("\n");
}

// The longest and the shortest pause that writing the recovery copy of a
// modified document of that many paragraphs causes in Form1.
void measureRecoveryWrite(const char *name, int paragraphs, int writes)
{
    QTextDocument source;
    fillDocument(&source, paragraphs);
    Module1::state() = EditorState{};
    Form1 form;
    form.showFullScreen();
    loadInto(form.richTextBox1(), source);
    placeInMiddle(form.richTextBox1());
    QApplication::processEvents();
    Module1::state().Modified = true;
    Recovery *recovery = form.recovery();
    std::vector<double> pauses;
    for (int i = 0; i < writes; ++i) {
        QElapsedTimer timer;
        timer.start();
        recovery->writeNow();
        pauses.push_back(double(timer.nsecsElapsed()) / 1e6);
        QApplication::processEvents();
    }
    const qint64 bytes = QFileInfo(recovery->copyPath()).size();
    recovery->discard();
    std::sort(pauses.begin(), pauses.end());
    std::printf("  %-8s %6d paragraphs, %6.2f MB of RTF: pause shortest %7.1f ms, longest %7.1f ms\n", name,
                paragraphs, double(bytes) / 1048576.0, pauses.front(), pauses.back());
}

// The longest pause of the GUI thread that the recovery copy causes while
// the user types on without a pause, in milliseconds: keys go into the middle
// of a modified document of that many paragraphs for the given time, and a
// copy falls due every interval, as the minute does while typing goes on.
double recoveryWhileTyping(const char *name, int paragraphs, int seconds, int intervalMs)
{
    QTextDocument source;
    fillDocument(&source, paragraphs);
    Module1::state() = EditorState{};
    Form1 form;
    form.showFullScreen();
    Recovery::setIntervalsForTesting(seconds * 2000, intervalMs);
    loadInto(form.richTextBox1(), source);
    placeInMiddle(form.richTextBox1());
    QApplication::processEvents();
    Module1::state().Modified = true;
    Recovery *recovery = form.recovery();
    recovery->forgetLongestPause();

    const std::vector<Key> keys = keySequence();
    std::vector<double> typed;
    QElapsedTimer clock;
    clock.start();
    int copies = 0;
    bool wasWriting = false;
    for (std::size_t next = 0; clock.elapsed() < seconds * 1000; ++next) {
        typed.push_back(typeKey(form.richTextBox1(), keys[next % keys.size()]));
        const bool writing = recovery->writing();
        copies += writing && !wasWriting;
        wasWriting = writing;
    }
    const double pauseMs = double(recovery->longestPauseUs()) / 1000.0;
    const qint64 bytes = QFileInfo(recovery->copyPath()).size();
    recovery->discard();
    Recovery::setIntervalsForTesting(2000, 60000);
    std::printf("  %-8s %6d paragraphs, %6.2f MB of RTF: %d copies while %d keys were typed in %d s;"
                " longest pause %.1f ms; keys median %.1f us, p99 %.1f us, longest %.1f us\n",
                name, paragraphs, double(bytes) / 1048576.0, copies, int(typed.size()), seconds, pauseMs,
                percentile(typed, 0.5), percentile(typed, 0.99), percentile(typed, 1.0));
    return pauseMs;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--first-frame") == 0)
        return firstFrameChild(argc, argv);
    QApplication app(argc, argv);
    const int keysPerEditor = argc > 1 ? std::max(0, QString::fromLocal8Bit(argv[1]).toInt()) : 3000;
    const int rounds = argc > 2 ? std::max(0, QString::fromLocal8Bit(argv[2]).toInt()) : 15;
    const int recoveryWrites = argc > 3 ? std::max(0, QString::fromLocal8Bit(argv[3]).toInt()) : 10;
    std::printf("platform %s, screen %dx%d\n", qPrintable(QGuiApplication::platformName()),
                QGuiApplication::primaryScreen()->geometry().width(),
                QGuiApplication::primaryScreen()->geometry().height());

    QTemporaryDir folder;
    Module1::state() = EditorState{};
    Module1::setProgramFolder(folder.path());
    // The recovery copies of the benchmark never reach the user's state folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.filePath(QStringLiteral("state"))));

    // Start-up first, while nothing else has warmed up the caches for Form1 alone.
    if (rounds > 0)
        measureStartUp(rounds, folder.path());
    if (keysPerEditor > 0)
        measureTyping((keysPerEditor + kBatch - 1) / kBatch * kBatch);
    if (recoveryWrites > 0) {
        std::printf("recovery write on the spot (on a signal; a document with tables), %d per document:\n",
                    recoveryWrites);
        measureRecoveryWrite("typing", kParagraphs, recoveryWrites);
        measureRecoveryWrite("novel", 6700, recoveryWrites);
        measureRecoveryWrite("300 kB", 250, recoveryWrites);
        std::printf("recovery copy while typing goes on:\n");
        const double novel = recoveryWhileTyping("novel", 6700, 8, 1000);
        const double large = recoveryWhileTyping("32 MB", 26700, 12, 1500);
        std::printf("pause recovery-pause-ms: %.1f\n", std::max(novel, large));
    }
    return 0;
}

#include "commands/recovery.h"
#include "main_window/form1.h"
#include "platform/storage/state_folder.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"
#include "support/fresh_program.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kPauseMs = 150;
constexpr int kLongestMs = 600;

using TestFiles::storedText;

QString stateFile(const QString &name)
{
    return QDir(StateFolder::path()).filePath(name);
}

} // namespace

// The recovery copy of a modified document through the life of the main
// window: written after a pause in the typing, gone once the text is safe,
// offered back by the next start when its Nivra did not end properly.
class RecoveryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void copyFollowsTheDocument_data();
    void copyFollowsTheDocument();
    void copyOfANewDocumentAfterANoteHoldsWhatIsTyped();
    void typingWithoutPauseIsCopiedAfterTheLongestInterval();
    void longDocumentIsCopiedWhileTypingGoesOnUnlessTakenOnTheSpot_data();
    void longDocumentIsCopiedWhileTypingGoesOnUnlessTakenOnTheSpot();
    void copyWrittenWhileTypingGoesOnHoldsTheTextAsItWasTaken();
    void leftCopyIsOfferedAtTheNextStart_data();
    void leftCopyIsOfferedAtTheNextStart();
    void restoredDocumentKnowsItsFileAsItWasBeforeTheCrash_data();
    void restoredDocumentKnowsItsFileAsItWasBeforeTheCrash();
    void severalLeftCopiesAreOfferedOneAfterAnother();
    void unreadableCopyIsPutAsideAndSaidSo_data();
    void unreadableCopyIsPutAsideAndSaidSo();
    void copyOfARunningNivraIsNotOffered();
    void lockOfAnEndedProcessDoesNotHoldTheCopy();
    void unwritableStateFolderIsReportedOnceAndTypingGoesOn();
    void signalFromOutsideKeepsTheCopyAndEndsTheProgram_data();
    void signalFromOutsideKeepsTheCopyAndEndsTheProgram();

private:
    QString path(const QString &name) const { return m_program->path(name); }
    // A start of Nivra: the state record as a fresh process has it.
    std::unique_ptr<Form1> start();
    void type(Form1 *form, const QString &text);
    void press(Form1 *form, int key);
    void pause() { QTest::qWait(kPauseMs * 3); }
    // Leaves a copy as a Nivra that is killed does: a modified document with
    // its copy written, then the window is gone without any end of the program.
    QString leaveCopy(const QString &text, const QString &savedAs = QString());
    // The next start of Nivra in m_form, the last one gone first: it offers
    // the copies left, and the person answers with replies.
    void startAgainAndOffer(const QStringList &replies = QStringList());

    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

void RecoveryTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    QVERIFY(!StateFolder::path().isEmpty());
    QDir state(StateFolder::path());
    for (const QString &name : state.entryList(QDir::Files | QDir::Hidden))
        QVERIFY(state.remove(name));
    Recovery::setIntervalsForTesting(kPauseMs, kLongestMs);
    QFile old(path(QStringLiteral("old.rtf")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("{\\rtf1\\ansi old}");
}

void RecoveryTest::cleanup()
{
    m_form.reset();
    Recovery::setBeforeWritingForTesting(nullptr);
    Recovery::setIntervalsForTesting(2000, 60000);
    m_program.reset();
}

std::unique_ptr<Form1> RecoveryTest::start()
{
    Module1::state() = EditorState{};
    auto form = std::make_unique<Form1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("window not exposed");
    form->richTextBox1()->setFocus();
    return form;
}

void RecoveryTest::type(Form1 *form, const QString &text)
{
    // Letters without diacritics: the test keyboard knows no others.
    QTest::keyClicks(form->richTextBox1(), text);
}

void RecoveryTest::press(Form1 *form, int key)
{
    QTest::keyClick(form->richTextBox1(), Qt::Key(key));
}

QString RecoveryTest::leaveCopy(const QString &text, const QString &savedAs)
{
    std::unique_ptr<Form1> form = start();
    if (!savedAs.isEmpty()) {
        m_program->person.script << QStringLiteral("file:$") + savedAs;
        press(form.get(), Qt::Key_F4);
    }
    type(form.get(), text);
    pause();
    const QString copy = form->recovery()->copyPath();
    return QFile::exists(copy) ? copy : QString();
}

void RecoveryTest::startAgainAndOffer(const QStringList &replies)
{
    m_form.reset();
    m_form = start();
    m_program->person.asked.clear();
    m_program->person.script << replies;
    m_form->recovery()->offerLeftCopies();
}

void RecoveryTest::copyFollowsTheDocument_data()
{
    QTest::addColumn<QStringList>("steps"); // "type:<text>", "pause", "key:F<n>", "close"
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("copy"); // the copy's text afterwards

    const QString none = QStringLiteral("<no file>");
    auto l = [](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *s : list)
            result << QString::fromUtf8(s);
        return result;
    };
    QTest::addRow("typing, then a pause: the copy holds the text")
        << l({"type:Ahoj", "pause"}) << l({}) << "Ahoj";
    QTest::addRow("typing without a pause: no copy yet") << l({"type:Ahoj"}) << l({}) << none;
    QTest::addRow("the copy follows later typing")
        << l({"type:Ahoj", "pause", "type: svete", "pause"}) << l({}) << "Ahoj svete";
    QTest::addRow("F5 stores: the copy goes")
        << l({"type:Ahoj", "pause", "key:F5", "pause"}) << l({"file:$a.rtf"}) << none;
    QTest::addRow("F5 fails: the copy stays")
        << l({"type:Ahoj", "pause", "key:F5", "pause"}) << l({"file:$bad", "ok"}) << "Ahoj";
    QTest::addRow("F5 cancelled: the copy stays")
        << l({"type:Ahoj", "pause", "key:F5"}) << l({"cancel"}) << "Ahoj";
    QTest::addRow("F2 No: the copy goes, the empty document gets none")
        << l({"type:Ahoj", "pause", "key:F2", "pause"}) << l({"no"}) << none;
    QTest::addRow("F2 Yes: stored, the copy goes")
        << l({"type:Ahoj", "pause", "key:F2", "pause"}) << l({"yes", "file:$a.rtf"}) << none;
    QTest::addRow("F2 Cancel: the copy stays")
        << l({"type:Ahoj", "pause", "key:F2"}) << l({"cancel"}) << "Ahoj";
    QTest::addRow("F3 No, then opened: the copy goes")
        << l({"type:Ahoj", "pause", "key:F3", "pause"}) << l({"no", "file:$old.rtf"}) << none;
    QTest::addRow("F3 No, open cancelled: the copy stays")
        << l({"type:Ahoj", "pause", "key:F3"}) << l({"no", "cancel"}) << "Ahoj";
    QTest::addRow("F8 No: the copy goes") << l({"type:Ahoj", "pause", "key:F8"}) << l({"no"}) << none;
    QTest::addRow("F8 Cancel: the copy stays")
        << l({"type:Ahoj", "pause", "key:F8"}) << l({"cancel"}) << "Ahoj";
    QTest::addRow("window closed, No: the copy goes")
        << l({"type:Ahoj", "pause", "close"}) << l({"no"}) << none;
    QTest::addRow("typing after storing: a new copy")
        << l({"type:Ahoj", "key:F5", "type:!", "pause"}) << l({"file:$a.rtf"}) << "Ahoj!";
}

void RecoveryTest::copyFollowsTheDocument()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, replies);
    QFETCH(QString, copy);
    m_form = start();
    m_program->person.script = replies;
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("type:")))
            type(m_form.get(), step.mid(5));
        else if (step == QLatin1String("pause"))
            pause();
        else if (step == QLatin1String("close"))
            m_form->close();
        else
            press(m_form.get(), Qt::Key_F1 - 1 + step.mid(5).toInt());
    }
    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(m_program->person.unexpected, 0);
    QCOMPARE(storedText(m_form->recovery()->copyPath()), copy);
}

// A file with a note opened, the insertion point after the note's mark, F2
// and Ne: the copy of the new document brings back what was typed into it.
void RecoveryTest::copyOfANewDocumentAfterANoteHoldsWhatIsTyped()
{
    QVERIFY(TestFiles::writeAll(
        path(QStringLiteral("note.rtf")),
        "{\\rtf1\\ansi Text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Poznamka}}"));
    m_form = start();
    m_program->person.script << QStringLiteral("file:$note.rtf") << QStringLiteral("no");
    press(m_form.get(), Qt::Key_F3);
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_End, Qt::ControlModifier);
    press(m_form.get(), Qt::Key_F2);
    QCOMPARE(m_program->person.script, QStringList());
    type(m_form.get(), QStringLiteral("novy text"));
    pause();
    const QString copy = m_form->recovery()->copyPath();
    QCOMPARE(storedText(copy), QStringLiteral("novy text"));
    QVERIFY(!TestFiles::readAll(copy).contains("Poznamka"));
}

void RecoveryTest::typingWithoutPauseIsCopiedAfterTheLongestInterval()
{
    m_form = start();
    const QString copy = m_form->recovery()->copyPath();
    QElapsedTimer clock;
    clock.start();
    // A key every 30 ms, never the pause, until the copy is there.
    while (!QFile::exists(copy) && clock.elapsed() < kLongestMs * 5) {
        type(m_form.get(), QStringLiteral("a"));
        QTest::qWait(30);
    }
    QVERIFY(QFile::exists(copy));
    QVERIFY2(clock.elapsed() >= kLongestMs - 50, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(storedText(copy).startsWith(QLatin1String("aaaa")));
}

void RecoveryTest::longDocumentIsCopiedWhileTypingGoesOnUnlessTakenOnTheSpot_data()
{
    QTest::addColumn<bool>("table");
    QTest::addRow("long text: copied while typing goes on") << false;
    // A table keeps the document from the snapshot: its copy is written on
    // the spot, which for a text this long would make the typing stutter.
    QTest::addRow("long text with a table: copied only in a pause") << true;
}

void RecoveryTest::longDocumentIsCopiedWhileTypingGoesOnUnlessTakenOnTheSpot()
{
    QFETCH(bool, table);
    // A pause long enough that every key of this long text comes before it.
    constexpr int kLongPauseMs = 1500, kShortLongestMs = 200;
    Recovery::setIntervalsForTesting(kLongPauseMs, kShortLongestMs);
    m_form = start();
    RichTextBox1 *box = m_form->richTextBox1();
    box->replaceText(QStringLiteral("slovo ").repeated(300000));
    if (table) {
        QTextCursor cursor(box->document());
        cursor.insertTable(2, 2);
    }
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    const QString copy = m_form->recovery()->copyPath();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kShortLongestMs * 4) {
        type(m_form.get(), QStringLiteral("a"));
        QTest::qWait(30);
    }
    if (table) {
        QVERIFY(!QFile::exists(copy));
    } else {
        QTRY_VERIFY(!m_form->recovery()->writing());
        QVERIFY(QFile::exists(copy));
        // The copy holds the text as it was a moment ago.
        const QString copied = storedText(copy);
        QVERIFY(copied.startsWith(QStringLiteral("slovo slovo")));
        QVERIFY(copied.endsWith(QLatin1Char('a')));
        QVERIFY(box->Text().startsWith(copied));
    }
    QTRY_COMPARE_WITH_TIMEOUT(storedText(copy).right(8), box->Text().right(8), kLongPauseMs * 4);
}

// The copy is taken when it is due and written by a thread of its own; the
// text typed while it is being written is not in it, and the next copy
// brings it.
void RecoveryTest::copyWrittenWhileTypingGoesOnHoldsTheTextAsItWasTaken()
{
    m_form = start();
    RichTextBox1 *box = m_form->richTextBox1();
    // Several paragraphs in several formats, so that a copy of a mix would show.
    type(m_form.get(), QStringLiteral("prvni"));
    press(m_form.get(), Qt::Key_F9);
    press(m_form.get(), Qt::Key_Return);
    type(m_form.get(), QStringLiteral("nadpis"));
    press(m_form.get(), Qt::Key_F9);
    pause();
    const QString copy = m_form->recovery()->copyPath();
    QCOMPARE(storedText(copy), QStringLiteral("prvni\nnadpis"));

    // The next copy waits in its thread until the test lets it go.
    QSemaphore started, released;
    Recovery::setBeforeWritingForTesting([&] {
        started.release();
        released.acquire();
    });
    press(m_form.get(), Qt::Key_Return);
    type(m_form.get(), QStringLiteral("druhy"));
    const QString taken = box->Text();
    QTRY_VERIFY(started.available() == 1);
    QVERIFY(m_form->recovery()->writing());
    // No further copy falls due until this one is checked.
    Recovery::setIntervalsForTesting(60000, 600000);
    // Typing goes on, in the middle and at the end, while the copy waits.
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    type(m_form.get(), QStringLiteral("x"));
    press(m_form.get(), Qt::Key_Delete);
    press(m_form.get(), Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    type(m_form.get(), QStringLiteral(" treti"));
    QVERIFY(box->Text() != taken);
    released.release();
    QTRY_VERIFY(!m_form->recovery()->writing());
    Recovery::setBeforeWritingForTesting(nullptr);
    QCOMPARE(storedText(copy), taken);
    // The heading keeps its size in the copy.
    QTextDocument read;
    QString error;
    QVERIFY(RtfFile::load(copy, &read, &error));
    QCOMPARE(read.findBlockByNumber(1).begin().fragment().charFormat().fontPointSize(), 34.0);

    Recovery::setIntervalsForTesting(kPauseMs, kLongestMs);
    type(m_form.get(), QStringLiteral("!"));
    pause();
    QTRY_VERIFY(!m_form->recovery()->writing());
    QCOMPARE(storedText(copy), box->Text());
}

void RecoveryTest::leftCopyIsOfferedAtTheNextStart_data()
{
    QTest::addColumn<QString>("savedAs"); // the name the document had, if any
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("title"); // in the question
    QTest::addRow("named document, Ano: restored") << "dopis.rtf"
                                                   << "yes"
                                                   << "dopis.rtf";
    QTest::addRow("unnamed document, Ano: restored") << ""
                                                     << "yes"
                                                     << "bez názvu";
    QTest::addRow("named document, Ne: put aside") << "dopis.rtf"
                                                   << "no"
                                                   << "dopis.rtf";
}

void RecoveryTest::leftCopyIsOfferedAtTheNextStart()
{
    QFETCH(QString, savedAs);
    QFETCH(QString, reply);
    QFETCH(QString, title);
    // The first Nivra: a line of heading text (F9), then body text.
    {
        std::unique_ptr<Form1> first = start();
        if (!savedAs.isEmpty()) {
            m_program->person.script << QStringLiteral("file:$") + savedAs;
            press(first.get(), Qt::Key_F4);
        }
        press(first.get(), Qt::Key_F9);
        type(first.get(), QStringLiteral("Nadpis"));
        press(first.get(), Qt::Key_F9);
        press(first.get(), Qt::Key_Return);
        type(first.get(), QStringLiteral("Text kapitoly"));
        pause();
        QVERIFY(QFile::exists(first->recovery()->copyPath()));
    }
    const QString expectedText = QStringLiteral("Nadpis\nText kapitoly");

    startAgainAndOffer({reply});

    QCOMPARE(m_program->person.asked.size(), 1);
    const Dialogs::Request &question = m_program->person.asked.first();
    QCOMPARE(int(question.kind), int(Dialogs::Kind::Question));
    QCOMPARE(int(question.buttons), int(Dialogs::Buttons::YesNo));
    QCOMPARE(question.title, QStringLiteral("Nivra!"));
    QCOMPARE(question.text,
             QStringLiteral("Nivra nebyla minule řádně ukončena. Obnovit neuložený text dokumentu „%1“?")
                 .arg(title));
    const EditorState &s = Module1::state();
    const QStringList left = QDir(StateFolder::path()).entryList({QStringLiteral("copy-*.rtf")}, QDir::Files);
    if (reply == QLatin1String("yes")) {
        QCOMPARE(m_form->richTextBox1()->Text(), expectedText);
        const QTextBlock heading = m_form->richTextBox1()->document()->firstBlock();
        QCOMPARE(heading.begin().fragment().charFormat().fontPointSize(), 34.0);
        QCOMPARE(heading.next().begin().fragment().charFormat().fontPointSize(), 12.0);
        QCOMPARE(s.DocPath, savedAs.isEmpty() ? QString() : path(savedAs));
        QCOMPARE(s.DocTitle, savedAs);
        QVERIFY(s.Modified);
        QCOMPARE(m_form->label1()->text(), StatusText::upraveno());
        // The text now lives in this Nivra's copy only.
        QCOMPARE(left, QStringList{QFileInfo(m_form->recovery()->copyPath()).fileName()});
        QCOMPARE(storedText(m_form->recovery()->copyPath()), expectedText);
    } else {
        QCOMPARE(m_form->richTextBox1()->Text(), QString());
        QVERIFY(!s.Modified);
        QVERIFY(left.isEmpty());
        QCOMPARE(storedText(stateFile(QStringLiteral("discarded.rtf"))), expectedText);
    }

    // Offered once: the next start asks nothing.
    startAgainAndOffer();
    QCOMPARE(m_program->person.asked.size(), reply == QLatin1String("yes") ? 1 : 0);
}

void RecoveryTest::unreadableCopyIsPutAsideAndSaidSo_data()
{
    QTest::addColumn<QByteArray>("bytes"); // what the left copy holds
    QTest::addRow("empty copy") << QByteArray();
    QTest::addRow("random bytes") << QByteArray("\x8f\x02\xd1\x7fZ\x00\xee\x13 q\xa0\x99", 12);
    QTest::addRow("blanks only") << QByteArray("  \r\n\n");
}

// A copy damaged on disk cannot be restored: instead of an empty document
// and the same offer at every start, the user is told so, and the copy is
// put aside as the discarded one.
void RecoveryTest::unreadableCopyIsPutAsideAndSaidSo()
{
    QFETCH(QByteArray, bytes);
    const QString copy = leaveCopy(QStringLiteral("ztraceny text"), QStringLiteral("dopis.rtf"));
    QVERIFY(!copy.isEmpty());
    {
        QFile damaged(copy);
        QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(damaged.write(bytes), bytes.size());
    }

    startAgainAndOffer({QStringLiteral("ok")});

    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(m_program->person.asked.size(), 1);
    const Dialogs::Request &told = m_program->person.asked.first();
    QCOMPARE(int(told.kind), int(Dialogs::Kind::Error));
    QVERIFY2(told.text.startsWith(QStringLiteral("Záložní kopii nelze přečíst")), qPrintable(told.text));
    QVERIFY2(told.text.contains(QStringLiteral("„dopis.rtf“")), qPrintable(told.text));
    QVERIFY2(told.text.contains(QStringLiteral("Soubor není dokument RTF.")), qPrintable(told.text));
    QVERIFY2(told.text.contains(stateFile(QStringLiteral("discarded.rtf"))), qPrintable(told.text));
    QCOMPARE(m_form->richTextBox1()->Text(), QString());
    QVERIFY(Module1::state().DocPath.isEmpty());
    QVERIFY(!Module1::state().Modified);
    QCOMPARE(TestFiles::readAll(stateFile(QStringLiteral("discarded.rtf"))), bytes);
    QVERIFY(QDir(StateFolder::path()).entryList({QStringLiteral("copy-*.rtf")}, QDir::Files).isEmpty());

    // Not offered again.
    startAgainAndOffer();
    QVERIFY(m_program->person.asked.isEmpty());
}

void RecoveryTest::restoredDocumentKnowsItsFileAsItWasBeforeTheCrash_data()
{
    QTest::addColumn<bool>("changedSince");
    QTest::addRow("file unchanged since: F5 stores without a question") << false;
    QTest::addRow("file changed by another program since: F5 asks") << true;
}

void RecoveryTest::restoredDocumentKnowsItsFileAsItWasBeforeTheCrash()
{
    QFETCH(bool, changedSince);
    QVERIFY(!leaveCopy(QStringLiteral("moje"), QStringLiteral("dopis.rtf")).isEmpty());
    const QString file = path(QStringLiteral("dopis.rtf"));
    if (changedSince) {
        QFile other(file);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("{\\rtf1\\ansi jejich text}");
    }
    // Ano to the copy; Ne to overwriting the file changed since.
    startAgainAndOffer(changedSince ? QStringList{"yes", "no"} : QStringList{"yes"});
    press(m_form.get(), Qt::Key_F5);

    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(m_program->person.asked.size(), changedSince ? 2 : 1);
    if (changedSince) {
        QCOMPARE(m_program->person.asked.last().text,
                 QStringLiteral("Soubor „dopis.rtf“ mezitím změnil jiný program. Přepsat ho?"));
        QCOMPARE(storedText(file), QStringLiteral("jejich text"));
        QVERIFY(Module1::state().Modified);
    } else {
        QCOMPARE(storedText(file), QStringLiteral("moje"));
        QVERIFY(!Module1::state().Modified);
    }
}

// Two Nivras were killed: the next start offers both copies; Ne on the first
// puts it aside, Ano on the second restores it. A later Ne replaces the
// copy put aside before.
void RecoveryTest::severalLeftCopiesAreOfferedOneAfterAnother()
{
    {
        std::unique_ptr<Form1> one = start();
        type(one.get(), QStringLiteral("prvni"));
        std::unique_ptr<Form1> two = start();
        type(two.get(), QStringLiteral("druhy"));
        pause();
        QVERIFY(one->recovery()->copyPath() != two->recovery()->copyPath());
        QCOMPARE(storedText(one->recovery()->copyPath()), QStringLiteral("prvni"));
        QCOMPARE(storedText(two->recovery()->copyPath()), QStringLiteral("druhy"));
    }
    startAgainAndOffer({"no", "yes"});
    QCOMPARE(m_program->person.asked.size(), 2);
    const QString restored = m_form->richTextBox1()->Text();
    const QString aside = storedText(stateFile(QStringLiteral("discarded.rtf")));
    QCOMPARE(QSet<QString>({restored, aside}),
             QSet<QString>({QStringLiteral("prvni"), QStringLiteral("druhy")}));

    // This one is killed too, and its copy turned down next time.
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_End, Qt::ControlModifier);
    type(m_form.get(), QStringLiteral(" znovu"));
    pause();
    startAgainAndOffer({"no"});
    QCOMPARE(m_program->person.asked.size(), 1);
    QCOMPARE(storedText(stateFile(QStringLiteral("discarded.rtf"))), restored + QStringLiteral(" znovu"));
    QCOMPARE(QDir(StateFolder::path()).entryList({QStringLiteral("discarded*")}).size(), 2); // .rtf and .json
}

void RecoveryTest::copyOfARunningNivraIsNotOffered()
{
    std::unique_ptr<Form1> running = start();
    type(running.get(), QStringLiteral("bezi"));
    pause();
    const QString copy = running->recovery()->copyPath();
    QVERIFY(QFile::exists(copy));

    std::unique_ptr<Form1> second = start();
    m_program->person.asked.clear();
    second->recovery()->offerLeftCopies();
    QCOMPARE(m_program->person.asked.size(), 0);
    QCOMPARE(storedText(copy), QStringLiteral("bezi"));
    // The second one's own typing goes into a copy of its own.
    type(second.get(), QStringLiteral("druha"));
    pause();
    QCOMPARE(storedText(copy), QStringLiteral("bezi"));
    QCOMPARE(storedText(second->recovery()->copyPath()), QStringLiteral("druha"));
}

// The lock file of a Nivra that was killed still names its process, which
// no longer runs.
void RecoveryTest::lockOfAnEndedProcessDoesNotHoldTheCopy()
{
    const QString copy = leaveCopy(QStringLiteral("zabita"));
    QVERIFY(!copy.isEmpty());
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    ::waitpid(child, nullptr, 0);
    QFile lock(copy.chopped(4) + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(child) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
               + QSysInfo::machineHostName().toUtf8() + "\n\n");
    lock.close();

    startAgainAndOffer({"yes"});
    QCOMPARE(m_program->person.asked.size(), 1);
    QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("zabita"));
}

void RecoveryTest::unwritableStateFolderIsReportedOnceAndTypingGoesOn()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/proc/nivra-nonexistent");
    // Standard error into a file for the time of the test.
    QTemporaryFile captured;
    QVERIFY(captured.open());
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(captured.handle(), 2);
    {
        std::unique_ptr<Form1> first = start();
        type(first.get(), QStringLiteral("bez kopie"));
        pause();
        QVERIFY(first->recovery()->copyPath().isEmpty());
        first.reset();
        m_form = start();
        type(m_form.get(), QStringLiteral("a dal"));
        pause();
        m_form->recovery()->offerLeftCopies();
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    qputenv("XDG_STATE_HOME", state);

    QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("a dal"));
    QVERIFY(m_program->person.asked.isEmpty());
    captured.seek(0);
    const QString said = QString::fromLocal8Bit(captured.readAll());
    QCOMPARE(said.count(QStringLiteral("/proc/nivra-nonexistent/nivra")), 1);
    QVERIFY2(said.contains(QLatin1String("cannot be written")), qPrintable(said));
}

void RecoveryTest::signalFromOutsideKeepsTheCopyAndEndsTheProgram_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM, shutdown") << int(SIGTERM);
    QTest::addRow("SIGHUP, logout or a closed terminal") << int(SIGHUP);
    QTest::addRow("SIGINT, Ctrl+C") << int(SIGINT);
}

// A program of its own (this test executable as the child below) gets the
// signal long before the pause would bring a copy: the copy is there all
// the same, and the program ended by the signal.
void RecoveryTest::signalFromOutsideKeepsTheCopyAndEndsTheProgram()
{
    QFETCH(int, signal);
    QTemporaryDir state;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--signal-child"), QString::number(signal), m_program->dir.path()});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QCOMPARE(child.exitCode(), signal);
    const QStringList copies =
        QDir(state.filePath(QStringLiteral("nivra"))).entryList({QStringLiteral("copy-*.rtf")});
    QCOMPARE(copies.size(), 1);
    QCOMPARE(storedText(state.filePath(QStringLiteral("nivra/") + copies.first())),
             QStringLiteral("ukončeno zvenčí"));
}

namespace {

// The child of signalFromOutsideKeepsTheCopyAndEndsTheProgram: the main
// window with a modified document, set up as the program sets it up, sends
// itself the signal as soon as its event loop runs.
int signalChild(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int signal = atoi(argv[2]);
    Module1::setProgramFolder(QString::fromLocal8Bit(argv[3]));
    Form1 form;
    form.show();
    form.richTextBox1()->replaceText(QStringLiteral("ukončeno zvenčí"));
    form.recovery()->keepCopyWhenEndedFromOutside();
    QTimer::singleShot(0, [signal] { ::kill(::getpid(), signal); });
    app.exec();
    return 3; // not ended by the signal
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--signal-child") == 0)
        return signalChild(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    RecoveryTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recovery.moc"

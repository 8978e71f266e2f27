/*
 * Runs the document commands against a real text area and real files, with two lambdas in the main
 * window's place: one keeps the status text, the other marks the document modified on each change.
 * A typical test prepares a file, types, queues replies in person.script, runs a command and then
 * compares the Module1 state, the status, the text, the disk and the dialogs listed in
 * person.asked. Script and list are shared by all steps of a test, so the list is cleared after
 * the preparation and the script must be empty at the end. Some hooks of SafeFile and ProgramEnd
 * are global to the process and have to be put back.
 */
#include "commands/document_commands.h"
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/storage/safe_file.h"
#include "platform/system/common_dialog1.h"
#include "platform/system/dialogs.h"
#include "platform/system/program_end.h"
#include "platform/widgets/rich_text_box1.h"
#include "state/module1.h"
#include "state/status_texts.h"
#include "support/failing_device.h"
#include "support/fresh_program.h"
#include "support/quit_answers.h"
#include "support/test_files.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

using TestFiles::storedText;

// Stores the document as the text area does, through a device that fails
// after the first bytes.
bool storeFailingPartWay(RichTextBox1 *text, const QString &path, QString *error)
{
    // The lambda below captures only this plain pointer, so the text area must stay alive until
    // saveWith returns.
    const QTextDocument *document = text->document();
    return RtfFile::saveWith(
        path,
        [document](QIODevice *device, QString *why) {
            // The wrapper sits between the writer and the real target, so the failure comes in the
            // middle of the output and not when the file is opened. That is the case in which an
            // old file could be left half overwritten.
            FailingDevice failing(device, 40);
            RtfWriter writer;
            if (writer.write(&failing, document))
                return true;
            *why = writer.errorString();
            // The writer's own message travels out through why, so the error box has a reason to
            // show.
            return false;
        },
        error);
}

} // namespace

// The document commands on a real text area, with a scripted person answering
// the questions and the file dialogs and no main window. The rows name a
// command by the main window's key for it (F2 Novy, F3 Otevrit, F4
// Ulozit_Jako, F5 Ulozit, F8 Ukoncit); tst_main_window checks that the keys
// run them.
class CommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void commandLeavesDocumentAsExpected_data();
    void commandLeavesDocumentAsExpected();
    void questionsUseTheirTextsAndTitles_data();
    void questionsUseTheirTextsAndTitles();
    void secondF5StoresWithoutDialog();
    void f4MovesLaterSavesToTheNewName();
    void failedOpenKeepsNameForLaterSave();
    void savingOverAFileAsksBeforeLosingParts_data();
    void savingOverAFileAsksBeforeLosingParts();
    void savingOverAFileAsksOnlyForWhatItCannotWrite_data();
    void savingOverAFileAsksOnlyForWhatItCannotWrite();
    void lostPartsStayOutOfTheUndoHistory_data();
    void lostPartsStayOutOfTheUndoHistory();
    void newDocumentCarriesNothingOfTheOld_data();
    void newDocumentCarriesNothingOfTheOld();
    void failedSaveNamesFileAndReasonInCzech();
    void errorBoxNamesTheFileOnce_data();
    void errorBoxNamesTheFileOnce();
    void failedSaveKeepsOldFileAndProgramRunning_data();
    void failedSaveKeepsOldFileAndProgramRunning();
    void f8EndsOrGoesOnAsAnswered_data();
    void f8EndsOrGoesOnAsAnswered();
    void f8ClosesAnOpenModalWindow();
    void f8EndsTheRunningEventLoop();
    void unusualTargetsAreRefusedWithTheirReason_data();
    void unusualTargetsAreRefusedWithTheirReason();
    void failedWriteInPlaceSaysTheFileWasRestored();
    void f5AsksBeforeOverwritingAFileChangedElsewhere_data();
    void f5AsksBeforeOverwritingAFileChangedElsewhere();
    void failedSaveAsLeavesLaterSavesOnTheOpenFile();
    void newDocumentOfF2HasNothingToSave_data();
    void newDocumentOfF2HasNothingToSave();

private:
    QString path(const QString &name) const { return m_program->path(name); }
    // Turns the "$name" form used in the tables into a full path. An empty text has to stay empty,
    // because the tables use it for a document without a name.
    QString expand(const QString &text) const { return m_program->expand(text); }
    void writeFile(const QString &name, const QByteArray &bytes) const;
    void type(const QString &text);
    void run(int key);
    void makeCommands(DocumentCommands::DocumentStore store = {});
    void startSavedAs(const QString &name, const QString &text);

    // Declared first and so destroyed last; cleanup() follows the same order explicitly.
    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<RichTextBox1> m_text; // a window of its own
    CommonDialog1 *m_dialog = nullptr;    // owned by m_text
    QString m_status;                     // the last text of the status output
    // Holds plain pointers to the text area and the dialog, so it must never outlive m_text.
    std::unique_ptr<DocumentCommands> m_commands;
};

void CommandsTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    // WriteOnly truncates, so an existing file is replaced whole. The bytes reach the disk when
    // the local QFile closes at the end of the function, before any command runs.
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void CommandsTest::type(const QString &text)
{
    // Real key events make the text area emit Change, so typing also sets Modified and the status
    // through the connection made in init(). An empty text sends no keys and changes nothing.
    QTest::keyClicks(m_text.get(), text);
}

// Runs the command of the main window's key.
void CommandsTest::run(int key)
{
    // Calls the command directly because no main window is there to translate the key. Every case
    // returns, so the failure below is reached only for a key without a command.
    switch (key) {
    case Qt::Key_F2:
        return m_commands->Novy();
    case Qt::Key_F3:
        return m_commands->Otevrit();
    case Qt::Key_F4:
        return m_commands->Ulozit_Jako();
    case Qt::Key_F5:
        return m_commands->Ulozit();
    case Qt::Key_F8:
        return m_commands->Ukoncit();
    }
    QFAIL("no command for this key");
}

void CommandsTest::makeCommands(DocumentCommands::DocumentStore store)
{
    // Can be called again in the middle of a test to swap the way documents are stored. The
    // document's name and its Modified flag live in the Module1 state, so they survive the swap.
    m_commands = std::make_unique<DocumentCommands>(
        m_text.get(), [this](const QString &text) { m_status = text; }, m_dialog, std::move(store));
}

// The document holds text and has just been saved under name.
void CommandsTest::startSavedAs(const QString &name, const QString &text)
{
    // The name, the status and the file all come from a real F4 and are not set by hand, so later
    // steps start from a state the program can actually reach.
    type(text);
    m_program->person.script << QStringLiteral("file:$") + name;
    run(Qt::Key_F4);
    QCOMPARE(Module1::state().DocTitle, name);
    QCOMPARE(Module1::state().Modified, false);
    // Forgets the save dialog just answered, so a test that counts dialogs sees only its own.
    m_program->person.asked.clear();
}

void CommandsTest::init()
{
    // Comes before the settings are read: set.ini lies in this program's folder, so each test
    // reads and writes its own settings.
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    // The settings as the program reads them at start-up.
    Module1::Nacti_Nastaveni();
    m_text = std::make_unique<RichTextBox1>();
    m_dialog = new CommonDialog1(m_text.get());
    // QtTest uses one object for all rows, so the text left by the previous row has to be removed.
    m_status.clear();
    // The main window's part: each change of the text marks the document modified.
    connect(m_text.get(), &RichTextBox1::Change, this, [this] {
        // A Change emitted while a command replaces the text would land here too. A command
        // therefore has to set its own status and clear the flag after the text has changed, or
        // the tables would not match.
        Module1::state().Modified = true;
        m_status = StatusText::upraveno();
    });
    // Only now do the text area and the dialog exist, and the commands are given plain pointers to
    // both.
    makeCommands();
    m_text->show();
    // Several tests read isVisible() to tell whether the program has ended, so the window must
    // really be on screen before the test starts.
    QVERIFY(QTest::qWaitForWindowExposed(m_text.get()));
}

void CommandsTest::cleanup()
{
    // Lifts the limit on disk space, which is global to the process. The test of the full disk
    // sets it to 40 and does not take it back, and a test that stops at a failed check could leave
    // it behind as well.
    SafeFile::setRoomForTesting(-1);
    // The commands go first because they point into the text area. Deleting the text area also
    // deletes the dialog, so m_dialog dangles until the next init().
    m_commands.reset();
    m_text.reset();
    m_program.reset();
}

void CommandsTest::commandLeavesDocumentAsExpected_data()
{
    QTest::addColumn<QString>("start"); // "new", "new+text", "saved" (old.rtf, "abc"), "saved+text"
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("replies"); // the person's replies; "ok" for the error box
    QTest::addColumn<QString>("docPath");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("status");  // "$modified", "$saved:<title>", "$opened:<title>" or the text
    QTest::addColumn<QString>("text");    // the document afterwards
    QTest::addColumn<QString>("oldFile"); // what old.rtf holds afterwards

    // A token, not a text to compare directly; commandLeavesDocumentAsExpected() turns it into the
    // real status.
    const QString upraveno = QStringLiteral("$modified");
    const QStringList none;
    // Converts with fromLatin1, so replies in these rows must stay within that character set.
    auto r = [](std::initializer_list<const char *> list) {
        QStringList l;
        for (const char *s : list)
            l << QString::fromLatin1(s);
        return l;
    };
    // Plain ints, because a value streamed into a row must have exactly the type its column was
    // declared with, and the key column is int.
    const int F2 = Qt::Key_F2, F3 = Qt::Key_F3, F4 = Qt::Key_F4, F5 = Qt::Key_F5;

    // Save and save as.
    QTest::addRow("F5 without a name: the dialog's file")
        << "new+text" << F5 << r({"file:$a.rtf"}) << "$a.rtf" << false << "$saved:a.rtf"
        << "xy"
        << "<no file>";
    QTest::addRow("F5 without a name, dialog cancelled: nothing changes")
        << "new+text" << F5 << r({"cancel"}) << "" << true << upraveno << "xy"
        << "<no file>";
    // Replies are used up in order: the save dialog takes the path that cannot be written, then
    // "ok" closes the error box. The path is not adopted, so the document is still unnamed.
    QTest::addRow("F5 without a name, storing fails: still unnamed, error shown")
        << "new+text" << F5 << r({"file:$bad", "ok"}) << "" << true << upraveno << "xy"
        << "<no file>";
    QTest::addRow("F5 with a name: stored without a dialog")
        << "saved+text" << F5 << none << "$old.rtf" << false << "$saved:old.rtf"
        << "abcxy"
        << "abcxy";
    // The typed xy reaches only b.rtf; old.rtf keeps the abc of its own last save.
    QTest::addRow("F4 with a name: the dialog's new file, the old one untouched")
        << "saved+text" << F4 << r({"file:$b.rtf"}) << "$b.rtf" << false << "$saved:b.rtf"
        << "abcxy"
        << "abc";
    QTest::addRow("F4 storing fails: the old name stays, error shown")
        << "saved+text" << F4 << r({"file:$bad", "ok"}) << "$old.rtf" << true << upraveno << "abcxy"
        << "abc";
    QTest::addRow("F4 cancelled: nothing changes")
        << "saved+text" << F4 << r({"cancel"}) << "$old.rtf" << true << upraveno << "abcxy"
        << "abc";

    // Open, unmodified document: no question.
    QTest::addRow("F3: the opened file")
        << "saved" << F3 << r({"file:$other.rtf"}) << "$other.rtf" << false << "$opened:other.rtf"
        << "other"
        << "abc";
    QTest::addRow("F3 cancelled: nothing changes")
        << "saved" << F3 << r({"cancel"}) << "$old.rtf" << false << "$saved:old.rtf"
        << "abc"
        << "abc";
    // Even the status of the earlier save stays, so a failed open must not touch the text, the
    // name or the status before it knows the file can be read.
    QTest::addRow("F3 on a file that is not RTF: nothing changes, error shown")
        << "saved" << F3 << r({"file:$plain.txt", "ok"}) << "$old.rtf" << false << "$saved:old.rtf"
        << "abc"
        << "abc";
    QTest::addRow("F3 on a missing file: nothing changes, error shown")
        << "saved" << F3 << r({"file:$missing.rtf", "ok"}) << "$old.rtf" << false << "$saved:old.rtf"
        << "abc"
        << "abc";

    // Open, modified document: asked first.
    QTest::addRow("F3 modified, No: opened without saving")
        << "saved+text" << F3 << r({"no", "file:$other.rtf"}) << "$other.rtf" << false << "$opened:other.rtf"
        << "other"
        << "abc";
    // The abcxy in old.rtf shows that the save ran before the opened file replaced the text.
    QTest::addRow("F3 modified, Yes: saved, then opened")
        << "saved+text" << F3 << r({"yes", "file:$other.rtf"}) << "$other.rtf" << false << "$opened:other.rtf"
        << "other"
        << "abcxy";
    // Cancelling here leaves the status as it was, whereas cancelling the same question of F2
    // writes a status of its own, as the last row expects.
    QTest::addRow("F3 modified, Cancel: nothing changes")
        << "saved+text" << F3 << r({"cancel"}) << "$old.rtf" << true << upraveno << "abcxy"
        << "abc";
    // The two replies answer the question and the save dialog. An open dialog after them would
    // find the script empty, so the row also shows that the command stopped there.
    QTest::addRow("F3 modified unnamed, Yes, save dialog cancelled: no open dialog, nothing changes")
        << "new+text" << F3 << r({"yes", "cancel"}) << "" << true << upraveno << "xy"
        << "<no file>";
    // The document already has a name here, so no save dialog appears. The test body puts the
    // unwritable path into the state and drops "file:$bad" from the replies, leaving "yes" and
    // "ok".
    QTest::addRow("F3 modified, Yes, save fails: no open dialog, error shown")
        << "saved+text" << F3 << r({"yes", "file:$bad", "ok"}) << "$bad" << true << upraveno << "abcxy"
        << "abc";

    // New.
    QTest::addRow("F2 No with text: empty, unnamed, nothing to save")
        << "saved+text" << F2 << r({"no"}) << "" << false << StatusText::novyPredchoziNeulozen() << ""
        << "abc";
    // F2 asks even when nothing was changed, so a reply is needed here; F3 asks only about a
    // modified document.
    QTest::addRow("F2 No on an empty unchanged document: not modified")
        << "new" << F2 << r({"no"}) << "" << false << StatusText::novyPredchoziNeulozen() << ""
        << "<no file>";
    QTest::addRow("F2 Yes with a saved document: stored, then empty, nothing to save")
        << "saved+text" << F2 << r({"yes"}) << "" << false << StatusText::novyPredchoziUlozen() << ""
        << "abcxy";
    // The empty document goes to a.rtf, so old.rtf is still absent. Storing gives the document a
    // name for a moment, and the new document must drop it again.
    QTest::addRow("F2 Yes on an empty unnamed document: stored empty, not modified")
        << "new" << F2 << r({"yes", "file:$a.rtf"}) << "" << false << StatusText::novyPredchoziUlozen() << ""
        << "<no file>";
    QTest::addRow("F2 Yes, save dialog cancelled: the document stays")
        << "new+text" << F2 << r({"yes", "cancel"}) << "" << true << upraveno << "xy"
        << "<no file>";
    QTest::addRow("F2 Yes, storing fails: the document stays, error shown")
        << "saved+text" << F2 << r({"yes", "file:$bad", "ok"}) << "$bad" << true << upraveno << "abcxy"
        << "abc";
    // Only the status tells the user that the command was given up; name, text and the Modified
    // flag stay.
    QTest::addRow("F2 Cancel: only the status changes")
        << "saved+text" << F2 << r({"cancel"}) << "$old.rtf" << true << StatusText::stornovano() << "abcxy"
        << "abc";
}

void CommandsTest::commandLeavesDocumentAsExpected()
{
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QStringList, replies);
    QFETCH(QString, docPath);
    QFETCH(bool, modified);
    QFETCH(QString, status);
    QFETCH(QString, text);
    QFETCH(QString, oldFile);

    // Another RTF file to open and a file that is not RTF.
    {
        // A text area of its own writes this file, so m_text and the connection that marks the
        // document modified are not involved.
        RichTextBox1 other;
        other.replaceText(QStringLiteral("other"));
        QVERIFY(other.SaveFile(path(QStringLiteral("other.rtf"))));
    }
    writeFile(QStringLiteral("plain.txt"), "just words, no markup\n");

    // The two checks combine: "saved+text" first stores abc and then types xy, giving abcxy on
    // screen and abc on disk, while "new+text" only types.
    if (start.startsWith(QLatin1String("saved")))
        startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    if (start.endsWith(QLatin1String("+text")))
        type(QStringLiteral("xy"));
    // A failing save needs a name nobody can write to, set by an earlier save as.
    if (replies.contains(QStringLiteral("file:$bad")) && start.startsWith(QLatin1String("saved"))
        && key != Qt::Key_F4) {
        // Set directly because a save as to this path would fail and leave the old name. F4 is
        // left out since it always shows its dialog, where the reply itself gives the path.
        Module1::state().DocPath = FreshProgram::unwritable();
        Module1::state().DocTitle = QStringLiteral("x.rtf");
        replies.removeAll(QStringLiteral("file:$bad"));
    }
    // "ok" answers nothing but the error box, so its presence in the replies also says whether an
    // error is expected.
    const bool errorExpected = replies.contains(QStringLiteral("ok"));

    m_program->person.script = replies;
    run(key);

    const EditorState &s = Module1::state();
    // Together with the next line this pins the dialogs exactly: none beyond the listed replies
    // and none fewer.
    QCOMPARE(m_program->person.unexpected, 0);
    QCOMPARE(m_program->person.script, QStringList()); // every reply was asked for
    QCOMPARE(s.DocPath, expand(docPath));
    // The title comes from the expanded path, not from the token: "$bad" gives x.rtf, the title
    // set above.
    QCOMPARE(s.DocTitle, docPath.isEmpty() ? QString() : QFileInfo(expand(docPath)).fileName());
    QCOMPARE(s.Modified, modified);
    QString expectedStatus = status;
    // The offsets below are the lengths of the prefixes, 7 for "$saved:" and 8 for "$opened:".
    // "$saved:a.rtf" thus leaves a.rtf. A text without a known prefix is compared as it stands.
    if (status == QLatin1String("$modified"))
        expectedStatus = StatusText::upraveno();
    else if (status.startsWith(QLatin1String("$saved:")))
        expectedStatus = StatusText::ulozenoJako(status.mid(7));
    else if (status.startsWith(QLatin1String("$opened:")))
        expectedStatus = StatusText::otevreno(status.mid(8));
    QCOMPARE(m_status, expectedStatus);
    QCOMPARE(m_text->Text(), text);
    // A missing file reads as "<no file>", so absence is compared like any other content.
    QCOMPARE(storedText(path(QStringLiteral("old.rtf"))), oldFile);
    // Looks through all the requests, not just the last, so an error followed by another dialog
    // would still be found.
    const bool errorShown =
        std::any_of(m_program->person.asked.cbegin(), m_program->person.asked.cend(),
                    [](const Dialogs::Request &r) { return r.kind == Dialogs::Kind::Error; });
    QCOMPARE(errorShown, errorExpected);
    QVERIFY(!ProgramEnd::hasEnded());
}

void CommandsTest::questionsUseTheirTextsAndTitles_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addRow("F2") << int(Qt::Key_F2) << "Přejete si před vytvořením nového souboru tento uložit?"
                        << "Nový soubor";
    QTest::addRow("F3") << int(Qt::Key_F3) << "Přejete si před otevřením jiného souboru tento uložit?"
                        << "Otevřít soubor";
    QTest::addRow("F8") << int(Qt::Key_F8) << "Chcete před ukončením programu dokument uložit?"
                        << "Nivra!";
}

void CommandsTest::questionsUseTheirTextsAndTitles()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, title);
    // F3 and F8 ask only about a modified document, so something has to be typed first.
    type(QStringLiteral("x"));
    // Cancelling stops the command right after the question, so exactly one request is recorded.
    m_program->person.script << QStringLiteral("cancel");
    run(key);
    QCOMPARE(m_program->person.asked.size(), 1);
    const Dialogs::Request &asked = m_program->person.asked.first();
    // Compared as int so that a mismatch prints numbers.
    QCOMPARE(int(asked.kind), int(Dialogs::Kind::Question));
    QCOMPARE(int(asked.buttons), int(Dialogs::Buttons::YesNoCancel));
    QCOMPARE(asked.text, text);
    QCOMPARE(asked.title, title);
    QCOMPARE(m_commands->lastAnswer(), int(Dialogs::Cancel));
}

void CommandsTest::secondF5StoresWithoutDialog()
{
    type(QStringLiteral("one"));
    m_program->person.script << QStringLiteral("file:$a.rtf");
    run(Qt::Key_F5);
    // Written out letter by letter instead of through StatusText, so the spacing of the shown text
    // is itself checked.
    QCOMPARE(m_status, QStringLiteral("U l o ž e n o   j a k o : a.rtf "));
    type(QStringLiteral(" two"));
    run(Qt::Key_F5);
    // Counts over both saves: the one request is the dialog of the first F5, so the second showed
    // none.
    QCOMPARE(m_program->person.asked.size(), 1);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("one two"));
    QCOMPARE(Module1::state().Modified, false);
}

void CommandsTest::f4MovesLaterSavesToTheNewName()
{
    startSavedAs(QStringLiteral("a.rtf"), QStringLiteral("one"));
    m_program->person.script << QStringLiteral("file:$b.rtf");
    run(Qt::Key_F4);
    QCOMPARE(m_program->person.asked.size(), 1);
    // The dialog starts with the last file name.
    QCOMPARE(m_program->person.asked.first().startName, path(QStringLiteral("a.rtf")));
    type(QStringLiteral(" two"));
    run(Qt::Key_F5);
    QCOMPARE(storedText(path(QStringLiteral("b.rtf"))), QStringLiteral("one two"));
    // The second save went to b.rtf only; a.rtf keeps what it held when F4 moved the document
    // away.
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("one"));
}

void CommandsTest::failedOpenKeepsNameForLaterSave()
{
    startSavedAs(QStringLiteral("a.rtf"), QStringLiteral("one"));
    writeFile(QStringLiteral("broken.rtf"), "this is not rich text");
    m_program->person.script << QStringLiteral("file:$broken.rtf") << QStringLiteral("ok");
    run(Qt::Key_F3);
    type(QStringLiteral(" two"));
    run(Qt::Key_F5);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("one two"));
    // The 21 bytes are exactly the sentence written above. The later F5 went to a.rtf and left the
    // file that failed to open alone.
    QCOMPARE(QFile(path(QStringLiteral("broken.rtf"))).size(), qint64(21));
}

void CommandsTest::savingOverAFileAsksBeforeLosingParts_data()
{
    QTest::addColumn<QByteArray>("original"); // hidden text is what a save cannot write back
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stored");
    // In RTF, \v switches hidden text on, and the braces limit it to the last word.
    const QByteArray hidden = "{\\rtf1\\ansi original{\\v  skryto}}";
    QTest::addRow("yes stores") << hidden << int(Qt::Key_F5) << QStringList{"yes"} << true << true;
    QTest::addRow("no stores nothing") << hidden << int(Qt::Key_F5) << QStringList{"no"} << true << false;
    // The "yes" agrees to replace the existing file in the save dialog; the "no" answers the
    // separate question about the lost parts.
    QTest::addRow("save as over the same file asks")
        << hidden << int(Qt::Key_F4) << QStringList{"file:$doc.rtf", "yes", "no"} << true << false;
    // doc.rtf keeps its hidden text, so nothing is lost and nothing asked. "stored" speaks of
    // doc.rtf alone and is therefore false although the save succeeds.
    QTest::addRow("save as to another file does not ask")
        << hidden << int(Qt::Key_F4) << QStringList{"file:$other.rtf"} << false << false;
    QTest::addRow("nothing lost, nothing asked")
        << QByteArray("{\\rtf1\\ansi original}") << int(Qt::Key_F5) << QStringList() << false << true;
}

void CommandsTest::savingOverAFileAsksBeforeLosingParts()
{
    QFETCH(QByteArray, original);
    QFETCH(int, key);
    QFETCH(QStringList, script);
    QFETCH(bool, asked);
    QFETCH(bool, stored);
    writeFile(QStringLiteral("doc.rtf"), original);
    m_program->person.script << QStringLiteral("file:$doc.rtf");
    run(Qt::Key_F3);
    // Only the beginning is compared, because in the hidden rows more text follows the first word.
    QVERIFY(m_text->toPlainText().startsWith(QLatin1String("original")));
    m_program->person.asked.clear();
    type(QStringLiteral("x"));
    m_program->person.script << script;
    run(key);
    // The last question (a save dialog asks first whether to replace the file).
    const auto question =
        std::find_if(m_program->person.asked.crbegin(), m_program->person.asked.crend(),
                     [](const Dialogs::Request &r) { return r.kind == Dialogs::Kind::Question; });
    // crend() means that no question was found. In the save as to another file the save dialog is
    // recorded too, but its kind is not Question.
    QCOMPARE(question != m_program->person.asked.crend(), asked);
    if (asked) {
        const Dialogs::Request &request = *question;
        QCOMPARE(request.text,
                 QStringLiteral("Dokument obsahuje části, které Nivra neumí uložit („skrytý text“). "
                                "Při uložení se ztratí. Uložit přesto?"));
        QCOMPARE(request.title, QStringLiteral("Nivra!"));
        QCOMPARE(int(request.buttons), int(Dialogs::Buttons::YesNo));
        // Enter does not lose the parts.
        QCOMPARE(int(request.defaultAnswer), int(Dialogs::No));
    }
    QFile file(path(QStringLiteral("doc.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Any difference in bytes counts as stored. The x typed above ensures that a real save cannot
    // reproduce the original.
    QCOMPARE(file.readAll() != original, stored);
    if (!stored && asked) {
        // As after a cancelled dialog: still modified, the status unchanged.
        QVERIFY(Module1::state().Modified);
        QCOMPARE(m_status, StatusText::upraveno());
    }
    // After the save the file no longer holds the hidden part, so asking again would warn of a
    // loss that has already happened.
    if (stored) {
        // Asked once: the next save goes without a question.
        m_program->person.asked.clear();
        type(QStringLiteral("y"));
        run(Qt::Key_F5);
        QVERIFY(m_program->person.asked.isEmpty());
    }
}

void CommandsTest::savingOverAFileAsksOnlyForWhatItCannotWrite_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("question"); // empty for none
    QTest::addRow("capitals and a language are written back")
        << QByteArray("{\\rtf1 {\\caps a}{\\scaps b}{\\lang1029 c}}") << QString();
    // Holds capitals as well as hidden text, and the question must name only the hidden text, the
    // one the save cannot write.
    QTest::addRow("hidden text is lost")
        << QByteArray("{\\rtf1 {\\caps a}{\\v b}}")
        << QStringLiteral("Dokument obsahuje části, které Nivra neumí uložit („skrytý text“). "
                          "Při uložení se ztratí. Uložit přesto?");
}

// F5 over a file that was opened asks only when the file held something the
// save cannot write back.
void CommandsTest::savingOverAFileAsksOnlyForWhatItCannotWrite()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, question);
    writeFile(QStringLiteral("doc.rtf"), original);
    m_program->person.script << QStringLiteral("file:$doc.rtf");
    run(Qt::Key_F3);
    m_program->person.asked.clear();
    type(QStringLiteral("x"));
    // The reply is queued only when a question is due; the file must be rewritten in both rows.
    if (!question.isEmpty())
        m_program->person.script << QStringLiteral("yes");
    run(Qt::Key_F5);
    QStringList asked;
    // Collects the text of every question, so one asked twice would fail the comparison as surely
    // as a missing one.
    for (const Dialogs::Request &request : std::as_const(m_program->person.asked))
        if (request.kind == Dialogs::Kind::Question)
            asked << request.text;
    QCOMPARE(asked, question.isEmpty() ? QStringList() : QStringList{question});
    QFile file(path(QStringLiteral("doc.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() != original);
}

void CommandsTest::lostPartsStayOutOfTheUndoHistory_data()
{
    QTest::addColumn<QString>("typed"); // before the save
    QTest::addRow("nothing typed: nothing to undo") << "";
    QTest::addRow("typed: undo takes the typing back") << "x";
}

// A file whose hidden text a save loses, opened and stored over after the
// question; then Ctrl+Z. The file no longer holds the hidden text, so no undo
// makes the next save ask again or marks the saved document changed.
void CommandsTest::lostPartsStayOutOfTheUndoHistory()
{
    QFETCH(QString, typed);
    writeFile(QStringLiteral("doc.rtf"), "{\\rtf1\\ansi a{\\v b}}");
    m_program->person.script << QStringLiteral("file:$doc.rtf");
    run(Qt::Key_F3);
    // After opening, the insertion point is at the start; moved to the end, the typed x follows
    // "ab" and gives "abx".
    m_text->moveCursor(QTextCursor::End);
    type(typed);
    m_program->person.script << QStringLiteral("yes");
    run(Qt::Key_F5);
    QCOMPARE(m_program->person.script, QStringList());
    // The letter b stays in the text; what the save loses is that it was hidden.
    QCOMPARE(storedText(path(QStringLiteral("doc.rtf"))), QStringLiteral("ab") + typed);
    QVERIFY(!Module1::state().Modified);

    // Connected only after the save, so it counts nothing but changes caused by the undo.
    QSignalSpy changes(m_text.get(), &RichTextBox1::Change);
    QTest::keyClick(m_text.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_text->Text(), QStringLiteral("ab"));
    // With nothing typed, Ctrl+Z must find no step at all, not even a silent one for the lost
    // hidden format. With x typed there is exactly one change, which removes the x.
    QCOMPARE(changes.count(), typed.isEmpty() ? 0 : 1);
    // Taking the x back departs from the saved "abx", so the document counts as modified. With
    // nothing typed it still equals the file.
    QCOMPARE(Module1::state().Modified, !typed.isEmpty());
    m_program->person.asked.clear();
    run(Qt::Key_F5);
    QCOMPARE(m_program->person.asked.size(), 0);
    QCOMPARE(m_program->person.unexpected, 0);
    QCOMPARE(storedText(path(QStringLiteral("doc.rtf"))), QStringLiteral("ab"));
}

void CommandsTest::newDocumentCarriesNothingOfTheOld_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("gone"); // what the old file holds and the new one must not
    // Header and page size belong to the document as a whole, so emptying the body alone would not
    // remove them.
    QTest::addRow("an empty body with a header and a page size")
        << QByteArray("{\\rtf1{\\header \\pard Old header\\par}\\paperw5000 }")
        << QStringList{"Old header", "\\paperw5000"};
    // Text typed at the insertion point takes on the format of the character before it, so the
    // raised note mark could carry over into the new document.
    QTest::addRow("the insertion point after a note's mark")
        << QByteArray("{\\rtf1\\ansi Text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Poznamka}}")
        << QStringList{"\\footnote", "\\chftn", "Poznamka", "\\super"};
    QTest::addRow("the insertion point in a link") << QByteArray(
        "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"http://nivra.cz/\"}{\\fldrslt odkaz}}}")
                                                   << QStringList{"HYPERLINK", "\\field", "nivra.cz"};
    QTest::addRow("the insertion point after a bookmark")
        << QByteArray("{\\rtf1\\ansi a{\\*\\bkmkstart k}b{\\*\\bkmkend k}}") << QStringList{"bkmk"};
    // \cf1 picks the first colour of the table and \fs72 is 36 points, as RTF counts sizes in half
    // points.
    QTest::addRow("the insertion point in a file's colour and size")
        << QByteArray("{\\rtf1\\ansi{\\colortbl;\\red1\\green2\\blue3;}\\cf1\\fs72 velke}")
        << QStringList{"\\red1\\green2\\blue3", "\\fs72"};
}

// F2, Ne, with a file open and the insertion point at its end: the new
// document, typed into and saved under a new name, holds only what was typed.
void CommandsTest::newDocumentCarriesNothingOfTheOld()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, gone);
    writeFile(QStringLiteral("old.rtf"), rtf);
    m_program->person.script << QStringLiteral("file:$old.rtf");
    run(Qt::Key_F3);
    QCOMPARE(Module1::state().DocTitle, QStringLiteral("old.rtf"));
    // Moves to the very end, where the last character's format is the one that further typing
    // would continue.
    QTest::keyClick(m_text.get(), Qt::Key_End, Qt::ControlModifier);
    m_program->person.script << QStringLiteral("no");
    run(Qt::Key_F2);
    type(QStringLiteral("novy"));
    m_program->person.script << QStringLiteral("file:$new.rtf");
    run(Qt::Key_F4);
    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(storedText(path(QStringLiteral("new.rtf"))), QStringLiteral("novy"));
    // The raw bytes are searched because storedText() gives only the text and would hide a
    // leftover format, header or note.
    const QByteArray saved = TestFiles::readAll(path(QStringLiteral("new.rtf")));
    for (const QString &part : std::as_const(gone))
        QVERIFY2(!saved.contains(part.toLatin1()), qPrintable(part + QStringLiteral(" in ") + saved));
}

void CommandsTest::failedSaveNamesFileAndReasonInCzech()
{
    type(QStringLiteral("text"));
    m_program->person.script << QStringLiteral("file:$bad") << QStringLiteral("ok");
    run(Qt::Key_F5);
    QCOMPARE(m_program->person.asked.size(), 2);
    // Request 0 is the save dialog that supplied the path; request 1 is the error box.
    const Dialogs::Request &error = m_program->person.asked.at(1);
    QCOMPARE(int(error.kind), int(Dialogs::Kind::Error));
    QCOMPARE(error.title, QStringLiteral("Nivra!"));
    QVERIFY2(error.text.contains(FreshProgram::unwritable()), qPrintable(error.text));
    QVERIFY2(error.text.contains(QStringLiteral("nepodařilo uložit")), qPrintable(error.text));
    // The reason must name the missing folder, the real cause, and not just say that writing
    // failed.
    QVERIFY2(error.text.contains(QStringLiteral("Složka „/proc/nivra-nonexistent“ neexistuje.")),
             qPrintable(error.text));
}

void CommandsTest::errorBoxNamesTheFileOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");
    QTest::addRow("F5, the disk fills up") << int(Qt::Key_F5) << "old.rtf"
                                           << "Zápis do souboru selhal: Na disku není místo.";
    // The name has 304 characters with its ending, more than the 255 bytes that common Linux file
    // systems allow for one name.
    QTest::addRow("F4, a name longer than the folder takes")
        << int(Qt::Key_F4) << QString(300, u'n') + QStringLiteral(".rtf")
        << "Jméno souboru je příliš dlouhé.";
    QTest::addRow("F3, larger than 2 GB") << int(Qt::Key_F3) << "huge.rtf"
                                          << "Soubor je větší než 2 GB; tak velký dokument Nivra neotevře.";
    QTest::addRow("F3, not RTF") << int(Qt::Key_F3) << "plain.txt"
                                 << "Soubor není dokument RTF.";
    QTest::addRow("F3, missing") << int(Qt::Key_F3) << "missing.rtf"
                                 << "Soubor neexistuje.";
}

void CommandsTest::errorBoxNamesTheFileOnce()
{
    QFETCH(int, key);
    QFETCH(QString, file);
    QFETCH(QString, reason);
    startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    writeFile(QStringLiteral("plain.txt"), "just words, no markup\n");
    // An RTF file of 3 GB that is all hole, costing no disk.
    writeFile(QStringLiteral("huge.rtf"), "{\\rtf1\\ansi ");
    // The cast comes before the shift because 3 << 30 is 3 221 225 472, too large for a 32-bit
    // int. Files over 2 GB are to be refused, so this one is clearly past the limit.
    QVERIFY(QFile::resize(path(QStringLiteral("huge.rtf")), qint64(3) << 30));
    if (key == Qt::Key_F5) {
        // Set only after startSavedAs() has stored old.rtf, since the limit would make that save
        // fail too. cleanup() lifts it.
        SafeFile::setRoomForTesting(40); // the disk is full after 40 bytes
        type(QStringLiteral("xy"));
    } else {
        m_program->person.script << QStringLiteral("file:$") + file;
    }
    m_program->person.script << QStringLiteral("ok");
    run(key);
    QCOMPARE(m_program->person.script, QStringList());
    const QString text = m_program->person.asked.last().text;
    QCOMPARE(int(m_program->person.asked.last().kind), int(Dialogs::Kind::Error));
    // Both the message and the reason could carry the path; exactly one occurrence shows that they
    // do not repeat each other.
    QCOMPARE(text.count(path(file)), 1);
    QVERIFY2(text.contains(reason), qPrintable(text));
}

void CommandsTest::failedSaveKeepsOldFileAndProgramRunning_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>(
        "failure"); // "unwritable": a folder nobody can write; "partway": the disk fills up
    QTest::addColumn<QStringList>("replies");
    // Two kinds of failure times four commands give eight rows. The document is already named, so
    // F5 needs only the "ok" for the error box and the others first a "yes" to their question.
    for (const char *failure : {"unwritable", "partway"}) {
        const QString f = QString::fromLatin1(failure);
        QTest::addRow("F5, %s", failure) << int(Qt::Key_F5) << f << QStringList{"ok"};
        QTest::addRow("F2 Yes, %s", failure) << int(Qt::Key_F2) << f << QStringList{"yes", "ok"};
        QTest::addRow("F3 Yes, %s", failure) << int(Qt::Key_F3) << f << QStringList{"yes", "ok"};
        QTest::addRow("F8 Yes, %s", failure) << int(Qt::Key_F8) << f << QStringList{"yes", "ok"};
    }
}

void CommandsTest::failedSaveKeepsOldFileAndProgramRunning()
{
    QFETCH(int, key);
    QFETCH(QString, failure);
    QFETCH(QStringList, replies);
    startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    const QByteArray oldBytes = [&] {
        QFile file(path(QStringLiteral("old.rtf")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // If the file could not be read, the lambda returned an empty array, and comparing two empty
    // arrays later would prove nothing.
    QVERIFY(!oldBytes.isEmpty());
    type(QStringLiteral("xy"));
    if (failure == QLatin1String("unwritable")) {
        // Here the save aims at another path and old.rtf is a bystander. In the other branch
        // old.rtf is itself the target, so its old content has to survive a write that breaks off.
        Module1::state().DocPath = FreshProgram::unwritable();
        Module1::state().DocTitle = QStringLiteral("x.rtf");
    } else {
        makeCommands(storeFailingPartWay);
    }
    // Copied before the command runs, so the error text is compared with the path the save was
    // aimed at.
    const QString target = Module1::state().DocPath;

    m_program->person.script = replies;
    run(key);
    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(m_program->person.unexpected, 0);
    // The error box names the file.
    QVERIFY(!m_program->person.asked.isEmpty());
    QCOMPARE(int(m_program->person.asked.last().kind), int(Dialogs::Kind::Error));
    QVERIFY2(m_program->person.asked.last().text.contains(target),
             qPrintable(m_program->person.asked.last().text));
    // The old file is as it was, the document and the program are still there.
    QFile file(path(QStringLiteral("old.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), oldBytes);
    // The failed save must leave no other visible file beside old.rtf, such as a partial copy. A
    // set.ini here would also show that F8 had gone on to end the program.
    QCOMPARE(QDir(m_program->dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("old.rtf")});
    QVERIFY(!ProgramEnd::hasEnded());
    QVERIFY(m_text->isVisible());
    QCOMPARE(m_text->Text(), QStringLiteral("abcxy"));
    QCOMPARE(Module1::state().Modified, true);
    QCOMPARE(m_status, StatusText::upraveno());
}

void CommandsTest::f8EndsOrGoesOnAsAnswered_data()
{
    // The rows come from a shared helper. They have to fill the columns modify, replies, ends and
    // stored, which the test fetches by name.
    QuitAnswers::addRows();
}

void CommandsTest::f8EndsOrGoesOnAsAnswered()
{
    QFETCH(bool, modify);
    QFETCH(QStringList, replies);
    QFETCH(bool, ends);
    QFETCH(QString, stored);

    if (modify)
        type(QStringLiteral("typed"));
    const QString statusBefore = m_status;
    // Changed in memory only, so finding 20 again later shows that quitting wrote the settings.
    Module1::state().TextSize = 20; // a setting changed since start-up
    const QString ini = path(QStringLiteral("set.ini"));
    // Checked beforehand, because the later check reads the existence of this file as a sign that
    // the program ended.
    QVERIFY(!QFile::exists(ini));

    m_program->person.script = replies;
    run(Qt::Key_F8);
    QCOMPARE(m_program->person.unexpected, 0);
    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(ProgramEnd::hasEnded(), ends);
    QCOMPARE(m_program->end.loopStops, ends ? 1 : 0);
    // The window is hidden exactly when the program ends; a refused or failed quit must leave it
    // on screen.
    QCOMPARE(m_text->isVisible(), !ends);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), stored);
    QCOMPARE(QFile::exists(ini), ends);
    if (ends) {
        // Wipes the state first, so the 20 read back can come only from the file.
        Module1::state() = EditorState{};
        Module1::Nacti_Nastaveni();
        QCOMPARE(Module1::state().TextSize, 20.0f);
    } else {
        // A document stays open here only when it was modified and the question or the save did
        // not go through, so the typed text and its status must be as before.
        QCOMPARE(Module1::state().Modified, true);
        QCOMPARE(m_status, statusBefore);
        QCOMPARE(m_text->Text(), QStringLiteral("typed"));
    }
}

void CommandsTest::f8ClosesAnOpenModalWindow()
{
    // A modal window of the main window, as the menu window is, that runs quit.
    QDialog menu(m_text.get());
    bool endedSeenAfterwards = false;
    // A timer of zero fires only once an event loop runs, which is the dialog's own loop started
    // by the next line. The quit thus happens inside the open modal window.
    QTimer::singleShot(0, &menu, [this] { m_commands->Ukoncit(); });
    // Returns only after the dialog is closed, so getting past this line is already part of the
    // check.
    menu.exec();
    endedSeenAfterwards = ProgramEnd::hasEnded();
    QVERIFY(endedSeenAfterwards);
    QVERIFY(!menu.isVisible());
    QVERIFY(!m_text->isVisible());
    QVERIFY(QFile::exists(path(QStringLiteral("set.ini"))));
}

void CommandsTest::f8EndsTheRunningEventLoop()
{
    // The real stopper: the application's event loop returns.
    ProgramEnd::setLoopStopper({});
    QDialog menu(m_text.get());
    bool nestedReturned = false;
    // The outer timer fires in the application's loop. The inner one is queued before menu.exec()
    // and so fires in the nested loop, and the quit has to unwind both.
    QTimer::singleShot(0, &menu, [&] {
        QTimer::singleShot(0, &menu, [this] { m_commands->Ukoncit(); });
        menu.exec();
        nestedReturned = true;
    });
    // Should quit not work, the loop is ended with another code after a while.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    // A normal quit returns 0; the code 99 comes only from the fallback timer after ten seconds
    // and fails the comparison.
    const int code = QCoreApplication::exec();
    QCOMPARE(code, 0);
    // The nested loop has to return as well, or the code after menu.exec() would never run.
    QVERIFY(nestedReturned);
    QVERIFY(ProgramEnd::hasEnded());
    QVERIFY(!m_text->isVisible());
}

void CommandsTest::unusualTargetsAreRefusedWithTheirReason_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("target"); // "read-only", "fifo" or "null link"
    QTest::addColumn<QString>("reason");
    QTest::addRow("F5 over a file without owner write")
        << int(Qt::Key_F5) << "read-only" << QStringLiteral("soubor je jen pro čtení");
    QTest::addRow("F4 onto a FIFO") << int(Qt::Key_F4) << "fifo"
                                    << QStringLiteral("Není to obyčejný soubor.");
    QTest::addRow("F4 onto a link to /dev/null")
        << int(Qt::Key_F4) << "null link" << QStringLiteral("Není to obyčejný soubor.");
    QTest::addRow("F3 of a FIFO") << int(Qt::Key_F3) << "fifo" << QStringLiteral("Není to obyčejný soubor.");
}

// The error box says why, nothing on disk changes, and the document stays as it was.
void CommandsTest::unusualTargetsAreRefusedWithTheirReason()
{
    QFETCH(int, key);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    // Read before permissions change or anything is typed. The final comparison uses these bytes
    // whether old.rtf is the target or merely lies beside it.
    const QByteArray oldBytes = [&] {
        QFile file(path(QStringLiteral("old.rtf")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QString name = QStringLiteral("old.rtf");
    if (target == QLatin1String("read-only")) {
        // Leaves no write permission for anyone. Replacing a file by renaming another over it
        // needs only a writable folder, so the refusal cannot be left to the file system.
        QVERIFY(QFile::setPermissions(path(name), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    } else if (target == QLatin1String("fifo")) {
        name = QStringLiteral("fifo.rtf");
        // Opening a FIFO normally waits for a partner at the other end, so the command has to
        // recognise it before opening or the program would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path(name)).constData(), 0644), 0);
    } else {
        name = QStringLiteral("null.rtf");
        // Data written to this device vanishes without an error, so a save through the link would
        // look successful while the document was lost.
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path(name)));
    }
    type(QStringLiteral("xy"));
    // The replies build up in the order of the dialogs: "no", file and "ok" for F3; file, "yes"
    // and "ok" for F4; just "ok" for F5.
    if (key == Qt::Key_F3)
        m_program->person.script << QStringLiteral("no"); // not saved first
    if (key != Qt::Key_F5)
        m_program->person.script << QStringLiteral("file:$") + name;
    if (key == Qt::Key_F4)
        m_program->person.script << QStringLiteral("yes"); // replace the existing name
    m_program->person.script << QStringLiteral("ok");

    run(key);

    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(int(m_program->person.asked.last().kind), int(Dialogs::Kind::Error));
    QVERIFY2(m_program->person.asked.last().text.contains(reason),
             qPrintable(m_program->person.asked.last().text));
    QCOMPARE(m_text->Text(), QStringLiteral("abcxy"));
    QVERIFY(Module1::state().Modified);
    QCOMPARE(storedText(path(QStringLiteral("old.rtf"))), QStringLiteral("abc"));
    QFile old(path(QStringLiteral("old.rtf")));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), oldBytes);
    // The FIFO must still be there as a FIFO; a save that renamed a new file over it would have
    // turned it into a regular one.
    if (target == QLatin1String("fifo"))
        QVERIFY(QFileInfo(path(name)).isFile() == false && QFileInfo::exists(path(name)));
    if (target == QLatin1String("null link"))
        QVERIFY(QFileInfo(QStringLiteral("/dev/null")).exists()
                && !QFileInfo(QStringLiteral("/dev/null")).isFile());
}

// A folder that takes no temporary file: the file is written in place, the
// disk fills up, and the old content is put back; the error box says so.
void CommandsTest::failedWriteInPlaceSaysTheFileWasRestored()
{
    startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    QFile file(path(QStringLiteral("old.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    // The same QFile is opened again after the save, and opening one that is still open fails.
    file.close();
    makeCommands(storeFailingPartWay);
    type(QStringLiteral("xy"));
    m_program->person.script << QStringLiteral("ok");
    // Switched on only around this one save, so the preparation above stores in the ordinary way.
    // It is switched off before the checks, since a failing check leaves the function at once.
    SafeFile::setWriteInPlaceForTesting(true);
    run(Qt::Key_F5);
    SafeFile::setWriteInPlaceForTesting(false);

    QCOMPARE(m_program->person.script, QStringList());
    const QString text = m_program->person.asked.last().text;
    QVERIFY2(text.contains(u"Původní obsah souboru byl obnoven."), qPrintable(text));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Byte for byte the old file, although the write had already begun in that very file: the
    // restored content is complete, not merely readable.
    QCOMPARE(file.readAll(), old);
    QVERIFY(Module1::state().Modified);
}

void CommandsTest::f5AsksBeforeOverwritingAFileChangedElsewhere_data()
{
    QTest::addColumn<QString>("change"); // what another program did to old.rtf
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("fileText"); // old.rtf afterwards
    QTest::addColumn<bool>("modified");
    QTest::addRow("unchanged: stored without a question")
        << "none" << QStringList{} << false << "abcxy" << false;
    QTest::addRow("rewritten, Ano: stored") << "rewrite" << QStringList{"yes"} << true << "abcxy" << false;
    QTest::addRow("rewritten, Ne: the other program's text stays")
        << "rewrite" << QStringList{"no"} << true << "theirs" << true;
    // The content is the same, yet the question comes, so a changed modification time alone is
    // enough to ask. After "no" the file still holds abc.
    QTest::addRow("only its time changed, Ne") << "touch" << QStringList{"no"} << true << "abc" << true;
    // With no file left there is nothing of another program to overwrite, so the save creates it
    // anew without asking.
    QTest::addRow("vanished: simply written") << "delete" << QStringList{} << false << "abcxy" << false;
}

void CommandsTest::f5AsksBeforeOverwritingAFileChangedElsewhere()
{
    QFETCH(QString, change);
    QFETCH(QStringList, replies);
    QFETCH(bool, asked);
    QFETCH(QString, fileText);
    QFETCH(bool, modified);
    startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    const QString file = path(QStringLiteral("old.rtf"));
    if (change == QLatin1String("rewrite")) {
        writeFile(QStringLiteral("old.rtf"), "{\\rtf1\\ansi theirs}");
    } else if (change == QLatin1String("touch")) {
        QFile touched(file);
        // ReadWrite keeps the content, where WriteOnly would empty the file. The time can be set
        // only while the file is open. Thirty seconds back is a clear difference even where file
        // times are coarse.
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-30),
                                    QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(file));
    }
    type(QStringLiteral("xy"));
    const QString statusBefore = m_status;
    m_program->person.script = replies;

    run(Qt::Key_F5);

    QCOMPARE(m_program->person.script, QStringList());
    // Exactly one question when the file was changed, and no second dialog after the answer.
    QCOMPARE(m_program->person.asked.size(), asked ? 1 : 0);
    if (asked) {
        const Dialogs::Request &question = m_program->person.asked.first();
        QCOMPARE(int(question.kind), int(Dialogs::Kind::Question));
        QCOMPARE(int(question.buttons), int(Dialogs::Buttons::YesNo));
        QCOMPARE(question.title, QStringLiteral("Nivra!"));
        QCOMPARE(question.text, QStringLiteral("Soubor „old.rtf“ mezitím změnil jiný program. Přepsat ho?"));
    }
    QCOMPARE(storedText(file), fileText);
    QCOMPARE(Module1::state().Modified, modified);
    if (modified)
        QCOMPARE(m_status, statusBefore);
    // Once stored, the next F5 asks nothing.
    if (!modified) {
        // The program's own save changes the file's time too, so the remembered time must be
        // renewed after storing. Otherwise this F5 would take the previous one for another
        // program's change. The request count is not cleared and must not grow.
        type(QStringLiteral("z"));
        run(Qt::Key_F5);
        QCOMPARE(m_program->person.asked.size(), asked ? 1 : 0);
        QCOMPARE(storedText(file), QStringLiteral("abcxyz"));
    }
}

// F4 onto a disk that fills up fails; the next F5 stores the file that was
// open, not the one the failed save as chose.
void CommandsTest::failedSaveAsLeavesLaterSavesOnTheOpenFile()
{
    startSavedAs(QStringLiteral("a.rtf"), QStringLiteral("one"));
    type(QStringLiteral(" two"));
    // Set after a.rtf was stored, so it hits only the save as to b.rtf.
    SafeFile::setRoomForTesting(40);
    m_program->person.script << QStringLiteral("file:$b.rtf") << QStringLiteral("ok");
    run(Qt::Key_F4);
    // There must be room again before the F5 below, which is expected to succeed.
    SafeFile::setRoomForTesting(-1);
    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(int(m_program->person.asked.last().kind), int(Dialogs::Kind::Error));
    // The new name may be taken over only after the store has succeeded; here it failed, so path
    // and title still point to a.rtf.
    QCOMPARE(Module1::state().DocPath, path(QStringLiteral("a.rtf")));
    QCOMPARE(Module1::state().DocTitle, QStringLiteral("a.rtf"));
    QVERIFY(Module1::state().Modified);

    m_program->person.asked.clear();
    run(Qt::Key_F5);
    QVERIFY(m_program->person.asked.isEmpty());
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("one two"));
    // The failed save as leaves no partial b.rtf behind, and the later F5 did not create one.
    QCOMPARE(storedText(path(QStringLiteral("b.rtf"))), QStringLiteral("<no file>"));
    QCOMPARE(m_status, StatusText::ulozenoJako(QStringLiteral("a.rtf")));
}

void CommandsTest::newDocumentOfF2HasNothingToSave_data()
{
    QTest::addColumn<QString>("answer"); // to the question of F2
    QTest::addRow("F2 Ne") << "no";
    QTest::addRow("F2 Ano") << "yes";
}

// The empty document that F2 leaves is unchanged: F3 opens without asking
// to save it, and F8 quits without a question.
void CommandsTest::newDocumentOfF2HasNothingToSave()
{
    QFETCH(QString, answer);
    startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    type(QStringLiteral("xy"));
    m_program->person.script << answer;
    run(Qt::Key_F2);
    QCOMPARE(m_text->Text(), QString());
    QCOMPARE(m_program->person.script, QStringList());

    m_program->person.asked.clear();
    m_program->person.script << QStringLiteral("file:$old.rtf");
    run(Qt::Key_F3);
    // The single request is the open dialog itself; a question about saving would have come before
    // it.
    QCOMPARE(m_program->person.asked.size(), 1);
    QCOMPARE(int(m_program->person.asked.first().kind), int(Dialogs::Kind::OpenFile));
    // The file shows what the first F2 did with the typed xy: "yes" stored abcxy, "no" left abc.
    QCOMPARE(m_text->Text(),
             answer == QLatin1String("yes") ? QStringLiteral("abcxy") : QStringLiteral("abc"));

    // F2 asks also about the file just opened and unchanged, so an answer is needed again. With
    // "yes" it is stored under its own name without a dialog.
    m_program->person.script << answer;
    run(Qt::Key_F2);
    m_program->person.asked.clear();
    run(Qt::Key_F8);
    // An empty list means F8 saw an unmodified document and went straight on to end the program.
    QVERIFY(m_program->person.asked.isEmpty());
    QVERIFY(ProgramEnd::hasEnded());
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"

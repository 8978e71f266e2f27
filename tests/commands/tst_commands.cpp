#include "commands/document_commands.h"
#include "main_window/form1.h"
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/system/dialogs.h"
#include "platform/system/program_end.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"
#include "support/scripted_person.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// A folder nobody can create files in, not even root.
const QString kUnwritable = QStringLiteral("/proc/nivra-nonexistent/x.rtf");

// Passes what is written on to another device until a number of bytes is
// reached, then fails as a full disk does.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QIODevice *target, qint64 limit)
        : m_target(target)
        , m_limit(limit)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_written + length > m_limit) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 n = m_target->write(data, length);
        m_written += n;
        return n;
    }

private:
    QIODevice *m_target;
    qint64 m_limit;
    qint64 m_written = 0;
};

// Stores the document as the text area does, through a device that fails
// after the first bytes.
bool storeFailingPartWay(RichTextBox1 *text, const QString &path, QString *error)
{
    const QTextDocument *document = text->document();
    return RtfFile::saveWith(
        path,
        [document](QIODevice *device, QString *why) {
            FailingDevice failing(device, 40);
            RtfWriter writer;
            if (writer.write(&failing, document))
                return true;
            *why = writer.errorString();
            return false;
        },
        error);
}

} // namespace

// The document commands as the user reaches them, through the main window's
// keys, with a scripted person answering the questions and the file dialogs.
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
    void failedSaveNamesFileAndReasonInCzech();
    void failedSaveKeepsOldFileAndProgramRunning_data();
    void failedSaveKeepsOldFileAndProgramRunning();
    void f8EndsOrGoesOnAsAnswered_data();
    void closingWindowAsksAsQuitDoesButStoresNoSettings_data();
    void closingWindowAsksAsQuitDoesButStoresNoSettings();
    void f8EndsOrGoesOnAsAnswered();
    void endedProgramHandlesNoFurtherKeys();
    void f8ClosesAnOpenModalWindow();
    void f8EndsTheRunningEventLoop();
    void commandKeysIgnoreModifiers_data();
    void commandKeysIgnoreModifiers();
    void commandKeysGiveSelectionTheActiveSizeAfterwards_data();
    void commandKeysGiveSelectionTheActiveSizeAfterwards();

private:
    QString path(const QString &name) const;
    QString expand(const QString &text) const;
    void writeFile(const QString &name, const QByteArray &bytes) const;
    void type(const QString &text);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void startSavedAs(const QString &name, const QString &text);
    QString storedText(const QString &file) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<ProgramEndWatch> m_end;
    std::unique_ptr<ScriptedPerson> m_person;
};

QString CommandsTest::path(const QString &name) const
{
    return m_dir->filePath(name);
}

// "$name" in a test row stands for a file in the test's folder, "$bad" for a
// place nobody can write to.
QString CommandsTest::expand(const QString &text) const
{
    if (text == QLatin1String("$bad"))
        return kUnwritable;
    if (text.startsWith(u'$'))
        return path(text.mid(1));
    return text;
}

void CommandsTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void CommandsTest::type(const QString &text)
{
    QTest::keyClicks(m_form->richTextBox1(), text);
}

void CommandsTest::press(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_form->richTextBox1(), Qt::Key(key), modifiers);
}

// The document holds text and has just been saved under name.
void CommandsTest::startSavedAs(const QString &name, const QString &text)
{
    type(text);
    m_person->script << QStringLiteral("file:$") + name;
    press(Qt::Key_F4);
    QCOMPARE(Module1::state().DocTitle, name);
    QCOMPARE(Module1::state().Modified, false);
    m_person->asked.clear();
}

// The text of an RTF file, read back into a fresh document.
QString CommandsTest::storedText(const QString &file) const
{
    if (!QFile::exists(file))
        return QStringLiteral("<no file>");
    QTextDocument document;
    QString error;
    if (!RtfFile::load(file, &document, &error))
        return QStringLiteral("<unreadable>");
    return document.toPlainText();
}

void CommandsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Module1::state() = EditorState{};
    Module1::setProgramFolder(m_dir->path());
    m_end = std::make_unique<ProgramEndWatch>();
    m_person = std::make_unique<ScriptedPerson>([this](const QString &name) { return expand(name); });
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void CommandsTest::cleanup()
{
    m_form.reset();
    Module1::setDocumentStore({});
    m_person.reset();
    m_end.reset();
    m_dir.reset();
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

    const QString upraveno = QStringLiteral("$modified");
    const QStringList none;
    auto r = [](std::initializer_list<const char *> list) {
        QStringList l;
        for (const char *s : list)
            l << QString::fromLatin1(s);
        return l;
    };
    const int F2 = Qt::Key_F2, F3 = Qt::Key_F3, F4 = Qt::Key_F4, F5 = Qt::Key_F5;

    // Save and save as.
    QTest::addRow("F5 without a name: the dialog's file")
        << "new+text" << F5 << r({"file:$a.rtf"}) << "$a.rtf" << false << "$saved:a.rtf"
        << "xy"
        << "<no file>";
    QTest::addRow("F5 without a name, dialog cancelled: nothing changes")
        << "new+text" << F5 << r({"cancel"}) << "" << true << upraveno << "xy"
        << "<no file>";
    QTest::addRow("F5 without a name, storing fails: the chosen name stays, error shown")
        << "new+text" << F5 << r({"file:$bad", "ok"}) << "$bad" << true << upraveno << "xy"
        << "<no file>";
    QTest::addRow("F5 with a name: stored without a dialog")
        << "saved+text" << F5 << none << "$old.rtf" << false << "$saved:old.rtf"
        << "abcxy"
        << "abcxy";
    QTest::addRow("F4 with a name: the dialog's new file, the old one untouched")
        << "saved+text" << F4 << r({"file:$b.rtf"}) << "$b.rtf" << false << "$saved:b.rtf"
        << "abcxy"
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
    QTest::addRow("F3 modified, Yes: saved, then opened")
        << "saved+text" << F3 << r({"yes", "file:$other.rtf"}) << "$other.rtf" << false << "$opened:other.rtf"
        << "other"
        << "abcxy";
    QTest::addRow("F3 modified, Cancel: nothing changes")
        << "saved+text" << F3 << r({"cancel"}) << "$old.rtf" << true << upraveno << "abcxy"
        << "abc";
    QTest::addRow("F3 modified unnamed, Yes, save dialog cancelled: no open dialog, nothing changes")
        << "new+text" << F3 << r({"yes", "cancel"}) << "" << true << upraveno << "xy"
        << "<no file>";
    QTest::addRow("F3 modified, Yes, save fails: no open dialog, error shown")
        << "saved+text" << F3 << r({"yes", "file:$bad", "ok"}) << "$bad" << true << upraveno << "abcxy"
        << "abc";

    // New.
    QTest::addRow("F2 No with text: empty, unnamed, modified")
        << "saved+text" << F2 << r({"no"}) << "" << true << StatusText::novyPredchoziNeulozen() << ""
        << "abc";
    QTest::addRow("F2 No on an empty unchanged document: not modified")
        << "new" << F2 << r({"no"}) << "" << false << StatusText::novyPredchoziNeulozen() << ""
        << "<no file>";
    QTest::addRow("F2 Yes with a saved document: stored, then empty")
        << "saved+text" << F2 << r({"yes"}) << "" << true << StatusText::novyPredchoziUlozen() << ""
        << "abcxy";
    QTest::addRow("F2 Yes on an empty unnamed document: stored empty, not modified")
        << "new" << F2 << r({"yes", "file:$a.rtf"}) << "" << false << StatusText::novyPredchoziUlozen() << ""
        << "<no file>";
    QTest::addRow("F2 Yes, save dialog cancelled: the document stays")
        << "new+text" << F2 << r({"yes", "cancel"}) << "" << true << upraveno << "xy"
        << "<no file>";
    QTest::addRow("F2 Yes, storing fails: the document stays, error shown")
        << "saved+text" << F2 << r({"yes", "file:$bad", "ok"}) << "$bad" << true << upraveno << "abcxy"
        << "abc";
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
        RichTextBox1 other;
        other.setText(QStringLiteral("other"));
        QVERIFY(other.SaveFile(path(QStringLiteral("other.rtf"))));
    }
    writeFile(QStringLiteral("plain.txt"), "just words, no markup\n");

    if (start.startsWith(QLatin1String("saved")))
        startSavedAs(QStringLiteral("old.rtf"), QStringLiteral("abc"));
    if (start.endsWith(QLatin1String("+text")))
        type(QStringLiteral("xy"));
    // A failing save needs a name nobody can write to, set by an earlier save as.
    if (replies.contains(QStringLiteral("file:$bad")) && start.startsWith(QLatin1String("saved"))
        && key != Qt::Key_F4) {
        Module1::state().DocPath = kUnwritable;
        Module1::state().DocTitle = QStringLiteral("x.rtf");
        replies.removeAll(QStringLiteral("file:$bad"));
    }
    const bool errorExpected = replies.contains(QStringLiteral("ok"));

    m_person->script = replies;
    press(key);

    const EditorState &s = Module1::state();
    QCOMPARE(m_person->unexpected, 0);
    QCOMPARE(m_person->script, QStringList()); // every reply was asked for
    QCOMPARE(s.DocPath, expand(docPath));
    QCOMPARE(s.DocTitle, docPath.isEmpty() ? QString() : QFileInfo(expand(docPath)).fileName());
    QCOMPARE(s.Modified, modified);
    QString expectedStatus = status;
    if (status == QLatin1String("$modified"))
        expectedStatus = StatusText::upraveno();
    else if (status.startsWith(QLatin1String("$saved:")))
        expectedStatus = StatusText::ulozenoJako(status.mid(7));
    else if (status.startsWith(QLatin1String("$opened:")))
        expectedStatus = StatusText::otevreno(status.mid(8));
    QCOMPARE(m_form->label1()->text(), expectedStatus);
    QCOMPARE(m_form->richTextBox1()->Text(), text);
    QCOMPARE(storedText(path(QStringLiteral("old.rtf"))), oldFile);
    const bool errorShown =
        std::any_of(m_person->asked.cbegin(), m_person->asked.cend(),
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
    type(QStringLiteral("x"));
    m_person->script << QStringLiteral("cancel");
    press(key);
    QCOMPARE(m_person->asked.size(), 1);
    const Dialogs::Request &asked = m_person->asked.first();
    QCOMPARE(int(asked.kind), int(Dialogs::Kind::Question));
    QCOMPARE(int(asked.buttons), int(Dialogs::Buttons::YesNoCancel));
    QCOMPARE(asked.text, text);
    QCOMPARE(asked.title, title);
    QCOMPARE(Module1::lastAnswer(), int(Dialogs::Cancel));
}

void CommandsTest::secondF5StoresWithoutDialog()
{
    type(QStringLiteral("one"));
    m_person->script << QStringLiteral("file:$a.rtf");
    press(Qt::Key_F5);
    QCOMPARE(m_form->label1()->text(), QStringLiteral("U l o ž e n o   j a k o : a.rtf "));
    type(QStringLiteral(" two"));
    press(Qt::Key_F5);
    QCOMPARE(m_person->asked.size(), 1);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("one two"));
    QCOMPARE(Module1::state().Modified, false);
}

void CommandsTest::f4MovesLaterSavesToTheNewName()
{
    startSavedAs(QStringLiteral("a.rtf"), QStringLiteral("one"));
    m_person->script << QStringLiteral("file:$b.rtf");
    press(Qt::Key_F4);
    QCOMPARE(m_person->asked.size(), 1);
    // The dialog starts with the last file name.
    QCOMPARE(m_person->asked.first().startName, path(QStringLiteral("a.rtf")));
    type(QStringLiteral(" two"));
    press(Qt::Key_F5);
    QCOMPARE(storedText(path(QStringLiteral("b.rtf"))), QStringLiteral("one two"));
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("one"));
}

void CommandsTest::failedOpenKeepsNameForLaterSave()
{
    startSavedAs(QStringLiteral("a.rtf"), QStringLiteral("one"));
    writeFile(QStringLiteral("broken.rtf"), "this is not rich text");
    m_person->script << QStringLiteral("file:$broken.rtf") << QStringLiteral("ok");
    press(Qt::Key_F3);
    type(QStringLiteral(" two"));
    press(Qt::Key_F5);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("one two"));
    QCOMPARE(QFile(path(QStringLiteral("broken.rtf"))).size(), qint64(21));
}

void CommandsTest::failedSaveNamesFileAndReasonInCzech()
{
    type(QStringLiteral("text"));
    m_person->script << QStringLiteral("file:$bad") << QStringLiteral("ok");
    press(Qt::Key_F5);
    QCOMPARE(m_person->asked.size(), 2);
    const Dialogs::Request &error = m_person->asked.at(1);
    QCOMPARE(int(error.kind), int(Dialogs::Kind::Error));
    QCOMPARE(error.title, QStringLiteral("Nivra!"));
    QVERIFY2(error.text.contains(kUnwritable), qPrintable(error.text));
    QVERIFY2(error.text.contains(QStringLiteral("nepodařilo uložit")), qPrintable(error.text));
    QVERIFY2(error.text.contains(QStringLiteral("Složka „/proc/nivra-nonexistent“ neexistuje.")),
             qPrintable(error.text));
}

void CommandsTest::failedSaveKeepsOldFileAndProgramRunning_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>(
        "failure"); // "unwritable": a folder nobody can write; "partway": the disk fills up
    QTest::addColumn<QStringList>("replies");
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
    QVERIFY(!oldBytes.isEmpty());
    type(QStringLiteral("xy"));
    if (failure == QLatin1String("unwritable")) {
        Module1::state().DocPath = kUnwritable;
        Module1::state().DocTitle = QStringLiteral("x.rtf");
    } else {
        Module1::setDocumentStore(storeFailingPartWay);
    }
    const QString target = Module1::state().DocPath;

    m_person->script = replies;
    press(key);
    QCOMPARE(m_person->script, QStringList());
    QCOMPARE(m_person->unexpected, 0);
    // The error box names the file.
    QVERIFY(!m_person->asked.isEmpty());
    QCOMPARE(int(m_person->asked.last().kind), int(Dialogs::Kind::Error));
    QVERIFY2(m_person->asked.last().text.contains(target), qPrintable(m_person->asked.last().text));
    // The old file is as it was, the document and the program are still there.
    QFile file(path(QStringLiteral("old.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), oldBytes);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("old.rtf")});
    QVERIFY(!ProgramEnd::hasEnded());
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("abcxy"));
    QCOMPARE(Module1::state().Modified, true);
    QCOMPARE(m_form->label1()->text(), StatusText::upraveno());
}

void CommandsTest::f8EndsOrGoesOnAsAnswered_data()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("stored"); // what a.rtf holds afterwards

    QTest::addRow("unchanged: ends without a question") << false << QStringList() << true << "<no file>";
    QTest::addRow("modified, No: ends, document not stored")
        << true << QStringList{"no"} << true << "<no file>";
    QTest::addRow("modified, Cancel: goes on") << true << QStringList{"cancel"} << false << "<no file>";
    QTest::addRow("modified, Yes: stored, then ends")
        << true << QStringList{"yes", "file:$a.rtf"} << true << "typed";
    QTest::addRow("modified, Yes, save dialog cancelled: goes on")
        << true << QStringList{"yes", "cancel"} << false << "<no file>";
    QTest::addRow("modified, Yes, storing fails: goes on, error shown")
        << true << QStringList{"yes", "file:$bad", "ok"} << false << "<no file>";
}

void CommandsTest::f8EndsOrGoesOnAsAnswered()
{
    QFETCH(bool, modify);
    QFETCH(QStringList, replies);
    QFETCH(bool, ends);
    QFETCH(QString, stored);

    if (modify)
        type(QStringLiteral("typed"));
    const QString statusBefore = m_form->label1()->text();
    Module1::state().TextSize = 20; // a setting changed since start-up
    const QString ini = path(QStringLiteral("set.ini"));
    QVERIFY(!QFile::exists(ini));

    m_person->script = replies;
    press(Qt::Key_F8);
    QCOMPARE(m_person->unexpected, 0);
    QCOMPARE(m_person->script, QStringList());
    QCOMPARE(ProgramEnd::hasEnded(), ends);
    QCOMPARE(m_end->loopStops, ends ? 1 : 0);
    QCOMPARE(m_form->isVisible(), !ends);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), stored);
    QCOMPARE(QFile::exists(ini), ends);
    if (ends) {
        Module1::state() = EditorState{};
        Module1::Nacti_Nastaveni();
        QCOMPARE(Module1::state().TextSize, 20.0f);
    } else {
        QCOMPARE(Module1::state().Modified, true);
        QCOMPARE(m_form->label1()->text(), statusBefore);
        QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("typed"));
    }
}

// Closing the main window through the window system (its close button,
// Alt+F4, logging out) asks the quit question too, so no text is lost, but it
// stores no settings.
void CommandsTest::closingWindowAsksAsQuitDoesButStoresNoSettings_data()
{
    f8EndsOrGoesOnAsAnswered_data();
}

void CommandsTest::closingWindowAsksAsQuitDoesButStoresNoSettings()
{
    QFETCH(bool, modify);
    QFETCH(QStringList, replies);
    QFETCH(bool, ends);
    QFETCH(QString, stored);

    if (modify)
        type(QStringLiteral("typed"));
    m_person->script = replies;
    QCOMPARE(m_form->close(), ends);
    QCOMPARE(m_person->unexpected, 0);
    QCOMPARE(m_person->script, QStringList());
    if (!replies.isEmpty())
        QCOMPARE(m_person->asked.first().text,
                 QStringLiteral("Chcete před ukončením programu dokument uložit?"));
    QCOMPARE(m_form->isVisible(), !ends);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), stored);
    QVERIFY(!QFile::exists(path(QStringLiteral("set.ini"))));
    QCOMPARE(m_end->loopStops, 0);
    if (!ends)
        QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("typed"));
}

void CommandsTest::endedProgramHandlesNoFurtherKeys()
{
    press(Qt::Key_F8);
    QVERIFY(ProgramEnd::hasEnded());
    // Keys still queued for the text area reach nothing of the program.
    type(QStringLiteral("late"));
    press(Qt::Key_F2);
    press(Qt::Key_F8);
    QCOMPARE(m_person->asked.size(), 0);
    QCOMPARE(m_form->richTextBox1()->Text(), QString());
    QCOMPARE(Module1::state().Modified, false);
    QCOMPARE(m_end->loopStops, 1);
}

void CommandsTest::f8ClosesAnOpenModalWindow()
{
    // A modal window of the main window, as the menu window is, that runs quit.
    QDialog menu(m_form.get());
    bool endedSeenAfterwards = false;
    QTimer::singleShot(0, &menu, [] { Module1::Ukoncit(); });
    menu.exec();
    endedSeenAfterwards = ProgramEnd::hasEnded();
    QVERIFY(endedSeenAfterwards);
    QVERIFY(!menu.isVisible());
    QVERIFY(!m_form->isVisible());
    QVERIFY(QFile::exists(path(QStringLiteral("set.ini"))));
}

void CommandsTest::f8EndsTheRunningEventLoop()
{
    // The real stopper: the application's event loop returns.
    ProgramEnd::setLoopStopper({});
    QDialog menu(m_form.get());
    bool nestedReturned = false;
    QTimer::singleShot(0, &menu, [&] {
        QTimer::singleShot(0, &menu, [] { Module1::Ukoncit(); });
        menu.exec();
        nestedReturned = true;
    });
    // Should quit not work, the loop is ended with another code after a while.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    const int code = QCoreApplication::exec();
    QCOMPARE(code, 0);
    QVERIFY(nestedReturned);
    QVERIFY(ProgramEnd::hasEnded());
    QVERIFY(!m_form->isVisible());
}

void CommandsTest::commandKeysIgnoreModifiers_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addRow("F5") << int(Qt::NoModifier);
    QTest::addRow("Shift+F5") << int(Qt::ShiftModifier);
    QTest::addRow("Ctrl+F5") << int(Qt::ControlModifier);
    QTest::addRow("Alt+Shift+F5") << int(Qt::AltModifier | Qt::ShiftModifier);
}

void CommandsTest::commandKeysIgnoreModifiers()
{
    QFETCH(int, modifiers);
    type(QStringLiteral("text"));
    m_person->script << QStringLiteral("file:$a.rtf");
    press(Qt::Key_F5, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("text"));
    QCOMPARE(Module1::state().Modified, false);
}

void CommandsTest::commandKeysGiveSelectionTheActiveSizeAfterwards_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<float>("size");
    QTest::addRow("F4") << int(Qt::Key_F4) << QStringList{"file:$b.rtf"} << 34.0f;
    QTest::addRow("F5") << int(Qt::Key_F5) << QStringList{} << 34.0f;
    QTest::addRow("F8 cancelled") << int(Qt::Key_F8) << QStringList{"cancel"} << 34.0f;
    // An ended program does nothing more, not even the size.
    QTest::addRow("F8 ended") << int(Qt::Key_F8) << QStringList{"no"} << 12.0f;
}

void CommandsTest::commandKeysGiveSelectionTheActiveSizeAfterwards()
{
    QFETCH(int, key);
    QFETCH(QStringList, replies);
    QFETCH(float, size);
    startSavedAs(QStringLiteral("a.rtf"), QStringLiteral("words"));
    type(QStringLiteral("!"));
    QTextCursor cursor = m_form->richTextBox1()->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    m_form->richTextBox1()->setTextCursor(cursor);
    Module1::state().HeadingMode = true;

    m_person->script = replies;
    press(key);
    QCOMPARE(m_person->script, QStringList());
    cursor = m_form->richTextBox1()->textCursor();
    QVERIFY(cursor.hasSelection());
    QTextCursor first(m_form->richTextBox1()->document());
    first.setPosition(1);
    QCOMPARE(float(first.charFormat().fontPointSize()), size);
}

QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"

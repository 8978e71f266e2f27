/*
 * Checks how a list of arguments becomes a request and how the file it names ends up in the main
 * window. One half feeds argument lists to CommandLine::parse and compares the resulting file,
 * exit status and two output texts. The other half hands a path to the form's openFile and then
 * reads the shared Module1 state, the text area, the status label and the disk. Each row gets its
 * own FreshProgram and Form1, and the scripted person in the former supplies replies and records
 * which dialogs were shown.
 */
#include "commands/document_commands.h"
#include "main_window/form1.h"
#include "platform/rtf/rtf_file.h"
#include "platform/system/command_line.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"
#include "support/fresh_program.h"

#include <QDir>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

#include <memory>

// Makes the optional exit status known to Qt's metatype system, through which addColumn and QFETCH
// pass the values of a table.
Q_DECLARE_METATYPE(std::optional<int>)

// "nivra [SOUBOR]": what the command line asks for, and the document it
// names opened in the main window as F3 opens one.
class CommandLineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void argumentsAskFor_data();
    void argumentsAskFor();
    void namedFileOpensAsF3Would_data();
    void namedFileOpensAsF3Would();
    void missingFileGivesCzechMessageAndEmptyDocument();

private:
    // Declared before the form because members are destroyed in reverse order: the window goes
    // first, while the program set up for it still exists.
    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

void CommandLineTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void CommandLineTest::cleanup()
{
    m_form.reset();
    m_program.reset();
}

void CommandLineTest::argumentsAskFor_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<int>>("exitStatus");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");
    // An empty optional means the program goes on to show its window. It differs from an optional
    // holding 0, which ends the program with success, as in the --help row.
    const std::optional<int> goOn;
    QTest::addRow("nothing: a new document") << QStringList() << QString() << goOn << QString() << QString();
    QTest::addRow("a path") << QStringList{QStringLiteral("dopis.rtf")} << QStringLiteral("dopis.rtf") << goOn
                            << QString() << QString();
    // The escapes must be decoded as UTF-8: %C5%AF is the two bytes of one letter, ů, and %20 is a
    // space.
    QTest::addRow("a file manager's address, escaped")
        << QStringList{QStringLiteral("file:///home/jana/Dokumenty/m%C5%AFj%20dopis.rtf")}
        << QStringLiteral("/home/jana/Dokumenty/můj dopis.rtf") << goOn << QString() << QString();
    QTest::addRow("a name that starts with a dash, after --")
        << QStringList{QStringLiteral("--"), QStringLiteral("-x.rtf")} << QStringLiteral("-x.rtf") << goOn
        << QString() << QString();
    QTest::addRow("two files: the first opens, standard error says so")
        << QStringList{QStringLiteral("a.rtf"), QStringLiteral("b.rtf")} << QStringLiteral("a.rtf") << goOn
        << QString() << QStringLiteral("nivra: otevírá se jen první soubor, „a.rtf“\n");
    // The option wins over the file beside it: a.rtf is given, yet the expected file is empty.
    QTest::addRow("--help: the usage, and the program ends")
        << QStringList{QStringLiteral("--help"), QStringLiteral("a.rtf")} << QString()
        << std::optional<int>(0) << QStringLiteral("Použití: nivra [SOUBOR]") << QString();
    QTest::addRow("an unknown option: an error and the usage")
        << QStringList{QStringLiteral("--tmavy")} << QString() << std::optional<int>(2) << QString()
        << QStringLiteral("nivra: neznámá volba „--tmavy“\nPoužití: nivra [SOUBOR]");
}

void CommandLineTest::argumentsAskFor()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(std::optional<int>, exitStatus);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    const CommandLine::Request request = CommandLine::parse(arguments);
    QCOMPARE(request.file, file);
    QCOMPARE(request.exitStatus, exitStatus);
    // Only the beginning is compared, so the rest of the usage text may change. An empty
    // expectation is a prefix of everything, which is why the two isEmpty comparisons below are
    // needed to catch output nobody expected.
    QVERIFY2(request.output.startsWith(output), qPrintable(request.output));
    QVERIFY2(request.errors.startsWith(errors), qPrintable(request.errors));
    QCOMPARE(request.output.isEmpty(), output.isEmpty());
    QCOMPARE(request.errors.isEmpty(), errors.isEmpty());
}

void CommandLineTest::namedFileOpensAsF3Would_data()
{
    QTest::addColumn<QString>("given");
    QTest::addRow("relative to the current folder") << QStringLiteral("rel");
    QTest::addRow("an absolute path") << QStringLiteral("abs");
    QTest::addRow("a file: address") << QStringLiteral("url");
}

void CommandLineTest::namedFileOpensAsF3Would()
{
    QFETCH(QString, given);
    const QString path = m_program->path(QStringLiteral("pro Janu.rtf"));
    QTextDocument document;
    document.setPlainText(QStringLiteral("Milá Jano,\nposílám dopis."));
    QString error;
    QVERIFY(RtfFile::save(path, &document, &error));
    // The relative row names the file without a folder, so the process has to stand in the folder
    // where the file was just written.
    QVERIFY(QDir::setCurrent(m_program->dir.path()));

    QString argument = path;
    // All three spellings name the same file. The space in its name makes the address row depend
    // on decoding, as it is written there as %20.
    if (given == QLatin1String("rel"))
        argument = QStringLiteral("pro Janu.rtf");
    else if (given == QLatin1String("url"))
        argument = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const CommandLine::Request request = CommandLine::parse({argument});
    QVERIFY(m_form->commands().openFile(request.file));

    const EditorState &s = Module1::state();
    QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("Milá Jano,\nposílám dopis."));
    // The full path is expected in every row, so a relative name has to be made absolute on its
    // way into the state.
    QCOMPARE(s.DocPath, path);
    QCOMPARE(s.DocTitle, QStringLiteral("pro Janu.rtf"));
    QCOMPARE(s.Modified, false);
    QCOMPARE(m_form->label1()->text(), StatusText::otevreno(QStringLiteral("pro Janu.rtf")));
    QCOMPARE(m_program->person.asked.size(), 0);
    // F5 stores it under its own name, without a dialog.
    QTest::keyClicks(m_form->richTextBox1(), QStringLiteral("Ahoj. "));
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F5);
    QCOMPARE(m_program->person.asked.size(), 0);
    QTextDocument stored;
    // Loaded from disk into a second document, so the comparison sees what F5 stored and not what
    // the text area shows. The typed word comes first because the insertion point is at the start
    // after opening.
    QVERIFY(RtfFile::load(path, &stored, &error));
    QCOMPARE(stored.toPlainText(), QStringLiteral("Ahoj. Milá Jano,\nposílám dopis."));
}

void CommandLineTest::missingFileGivesCzechMessageAndEmptyDocument()
{
    const QString path = m_program->path(QStringLiteral("chybí.rtf"));
    // The reply has to be queued before openFile, which shows the error box before it returns.
    m_program->person.script << QStringLiteral("ok");
    QVERIFY(!m_form->commands().openFile(path));
    QCOMPARE(m_program->person.asked.size(), 1);
    const Dialogs::Request &shown = m_program->person.asked.first();
    QCOMPARE(shown.kind, Dialogs::Kind::Error);
    QCOMPARE(shown.text, QStringLiteral("Soubor „%1“ se nepodařilo otevřít.\nSoubor neexistuje.").arg(path));
    QCOMPARE(m_form->richTextBox1()->Text(), QString());
    // A failed open must not take over the name; otherwise a later F5 would store under a path the
    // user never managed to open.
    QCOMPARE(Module1::state().DocPath, QString());
    QCOMPARE(Module1::state().Modified, false);
    QCOMPARE(m_form->label1()->text(), StatusText::novyDokument());
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"

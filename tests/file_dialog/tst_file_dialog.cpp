/*
 * Presses the program's open and save-as keys and reads what Qt's own file dialog then shows,
 * first its starting folder, then its texts under a Czech locale. main() prepares a temporary
 * session of home, config and state folders before the application object exists, and init() gives
 * each row a clean start and a new main window inside it. A test body lays out folders, takes away
 * the scripted answers and opens the dialog. The key press does not return while the dialog is up,
 * so whileDialogIsShown() does the looking from a timer.
 */
#include "main_window/form1.h"
#include "platform/storage/state_folder.h"
#include "platform/system/czech_translation.h"
#include "platform/system/dialog_folder.h"
#include "platform/widgets/rich_text_box1.h"
#include "state/module1.h"
#include "support/fresh_program.h"
#include "support/test_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs step on the real file dialog once it is up, while the command waits
// in its event loop, then closes it; a dialog that never comes is a failure.
bool whileDialogIsShown(const std::function<void(QFileDialog *)> &step, const std::function<void()> &open)
{
    // Stays false unless a visible file dialog was met, so the callers' QVERIFY fails when the
    // command returns without one.
    bool shown = false;
    // The timer is local, so it dies with this call and cannot fire later into the locals its
    // handler holds by reference.
    QTimer timer;
    int polls = 0;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The cast gives null for a modal window of another kind, which then counts as one more
        // poll without a dialog.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Stopped before step runs, because step may spin the event loop itself, as
            // QTRY_COMPARE does, and another tick would then start step a second time on the same
            // dialog.
            timer.stop();
            shown = true;
            step(dialog);
            // Rejecting ends the wait inside open(), and the command sees a cancelled dialog, so
            // no file is opened or saved.
            dialog->reject();
        } else if (++polls > 300) {
            // 300 polls at 20 ms give the dialog about six seconds to appear.
            timer.stop();
        }
    });
    // Must start before open(), which does not come back until the dialog is closed.
    timer.start();
    open();
    return shown;
}

// English words that Qt's file dialog shows where its texts are not translated.
const QStringList kEnglish = {
    QStringLiteral("Look"),     QStringLiteral("File"),      QStringLiteral("Files"),
    QStringLiteral("Folder"),   QStringLiteral("Name"),      QStringLiteral("Size"),
    QStringLiteral("Type"),     QStringLiteral("Kind"),      QStringLiteral("Date"),
    QStringLiteral("Modified"), QStringLiteral("Open"),      QStringLiteral("Save"),
    QStringLiteral("Cancel"),   QStringLiteral("Back"),      QStringLiteral("Forward"),
    QStringLiteral("Parent"),   QStringLiteral("Directory"), QStringLiteral("Create"),
    QStringLiteral("New"),      QStringLiteral("View"),      QStringLiteral("List"),
    QStringLiteral("Detail"),   QStringLiteral("Computer"),  QStringLiteral("Drive"),
    QStringLiteral("Shortcut"), QStringLiteral("Unknown"),   QStringLiteral("document"),
    QStringLiteral("bytes"),    QStringLiteral("All"),       QStringLiteral("Dec"),
    QStringLiteral("PM"),       QStringLiteral("AM"),
};

} // namespace

// The open and save dialogs as the user meets them: the folder they start
// in, and Czech throughout under a Czech locale.
class FileDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before all tests, and init() and cleanup() around each data row.
    void initTestCase();
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the test of the same name, which fetches the
    // columns by their names.
    void dialogStartsInTheRightFolder_data();
    void dialogStartsInTheRightFolder();
    void noEnglishWordShowsInTheDialog_data();
    void noEnglishWordShowsInTheDialog();

private:
    // QDir::home() follows HOME, which main() points into the temporary session, so these paths
    // stay out of the real home folder.
    QString home(const QString &name) const { return QDir::home().filePath(name); }

    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

void FileDialogTest::initTestCase()
{
    // As main() does.
    CzechTranslation::install();
}

void FileDialogTest::init()
{
    // Set up before the window, which is then created and used inside it; cleanup() takes them
    // down in reverse.
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    // Every row starts without the desktop's folders and without a remembered folder.
    QFile::remove(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs")));
    QFile::remove(QDir(StateFolder::path()).filePath(QStringLiteral("last-folder")));
    // These are the folder names used in the rows. One left behind would change which folder the
    // next row's dialog prefers. fromUtf8() is needed for the accented name.
    for (const char *folder : {"Dokumenty", "Psaní", "texty", "archiv"})
        QDir(home(QString::fromUtf8(folder))).removeRecursively();
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void FileDialogTest::cleanup()
{
    // The window goes first, while the program surroundings it was made in still stand.
    m_form.reset();
    m_program.reset();
}

// The setUp column is a list of steps parted by spaces, carried out from left to right. Each step
// names a folder to make, and a prefix before the colon says what else happens with it. "Dokumenty
// document:texty" makes ~/Dokumenty, then makes ~/texty and saves a document there.
void FileDialogTest::dialogStartsInTheRightFolder_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("folder"); // under the home folder; "" for home itself
    QTest::addRow("open, nothing known: the home folder") << QString() << int(Qt::Key_F3) << QString();
    QTest::addRow("save as, ~/Dokumenty there")
        << QStringLiteral("Dokumenty") << int(Qt::Key_F4) << QStringLiteral("Dokumenty");
    // Both folders exist here, so the row checks which of them wins, not just that one is found.
    QTest::addRow("open, the desktop's documents folder before ~/Dokumenty")
        << QStringLiteral("Dokumenty xdg:Psaní") << int(Qt::Key_F3) << QStringLiteral("Psaní");
    QTest::addRow("open, the open document's folder first")
        << QStringLiteral("Dokumenty document:texty") << int(Qt::Key_F3) << QStringLiteral("texty");
    QTest::addRow("save as, the open document's folder first")
        << QStringLiteral("Dokumenty document:texty") << int(Qt::Key_F4) << QStringLiteral("texty");
    QTest::addRow("new document: the folder chosen from in an earlier run")
        << QStringLiteral("Dokumenty earlier:archiv") << int(Qt::Key_F3) << QStringLiteral("archiv");
}

void FileDialogTest::dialogStartsInTheRightFolder()
{
    QFETCH(QString, setUp);
    QFETCH(int, key);
    QFETCH(QString, folder);
    for (const QString &step : setUp.split(u' ', Qt::SkipEmptyParts)) {
        // Takes what follows the last colon, or the whole step if it has none: "xdg:Psaní" gives
        // "Psaní" and "Dokumenty" gives itself.
        const QString name = step.section(u':', -1);
        QVERIFY(QDir().mkpath(home(name)));
        if (step.startsWith(QLatin1String("xdg:"))) {
            // $HOME is written literally, as the desktop's own file has it. For "Psaní" the line
            // reads XDG_DOCUMENTS_DIR="$HOME/Psaní".
            QVERIFY(TestFiles::writeAll(
                QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs")),
                QStringLiteral("XDG_DOCUMENTS_DIR=\"$HOME/%1\"\n").arg(name).toUtf8()));
        } else if (step.startsWith(QLatin1String("document:"))) {
            // The answer is queued first, then F4 asks for a file name and takes it, so the
            // document gets its folder by a real save.
            m_program->person.script << QStringLiteral("file:") + home(name + QStringLiteral("/dopis.rtf"));
            QTest::keyClick(m_form->richTextBox1(), Qt::Key_F4);
            // Confirms that the save took place, so a failed preparation is reported here and not
            // as a wrong folder further down.
            QCOMPARE(Module1::state().DocTitle, QStringLiteral("dopis.rtf"));
        } else if (step.startsWith(QLatin1String("earlier:"))) {
            // Saved there, then the program ended; this run starts afresh.
            m_program->person.script << QStringLiteral("file:") + home(name + QStringLiteral("/staré.rtf"));
            QTest::keyClick(m_form->richTextBox1(), Qt::Key_F4);
            QVERIFY(QFile::exists(home(name + QStringLiteral("/staré.rtf"))));
            // The window is dropped before the shared state is cleared, and the new one is built
            // on the cleared state. No open document is left to supply the folder, so it has to
            // come from what the earlier save left on disk.
            m_form.reset();
            Module1::state() = EditorState{};
            m_form = std::make_unique<Form1>();
            m_form->show();
            QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        }
    }
    // The real dialog, not the test's answers.
    Dialogs::setTestAnswerer({});
    QString shownFolder;
    // The folder is read while the dialog is still up and compared after it has closed.
    QVERIFY(whileDialogIsShown([&](QFileDialog *dialog) { shownFolder = dialog->directory().absolutePath(); },
                               [&] { QTest::keyClick(m_form->richTextBox1(), Qt::Key(key)); }));
    QCOMPARE(shownFolder, folder.isEmpty() ? QDir::homePath() : home(folder));
}

void FileDialogTest::noEnglishWordShowsInTheDialog_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("open") << int(Qt::Key_F3);
    QTest::addRow("save as") << int(Qt::Key_F4);
}

// Everything the dialog shows: its title, labels, buttons and their tips,
// the lists' choices, the column titles and the kinds, sizes and dates of a
// folder and a file, and the places on the left.
void FileDialogTest::noEnglishWordShowsInTheDialog()
{
    QFETCH(int, key);
    // Without this file Qt's own texts stay English, and a failure would say nothing about the
    // program.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_cs.qm")))
        QSKIP("Qt's Czech translation is not installed");
    // One folder and one file give the dialog two rows of different kind. They lie in ~/Dokumenty
    // because the dialog starts there when nothing else is known.
    QVERIFY(QDir().mkpath(home(QStringLiteral("Dokumenty/složka"))));
    QVERIFY(TestFiles::writeAll(home(QStringLiteral("Dokumenty/dopis.rtf")), "{\\rtf1 dopis}"));
    Dialogs::setTestAnswerer({});
    QStringList shown;
    QVERIFY(whileDialogIsShown(
        [&](QFileDialog *dialog) {
            // "treeView", and "sidebar" below, are the object names inside Qt's widget-based
            // dialog; a native dialog has no such children.
            auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            // A failing check in this lambda leaves the lambda alone, so the dialog is still
            // rejected afterwards and the test does not hang.
            QVERIFY(tree);
            // Qt's file model fills in the background, so the rows are awaited before their cells
            // are read.
            QTRY_COMPARE(tree->model()->rowCount(tree->rootIndex()), 2);
            shown << dialog->windowTitle();
            for (QLabel *label : dialog->findChildren<QLabel *>())
                shown << label->text();
            for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
                shown << button->text() << button->toolTip();
            for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
                for (int i = 0; i < combo->count(); ++i)
                    shown << combo->itemText(i);
            }
            for (int column = 0; column < tree->model()->columnCount(tree->rootIndex()); ++column) {
                shown << tree->model()->headerData(column, Qt::Horizontal).toString();
                for (int row = 0; row < 2; ++row)
                    shown << tree->model()->index(row, column, tree->rootIndex()).data().toString();
            }
            auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
            QVERIFY(places);
            for (int row = 0; row < places->model()->rowCount(); ++row)
                shown << places->model()->index(row, 0).data().toString();
        },
        [&] { QTest::keyClick(m_form->richTextBox1(), Qt::Key(key)); }));
    // These two kinds, of the folder and of the file, prove that the list was really read; with
    // nothing collected, the search for English words would pass without meaning.
    QVERIFY(shown.contains(QStringLiteral("Složka")));
    QVERIFY(shown.contains(QStringLiteral("dokument RTF")));
    // Matches whole runs of letters, so "Files of type:" is tested as "Files", "of" and "type".
    // The comparison is exact and minds case, so "RichTextFile" does not count as "File".
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    QStringList english;
    for (const QString &text : shown) {
        for (auto match = word.globalMatch(text); match.hasNext();) {
            const QString w = match.next().captured();
            // The filter's name "RichTextFile" is the program's own text, not Qt's.
            if (kEnglish.contains(w))
                english << text;
        }
    }
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(" | "))));
}

// A Czech user's session, set before the application reads the locale, with
// a home and desktop folders of its own however the test is started: the
// rows make and remove folders in the home folder.
int main(int argc, char *argv[])
{
    // Declared before the application, so it is destroyed after it and takes the folders away
    // last.
    QTemporaryDir session;
    if (!session.isValid())
        return 1;
    for (const char *folder : {"home", "config", "state"})
        QDir(session.path()).mkpath(QString::fromLatin1(folder));
    qputenv("HOME", QFile::encodeName(session.filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(session.filePath(QStringLiteral("config"))));
    qputenv("XDG_STATE_HOME", QFile::encodeName(session.filePath(QStringLiteral("state"))));
    qputenv("LANG", "cs_CZ.UTF-8");
    // LC_ALL would override LANG, and LANGUAGE could put another language first, so a tester's own
    // settings must not remain.
    qunsetenv("LC_ALL");
    qunsetenv("LANGUAGE");
    // Comes after the environment is complete, since Qt takes its locale and folders from there.
    QApplication app(argc, argv);
    FileDialogTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_dialog.moc"

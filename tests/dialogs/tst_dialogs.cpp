/*
 * Drives the program's message boxes and file dialogs and checks what they return, show and leave
 * behind. Some tests install an answerer through Dialogs::setTestAnswerer, which replies to each
 * request without a window. The others let the real Qt window come up and work it with keys and
 * clicks from a timer, because the call under test does not return until the window is closed. A
 * watcher therefore has to exist before the blocking call is made. The last tests run the whole
 * main form from its function keys, with a temporary folder as the program folder, and check the
 * stored files.
 */
#include "main_window/form1.h"
#include "platform/rtf/rtf_file.h"
#include "platform/system/common_dialog1.h"
#include "platform/system/czech_translation.h"
#include "platform/system/dialogs.h"
#include "platform/system/embedded_dialog.h"
#include "platform/system/program_end.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"
#include "support/scripted_person.h"
#include "support/test_files.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Descriptions and patterns alternate between the bars, so this gives two choices: index 0 is
// "RichTextFile" and index 1 is "Vše". The filterIndex values in the tests count the same way.
const QString kFilter = QStringLiteral("RichTextFile|*.rtf|Vše|*.*");

// Runs step on the next modal window of kind T that comes up, while the code
// under test waits in that window's event loop. A window that never comes is
// a failure; one left open is closed, so that a test never hangs.
template <class T> class WhenShown {
public:
    // Polling starts at once, but the timer fires only inside an event loop. Make the object just
    // before the blocking call and keep it alive until that call has returned.
    explicit WhenShown(std::function<void(T *)> step)
        : m_step(std::move(step))
    {
        // With the limit of 500 polls below, this gives a window about five seconds to come up.
        m_timer.setInterval(10);
        // The lambda holds a bare this. That is sound because the sender is a member: the
        // connection ends when m_timer is destroyed with the object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }
    // True once the window was found and the step begun. Tests check it after the blocking call,
    // since a step that never ran would leave their captured variables at the starting values.
    bool done() const { return m_done; }

private:
    // Looks once for the awaited window. A modal window of another type gives a null cast and
    // counts as a miss, so it stays open until the polls run out.
    void poll()
    {
        T *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            // The timer stops before the step runs, because the step may open another event loop
            // in which a further timeout would run it a second time.
            m_timer.stop();
            m_done = true;
            m_step(window);
            return;
        }
        // The count is raised first, so polls 1 to 500 only wait and poll 501 gives up. m_done
        // stays false, which makes the test's check of done() fail.
        if (++m_polls > 500) {
            m_timer.stop();
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
        }
    }

    std::function<void(T *)> m_step;
    QTimer m_timer;
    int m_polls = 0;
    bool m_done = false;
};

// The button that shows the text; its accelerator's "&" is not shown.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    // Compares with the ampersand taken out, so "Ano" finds the button whose text is "&Ano". The
    // result is null when nothing matches; callers click it directly and so must pass a text the
    // box really has.
    for (QAbstractButton *button : box->buttons()) {
        if (QString(button->text()).remove(u'&') == text)
            return button;
    }
    return nullptr;
}

} // namespace

// The message boxes and the file dialog: the real ones driven through the
// event loop, and the file dialog's rules with a test answering.
class DialogsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function, and again around each data row, so
    // no row sees files or windows of the row before.
    void init();
    void cleanup();

    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once for
    // each row it added.
    void filterBecomesTheDialogsChoices_data();
    void filterBecomesTheDialogsChoices();
    void saveNameGetsExtensionOfTheChosenPattern_data();
    void saveNameGetsExtensionOfTheChosenPattern();
    void existingFileIsReplacedOnlyWhenConfirmed_data();
    void existingFileIsReplacedOnlyWhenConfirmed();
    void nextDialogStartsWithTheLastName();
    void cancelledDialogKeepsFileName_data();
    void cancelledDialogKeepsFileName();
    void questionBoxAnswersAsPressed_data();
    void questionBoxAnswersAsPressed();
    void errorBoxShowsErrorIconAndProgramTitle();
    void realSaveDialogCompletesAndConfirms();
    void realOpenDialogChoosesAnExistingFile();
    void qtTextsAreCzech();
    void environmentNamesLocale_data();
    void environmentNamesLocale();
    void formatsAreCzechWhereNoLocaleIsSet();
    void keysDriveRealDialogsFromNewDocumentToQuit();
    void embeddedDialogsKeepTheKeyboardInTheMainWindow();
    void enterAtTheQuestionAboutLostPartsKeepsTheFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Recreated by init, so a file name such as b.rtf exists only when the test itself has made
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Parent window for the dialogs in tests that do not build a Form1.
    std::unique_ptr<QWidget> m_window;
    // The requests an answerer has received. The one test object serves all rows, so init has to
    // empty the list.
    QList<Dialogs::Request> m_asked;
};

void DialogsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
    m_window->show();
    m_asked.clear();
}

void DialogsTest::cleanup()
{
    // The answerers capture local variables of the test by reference, so none may outlive the
    // test. The tests with real windows also depend on no answerer being set.
    Dialogs::setTestAnswerer({});
    m_window.reset();
    m_dir.reset();
}

void DialogsTest::filterBecomesTheDialogsChoices_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("choices");
    // "*.*" is expected as "*", which also matches names without a dot.
    QTest::addRow("the document filter") << kFilter << QStringList{"RichTextFile (*.rtf)", "Vše (*)"};
    // Patterns divided by a semicolon in the filter are divided by a space in Qt's form.
    QTest::addRow("several patterns") << "Text|*.txt;*.text" << QStringList{"Text (*.txt *.text)"};
    // Three parts make one full pair and a lone description; only the pair becomes a choice.
    QTest::addRow("a description without a pattern is left out")
        << "RichTextFile|*.rtf|Vše" << QStringList{"RichTextFile (*.rtf)"};
    QTest::addRow("empty") << "" << QStringList{};
}

void DialogsTest::filterBecomesTheDialogsChoices()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, choices);
    QCOMPARE(CommonDialog1::nameFilters(filter), choices);
}

void DialogsTest::saveNameGetsExtensionOfTheChosenPattern_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("chosen");
    // The first pattern is *.rtf, so a bare "a" becomes a.rtf. The next two rows show that a name
    // which already has an extension is left alone, even when it is not .rtf.
    QTest::addRow("RichTextFile, no extension") << "a" << 0 << "a.rtf";
    QTest::addRow("RichTextFile, other extension") << "a.txt" << 0 << "a.txt";
    QTest::addRow("RichTextFile, already .rtf") << "a.rtf" << 0 << "a.rtf";
    // The second choice matches everything and so has no extension to add: "a" stays "a".
    QTest::addRow("Vše, no extension") << "a" << 1 << "a";
    QTest::addRow("Vše, an extension") << "notes.md" << 1 << "notes.md";
}

void DialogsTest::saveNameGetsExtensionOfTheChosenPattern()
{
    QFETCH(QString, typed);
    QFETCH(int, filterIndex);
    QFETCH(QString, chosen);
    // Only a save request gets a name. Anything else would receive an empty reply and still be
    // recorded, so the size check below also shows that no question about replacing came up.
    Dialogs::setTestAnswerer([&](const Dialogs::Request &request) {
        m_asked << request;
        Dialogs::Reply reply;
        if (request.kind == Dialogs::Kind::SaveFile) {
            reply.fileName = path(typed);
            reply.filterIndex = filterIndex;
        }
        return reply;
    });
    CommonDialog1 dialog(m_window.get());
    // Needed for the return value to mean something: without it a cancelled dialog returns true as
    // well.
    dialog.setCancelError(true);
    dialog.setFilter(kFilter);
    QVERIFY(dialog.ShowSave());
    QCOMPARE(dialog.FileName(), path(chosen));
    // FileTitle is the name without its folder, and it too carries the added extension.
    QCOMPARE(dialog.FileTitle(), chosen);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first().nameFilters, (QStringList{"RichTextFile (*.rtf)", "Vše (*)"}));
}

void DialogsTest::existingFileIsReplacedOnlyWhenConfirmed_data()
{
    QTest::addColumn<QStringList>("replies"); // "yes"/"no" for the question, a name or "" for the dialog
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<int>("dialogs");
    // The typed "b" becomes b.rtf, which the test has created, so the next reply, "yes", goes to
    // the question. One dialog is enough.
    QTest::addRow("Yes: replaced") << QStringList{"b", "yes"} << true << "b.rtf" << 1;
    // After "no" the save dialog comes up again, and the empty name cancels it: two dialogs and
    // nothing chosen.
    QTest::addRow("No, then cancelled") << QStringList{"b", "no", ""} << false << "" << 2;
    QTest::addRow("No, then another name") << QStringList{"b", "no", "c"} << true << "c.rtf" << 2;
    // "d" becomes d.rtf, which does not exist, so the script holds no answer for a question.
    QTest::addRow("a new name is not asked about") << QStringList{"d"} << true << "d.rtf" << 1;
}

void DialogsTest::existingFileIsReplacedOnlyWhenConfirmed()
{
    QFETCH(QStringList, replies);
    QFETCH(bool, shown);
    QFETCH(QString, chosen);
    QFETCH(int, dialogs);
    // An empty file will do, as only its existence matters. It is b.rtf and not b, because the
    // check for an existing file concerns the name with the extension added.
    QFile existing(path(QStringLiteral("b.rtf")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    int shownDialogs = 0;
    QString question;
    bool yesNo = false;
    Dialogs::setTestAnswerer([&](const Dialogs::Request &request) {
        Dialogs::Reply reply;
        // Replies are used up in the order of the requests. When none are left, the empty string
        // cancels a dialog or answers No to a question.
        const QString next = replies.isEmpty() ? QString() : replies.takeFirst();
        if (request.kind == Dialogs::Kind::SaveFile) {
            ++shownDialogs;
            reply.fileName = next.isEmpty() ? QString() : path(next);
        } else {
            yesNo = request.buttons == Dialogs::Buttons::YesNo;
            question = request.text;
            reply.answer = next == QLatin1String("yes") ? Dialogs::Yes : Dialogs::No;
        }
        return reply;
    });
    CommonDialog1 dialog(m_window.get());
    dialog.setCancelError(true);
    dialog.setFilter(kFilter);
    QCOMPARE(dialog.ShowSave(), shown);
    QCOMPARE(shownDialogs, dialogs);
    // Every scripted reply must have been asked for; a leftover means that a dialog or question
    // did not come.
    QCOMPARE(replies, QStringList());
    if (shown)
        QCOMPARE(dialog.FileName(), path(chosen));
    // These are the rows in which b.rtf was met: either a second dialog was needed or b.rtf itself
    // was chosen. In the remaining row the question text must still be empty.
    if (dialogs > 1 || chosen == QLatin1String("b.rtf")) {
        QCOMPARE(question, QStringLiteral("Soubor „b.rtf“ již existuje.\nChcete jej nahradit?"));
        QVERIFY(yesNo);
    } else
        QCOMPARE(question, QString());
}

void DialogsTest::nextDialogStartsWithTheLastName()
{
    QStringList startNames;
    Dialogs::setTestAnswerer([&](const Dialogs::Request &request) {
        startNames << request.startName;
        Dialogs::Reply reply;
        // Only the first request gets a name. The second reply stays empty, which cancels the open
        // dialog.
        if (startNames.size() == 1)
            reply.fileName = path(QStringLiteral("first.rtf"));
        return reply;
    });
    CommonDialog1 dialog(m_window.get());
    dialog.setCancelError(true);
    dialog.setFilter(kFilter);
    QVERIFY(dialog.ShowSave());
    // The save and the open dialog share one file name: the open dialog starts with the name just
    // saved, and cancelling it leaves that name in place.
    QVERIFY(!dialog.ShowOpen());
    QCOMPARE(startNames, (QStringList{QString(), path(QStringLiteral("first.rtf"))}));
    QCOMPARE(dialog.FileName(), path(QStringLiteral("first.rtf")));
}

void DialogsTest::cancelledDialogKeepsFileName_data()
{
    QTest::addColumn<bool>("cancelError");
    QTest::addRow("CancelError set: reported") << true;
    QTest::addRow("CancelError not set: returns as chosen") << false;
}

void DialogsTest::cancelledDialogKeepsFileName()
{
    QFETCH(bool, cancelError);
    // A default Reply has no file name and so stands for Cancel.
    Dialogs::setTestAnswerer([](const Dialogs::Request &) { return Dialogs::Reply(); });
    CommonDialog1 dialog(m_window.get());
    dialog.setCancelError(cancelError);
    dialog.setFileName(path(QStringLiteral("kept.rtf")));
    // With CancelError off, both calls return true although nothing was chosen. A caller that has
    // to notice a cancel must switch it on.
    QCOMPARE(dialog.ShowOpen(), !cancelError);
    QCOMPARE(dialog.ShowSave(), !cancelError);
    QCOMPARE(dialog.FileName(), path(QStringLiteral("kept.rtf")));
}

void DialogsTest::questionBoxAnswersAsPressed_data()
{
    QTest::addColumn<bool>("withCancel");
    // A button's text, "Esc", "Enter", "close", or "key:" with a letter,
    // "alt+" before it for the letter with Alt.
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("answer");
    QTest::addRow("Ano") << true << "Ano" << int(Dialogs::Yes);
    QTest::addRow("Ne") << true << "Ne" << int(Dialogs::No);
    QTest::addRow("Storno") << true << "Storno" << int(Dialogs::Cancel);
    QTest::addRow("Enter: the first button") << true << "Enter" << int(Dialogs::Yes);
    QTest::addRow("Esc: Cancel") << true << "Esc" << int(Dialogs::Cancel);
    QTest::addRow("close button: Cancel") << true << "close" << int(Dialogs::Cancel);
    QTest::addRow("A alone: Ano") << true << "key:a" << int(Dialogs::Yes);
    QTest::addRow("N alone: Ne") << true << "key:n" << int(Dialogs::No);
    QTest::addRow("S alone: Storno") << true << "key:s" << int(Dialogs::Cancel);
    QTest::addRow("Alt+A: Ano") << true << "key:alt+a" << int(Dialogs::Yes);
    QTest::addRow("Alt+N: Ne") << true << "key:alt+n" << int(Dialogs::No);
    QTest::addRow("Alt+S: Storno") << true << "key:alt+s" << int(Dialogs::Cancel);
    QTest::addRow("Yes/No, N alone: Ne") << false << "key:n" << int(Dialogs::No);
    QTest::addRow("Yes/No, Alt+A: Ano") << false << "key:alt+a" << int(Dialogs::Yes);
    QTest::addRow("Yes/No, Ne") << false << "Ne" << int(Dialogs::No);
    QTest::addRow("Yes/No, Enter") << false << "Enter" << int(Dialogs::Yes);
    // Without a Cancel button the box waits for an answer; the test then presses Ne.
    QTest::addRow("Yes/No, Esc does nothing") << false << "Esc" << int(Dialogs::No);
    QTest::addRow("Yes/No, close does nothing") << false << "close" << int(Dialogs::No);
}

void DialogsTest::questionBoxAnswersAsPressed()
{
    QFETCH(bool, withCancel);
    QFETCH(QString, press);
    QFETCH(int, answer);
    // Filled by the step while the box is up and compared after it has closed, when the box can no
    // longer be asked.
    QString title, text, buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool stillOpen = false;
    WhenShown<QMessageBox> step([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        QStringList names;
        for (QAbstractButton *b : box->buttons())
            names << b->text();
        // The order of the buttons in a message box depends on the platform's style, so the texts
        // are sorted before they are compared.
        names.sort();
        buttons = names.join(u',');
        if (press == QLatin1String("Esc")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (press == QLatin1String("Enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else if (press == QLatin1String("close")) {
            box->close();
        } else if (press.startsWith(QLatin1String("key:"))) {
            // For "key:alt+n" this is true and the last character, "n", is the letter; for "key:n"
            // the letter is sent with no modifier.
            const bool alt = press.contains(QLatin1String("alt+"));
            const char letter = press.back().toLatin1();
            QTest::keyClick(box, letter, alt ? Qt::AltModifier : Qt::NoModifier);
            // The accelerator clicks its button after a short flash.
            return;
        } else {
            // The click ends the box, so there is nothing left to check and the step returns.
            buttonWithText(box, press)->click();
            return;
        }
        // Only Esc, Enter and close get this far. In a Yes/No box the first and the last must
        // leave it open, so its visibility is noted and Ne is pressed to let the question return.
        // The answer No alone would prove nothing, as the test itself gives it; stillOpen is what
        // counts.
        if (!withCancel && press != QLatin1String("Enter")) {
            stillOpen = box->isVisible();
            buttonWithText(box, QStringLiteral("Ne"))->click();
        }
    });
    // Waits here until the step has closed the box, so the captured variables are final from the
    // next line on.
    const int got = Dialogs::question(m_window.get(), QStringLiteral("Uložit?"), QString(),
                                      withCancel ? Dialogs::Buttons::YesNoCancel : Dialogs::Buttons::YesNo);
    QVERIFY(step.done());
    QCOMPARE(got, answer);
    QCOMPARE(title, QStringLiteral("Nivra!"));
    QCOMPARE(text, QStringLiteral("Uložit?"));
    QCOMPARE(icon, QMessageBox::Question);
    // The accelerators A, N and S, shown underlined.
    QCOMPARE(buttons, withCancel ? QStringLiteral("&Ano,&Ne,&Storno") : QStringLiteral("&Ano,&Ne"));
    if (!withCancel && (press == QLatin1String("Esc") || press == QLatin1String("close")))
        QVERIFY(stillOpen);
}

void DialogsTest::errorBoxShowsErrorIconAndProgramTitle()
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenShown<QMessageBox> step([&](QMessageBox *box) {
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // Closes the box; Dialogs::error does not return before that.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    Dialogs::error(m_window.get(), QStringLiteral("Soubor se nepodařilo uložit."));
    QVERIFY(step.done());
    QCOMPARE(title, QStringLiteral("Nivra!"));
    QCOMPARE(text, QStringLiteral("Soubor se nepodařilo uložit."));
    QCOMPARE(icon, QMessageBox::Critical);
}

void DialogsTest::realSaveDialogCompletesAndConfirms()
{
    QFile existing(path(QStringLiteral("b.rtf")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    CommonDialog1 dialog(m_window.get());
    dialog.setCancelError(true);
    dialog.setFilter(kFilter);
    // Gives the dialog both its starting folder and its starting name. The bare names typed later
    // are resolved in that folder.
    dialog.setFileName(path(QStringLiteral("start.rtf")));

    // First dialog: "b" becomes b.rtf, which exists; Ne keeps the dialog
    // open, then "Vše" and "c" give the name c without an extension.
    QStringList seen;
    // Declared outside the step that fills it, so that this second watcher lives until ShowSave
    // has returned.
    std::unique_ptr<WhenShown<QMessageBox>> confirm;
    WhenShown<QFileDialog> first([&](QFileDialog *fileDialog) {
        seen << fileDialog->nameFilters().join(u';');
        // "fileNameEdit" is the object name of the name field in Qt's own file dialog. A native
        // dialog has no such child, so these tests need Qt's dialog.
        auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        seen << name->text() << fileDialog->directory().absolutePath();
        name->setText(QStringLiteral("b"));
        // The watcher for the question must be in place before Return is pressed below, as the
        // question may come up inside that very key press.
        confirm = std::make_unique<WhenShown<QMessageBox>>([&, fileDialog](QMessageBox *box) {
            seen << box->text();
            buttonWithText(box, QStringLiteral("Ne"))->click();
            // Put off until the click has been dealt with and the question has closed; only then
            // can one tell whether the file dialog stayed open. With fileDialog as the context,
            // the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, fileDialog, [&, fileDialog] {
                seen << (fileDialog->isVisible() ? "still open" : "closed");
                fileDialog->selectNameFilter(QStringLiteral("Vše (*)"));
                auto *edit = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                edit->setText(QStringLiteral("c"));
                QTest::keyClick(edit, Qt::Key_Return);
            });
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    QVERIFY(dialog.ShowSave());
    QVERIFY(first.done());
    QVERIFY(confirm && confirm->done());
    // Entries in the order they were noted: the filters, the starting name, the folder, the
    // question, and the state of the dialog after Ne.
    QCOMPARE(seen, (QStringList{"RichTextFile (*.rtf);Vše (*)", "start.rtf", m_dir->path(),
                                "Soubor „b.rtf“ již existuje.\nChcete jej nahradit?", "still open"}));
    QCOMPARE(dialog.FileName(), path(QStringLiteral("c")));

    // Second dialog starts with c; "d" under RichTextFile becomes d.rtf.
    QString startText;
    WhenShown<QFileDialog> second([&](QFileDialog *fileDialog) {
        auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        startText = name->text();
        // Set by name, so that the result does not depend on which filter this dialog starts with.
        fileDialog->selectNameFilter(QStringLiteral("RichTextFile (*.rtf)"));
        name->setText(QStringLiteral("d"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QVERIFY(dialog.ShowSave());
    QCOMPARE(startText, QStringLiteral("c"));
    QCOMPARE(dialog.FileName(), path(QStringLiteral("d.rtf")));
    QCOMPARE(dialog.FileTitle(), QStringLiteral("d.rtf"));

    // Cancel: reported, the name kept.
    WhenShown<QFileDialog> third([](QFileDialog *fileDialog) { fileDialog->reject(); });
    QVERIFY(!dialog.ShowSave());
    QCOMPARE(dialog.FileName(), path(QStringLiteral("d.rtf")));
}

void DialogsTest::realOpenDialogChoosesAnExistingFile()
{
    // Qt's dialog accepts only an existing file in this mode, so the file has to be there first.
    QFile existing(path(QStringLiteral("doc.rtf")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    CommonDialog1 dialog(m_window.get());
    dialog.setCancelError(true);
    dialog.setFilter(kFilter);
    dialog.setFileName(path(QStringLiteral("doc.rtf")));
    WhenShown<QFileDialog> step([](QFileDialog *fileDialog) {
        QCOMPARE(fileDialog->acceptMode(), QFileDialog::AcceptOpen);
        auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The name set before the call is already in the field, so Return alone accepts it.
        QTest::keyClick(name, Qt::Key_Return);
    });
    QVERIFY(dialog.ShowOpen());
    QVERIFY(step.done());
    QCOMPARE(dialog.FileName(), path(QStringLiteral("doc.rtf")));
    QCOMPARE(dialog.FileTitle(), QStringLiteral("doc.rtf"));
}

void DialogsTest::qtTextsAreCzech()
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without this file the translation cannot be loaded, so the test is skipped and not failed.
    if (!QFile::exists(folder + QStringLiteral("/qtbase_cs.qm")))
        QSKIP("Qt's Czech translation is not installed");
    QVERIFY(CzechTranslation::install());
    QCOMPARE(QCoreApplication::translate("QFileDialog", "&Save"), QStringLiteral("&Uložit"));
}

void DialogsTest::environmentNamesLocale_data()
{
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcTime");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("names");
    // An empty string stands for a variable that is not set. C and POSIX in the rows below count
    // as naming no locale.
    QTest::addRow("nothing set") << ""
                                 << ""
                                 << "" << false;
    QTest::addRow("LANG=C.UTF-8") << ""
                                  << ""
                                  << "C.UTF-8" << false;
    QTest::addRow("LANG=POSIX") << ""
                                << ""
                                << "POSIX" << false;
    QTest::addRow("LANG=en_GB.UTF-8") << ""
                                      << ""
                                      << "en_GB.UTF-8" << true;
    QTest::addRow("LC_TIME=de_DE over LANG=C") << ""
                                               << "de_DE.UTF-8"
                                               << "C" << true;
    // The first variable that is set decides, in the order LC_ALL, LC_TIME, LANG. Here LC_TIME
    // says C, so the result is false although LANG names sk_SK.
    QTest::addRow("LC_TIME=C over LANG=sk_SK") << ""
                                               << "C"
                                               << "sk_SK.UTF-8" << false;
    QTest::addRow("LC_ALL=C over the others") << "C"
                                              << "de_DE.UTF-8"
                                              << "sk_SK.UTF-8" << false;
    QTest::addRow("LC_ALL=pl_PL") << "pl_PL.UTF-8"
                                  << ""
                                  << "" << true;
}

void DialogsTest::environmentNamesLocale()
{
    QFETCH(QString, lcAll);
    QFETCH(QString, lcTime);
    QFETCH(QString, lang);
    QFETCH(bool, names);
    // Takes the place of the environment, so the rows neither read nor change the real variables.
    // A name other than these three gives an empty value.
    const auto variable = [&](const char *name) {
        const QString value = qstrcmp(name, "LC_ALL") == 0    ? lcAll
                              : qstrcmp(name, "LC_TIME") == 0 ? lcTime
                              : qstrcmp(name, "LANG") == 0    ? lang
                                                              : QString();
        return value.toLatin1();
    };
    QCOMPARE(CzechTranslation::environmentNamesLocale("LC_TIME", variable), names);
}

// With no locale in the environment, numbers, sizes and month names come
// out Czech, and the variables name Czech for the system locale.
void DialogsTest::formatsAreCzechWhereNoLocaleIsSet()
{
    const char *const names[] = {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"};
    // The environment belongs to the whole process, so the old values are kept for the tests that
    // follow.
    QList<QByteArray> saved;
    for (const char *name : names) {
        saved << qgetenv(name);
        qunsetenv(name);
    }
    // A guard, because a failed check returns from the function at once and would skip restoring
    // code at its end. A variable saved as empty is unset again; the default locale is put back
    // after the variables.
    auto restore = qScopeGuard([&] {
        for (int i = 0; i < 4; ++i)
            saved[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
        QLocale::setDefault(QLocale::system());
    });
    QVERIFY(CzechTranslation::useCzechFormatsWhereUnset());
    QCOMPARE(qgetenv("LC_NUMERIC"), QByteArray("cs_CZ.UTF-8"));
    QCOMPARE(qgetenv("LC_TIME"), QByteArray("cs_CZ.UTF-8"));
    // A default-constructed QLocale takes the default locale, the one the call above is expected
    // to have made Czech.
    const QLocale locale;
    // Czech groups thousands with a no-break space, U+00A0, and uses a decimal comma; an ordinary
    // space would not compare equal.
    QCOMPARE(locale.toString(1234.5, 'f', 1), QStringLiteral("1\u00a0234,5"));
    // After a day number Czech needs the genitive, "prosince", and not the bare month name
    // "prosinec".
    QCOMPARE(locale.toString(QDate(2026, 12, 24), QStringLiteral("d. MMMM")), QStringLiteral("24. prosince"));
    // Sizes count in units of 1024: 2500000 / 1048576 is about 2.384, shown as 2,38.
    QCOMPARE(locale.formattedDataSize(2'500'000), QStringLiteral("2,38 MiB"));
}

void DialogsTest::keysDriveRealDialogsFromNewDocumentToQuit()
{
    // The editor's state is shared by the whole process, so it is reset before a form is built on
    // it.
    Module1::state() = EditorState{};
    // Keeps the program's own files in the temporary folder; set.ini is looked for there at the
    // end.
    Module1::setProgramFolder(m_dir->path());
    // The real dialogs, so no scripted person; the program's end is watched.
    ProgramEndWatch end;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    RichTextBox1 *text = form.richTextBox1();
    QTest::keyClicks(text, QStringLiteral("Ahoj"));

    // F2: the question, Ano; the save dialog, "dopis" and Enter.
    QString question;
    std::unique_ptr<WhenShown<QFileDialog>> save;
    WhenShown<QMessageBox> ask([&](QMessageBox *box) {
        question = box->windowTitle() + u'|' + box->text();
        // Made before Ano is clicked, since the save dialog follows the question within the same
        // F2 key press.
        save = std::make_unique<WhenShown<QFileDialog>>([&](QFileDialog *fileDialog) {
            auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // A full path typed in, wherever the dialog starts.
            name->setText(path(QStringLiteral("dopis")));
            QTest::keyClick(name, Qt::Key_Return);
        });
        buttonWithText(box, QStringLiteral("Ano"))->click();
    });
    // This one call returns only after both the question and the save dialog are finished.
    QTest::keyClick(text, Qt::Key_F2);
    QVERIFY(ask.done());
    // save is still null if the question never came, so it is tested before it is used.
    QVERIFY(save && save->done());
    QCOMPARE(question, QStringLiteral("Nový soubor|Přejete si před vytvořením nového souboru tento uložit?"));
    QCOMPARE(form.label1()->text(), StatusText::novyPredchoziUlozen());
    QCOMPARE(text->Text(), QString());
    QTextDocument stored;
    QString error;
    // Reads the file back through the RTF loader and so checks the text itself and not just that a
    // file exists. The typed "dopis" was given the extension .rtf.
    QVERIFY2(RtfFile::load(path(QStringLiteral("dopis.rtf")), &stored, &error), qPrintable(error));
    QCOMPARE(stored.toPlainText(), QStringLiteral("Ahoj"));

    // F8 on the changed new document: the question, Ne; the program ends.
    QTest::keyClicks(text, QStringLiteral("x"));
    WhenShown<QMessageBox> quit([&](QMessageBox *box) {
        question = box->windowTitle() + u'|' + box->text();
        buttonWithText(box, QStringLiteral("Ne"))->click();
    });
    QTest::keyClick(text, Qt::Key_F8);
    QVERIFY(quit.done());
    QCOMPARE(question, QStringLiteral("Nivra!|Chcete před ukončením programu dokument uložit?"));
    QVERIFY(ProgramEnd::hasEnded());
    // The program's event loop is stopped exactly once.
    QCOMPARE(end.loopStops, 1);
    QVERIFY(!form.isVisible());
    QVERIFY(QFile::exists(path(QStringLiteral("set.ini"))));
}

// Where a closed dialog window would leave the keyboard nowhere for a while
// (Weston), the question and the save dialog run inside the main window: the
// text area gets nothing while they are up and has the keyboard right after.
void DialogsTest::embeddedDialogsKeepTheKeyboardInTheMainWindow()
{
    Module1::state() = EditorState{};
    Module1::setProgramFolder(m_dir->path());
    // Forces the embedded form, whatever platform the test runs on.
    EmbeddedDialog::setWantedForTesting(true);
    // The destructor takes the setting back even when a failed check leaves the function early.
    struct Reset {
        ~Reset() { EmbeddedDialog::setWantedForTesting(std::nullopt); }
    } reset;
    Form1 form;
    form.show();
    form.activateWindow();
    // QApplication::focusWidget() is null while no window is active, and the poll below depends on
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    RichTextBox1 *text = form.richTextBox1();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Ahoj"));

    // What each dialog looked like while it was up: kind, whether a window,
    // how far from the main window's middle, its ground, and the text area's
    // text after keys and a click meant for it.
    QStringList seen;
    // WhenShown looks for an active modal window, but an embedded dialog is a child widget of the
    // form. This timer searches the form's children instead.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QDialog *dialog = nullptr;
        for (QDialog *d : form.findChildren<QDialog *>()) {
            // A dialog counts only once it is visible and holds the focus, which means it is ready
            // for the Return key.
            if (d->isVisible() && d->isAncestorOf(QApplication::focusWidget()))
                dialog = d;
        }
        if (!dialog)
            return;
        const bool question = qobject_cast<QMessageBox *>(dialog);
        const QString kind = question ? QStringLiteral("question") : QStringLiteral("save");
        // Each kind is handled once. It is noted in seen before Return is pressed, so a later poll
        // passes over a dialog that is still closing.
        if (seen.join(u' ').contains(kind))
            return;
        // Sent straight to the text area, past the dialog. The text must still be "Ahoj"
        // afterwards, which shows that the area takes no input while a dialog is up.
        QTest::keyClicks(text, QStringLiteral("zz"));
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        // The dialog is a child of the form, so its geometry is in the form's coordinates and can
        // be compared with rect(). The allowance of one pixel below covers rounding with odd
        // sizes.
        const QPoint off = dialog->geometry().center() - form.rect().center();
        seen << QStringLiteral("%1 window=%2 off=%3 ground=%4 text=%5")
                    .arg(kind)
                    .arg(dialog->isWindow())
                    .arg(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1 ? QStringLiteral("centred")
                                                                  : QStringLiteral("off"))
                    .arg(dialog->palette().color(QPalette::Window)
                         == QApplication::palette().color(QPalette::Window))
                    .arg(text->Text());
        // Read after the keys and the click above, so Return goes wherever the focus is then; had
        // they drawn it out of the dialog, Return would not answer it.
        QWidget *focus = QApplication::focusWidget();
        auto *name = qobject_cast<QLineEdit *>(focus);
        if (!question && name)
            name->setText(path(QStringLiteral("dopis")));
        // Enter answers the first button, Ano, and takes the typed name.
        QTest::keyClick(focus, Qt::Key_Return);
    });
    // Has to run before F2 is sent, as that call waits for both dialogs.
    poll.start();
    QTest::keyClick(text, Qt::Key_F2);
    poll.stop();
    QCOMPARE(seen, (QStringList{QStringLiteral("question window=0 off=centred ground=1 text=Ahoj"),
                                QStringLiteral("save window=0 off=centred ground=1 text=Ahoj")}));
    QCOMPARE(form.label1()->text(), StatusText::novyPredchoziUlozen());
    QCOMPARE(TestFiles::storedText(path(QStringLiteral("dopis.rtf"))), QStringLiteral("Ahoj"));
    // The keyboard is in the text area at once.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(text));
    // Sent to whatever widget has the focus, as a person's typing would be. The document is new
    // and empty, so the text must then be just "b".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
    QCOMPARE(text->Text(), QStringLiteral("b"));
}

// A file with hidden text, which a save cannot write back, opened and changed;
// F5 asks whether to lose it, and Enter answers Ne: the file stays as it was.
void DialogsTest::enterAtTheQuestionAboutLostPartsKeepsTheFile()
{
    Module1::state() = EditorState{};
    Module1::setProgramFolder(m_dir->path());
    ProgramEndWatch end;
    // The group begun with \v is the hidden text; the space before "skryte" that ends the control
    // word is followed by one that belongs to the text.
    const QByteArray original = "{\\rtf1\\ansi viditelne{\\v  skryte}}";
    {
        // The inner block closes the file, and so writes it out, before the form opens it.
        QFile file(path(QStringLiteral("doc.rtf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original);
    }
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    RichTextBox1 *text = form.richTextBox1();
    WhenShown<QFileDialog> open([&](QFileDialog *fileDialog) {
        auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setText(path(QStringLiteral("doc.rtf")));
        QTest::keyClick(name, Qt::Key_Return);
    });
    QTest::keyClick(text, Qt::Key_F3);
    QVERIFY(open.done());
    QCOMPARE(Module1::state().DocTitle, QStringLiteral("doc.rtf"));
    // Changes the document, so that F5 has something to save.
    QTest::keyClicks(text, QStringLiteral("x"));

    QString question, focused;
    WhenShown<QMessageBox> ask([&](QMessageBox *box) {
        question = box->text();
        // Without a default button focused stays empty and the comparison below fails, so a null
        // pointer is never followed.
        if (box->defaultButton())
            focused = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Returns once the question has been answered. Return presses the default button, which must
    // be Ne here, unlike in the plain Yes/No questions above, where Enter gives Yes.
    QTest::keyClick(text, Qt::Key_F5);
    QVERIFY(ask.done());
    QVERIFY2(question.contains(QStringLiteral("„skrytý text“")), qPrintable(question));
    QCOMPARE(focused, QStringLiteral("&Ne"));
    QFile file(path(QStringLiteral("doc.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, since even a save that kept the visible text would have changed the
    // file.
    QCOMPARE(file.readAll(), original);
    // The refused save leaves the change pending, so the document still counts as modified.
    QVERIFY(Module1::state().Modified);
}

// Supplies main with a QApplication, which the widgets need, and runs the test slots. The moc file
// is included after it because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"

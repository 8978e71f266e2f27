/*
 * Runs the main window under Qt Test: it sends synthetic keys, clicks and events to Form1 and
 * compares the widgets, the document and the shared Module1::state() with what is expected. Before
 * each test function, and each row of its _data table, init() makes a new FreshProgram. The test
 * then builds the window through makeWindow() or showWindow(), or by itself, and only after that
 * can it use press(), type() or openAndPlace(), which reach the text area through m_form. Replies
 * to dialogs go into m_program->person.script before the key that needs them is pressed, and
 * person.asked tells afterwards which dialogs came.
 */
#include "main_window/form1.h"
#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_model.h"
#include "platform/system/dialogs.h"
#include "platform/system/program_end.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"
#include "support/fresh_program.h"
#include "support/quit_answers.h"
#include "support/test_files.h"

#include <QClipboard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

using TestFiles::storedText;

// The main window: its layout, the lighting panel, the status label, the
// formatting that key presses give the text, and the keys and the window
// system's close that run the document commands.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds init() and cleanup() by name and runs them around each test function and each
    // data row, so no row inherits the window or the document of the one before.
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table for the slot named without that ending; the
    // pair is matched by name, so both must be renamed together.
    void startsWithDefaultStateAndFullScreenSize();
    void lightingLayout_data();
    void lightingLayout();
    void lightOffGivesFullHeightWhateverThePercent();
    void resizeKeepsTextAboveShownPanel();
    void bulbClickHidesPanelAndGivesTextFullHeight();
    void f12TwiceRestoresLayout();
    void statusAfterStartUpIsNewDocumentAtRightEdge();
    void longerStatusTextKeepsRightEdgeOnScreen();
    void typingIntoEmptyDocumentUsesTextSizeAndStoredColor();
    void f9SwitchesSizeOfNewText();
    void f9TogglesHeadingSizeOnSelection();
    void arrowKeyGivesSelectionActiveSizeBeforeMoving();
    void changeOfTextMarksModified_data();
    void changeOfTextMarksModified();
    void keyWithoutTextChangeLeavesDocumentUnmodified_data();
    void keyWithoutTextChangeLeavesDocumentUnmodified();
    void recolouringSelectionMarksModifiedOnlyWhenFormatChanges();
    void modifiersAreNotExamined();
    void insertionPointStaysInViewWhenPanelTakesRoom_data();
    void insertionPointStaysInViewWhenPanelTakesRoom();
    void inputMethodCommitTakesActiveSizeAndColour_data();
    void inputMethodCommitTakesActiveSizeAndColour();
    void pointerHidesWhileTypingAndShowsOnMouseMove();
    void scrollBarIsThinAndDark();
    void typedLettersTakeTheTextColourFromTheFirst_data();
    void typedLettersTakeTheTextColourFromTheFirst();
    void textTypedAtAKeptElementIsSavedAsText_data();
    void textTypedAtAKeptElementIsSavedAsText();

    void keysRunTheirCommands_data();
    void keysRunTheirCommands();
    void closingWindowAsksAsQuitDoesButStoresNoSettings_data();
    void closingWindowAsksAsQuitDoesButStoresNoSettings();
    void endedProgramHandlesNoFurtherKeys();
    void commandKeysIgnoreModifiers_data();
    void commandKeysIgnoreModifiers();
    void commandKeysGiveSelectionTheActiveSizeAfterwards_data();
    void commandKeysGiveSelectionTheActiveSizeAfterwards();
    void paragraphDirectionFollowsRightToLeftText_data();
    void paragraphDirectionFollowsRightToLeftText();

private:
    // Writes set.ini with these lighting values before it builds the window, so that a test can
    // choose how the window starts.
    void makeWindow(bool lightOn = false, float lightPercent = 30);
    // The window as the program starts it without a set.ini.
    void showWindow();
    QString path(const QString &name) const { return m_program->path(name); }
    // Sends one key click per character to the text area; text with line breaks goes through
    // typeLines() instead.
    void type(const QString &text);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Needs a window that already exists. It leaves person.asked empty, so a test that goes on
    // from here counts only its own dialogs.
    void startSavedAs(const QString &name, const QString &text);
    // Opens a file of these bytes with F3 and sets the insertion point: "end",
    // "all" (Ctrl+A), "right:<n>" (from the start, with the arrow key) or
    // "click:<n>" (a click before the character at n).
    void openAndPlace(const QByteArray &rtf, const QString &place);
    // Types text; a line break in it is Enter.
    void typeLines(const QString &text);
    // Joins the matching runs in document order without separators or paragraph breaks, so "ab"
    // and "cd" on either side of a heading come back as "abcd".
    QString charsWithSize(float points) const;
    static void selectRange(RichTextBox1 *box, int from, int to);

    // Declared before m_form, because members are destroyed in reverse order and the window has to
    // go before the program it runs in.
    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

void MainWindowTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
}

void MainWindowTest::cleanup()
{
    // The window goes first, while the program set-up it was built in still exists.
    m_form.reset();
    m_program.reset();
}

void MainWindowTest::makeWindow(bool lightOn, float lightPercent)
{
    QFile ini(path(QStringLiteral("set.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // QString::arg() writes the number with a decimal point whatever the locale: true and 12.5
    // give "Show=1" and "Light=12.5".
    ini.write(QStringLiteral("[nivra]\nShow=%1\nLight=%2\n").arg(lightOn ? 1 : 0).arg(lightPercent).toUtf8());
    // Closing flushes the text to disk before Form1 is built on the next line.
    ini.close();
    m_form = std::make_unique<Form1>();
    m_form->show();
    // Waits until the window is really on screen, so that the geometry, visibility and click
    // positions the tests use are settled.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    // Keys from press() and type() are sent straight to the text area, but the focus puts it in
    // the state it has while a user writes.
    m_form->richTextBox1()->setFocus();
}

void MainWindowTest::showWindow()
{
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void MainWindowTest::type(const QString &text)
{
    QTest::keyClicks(m_form->richTextBox1(), text);
}

void MainWindowTest::press(int key, Qt::KeyboardModifiers modifiers)
{
    // keyClick() delivers press and release before it returns, so whatever the key runs, dialogs
    // included, is finished when the next line of the test checks the result.
    QTest::keyClick(m_form->richTextBox1(), Qt::Key(key), modifiers);
}

// The document holds text and has just been saved under name.
void MainWindowTest::startSavedAs(const QString &name, const QString &text)
{
    type(text);
    // The reply must be queued before F4, which asks for a name at once. "file:$a.rtf" answers
    // with a.rtf in the folder that path() points to.
    m_program->person.script << QStringLiteral("file:$") + name;
    press(Qt::Key_F4);
    QCOMPARE(Module1::state().DocTitle, name);
    QCOMPARE(Module1::state().Modified, false);
    // Forgets the save dialog just shown, which is part of the preparation and not of what the
    // calling test examines.
    m_program->person.asked.clear();
}

void MainWindowTest::openAndPlace(const QByteArray &rtf, const QString &place)
{
    QVERIFY(TestFiles::writeAll(path(QStringLiteral("doc.rtf")), rtf));
    m_program->person.script << QStringLiteral("file:$doc.rtf");
    // The document is expected to be unchanged at this point, so F3 goes directly to the open
    // dialog and the one queued reply is enough.
    press(Qt::Key_F3);
    QCOMPARE(Module1::state().DocTitle, QStringLiteral("doc.rtf"));
    RichTextBox1 *box = m_form->richTextBox1();
    if (place == QLatin1String("end")) {
        press(Qt::Key_End, Qt::ControlModifier);
    } else if (place == QLatin1String("all")) {
        press(Qt::Key_A, Qt::ControlModifier);
    } else if (place.startsWith(QLatin1String("right:"))) {
        press(Qt::Key_Home, Qt::ControlModifier);
        // Both "right:" and "click:" are six characters long, so mid(6) is the number: "right:5"
        // presses the arrow five times, and "right:0" leaves the insertion point at the start.
        for (int i = place.mid(6).toInt(); i > 0; --i)
            press(Qt::Key_Right);
    } else {
        // This cursor only serves to find the place on screen; the text area's own insertion point
        // is moved by the click alone, as a user would move it.
        QTextCursor at(box->document());
        at.setPosition(place.mid(6).toInt());
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect(at).center());
        // Confirms that the click landed where it was meant to; a neighbouring position would make
        // the rest of the test examine the wrong character.
        QCOMPARE(box->textCursor().position(), at.position());
    }
}

void MainWindowTest::typeLines(const QString &text)
{
    // Enter is pressed between the parts and not after the last one: "\nkonec" splits into "" and
    // "konec", which gives nothing typed, Enter, then "konec".
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            press(Qt::Key_Return);
        type(lines.at(i));
    }
}

// The characters of the document whose size is the given one.
QString MainWindowTest::charsWithSize(float points) const
{
    QString out;
    const QTextDocument *doc = m_form->richTextBox1()->document();
    // Walks the blocks and, in each, the fragments, which are runs of characters with one format.
    // A run with no size of its own reports 0 and so matches neither 12 nor 34.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (qFuzzyCompare(it.fragment().charFormat().fontPointSize(), qreal(points)))
                out += it.fragment().text();
    return out;
}

void MainWindowTest::selectRange(RichTextBox1 *box, int from, int to)
{
    QTextCursor c = box->textCursor();
    // The first call moves anchor and position together to from; the second moves only the
    // position, which leaves from..to selected with the insertion point at to.
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
}

void MainWindowTest::startsWithDefaultStateAndFullScreenSize()
{
    // Makes sure the defaults are tested and not stored settings. Removing a file that does not
    // exist merely returns false, so the line works in both cases.
    QFile::remove(path(QStringLiteral("set.ini")));
    m_form = std::make_unique<Form1>();
    m_form->show();
    // A reference to the live state, not a copy.
    const EditorState &s = Module1::state();
    QCOMPARE(s.ColorR, 0);
    QCOMPARE(s.ColorG, 192);
    QCOMPARE(s.ColorB, 0);
    QCOMPARE(s.TextSize, 12.0f);
    QCOMPARE(s.HeadingSize, 34.0f);
    QCOMPARE(s.LightPercent, 30.0f);
    QVERIFY(!s.LightOn);
    QVERIFY(!s.HeadingMode);
    QVERIFY(!s.Modified);
    QVERIFY(s.DocPath.isEmpty() && s.DocTitle.isEmpty());
    // The window has no frame, so its own size has to equal that of the whole screen, not only of
    // the area left free by panels of the desktop.
    QCOMPARE(m_form->size(), m_form->screen()->geometry().size());
    QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_form->palette().color(QPalette::Window), QColor(64, 64, 64));
}

void MainWindowTest::lightingLayout_data()
{
    QTest::addColumn<float>("percent");
    // The percentage counts against half the height, so the full 100 gives a panel of half the
    // window and 30 gives 15 percent.
    QTest::addRow("30 percent is 15 percent of the height") << 30.0f;
    QTest::addRow("100 percent is half the height") << 100.0f;
    // At 0 the panel still counts as visible and merely has no height; only LightOn decides
    // whether it is shown.
    QTest::addRow("0 percent is a panel of no height") << 0.0f;
    QTest::addRow("fraction") << 12.5f;
}

void MainWindowTest::lightingLayout()
{
    QFETCH(float, percent);
    makeWindow(true, percent);
    m_form->Akt_Okna();
    const int h = m_form->height();
    // Dividing by 200 takes the percentage of half the height. For a height of 1080, 30 percent
    // gives 162 and leaves 1080 - 162 - 8 = 910 for the text; 12.5 percent gives 67.5, which
    // qRound() turns into 68.
    const int panel = qRound(h * percent / 200.0);
    QCOMPARE(m_form->frame1()->isVisible(), true);
    QCOMPARE(m_form->frame1()->height(), panel);
    // QRect::bottom() is the last row inside the rectangle, hence h - 1. It also holds for a panel
    // of height 0, which then starts at y = h.
    QCOMPARE(m_form->frame1()->geometry().bottom(), h - 1);
    QCOMPARE(m_form->frame1()->width(), m_form->width());
    // The top 8 pixels are left free above the text, and every height expected for the text area
    // subtracts them.
    QCOMPARE(m_form->richTextBox1()->y(), 8);
    QCOMPARE(m_form->richTextBox1()->height(), h - panel - 8);
    QCOMPARE(m_form->richTextBox1()->width(), m_form->width());
}

void MainWindowTest::lightOffGivesFullHeightWhateverThePercent()
{
    // 100 percent would make the largest panel, so a layout that looked at the percentage without
    // LightOn would lose half the text area here.
    makeWindow(false, 100);
    QVERIFY(!m_form->frame1()->isVisible());
    QCOMPARE(m_form->richTextBox1()->height(), m_form->height() - 8);
}

void MainWindowTest::resizeKeepsTextAboveShownPanel()
{
    makeWindow(true, 40);
    // Right after start-up, and after any later resize, the text area ends
    // where the panel begins.
    QCOMPARE(m_form->richTextBox1()->geometry().bottom() + 1, m_form->frame1()->y());
    m_form->resize(m_form->width() - 100, m_form->height() - 60);
    // The resize may reach the layout only through the event loop, so this waits for the new panel
    // height. A height of 1020, for example, needs a panel of 204.
    QTRY_COMPARE(m_form->frame1()->height(), qRound(m_form->height() * 40 / 200.0));
    QCOMPARE(m_form->richTextBox1()->geometry().bottom() + 1, m_form->frame1()->y());
    QCOMPARE(m_form->frame1()->width(), m_form->width());
}

void MainWindowTest::bulbClickHidesPanelAndGivesTextFullHeight()
{
    makeWindow(true, 30);
    QVERIFY(m_form->frame1()->isVisible());
    // A bulb without a picture would still take the click, so the picture is checked by itself.
    QVERIFY(!m_form->image2()->pixmap().isNull());
    // The click must do three things together: clear LightOn, hide the panel and give its room
    // back to the text.
    QTest::mouseClick(m_form->image2(), Qt::LeftButton);
    QVERIFY(!Module1::state().LightOn);
    QVERIFY(!m_form->frame1()->isVisible());
    QCOMPARE(m_form->richTextBox1()->height(), m_form->height() - 8);
}

void MainWindowTest::f12TwiceRestoresLayout()
{
    makeWindow(false, 30);
    // Kept so that the second F12 can be compared with the exact rectangle, not just the height.
    const QRect before = m_form->richTextBox1()->geometry();
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F12);
    QVERIFY(Module1::state().LightOn);
    QVERIFY(m_form->frame1()->isVisible());
    // The panel that started hidden shows the light bulb too.
    QVERIFY(!m_form->image2()->pixmap().isNull());
    QCOMPARE(m_form->richTextBox1()->height(), m_form->height() - 8 - m_form->frame1()->height());
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F12);
    QVERIFY(!Module1::state().LightOn);
    QCOMPARE(m_form->richTextBox1()->geometry(), before);
    // Switching the panel off and on keeps the chosen brightness, and it is no change of the
    // document.
    QCOMPARE(Module1::state().LightPercent, 30.0f);
    QVERIFY(!Module1::state().Modified);
}

void MainWindowTest::statusAfterStartUpIsNewDocumentAtRightEdge()
{
    makeWindow();
    StatusLabel *label = m_form->label1();
    QCOMPARE(label->text(), StatusText::novyDokument());
    // QRect::right() is the last column inside the label, so a label that touches the window's
    // edge ends at width - 1.
    QCOMPARE(label->geometry().right(), m_form->width() - 1);
    QCOMPARE(label->y(), 0);
    // The text area begins at y = 8, so the label may reach at most 4 pixels into it.
    QVERIFY(label->height() <= 8 + 4);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 192, 0));
}

void MainWindowTest::longerStatusTextKeepsRightEdgeOnScreen()
{
    makeWindow();
    StatusLabel *label = m_form->label1();
    const int shortWidth = label->width();
    // A longer text must make the label grow to the left: the right edge stays at the window's
    // edge and the left edge must not leave the screen.
    label->showStatus(StatusText::novyPredchoziNeulozen());
    QVERIFY(label->width() > shortWidth);
    QCOMPARE(label->geometry().right(), m_form->width() - 1);
    QVERIFY(label->x() >= 0);
}

void MainWindowTest::typingIntoEmptyDocumentUsesTextSizeAndStoredColor()
{
    makeWindow();
    QTest::keyClicks(m_form->richTextBox1(), QStringLiteral("Ahoj"));
    QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("Ahoj"));
    QCOMPARE(charsWithSize(12), QStringLiteral("Ahoj"));
    const QTextDocument *doc = m_form->richTextBox1()->document();
    // QTextCursor::charFormat() describes the character before the cursor, so positions 1 to 4
    // read the four letters of "Ahoj". Position 0 has no letter before it.
    for (int pos = 1; pos <= 4; ++pos) {
        // QTextCursor takes only a non-const document; nothing is changed through it here.
        QTextCursor c(const_cast<QTextDocument *>(doc));
        c.setPosition(pos);
        QCOMPARE(c.charFormat().foreground().color(), QColor(0, 192, 0));
    }
}

void MainWindowTest::f9SwitchesSizeOfNewText()
{
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    QTest::keyClicks(box, QStringLiteral("ab"));
    // With nothing selected, F9 changes no existing letter; it only switches the size for what is
    // typed next.
    QTest::keyClick(box, Qt::Key_F9);
    QVERIFY(Module1::state().HeadingMode);
    QTest::keyClicks(box, QStringLiteral("NAD"));
    QTest::keyClick(box, Qt::Key_F9);
    QVERIFY(!Module1::state().HeadingMode);
    QTest::keyClicks(box, QStringLiteral("cd"));
    QCOMPARE(charsWithSize(34), QStringLiteral("NAD"));
    // The runs typed before and after the heading are joined by charsWithSize(), so "abcd" shows
    // that the second F9 returned to size 12.
    QCOMPARE(charsWithSize(12), QStringLiteral("abcd"));
}

void MainWindowTest::f9TogglesHeadingSizeOnSelection()
{
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    QTest::keyClicks(box, QStringLiteral("nadpis text"));
    // The typing above has already marked the document as changed; without this reset the check at
    // the end would pass even if F9 marked nothing.
    Module1::state().Modified = false;
    // Positions 0 to 6 cover "nadpis" and stop before the space, which has to keep size 12.
    selectRange(box, 0, 6);
    QTest::keyClick(box, Qt::Key_F9);
    QCOMPARE(charsWithSize(34), QStringLiteral("nadpis"));
    QCOMPARE(charsWithSize(12), QStringLiteral(" text"));
    // A size given to selected text is a change of the document.
    QVERIFY(Module1::state().Modified);
    QCOMPARE(m_form->label1()->text(), StatusText::upraveno());
}

void MainWindowTest::arrowKeyGivesSelectionActiveSizeBeforeMoving()
{
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    QTest::keyClicks(box, QStringLiteral("abcdef"));
    // Set directly and not with F9, which would itself give a selection the size and hide what the
    // arrow key does.
    Module1::state().HeadingMode = true;
    selectRange(box, 1, 3);
    // Right drops the selection and goes to its end, position 3. The size can reach "bc" only if
    // it is applied before the selection is gone.
    QTest::keyClick(box, Qt::Key_Right);
    QCOMPARE(charsWithSize(34), QStringLiteral("bc"));
    QVERIFY(!box->textCursor().hasSelection());
    QCOMPARE(box->textCursor().position(), 3);
}

void MainWindowTest::changeOfTextMarksModified_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("typing") << "typing";
    QTest::addRow("deleting") << "deleting";
    // Stands for pasting by calling insertPlainText() on the text area; the clipboard is not used.
    QTest::addRow("pasting") << "pasting";
    QTest::addRow("clearing the text") << "clearing";
}

void MainWindowTest::changeOfTextMarksModified()
{
    QFETCH(QString, how);
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    box->replaceText(QStringLiteral("slovo"));
    // Replacing the text counts as a change too, as the "clearing" row shows, so state and status
    // are put back before the change under test.
    Module1::state().Modified = false;
    m_form->label1()->showStatus(StatusText::novyDokument());
    // Created after the preparation, so that it counts only the signals of the one change below.
    QSignalSpy changes(box, &RichTextBox1::Change);
    if (how == QLatin1String("typing")) {
        QTest::keyClick(box, Qt::Key_X);
    } else if (how == QLatin1String("deleting")) {
        // Backspace deletes nothing at the start of the text, so the insertion point goes to the
        // end first.
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (how == QLatin1String("pasting")) {
        box->insertPlainText(QStringLiteral("vloženo"));
    } else {
        box->replaceText(QString());
    }
    // One action gives one signal, however many characters it brings: the seven letters of the
    // pasted word count as a single change.
    QCOMPARE(changes.count(), 1);
    QVERIFY(Module1::state().Modified);
    QCOMPARE(m_form->label1()->text(), StatusText::upraveno());
}

void MainWindowTest::keyWithoutTextChangeLeavesDocumentUnmodified_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("movesCursor");
    // An arrow key takes the format of the place it arrives at, so the check of the waiting size
    // leaves it out.
    QTest::addRow("arrow") << int(Qt::Key_Left) << true;
    QTest::addRow("shift") << int(Qt::Key_Shift) << false;
    QTest::addRow("F6 has no command") << int(Qt::Key_F6) << false;
    // F9 changes the size waiting at the insertion point from 12 to 34, and activeSize() follows.
    // With nothing selected the document itself stays as it was.
    QTest::addRow("F9") << int(Qt::Key_F9) << false;
}

void MainWindowTest::keyWithoutTextChangeLeavesDocumentUnmodified()
{
    QFETCH(int, key);
    QFETCH(bool, movesCursor);
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    box->replaceText(QStringLiteral("text"));
    box->moveCursor(QTextCursor::End);
    Module1::state().Modified = false;
    QSignalSpy changes(box, &RichTextBox1::Change);
    // Watches changes of format apart from changes of text; setting the size for new text must
    // cause neither.
    QSignalSpy formats(box, &RichTextBox1::FormatChange);
    QTest::keyClick(box, Qt::Key(key));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(formats.count(), 0);
    QVERIFY(!Module1::state().Modified);
    // The active size is waiting at the insertion point (an arrow key then
    // moves on to another place).
    if (!movesCursor)
        QCOMPARE(box->currentCharFormat().fontPointSize(), qreal(Module1::state().activeSize()));
}

void MainWindowTest::recolouringSelectionMarksModifiedOnlyWhenFormatChanges()
{
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    QTest::keyClicks(box, QStringLiteral("zeleny"));
    // Only the two setSelColor() calls may decide the flag from here on, so the mark left by the
    // typing is removed.
    Module1::state().Modified = false;
    selectRange(box, 0, 6);
    QSignalSpy changes(box, &RichTextBox1::Change);
    QSignalSpy formats(box, &RichTextBox1::FormatChange);
    box->setSelColor(0, 192, 0); // the colour it already has
    QCOMPARE(formats.count(), 0);
    QVERIFY(!Module1::state().Modified);
    box->setSelColor(255, 0, 0);
    // A new colour is reported by FormatChange and not by Change, because the characters stay the
    // same; it still marks the document as modified.
    QCOMPARE(formats.count(), 1);
    QCOMPARE(changes.count(), 0);
    QVERIFY(Module1::state().Modified);
    QTextCursor c(box->document());
    // Reads the third letter, which lies within the recoloured selection.
    c.setPosition(3);
    QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

void MainWindowTest::modifiersAreNotExamined()
{
    makeWindow();
    // F9 and F12 act with Shift or Ctrl held just as they do alone; commandKeysIgnoreModifiers()
    // shows the same for F5.
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F9, Qt::ShiftModifier);
    QVERIFY(Module1::state().HeadingMode);
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(Module1::state().LightOn);
}

// Each command key runs its command, whose outcome the status label shows.
void MainWindowTest::insertionPointStaysInViewWhenPanelTakesRoom_data()
{
    QTest::addColumn<bool>("lightOn");
    QTest::addColumn<float>("lightPercent");
    QTest::addColumn<int>("key");
    QTest::addRow("F12 shows the panel") << false << 100.0f << int(Qt::Key_F12);
    // Key 0 stands for no key: the test then raises LightPercent itself and calls Akt_Okna() for
    // the new layout.
    QTest::addRow("the lighting grows in the menu") << true << 10.0f << 0;
}

// The insertion point at the end of a long text, in view at the bottom of the
// text area; then the lighting panel takes the lower half of the screen.
void MainWindowTest::insertionPointStaysInViewWhenPanelTakesRoom()
{
    QFETCH(bool, lightOn);
    QFETCH(float, lightPercent);
    QFETCH(int, key);
    makeWindow(lightOn, lightPercent);
    RichTextBox1 *box = m_form->richTextBox1();
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("řádek %1").arg(i);
    box->replaceText(lines.join(u'\n'));
    box->moveCursor(QTextCursor::End);
    box->ensureCursorVisible();
    // The condition the test starts from: had the insertion point been out of view already, the
    // final check would say nothing about the panel.
    QVERIFY(box->viewport()->rect().contains(box->cursorRect()));
    const int heightBefore = box->height();
    if (key) {
        press(key);
    } else {
        // The panel grows from 10 to 100 percent. In a window 1080 high the text area shrinks from
        // 1080 - 54 - 8 = 1018 to 1080 - 540 - 8 = 532.
        Module1::state().LightPercent = 100;
        m_form->Akt_Okna();
    }
    // Guards the check that follows: if the text area had not shrunk, the insertion point would
    // stay in view for no reason of interest.
    QCOMPARE_LT(box->height(), heightBefore);
    QVERIFY2(box->viewport()->rect().contains(box->cursorRect()),
             qPrintable(QStringLiteral("insertion point at y %1, text area %2 high")
                            .arg(box->cursorRect().y())
                            .arg(box->viewport()->height())));
}

void MainWindowTest::inputMethodCommitTakesActiveSizeAndColour_data()
{
    QTest::addColumn<bool>("heading");
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("otherSize");
    // The first size is the one the committed letter must get, the second that of the letters
    // around it.
    QTest::addRow("heading mode, into body text") << true << 34.0f << 12.0f;
    QTest::addRow("body text, into a heading") << false << 12.0f << 34.0f;
}

// "xy" typed in the other size; the mouse puts the insertion point between
// the two, and an input method commits "ď" there without a key press.
void MainWindowTest::inputMethodCommitTakesActiveSizeAndColour()
{
    QFETCH(bool, heading);
    QFETCH(float, size);
    QFETCH(float, otherSize);
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    // The window starts in body mode. To end in body mode, the test switches to heading, types
    // "xy" at 34 and switches back; to end in heading mode, it types "xy" at 12 and switches once.
    if (!heading)
        press(Qt::Key_F9);
    type(QStringLiteral("xy"));
    press(Qt::Key_F9);
    QCOMPARE(Module1::state().HeadingMode, heading);
    // Changed after "xy" is typed, so that the new colour can come only from the stored state and
    // not from a neighbouring letter.
    Module1::state().ColorR = 200;
    Module1::state().ColorG = 100;
    Module1::state().ColorB = 50;
    QTextCursor c(box->document());
    c.setPosition(1);
    // A click moves the insertion point without a key press, so no key handling has prepared the
    // format, and the letter before it is of the other size.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect(c).center());
    QCOMPARE(box->textCursor().position(), 1);
    // The pre-edit shows the dead key's accent; then the letter is committed.
    QInputMethodEvent preedit(QStringLiteral("ˇ"), {});
    // Pre-edit text is shown at the insertion point but is not part of the document, which is why
    // the accent must not appear in the text compared below.
    QCoreApplication::sendEvent(box, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ď"));
    QCoreApplication::sendEvent(box, &commit);
    QCOMPARE(box->Text(), QStringLiteral("xďy"));
    // The letter must take the active size, not the size of "x" before it or "y" after it.
    QCOMPARE(charsWithSize(size), QStringLiteral("ď"));
    QCOMPARE(charsWithSize(otherSize), QStringLiteral("xy"));
    // The change handling gives the insertion point the stored colour, as
    // after a typed key.
    QCOMPARE(box->currentCharFormat().foreground().color(), QColor(200, 100, 50));
}

void MainWindowTest::pointerHidesWhileTypingAndShowsOnMouseMove()
{
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    QWidget *viewport = box->viewport();
    QCOMPARE(viewport->cursor().shape(), Qt::IBeamCursor);
    // Keys that write nothing leave the pointer.
    press(Qt::Key_Right);
    // F9 changes the mode but writes nothing, so it belongs to the keys that leave the pointer
    // visible, like the arrow.
    press(Qt::Key_F9);
    QCOMPARE(viewport->cursor().shape(), Qt::IBeamCursor);
    type(QStringLiteral("pero"));
    QCOMPARE(viewport->cursor().shape(), Qt::BlankCursor);
    // A move reported where the pointer stood does not bring it back.
    const QPoint at = QCursor::pos();
    // Built with the pointer's present global position, so the event reports a move over no
    // distance.
    QMouseEvent still(QEvent::MouseMove, viewport->mapFromGlobal(QPointF(at)), QPointF(at), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &still);
    QCOMPARE(viewport->cursor().shape(), Qt::BlankCursor);
    // The position in the event counts here: it differs by (7, 3) from where the pointer was,
    // though the real pointer is never moved.
    const QPointF moved = QPointF(at) + QPointF(7, 3);
    QMouseEvent move(QEvent::MouseMove, viewport->mapFromGlobal(moved), moved, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QCOMPARE(viewport->cursor().shape(), Qt::IBeamCursor);
    // Deleting changes the text as well, so Backspace has to hide the pointer just as letters do.
    press(Qt::Key_Backspace);
    QCOMPARE(viewport->cursor().shape(), Qt::BlankCursor);
}

// Once the text overflows, the scroll bar shows: thin, and without a pixel
// brighter than a dark grey while the mouse is elsewhere.
void MainWindowTest::scrollBarIsThinAndDark()
{
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("řádek %1").arg(i);
    box->replaceText(lines.join(u'\n'));
    QScrollBar *bar = box->verticalScrollBar();
    // The bar may appear only once the new text has been laid out, so the test waits for it.
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE_LE(bar->width(), 10);
    // Draws the bar as it looks at this moment, so the measured pixels include its style and not
    // merely the palette.
    const QImage image = bar->grab().toImage();
    // qGray() weighs a pixel into 0 to 255. The brightest one must lie in 25 to 96: dark enough
    // not to glare, but not so dark that the handle cannot be seen.
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            brightest = std::max(brightest, qGray(image.pixel(x, y)));
    QCOMPARE_LE(brightest, 96);
    QCOMPARE_GT(brightest, 24); // the handle stands out from the ground
}

void MainWindowTest::typedLettersTakeTheTextColourFromTheFirst_data()
{
    QTest::addColumn<QString>("place");    // as openAndPlace takes it
    QTest::addColumn<QStringList>("keys"); // pressed before typing: "Delete"
    QTest::addColumn<QString>("text");     // the document afterwards
    // Three steps to the right stop after "čer", so the new letters split the word into "čer" and
    // "vené".
    QTest::addRow("moved into the text with the arrow key") << "right:3" << QStringList() << "čerXYZvené";
    QTest::addRow("moved into the text with a click") << "click:3" << QStringList() << "čerXYZvené";
    QTest::addRow("at the end of the text") << "end" << QStringList() << "červenéXYZ";
    QTest::addRow("Ctrl+A, Delete") << "all" << QStringList{"Delete"} << "XYZ";
    QTest::addRow("Ctrl+A, typed over") << "all" << QStringList() << "XYZ";
}

// Red text from a file; the user's text colour is green. Every letter typed
// is green, the first one too, and nothing else of the typing is red.
void MainWindowTest::typedLettersTakeTheTextColourFromTheFirst()
{
    QFETCH(QString, place);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    makeWindow();
    // Code page 1250 makes \'e8 and \'e9 the letters "č" and "é", and \cf1 picks the first colour
    // after the empty entry that opens the table, red 200.
    openAndPlace("{\\rtf1\\ansi\\ansicpg1250{\\colortbl;\\red200\\green0\\blue0;}\\cf1 \\'e8erven\\'e9}",
                 place);
    // "Delete" is the one name understood here; another name in the table would be sent as
    // Key_unknown until it gets a case of its own.
    for (const QString &key : std::as_const(keys))
        press(key == QLatin1String("Delete") ? Qt::Key_Delete : Qt::Key_unknown);
    type(QStringLiteral("XYZ"));
    RichTextBox1 *box = m_form->richTextBox1();
    QCOMPARE(box->Text(), text);
    // Where the typed letters begin in the expected text: 3 in the middle, 7 at the end, 0 when
    // they replaced everything.
    const int start = int(text.indexOf(QLatin1String("XYZ")));
    for (int i = 0; i < 3; ++i) {
        QTextCursor c(box->document());
        // The format is read behind the letter, hence + 1: with start 3, positions 4, 5 and 6
        // describe "X", "Y" and "Z".
        c.setPosition(start + i + 1);
        QCOMPARE(c.charFormat().foreground().color(), QColor(0, 192, 0));
        QCOMPARE(FileColour::of(c.charFormat()), QColor(0, 192, 0));
    }
    // The file's own text keeps its colour.
    if (text.size() > 3) {
        QTextCursor c(box->document());
        // Chooses a letter outside "XYZ": the one right behind it if "XYZ" comes first, otherwise
        // the first letter of the document.
        c.setPosition(start == 0 ? 4 : 1);
        QCOMPARE(FileColour::of(c.charFormat()), QColor(200, 0, 0));
    }
}

void MainWindowTest::textTypedAtAKeptElementIsSavedAsText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("place");   // as openAndPlace takes it
    QTest::addColumn<QString>("typed");   // a line break is Enter
    QTest::addColumn<QString>("text");    // the saved file's text, read back
    QTest::addColumn<QByteArray>("kept"); // what the file holds once, before and after
    // The \chftn in the line stands for the note's number and shows as "1", so the text reads
    // "Text1"; the words inside \footnote do not belong to it.
    const QByteArray note = "{\\rtf1\\ansi Text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} "
                            "Pozn\\'e1mka}}";
    const QByteArray noteInLine =
        "{\\rtf1\\ansi Text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} "
        "Pozn\\'e1mka} dal\\'9a\\'ed}";
    QTest::addRow("after a note's mark at the end of the line") << note << "end"
                                                                << " konec"
                                                                << "Text1 konec" << QByteArray("\\footnote");
    // Position 5 lies behind the four letters of "Text" and the mark, so the "X" has the mark on
    // its left and plain text on its right.
    QTest::addRow("after a note's mark inside the line") << noteInLine << "right:5"
                                                         << "X"
                                                         << "Text1X další" << QByteArray("\\footnote");
    QTest::addRow("after a note's mark, clicked there") << noteInLine << "click:5"
                                                        << "X"
                                                        << "Text1X další" << QByteArray("\\footnote");
    QTest::addRow("Enter after a note's mark") << note << "end"
                                               << "\n"
                                               << "Text1\n"
                                               << QByteArray("\\footnote");
    QTest::addRow("Enter after a note's mark, then text") << note << "end"
                                                          << "\nkonec"
                                                          << "Text1\nkonec" << QByteArray("\\footnote");
    // This note has no \chftn, so it adds no visible mark and the expected text goes straight from
    // "x" to " konec".
    QTest::addRow("after a note the file keeps RTF behind, at the paragraph's end")
        << QByteArray("{\\rtf1\\ansi x{\\footnote n}{\\*\\foo b}}") << "end"
        << " konec"
        << "x konec" << QByteArray("{\\*\\foo b}");
    // Typing directly behind the raised "2" must not go on raised; the check of the vertical
    // alignment catches it.
    QTest::addRow("after a superscript") << QByteArray("{\\rtf1\\ansi 5 m{\\super 2}}") << "end"
                                         << " plochy"
                                         << "5 m2 plochy" << QByteArray("\\super");
    // The new text must stand outside the link, so the test looks for an anchor on the typed
    // letters.
    QTest::addRow("at the end of a link") << QByteArray(
        "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"http://nivra.cz/\"}{\\fldrslt odkaz}}}")
                                          << "end"
                                          << " dal"
                                          << "odkaz dal" << QByteArray("HYPERLINK");
    QTest::addRow("at the end of a page number field")
        << QByteArray("{\\rtf1\\ansi strana {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}}") << "end"
        << " z 9"
        << "strana 7 z 9" << QByteArray("PAGE");
    // A picture takes one place in the text, the object replacement character U+FFFC, so "b" is
    // expected right behind it.
    QTest::addRow("after a picture") << QByteArray(
        "{\\rtf1\\ansi a{\\pict\\pngblip\\picwgoal150\\pichgoal150 "
        "89504e470d0a1a0a0000000d49484452000000010000000108000000003a7e9b"
        "550000000a49444154789c636800000082008177cd72b60000000049454e44ae426082}}")
                                     << "end"
                                     << "b" << QStringLiteral("a\uFFFCb") << QByteArray("\\pict");
    // Bookmarks add no character to the text: the file with start and end marks around "b" reads
    // simply "ab" before the typing.
    QTest::addRow("after a bookmark's end")
        << QByteArray("{\\rtf1\\ansi a{\\*\\bkmkstart k}b{\\*\\bkmkend k}}") << "end"
        << "c"
        << "abc" << QByteArray("bkmkend");
    QTest::addRow("inside text a bookmark starts")
        << QByteArray("{\\rtf1\\ansi a{\\*\\bkmkstart k}bcd}") << "right:2"
        << "X"
        << "abXcd" << QByteArray("bkmkstart");
    // The places are "a" at 0, its paragraph break at 1 and the empty paragraph at 2, so two steps
    // to the right reach the paragraph that holds nothing but the bookmark.
    QTest::addRow("into an empty paragraph that holds a bookmark")
        << QByteArray("{\\rtf1\\ansi a\\par {\\*\\bkmkstart k}{\\*\\bkmkend k}\\par b}") << "right:2"
        << "c"
        << "a\nc\nb" << QByteArray("bkmkstart");
    // With no steps, the insertion point stays at the very start, in front of the bookmark that
    // opens the line.
    QTest::addRow("before a bookmark's start")
        << QByteArray("{\\rtf1\\ansi {\\*\\bkmkstart k}b{\\*\\bkmkend k}c}") << "right:0"
        << "a"
        << "abc" << QByteArray("bkmkstart");
}

// The file's element stays one, the typed text is saved and read back as the
// user's own: in the text colour, at the baseline, part of no element.
void MainWindowTest::textTypedAtAKeptElementIsSavedAsText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, place);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QByteArray, kept);
    makeWindow();
    openAndPlace(rtf, place);
    // Taken before typing, because the insertion point moves along with the text. The same number
    // serves for the file read back, whose text is compared with the expected one first.
    const int start = m_form->richTextBox1()->textCursor().selectionStart();
    typeLines(typed);
    // In the text area as typed, and read back, where the kept RTF that the
    // file has after an element goes with the character after it. (Kept RTF
    // before the typed text stands before it in the file and is no part of
    // it; the count in the saved file shows none lost or doubled.)
    auto checkTyped = [&](const QTextDocument *document, bool typedHere) {
        // Each of these properties would tie a typed character to a note, field, picture or
        // character style; inheriting one from the neighbour would make the saved file treat the
        // text as part of that element.
        QList<int> notTyped{RtfModel::NoteMark.id, RtfModel::FieldId.id, RtfModel::PictureRtf.id,
                            RtfModel::CharStyle.id};
        if (typedHere)
            notTyped << RtfModel::KeptAfter.id;
        for (int i = 0; i < typed.size(); ++i) {
            QTextCursor c(const_cast<QTextDocument *>(document));
            // The cursor stands behind the i-th typed character, whose format charFormat() then
            // gives.
            c.setPosition(start + i + 1);
            const QTextCharFormat f = c.charFormat();
            const QString what =
                QStringLiteral("%1, typed character %2")
                    .arg(typedHere ? QStringLiteral("text area") : QStringLiteral("read back"))
                    .arg(i);
            QVERIFY2(f.verticalAlignment() == QTextCharFormat::AlignNormal, qPrintable(what));
            QVERIFY2(!f.isAnchor() && !f.isImageFormat(), qPrintable(what));
            for (const int property : std::as_const(notTyped))
                QVERIFY2(!f.hasProperty(property),
                         qPrintable(what + QStringLiteral(": property %1").arg(property)));
            // Behind a line break the cursor is at the start of a new paragraph with no typed
            // letter before it, so the colour is compared for letters only.
            if (typed.at(i) != u'\n')
                QCOMPARE(FileColour::of(f), QColor(0, 192, 0));
        }
    };
    checkTyped(m_form->richTextBox1()->document(), true);
    // The document got its name when F3 opened it, so F5 writes doc.rtf again and no reply is
    // queued.
    press(Qt::Key_F5);
    QCOMPARE(Module1::state().Modified, false);
    const QByteArray saved = TestFiles::readAll(path(QStringLiteral("doc.rtf")));
    // Compares the bytes of the file: an element that was lost lowers the count and one that was
    // written twice raises it.
    QCOMPARE(saved.count(kept), rtf.count(kept));
    QTextDocument again;
    QString error;
    // Reads into a separate document, so the result depends on the saved file alone and not on
    // what the text area still holds.
    QVERIFY2(RtfFile::load(path(QStringLiteral("doc.rtf")), &again, &error), qPrintable(error));
    QCOMPARE(again.toPlainText().replace(QChar::ObjectReplacementCharacter, QChar(0xFFFC)), text);
    checkTyped(&again, false);
}

void MainWindowTest::keysRunTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<int>("dialog"); // the kind of the one dialog shown; -1 for none
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("ends");
    // The table holds plain integers, so that -1 can stand for no dialog next to the real kinds.
    const int question = int(Dialogs::Kind::Question), open = int(Dialogs::Kind::OpenFile),
              save = int(Dialogs::Kind::SaveFile);
    QTest::addRow("F2: Novy asks first")
        << int(Qt::Key_F2) << QStringList{"cancel"} << question << StatusText::stornovano() << false;
    // Cancelling the open dialog leaves the status text of the start-up in place, whereas
    // cancelling the question of F2 reports its own.
    QTest::addRow("F3: Otevrit shows the open dialog")
        << int(Qt::Key_F3) << QStringList{"cancel"} << open << StatusText::novyDokument() << false;
    QTest::addRow("F4: Ulozit_Jako asks for a name")
        << int(Qt::Key_F4) << QStringList{"file:$b.rtf"} << save
        << StatusText::ulozenoJako(QStringLiteral("b.rtf")) << false;
    QTest::addRow("F5: Ulozit stores under the name")
        << int(Qt::Key_F5) << QStringList{} << -1 << StatusText::ulozenoJako(QStringLiteral("a.rtf"))
        << false;
    // The document is unchanged, so F8 ends the program without asking.
    QTest::addRow("F8: Ukoncit ends")
        << int(Qt::Key_F8) << QStringList{} << -1 << StatusText::novyDokument() << true;
}

void MainWindowTest::keysRunTheirCommands()
{
    QFETCH(int, key);
    QFETCH(QStringList, replies);
    QFETCH(int, dialog);
    QFETCH(QString, status);
    QFETCH(bool, ends);
    showWindow();
    // An unchanged document with a name.
    Module1::state().DocPath = path(QStringLiteral("a.rtf"));
    Module1::state().DocTitle = QStringLiteral("a.rtf");
    m_program->person.script = replies;
    press(key);
    QCOMPARE(m_program->person.unexpected, 0);
    // An empty script means that the command took the replies prepared for it; a leftover would
    // mean that a dialog did not come.
    QCOMPARE(m_program->person.script, QStringList());
    // Together with the script this fixes the number of dialogs: none for -1, exactly one
    // otherwise.
    QCOMPARE(m_program->person.asked.size(), dialog < 0 ? 0 : 1);
    if (dialog >= 0)
        QCOMPARE(int(m_program->person.asked.first().kind), dialog);
    QCOMPARE(m_form->label1()->text(), status);
    QCOMPARE(ProgramEnd::hasEnded(), ends);
}

// Closing the main window through the window system (its close button,
// Alt+F4, logging out) asks the quit question too, so no text is lost, but it
// stores no settings.
void MainWindowTest::closingWindowAsksAsQuitDoesButStoresNoSettings_data()
{
    // The answers as F8 gets them in tst_commands.
    QuitAnswers::addRows();
}

void MainWindowTest::closingWindowAsksAsQuitDoesButStoresNoSettings()
{
    QFETCH(bool, modify);
    QFETCH(QStringList, replies);
    QFETCH(bool, ends);
    QFETCH(QString, stored);

    showWindow();
    if (modify)
        type(QStringLiteral("typed"));
    m_program->person.script = replies;
    // close() returns false when the window refuses the close event, so its result must agree with
    // whether the answers end the program.
    QCOMPARE(m_form->close(), ends);
    QCOMPARE(m_program->person.unexpected, 0);
    QCOMPARE(m_program->person.script, QStringList());
    if (!replies.isEmpty())
        QCOMPARE(m_program->person.asked.first().text,
                 QStringLiteral("Chcete před ukončením programu dokument uložit?"));
    // A refused close leaves the text area on screen; an accepted one takes it away.
    QCOMPARE(m_form->richTextBox1()->isVisible(), !ends);
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), stored);
    QVERIFY(!QFile::exists(path(QStringLiteral("set.ini"))));
    // F8 stops the event loop itself, as endedProgramHandlesNoFurtherKeys() counts; closing the
    // window must not do so.
    QCOMPARE(m_program->end.loopStops, 0);
    // A close that was refused must not have cost the user any text.
    if (!ends)
        QCOMPARE(m_form->richTextBox1()->Text(), QStringLiteral("typed"));
}

void MainWindowTest::endedProgramHandlesNoFurtherKeys()
{
    showWindow();
    // The document is new and unchanged, so this ends the program without a question.
    press(Qt::Key_F8);
    QVERIFY(ProgramEnd::hasEnded());
    // Keys still queued for the text area reach nothing of the program.
    type(QStringLiteral("late"));
    press(Qt::Key_F2);
    press(Qt::Key_F8);
    QCOMPARE(m_program->person.asked.size(), 0);
    QCOMPARE(m_form->richTextBox1()->Text(), QString());
    QCOMPARE(Module1::state().Modified, false);
    // Still 1 after the second F8: the first press stopped the loop and the later one did nothing.
    QCOMPARE(m_program->end.loopStops, 1);
}

void MainWindowTest::commandKeysIgnoreModifiers_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addRow("F5") << int(Qt::NoModifier);
    QTest::addRow("Shift+F5") << int(Qt::ShiftModifier);
    QTest::addRow("Ctrl+F5") << int(Qt::ControlModifier);
    QTest::addRow("Alt+Shift+F5") << int(Qt::AltModifier | Qt::ShiftModifier);
}

void MainWindowTest::commandKeysIgnoreModifiers()
{
    QFETCH(int, modifiers);
    showWindow();
    type(QStringLiteral("text"));
    // The document has no name yet, so F5 asks for one and finds this reply.
    m_program->person.script << QStringLiteral("file:$a.rtf");
    press(Qt::Key_F5, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(storedText(path(QStringLiteral("a.rtf"))), QStringLiteral("text"));
    QCOMPARE(Module1::state().Modified, false);
}

void MainWindowTest::commandKeysGiveSelectionTheActiveSizeAfterwards_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<float>("size");
    // 34 shows that the selection got the heading size after the command; 12 would be the size it
    // was typed in.
    QTest::addRow("F4") << int(Qt::Key_F4) << QStringList{"file:$b.rtf"} << 34.0f;
    QTest::addRow("F5") << int(Qt::Key_F5) << QStringList{} << 34.0f;
    QTest::addRow("F8 cancelled") << int(Qt::Key_F8) << QStringList{"cancel"} << 34.0f;
    // An ended program does nothing more, not even the size.
    QTest::addRow("F8 ended") << int(Qt::Key_F8) << QStringList{"no"} << 12.0f;
}

void MainWindowTest::commandKeysGiveSelectionTheActiveSizeAfterwards()
{
    QFETCH(int, key);
    QFETCH(QStringList, replies);
    QFETCH(float, size);
    showWindow();
    startSavedAs(QStringLiteral("a.rtf"), QStringLiteral("words"));
    // Changes the document after the save, so that F8 has a reason to ask and the "cancel" and
    // "no" rows have a dialog to answer.
    type(QStringLiteral("!"));
    QTextCursor cursor = m_form->richTextBox1()->textCursor();
    cursor.setPosition(0);
    // Selects "words" and leaves out the "!" just typed.
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    m_form->richTextBox1()->setTextCursor(cursor);
    // Set in the state directly, because F9 would already give the selection the new size before
    // the command key is pressed.
    Module1::state().HeadingMode = true;

    m_program->person.script = replies;
    press(key);
    QCOMPARE(m_program->person.script, QStringList());
    cursor = m_form->richTextBox1()->textCursor();
    // The command must leave the selection alone, as otherwise there would be nothing left to give
    // the size to.
    QVERIFY(cursor.hasSelection());
    QTextCursor first(m_form->richTextBox1()->document());
    // Reads the "w", the first letter of the selection.
    first.setPosition(1);
    QCOMPARE(float(first.charFormat().fontPointSize()), size);
}

void MainWindowTest::paragraphDirectionFollowsRightToLeftText_data()
{
    QTest::addColumn<QString>("how"); // "type", "paste", "load" or "replace"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rightToLeft");
    const QString hebrew = QStringLiteral("שלום עולם");
    const QString arabic = QStringLiteral("مرحبا");
    const QString czech = QStringLiteral("Příliš žluťoučký kůň");
    // A letter outside the basic plane: Adlam, written right to left.
    const QString adlam = QString::fromUcs4(U"\U0001E900\U0001E901");
    QTest::addRow("Czech typed: left to right") << "type" << czech << false;
    QTest::addRow("Czech loaded: left to right") << "load" << czech << false;
    QTest::addRow("Hebrew typed") << "type" << hebrew << true;
    QTest::addRow("Arabic pasted") << "paste" << arabic << true;
    QTest::addRow("Hebrew loaded") << "load" << hebrew << true;
    QTest::addRow("Hebrew as the replaced text") << "replace" << hebrew << true;
    // Each of the two letters takes two UTF-16 units, neither of which shows a direction alone;
    // the units must be read as a pair to find that the text runs right to left.
    QTest::addRow("Adlam typed, a letter of two halves") << "type" << adlam << true;
}

// A paragraph that starts with right-to-left letters runs right to left, also
// when the document had none before; the others run left to right. A new
// document without such letters is laid out left to right again.
void MainWindowTest::paragraphDirectionFollowsRightToLeftText()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(bool, rightToLeft);
    showWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    box->setFocus();
    // The first paragraph is left to right, so the text under test always comes second and has to
    // be judged by its own letters.
    type(QStringLiteral("Ahoj"));
    press(Qt::Key_Return);
    auto rtf = [](const QString &plain) {
        QByteArray bytes = "{\\rtf1\\ansi\\uc0 Ahoj\\par ";
        for (const QChar c : plain)
            bytes += "\\u" + QByteArray::number(qint16(c.unicode())) + ' ';
        return bytes + '}';
    };
    if (how == QLatin1String("type")) {
        // Key presses that bring the letters, as a keyboard of their script does.
        for (const char32_t code : text.toUcs4())
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString::fromUcs4(&code, 1),
                                Qt::NoModifier);
    } else if (how == QLatin1String("paste")) {
        QGuiApplication::clipboard()->setText(text);
        press(Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("load")) {
        QVERIFY(TestFiles::writeAll(path(QStringLiteral("in.rtf")), rtf(text)));
        // Loading replaces what was typed above, so the file brings its own "Ahoj" paragraph and
        // the same checks fit all the ways.
        QVERIFY(box->LoadFile(path(QStringLiteral("in.rtf"))));
    } else {
        box->replaceText(QStringLiteral("Ahoj\n") + text);
    }
    QCOMPARE(box->Text(), QStringLiteral("Ahoj\n") + text);
    const QTextBlock second = box->document()->firstBlock().next();
    // The direction Qt works out for this paragraph from its text and the document's default
    // option.
    QCOMPARE(second.textDirection(), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(box->document()->firstBlock().textDirection(), Qt::LeftToRight);
    // Qt judges each paragraph by its letters only when the default is automatic; a document
    // without right-to-left text keeps the fixed left-to-right setting.
    QCOMPARE(box->document()->defaultTextOption().textDirection(),
             rightToLeft ? Qt::LayoutDirectionAuto : Qt::LeftToRight);

    // A new document without right-to-left text.
    QVERIFY(TestFiles::writeAll(path(QStringLiteral("czech.rtf")), rtf(QStringLiteral("ahoj"))));
    // Loads into the same text area, so an automatic direction left by the previous document would
    // show here.
    QVERIFY(box->LoadFile(path(QStringLiteral("czech.rtf"))));
    QCOMPARE(box->document()->defaultTextOption().textDirection(), Qt::LeftToRight);
}

// Supplies main() with the application object that the widgets need. The generated .moc is
// included below it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"

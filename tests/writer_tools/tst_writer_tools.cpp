/*
 * Runs the real main window against a throwaway program folder and checks the writer's tools by
 * the effect of keys, clicks and settings on the text, the widgets and the drawn pixels. QtTest
 * calls init() and cleanup() around a test function, and once per row where a _data function
 * supplies rows. A test that needs the window calls makeWindow() first, then usually setText(),
 * and drives the rest with press() and typeInto(). Settings travel from set.ini into
 * Module1::state().Tools and from there to the view, the goal line and the menu. That state record
 * is global, so tests read and change it directly, and init() puts it back to its start-up values.
 */
#include "commands/find_replace.h"
#include "main_window/find_bar.h"
#include "main_window/form1.h"
#include "main_window/writer_tools.h"
#include "menu_window/form2.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/readable_colour.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/text_view.h"
#include "state/document_counts.h"
#include "state/module1.h"
#include "support/fresh_program.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {

// Types text key by key as a keyboard does, letters with accents included.
void typeInto(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // For ASCII letters, digits and punctuation the Qt key code equals the upper-case
        // character code, so 'a' is sent as 0x41, Qt::Key_A. Other letters have no such match here
        // and go as Key_unknown; the widget inserts them from the event's text.
        const int key = c.unicode() < 128 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        // sendEvent delivers at once, past the window system and its keyboard layout, so the
        // effect of a letter is complete before the next one is sent.
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace

// The writer's tools through the real main window: the find bar and its
// replacing, the word and standard-page counts, the text column, typewriter
// scrolling, the zoom and their settings.
class WriterToolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // A slot ending in _data fills the table for the slot of the same name without the ending.
    // QtTest pairs the two by name alone, so they must be renamed together.
    void foldingDropsCaseAndAccentsOneForOne_data();
    void foldingDropsCaseAndAccentsOneForOne();
    void typingSearchesFromInsertionPoint_data();
    void typingSearchesFromInsertionPoint();
    void enterFindsNextAndShiftEnterPreviousGoingRound();
    void escClosesBarAndLeavesMatchSelected();
    void barLeavesTheLineBeingWrittenInView();
    void replaceAllIsOneUndoStepAndCounts();
    void replaceOneReplacesMatchAndMovesOn();
    void replaceAllOfManyKeepsTheViewAndOneUndoStep();
    void matchesInViewAreHighlightedReadably();
    void f3StillOpensDocumentsAfterFinding();

    void countsWordsAndCharacters_data();
    void countsWordsAndCharacters();
    void keptCountsMatchFullCountThroughEdits();
    void menuShowsWordsAndStandardPages();
    void goalLineShowsShareOfSessionWords();

    void settingsKeysReadAndStored_data();
    void settingsKeysReadAndStored();
    void untouchedToolsLeaveSetIniAsItWas();
    void menuToolLinesStepSettingsAndShowThem();
    void menuToolLinesDrawnInEntryStyle();

    void columnIsCentredBetweenDarkMargins_data();
    void columnIsCentredBetweenDarkMargins();
    void typewriterKeepsLineAtOneThird_data();
    void typewriterKeepsLineAtOneThird();
    void zoomScalesTheViewOnly();

private:
    // Writes set.ini and opens the main window; extraIni holds whole "key=value\n" lines. text()
    // and bar() go through m_form, which is null until this has run.
    void makeWindow(const QByteArray &extraIni = QByteArray());
    RichTextBox1 *text() const { return m_form->richTextBox1(); }
    FindBar *bar() const { return m_form->writerTools()->findBar(); }
    void setText(const QString &plain, int cursorAt = 0);
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget *to = nullptr);

    // Declared before m_form so that automatic destruction, which runs in reverse order, also
    // takes the window down while the program it uses still stands.
    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

// The fresh program comes first because it resets the global state record and sets the program
// folder; a window made earlier would start from the previous test's settings.
void WriterToolsTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
}

// QtTest runs this after a failed test too, so the next one does not inherit a window or a dialog
// script.
void WriterToolsTest::cleanup()
{
    // The window goes before the program: the temporary folder, the scripted answers to dialogs
    // and the watch on the program's end must outlive it.
    m_form.reset();
    m_program.reset();
}

// The settings have to be in the file before Form1 is made, since the window takes them up while
// starting. Waiting until it is exposed matters for the tests that compare geometry, focus or
// pixels.
void WriterToolsTest::makeWindow(const QByteArray &extraIni)
{
    QFile ini(m_program->path(QStringLiteral("set.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // extraIni follows directly on the section header and Show, so its lines belong to the same
    // [nivra] section. An empty extraIni leaves the keys of the tools out of the file altogether.
    ini.write("[nivra]\nShow=0\n" + extraIni);
    ini.close();
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    text()->setFocus();
}

// Replaces the whole text and puts the insertion point at cursorAt, counted in UTF-16 units with a
// paragraph break as one. The change may leave the document marked as modified, so the tests that
// check Modified clear it after this call.
void WriterToolsTest::setText(const QString &plain, int cursorAt)
{
    text()->replaceText(plain);
    // As if typed: every letter has the body-text size, and nothing to undo yet.
    QTextCursor all(text()->document());
    // The size is merged into the existing formats, so other character properties stay. Tests that
    // add a heading size do so after this step, which would otherwise flatten it to 12 points.
    all.select(QTextCursor::Document);
    QTextCharFormat size;
    size.setFontPointSize(12);
    all.mergeCharFormat(size);
    // Without this, a Ctrl+Z in a test could reach back to the preparation and undo the text or
    // its size instead of the step being tested.
    text()->document()->clearUndoRedoStacks();
    QTextCursor cursor = text()->textCursor();
    cursor.setPosition(cursorAt);
    text()->setTextCursor(cursor);
}

// Sends the key to the text area unless another widget is named. Keys meant for the find bar must
// name its field, because the target is given here and does not follow the keyboard focus.
void WriterToolsTest::press(int key, Qt::KeyboardModifiers modifiers, QWidget *to)
{
    QTest::keyClick(to ? to : static_cast<QWidget *>(text()), Qt::Key(key), modifiers);
}

// ---------------------------------------------------------------- finding

void WriterToolsTest::foldingDropsCaseAndAccentsOneForOne_data()
{
    // The folded text must have as many UTF-16 units as the original, because a match's offset in
    // the one is used as its position in the other. A dropped or added unit would shift the
    // selections behind it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folded");
    QTest::addRow("Czech letters") << QStringLiteral("Žluťoučký KŮŇ úpěl ďábelské ódy")
                                   << QStringLiteral("zlutoucky kun upel dabelske ody");
    // These letters carry two marks, a diaeresis plus an acute or grave accent, so taking off one
    // mark is not enough: two letters must come out as exactly two plain ones.
    QTest::addRow("several accents in one letter") << QStringLiteral("ǘǛ") << QStringLiteral("uu");
    QTest::addRow("paragraph separator is a line feed")
        << QStringLiteral("a\u2029B") << QStringLiteral("a\nb");
    // The emoji takes two UTF-16 units, a surrogate pair. Both must pass through untouched while
    // the É behind them is still folded, which keeps the length at four units.
    QTest::addRow("character outside the BMP stays") << QStringLiteral("x😀É") << QStringLiteral("x😀e");
}

void WriterToolsTest::foldingDropsCaseAndAccentsOneForOne()
{
    QFETCH(QString, text);
    QFETCH(QString, folded);
    QCOMPARE(FindReplace::folded(text), folded);
}

void WriterToolsTest::typingSearchesFromInsertionPoint_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("cursorAt");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found"); // -1: none
    // The positions in the rows count from 0: Žlutý at 0, kůň at 6, the paragraph break at 9, byl
    // at 10, zlutý at 14 and ŽLUTÝ at 21.
    const QString kun = QStringLiteral("Žlutý kůň\nbyl zlutý, ŽLUTÝ.");
    QTest::addRow("ignores case and accents") << kun << 0 << false << QStringLiteral("zluty") << 0;
    // From position 1 the match at 0 is already behind the insertion point, so the next one is at
    // 14, not the nearer one at the start.
    QTest::addRow("starts at the insertion point") << kun << 1 << false << QStringLiteral("zluty") << 14;
    // Nothing from 22 on matches kun, so the search starts again at the top and finds kůň at 6.
    QTest::addRow("goes round the end") << kun << 22 << false << QStringLiteral("kun") << 6;
    QTest::addRow("exact finds only the same letters") << kun << 0 << true << QStringLiteral("ŽLUTÝ") << 21;
    QTest::addRow("exact misses other accents") << kun << 0 << true << QStringLiteral("kun") << -1;
    // The match runs from 6 to 13, seven units with the paragraph break counted as one, so a
    // search must not stop at the end of a paragraph.
    QTest::addRow("across a paragraph break") << kun << 0 << false << QStringLiteral("kun\nbyl") << 6;
    QTest::addRow("nothing there") << kun << 0 << false << QStringLiteral("pes") << -1;
}

void WriterToolsTest::typingSearchesFromInsertionPoint()
{
    QFETCH(QString, document);
    QFETCH(int, cursorAt);
    QFETCH(bool, exact);
    QFETCH(QString, typed);
    QFETCH(int, found);
    makeWindow();
    setText(document, cursorAt);
    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->isVisible());
    QVERIFY(bar()->findField()->hasFocus());
    // Exactness is switched before the typing, since the search runs as letters arrive and would
    // otherwise already have moved the selection by the other rule.
    if (exact)
        press(Qt::Key_P, Qt::AltModifier, bar()->findField());
    QCOMPARE(bar()->search().exact(), exact);
    // A search text with a line break arrives in the field as a paste does.
    if (typed.contains(u'\n')) {
        // QLineEdit emits textEdited only for the user's own edits and not for setText(), so the
        // signal is sent by hand to start the search. Enter cannot type the break, as it means
        // "find next" in this field.
        bar()->findField()->setText(typed);
        Q_EMIT bar()->findField()->textEdited(typed);
    } else {
        typeInto(bar()->findField(), typed);
    }
    const QTextCursor cursor = text()->textCursor();
    // A failed search must say so and leave no selection behind, or the next letter typed in the
    // text would overwrite something that was never found.
    if (found < 0) {
        QCOMPARE(bar()->statusLabel()->text(), QStringLiteral("Nenalezeno"));
        QVERIFY(!cursor.hasSelection());
        return;
    }
    QCOMPARE(cursor.selectionStart(), found);
    // The selection is as long as the typed text even where the letters differ, as with kun and
    // kůň, because folding is one for one.
    QCOMPARE(cursor.selectionEnd(), found + int(typed.size()));
}

void WriterToolsTest::enterFindsNextAndShiftEnterPreviousGoingRound()
{
    makeWindow();
    setText(QStringLiteral("Ano, ano. ANO!"), 0);
    Module1::state().Modified = false;
    press(Qt::Key_F, Qt::ControlModifier);
    QLineEdit *field = bar()->findField();
    typeInto(field, QStringLiteral("ano"));
    QCOMPARE(text()->textCursor().selectionStart(), 0);
    // The matches lie at 0, 5 and 10. Typing has already selected the one at 0, so Enter gives 5
    // and 10, goes round to 0 and then to 5, which is where the backward run below starts.
    const int forward[] = {5, 10, 0, 5};
    for (int at : forward) {
        press(Qt::Key_Return, Qt::NoModifier, field);
        QCOMPARE(text()->textCursor().selectionStart(), at);
    }
    // From 5, Shift+Enter goes to 0, then round the beginning to the last match at 10, and back to
    // 5.
    const int backward[] = {0, 10, 5};
    for (int at : backward) {
        press(Qt::Key_Return, Qt::ShiftModifier, field);
        QCOMPARE(text()->textCursor().selectionStart(), at);
    }
    // The document is only searched, never changed.
    QCOMPARE(text()->Text(), QStringLiteral("Ano, ano. ANO!"));
    // Finding moves the selection and adds highlighting, neither of which may count as an edit;
    // otherwise the person would be asked to store a document that was only searched.
    QVERIFY(!Module1::state().Modified);
}

void WriterToolsTest::escClosesBarAndLeavesMatchSelected()
{
    makeWindow();
    setText(QStringLiteral("jedna dva tři"), 0);
    press(Qt::Key_F, Qt::ControlModifier);
    typeInto(bar()->findField(), QStringLiteral("dva"));
    press(Qt::Key_Escape, Qt::NoModifier, bar()->findField());
    QVERIFY(bar()->isHidden());
    QVERIFY(text()->hasFocus());
    QCOMPARE(text()->textCursor().selectedText(), QStringLiteral("dva"));
    // The highlighting belongs to the open bar and goes with it; what remains is the ordinary
    // selection, which the first typed letter replaces.
    QVERIFY(text()->extraSelections().isEmpty());
    // Typing goes on in the text, over the match.
    typeInto(text(), QStringLiteral("DVĚ"));
    QCOMPARE(text()->Text(), QStringLiteral("jedna DVĚ tři"));
}

void WriterToolsTest::barLeavesTheLineBeingWrittenInView()
{
    makeWindow();
    setText(QStringLiteral("první řádek\ndruhý"), 0);
    // Taken before the bar opens, so that the check at the end can tell that the line was moved as
    // a whole and not clipped or scaled.
    const QRect before = text()->cursorRect();
    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->isVisible());
    // The bar lies along the top edge of the text area, and the insertion
    // point's line lies below it, inside the text area's view.
    QCOMPARE(bar()->geometry().top(), text()->geometry().top());
    const QRect line = text()->cursorRect();
    // cursorRect() counts from the viewport's corner and the bar's geometry from its parent's, so
    // the point is mapped to the window before the two heights are compared.
    const QPoint lineTop = text()->viewport()->mapTo(m_form.get(), line.topLeft());
    QVERIFY2(lineTop.y() >= bar()->geometry().bottom(), qPrintable(QString::number(lineTop.y())));
    QVERIFY(text()->viewport()->rect().contains(line));
    QCOMPARE(line.height(), before.height());
    // Closed, the text takes its room back.
    press(Qt::Key_Escape, Qt::NoModifier, bar()->findField());
    // The viewport starts at the very top of the text area again, so no empty strip remains where
    // the bar was.
    QCOMPARE(text()->viewport()->mapTo(m_form.get(), QPoint(0, 0)).y(), text()->geometry().top());
}

// Ctrl+Enter in the replacement field replaces the four matches, which differ in case and accents,
// in two paragraphs of different sizes. The count, the kept formats, the modified mark and the
// single undo step are checked in turn.
void WriterToolsTest::replaceAllIsOneUndoStepAndCounts()
{
    makeWindow();
    const QString original = QStringLiteral("Karel a karel\nKárel, KAREL.");
    setText(original, 0);
    // The second paragraph is in the heading size: a replacement keeps the size.
    QTextCursor heading(text()->document()->findBlockByNumber(1));
    heading.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat big;
    big.setFontPointSize(34);
    heading.mergeCharFormat(big);
    // Preparing the text and the heading may have set the mark, so it is cleared here; the check
    // below then shows that the replacing itself sets it.
    Module1::state().Modified = false;

    press(Qt::Key_H, Qt::ControlModifier);
    QVERIFY(bar()->replacing());
    typeInto(bar()->findField(), QStringLiteral("karel"));
    typeInto(bar()->replaceField(), QStringLiteral("Jan"));
    press(Qt::Key_Return, Qt::ControlModifier, bar()->replaceField());
    QCOMPARE(bar()->statusLabel()->text(), QStringLiteral("Nahrazeno: 4"));
    QCOMPARE(text()->Text(), QStringLiteral("Jan a Jan\nJan, Jan."));
    QVERIFY(Module1::state().Modified);
    QTextCursor inHeading(text()->document()->findBlockByNumber(1));
    // A cursor's charFormat() is that of the character before it. One step into the paragraph
    // makes that the J of the replaced word.
    inHeading.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(inHeading.charFormat().fontPointSize(), 34.0);

    // One Ctrl+Z in the text brings every match back.
    press(Qt::Key_Escape, Qt::NoModifier, bar()->findField());
    // The four replacements have to be joined into one edit block: a single undo must restore the
    // different spellings, and a single redo must bring all four replacements back.
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text()->Text(), original);
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(text()->Text(), QStringLiteral("Jan a Jan\nJan, Jan."));
}

void WriterToolsTest::replaceOneReplacesMatchAndMovesOn()
{
    makeWindow();
    setText(QStringLiteral("pes, Pes, pes"), 0);
    press(Qt::Key_H, Qt::ControlModifier);
    typeInto(bar()->findField(), QStringLiteral("pes"));
    typeInto(bar()->replaceField(), QStringLiteral("kočka"));
    // Typing in the find field has already selected the match at 0, so the first Enter replaces it
    // directly and then looks for the next.
    press(Qt::Key_Return, Qt::NoModifier, bar()->replaceField());
    QCOMPARE(text()->Text(), QStringLiteral("kočka, Pes, pes"));
    QCOMPARE(bar()->statusLabel()->text(), QStringLiteral("Nahrazeno: 1"));
    // The next match is selected, ready for the next Enter.
    QCOMPARE(text()->textCursor().selectionStart(), 7);
    QCOMPARE(text()->textCursor().selectedText(), QStringLiteral("Pes"));
    press(Qt::Key_Return, Qt::NoModifier, bar()->replaceField());
    QCOMPARE(text()->Text(), QStringLiteral("kočka, kočka, pes"));
    // Each replacement is one undo step of its own.
    press(Qt::Key_Escape, Qt::NoModifier, bar()->replaceField());
    // Two words have been replaced by now, and one undo takes back only the second.
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(text()->Text(), QStringLiteral("kočka, Pes, pes"));
}

// Many replacements in a long text lay it out anew afterwards; the view and
// the page stay, and the text's layout is whole again once it has caught up.
void WriterToolsTest::replaceAllOfManyKeepsTheViewAndOneUndoStep()
{
    makeWindow();
    QString many;
    for (int i = 0; i < 2000; ++i)
        many += QStringLiteral("Pes %1 štěká na psa.\n").arg(i);
    setText(many, 0);
    QScrollBar *scroll = text()->verticalScrollBar();
    // Qt lays a long document out piece by piece. Asking for the last block's rectangle forces the
    // whole layout, so the scroll range is complete before the view is moved to the middle.
    text()->document()->documentLayout()->blockBoundingRect(text()->document()->lastBlock());
    QTextCursor middle(text()->document()->findBlockByNumber(1000));
    text()->setTextCursor(middle);
    // Kept for comparison, because a replacement that changes the page size to hold off the layout
    // has to put the same size back.
    const QSizeF pageSize = text()->document()->pageSize();
    press(Qt::Key_H, Qt::ControlModifier);
    typeInto(bar()->findField(), QStringLiteral("pes"));
    typeInto(bar()->replaceField(), QStringLiteral("Kocour"));
    const int shownAt = scroll->value();
    // Makes sure that the view is far from the top; at value 0 the check that it stays would pass
    // even if the view had jumped to the start.
    QVERIFY(shownAt > 1000);
    press(Qt::Key_Return, Qt::ControlModifier, bar()->replaceField());
    // A line holds one match: Pes counts, while psa does not contain pes even when folded. So 2000
    // lines give 2000 replacements.
    QCOMPARE(bar()->statusLabel()->text(), QStringLiteral("Nahrazeno: 2000"));
    QCOMPARE(scroll->value(), shownAt);
    QCOMPARE(text()->document()->pageSize(), pageSize);
    QVERIFY(text()->Text().startsWith(QStringLiteral("Kocour 0 štěká na psa.\nKocour 1 ")));
    // Laid out whole again: the last paragraph lies below the first.
    QTRY_VERIFY(text()->document()->documentLayout()->blockBoundingRect(text()->document()->lastBlock()).top()
                > 1000);
    press(Qt::Key_Escape, Qt::NoModifier, bar()->findField());
    press(Qt::Key_Z, Qt::ControlModifier);
    // The undo must restore the whole text in one step here as well, including the lines far
    // outside the view.
    QCOMPARE(text()->Text(), many);
}

void WriterToolsTest::matchesInViewAreHighlightedReadably()
{
    makeWindow();
    QString many;
    for (int i = 0; i < 3000; ++i)
        many += QStringLiteral("kos a drozd\n");
    setText(many, 0);
    press(Qt::Key_F, Qt::ControlModifier);
    typeInto(bar()->findField(), QStringLiteral("kos"));
    // Typing the last letter has already set the highlighting, so it can be read without waiting
    // for an event loop.
    const QList<QTextEdit::ExtraSelection> shown = text()->extraSelections();
    // Those in view, not all 3000.
    QVERIFY(!shown.isEmpty());
    // The limit is generous: it does not fix how many lines fit in the window, only that the work
    // grows with the view and not with the document.
    QVERIFY2(shown.size() < 300, qPrintable(QString::number(shown.size())));
    for (const QTextEdit::ExtraSelection &s : shown)
        QCOMPARE(s.cursor.selectedText(), QStringLiteral("kos"));
    // Readable on the match's ground, and that ground stands out from the text area's.
    const QColor ground = text()->palette().color(QPalette::Base);
    QVERIFY(ReadableColour::contrast(FindBar::matchText(), FindBar::matchBackground())
            >= ReadableColour::kMinimumContrast);
    QVERIFY(ReadableColour::contrast(FindBar::matchBackground(), ground) >= 2.0);
    // Scrolled down, the highlighting follows the view.
    const int firstShown = shown.first().cursor.selectionStart();
    text()->verticalScrollBar()->setValue(text()->verticalScrollBar()->maximum() / 2);
    // A line has 12 units with its break, so 1000 units are more than 80 lines. The first
    // highlighted match must have moved along with the view, not merely by a line or two.
    QVERIFY(text()->extraSelections().first().cursor.selectionStart() > firstShown + 1000);
    // And the picture shows the colour.
    const QImage image = text()->viewport()->grab().toImage();
    int lit = 0;
    // Counts pixels of exactly the highlight colour. The smoothed edges of the letters have mixed
    // colours and drop out, so a low threshold is enough to prove that the ground was painted.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += image.pixelColor(x, y) == FindBar::matchBackground();
    QVERIFY(lit > 100);
}

void WriterToolsTest::f3StillOpensDocumentsAfterFinding()
{
    makeWindow();
    press(Qt::Key_F, Qt::ControlModifier);
    press(Qt::Key_Escape, Qt::NoModifier, bar()->findField());
    // The reply is queued before the key, because the file dialog is answered from the script
    // while the key is being handled. With no reply left it would count as unexpected.
    m_program->person.script << QStringLiteral("cancel");
    press(Qt::Key_F3);
    QCOMPARE(m_program->person.asked.size(), 1);
    QCOMPARE(m_program->person.asked.first().kind, Dialogs::Kind::OpenFile);
    // With the bar open and its field focused, F3 opens documents too.
    press(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->findField()->hasFocus());
    m_program->person.script << QStringLiteral("cancel");
    // The key goes to the field itself, which must neither swallow it nor take it as "find next";
    // the number of dialogs asked for therefore rises from one to two.
    press(Qt::Key_F3, Qt::NoModifier, bar()->findField());
    QCOMPARE(m_program->person.asked.size(), 2);
    QCOMPARE(m_program->person.asked.at(1).kind, Dialogs::Kind::OpenFile);
    QVERIFY(bar()->findField()->text().isEmpty());
}

// ---------------------------------------------------------------- counting

void WriterToolsTest::countsWordsAndCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    QTest::addColumn<int>("characters");
    QTest::addRow("empty") << QString() << 0 << 0;
    QTest::addRow("two words and a space") << QStringLiteral("Ahoj světe") << 2 << 10;
    // Four letters, five letters and the exclamation mark give 10 characters; the two breaks add
    // none. The mark alone holds no letter or digit and is no third word.
    QTest::addRow("paragraph marks are no characters") << QStringLiteral("Ahoj\nsvěte\u2029!") << 2 << 10;
    QTest::addRow("a dash alone is no word") << QStringLiteral("ano – ne") << 2 << 8;
    QTest::addRow("punctuation sticks to its word") << QStringLiteral("„Ne,“ řekl.") << 2 << 11;
    // The string has five UTF-16 units, but e and the accent after it form one visible letter, so
    // four are counted.
    QTest::addRow("combining accent is one letter") << QStringLiteral("cafe\u0301") << 1 << 4;
    // The emoji takes two units yet counts once: emoji, space and a make three characters.
    QTest::addRow("emoji is one character, no word") << QStringLiteral("😀 a") << 1 << 3;
    QTest::addRow("number is a word") << QStringLiteral("rok 1989") << 2 << 8;
}

void WriterToolsTest::countsWordsAndCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    QFETCH(int, characters);
    const TextCounts counts = TextCounts::of(text);
    QCOMPARE(counts.words, words);
    QCOMPARE(counts.characters, characters);
}

// The counts kept paragraph by paragraph stay those of the whole text
// through typing, Enter, joining paragraphs, pasting, replacing and undo.
void WriterToolsTest::keptCountsMatchFullCountThroughEdits()
{
    makeWindow("Cil_slov=500\n");
    DocumentCounts *counts = m_form->writerTools()->counts();
    // The kept counts must follow the very document being edited; with another one the comparison
    // below would say nothing.
    QCOMPARE(counts->document(), text()->document());
    // The fixed seed gives the same edits on each run, so the step number in a failure message
    // leads back to the same place.
    QRandomGenerator random(2312);
    const QStringList pieces = {QStringLiteral("slovo "), QStringLiteral("a"),      QStringLiteral(" – "),
                                QStringLiteral("kůň, "),  QStringLiteral("x\ny z"), QStringLiteral("\n\n")};
    for (int step = 0; step < 300; ++step) {
        // Eight values with unequal weight: 0 and 1 type words, 2 to 6 have one kind of edit each,
        // and only 7 falls to the default, replacing all.
        const int what = random.bounded(8);
        QTextCursor cursor = text()->textCursor();
        // characterCount() includes the final paragraph mark and bounded() leaves its limit out,
        // so the position is valid even in an empty document, where the count is 1 and only 0 can
        // come up.
        cursor.setPosition(random.bounded(text()->document()->characterCount()));
        text()->setTextCursor(cursor);
        switch (what) {
        case 0:
        case 1:
            typeInto(text(), QStringLiteral("ahoj světe "));
            break;
        case 2:
            press(Qt::Key_Return);
            break;
        case 3:
            // One to eleven backspaces, enough to run over the start of a paragraph and join it to
            // the one before, which changes two kept counts at once.
            for (int i = random.bounded(1, 12); i > 0; --i)
                press(Qt::Key_Backspace);
            break;
        case 4:
            // Two of the pieces contain line breaks, so a paste can split the paragraph it lands
            // in and add new ones in the same change.
            QApplication::clipboard()->setText(pieces.at(random.bounded(pieces.size())));
            press(Qt::Key_V, Qt::ControlModifier);
            break;
        case 5:
            press(Qt::Key_Z, Qt::ControlModifier);
            break;
        case 6:
            // The selection can reach over a paragraph break, so Delete may remove the end of one
            // paragraph and the start of the next. At the end of the text it may be empty.
            cursor.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor, 3);
            text()->setTextCursor(cursor);
            press(Qt::Key_Delete);
            break;
        default:
            // The bar is not opened in this test, so its search is handed the document directly
            // before it is used.
            m_form->writerTools()->findBar()->search().setDocument(text()->document());
            m_form->writerTools()->findBar()->search().replaceAll(QStringLiteral("a"),
                                                                  QStringLiteral("\nb "));
            break;
        }
        // The reference is a full count of the plain text after the step. Comparing at each step,
        // not just at the end, shows the first edit that goes wrong instead of a later sum of
        // errors.
        const TextCounts whole = TextCounts::of(text()->Text());
        QVERIFY2(counts->counts() == whole,
                 qPrintable(QStringLiteral("step %1 (%2): %3/%4 words, %5/%6 chars")
                                .arg(step)
                                .arg(what)
                                .arg(counts->counts().words)
                                .arg(whole.words)
                                .arg(counts->counts().characters)
                                .arg(whole.characters)));
    }
}

void WriterToolsTest::menuShowsWordsAndStandardPages()
{
    makeWindow();
    // 300 paragraphs of six characters: 1,800 characters and 300 paragraph
    // marks that count for nothing: one standard page.
    QString page;
    // The break goes in front of all paragraphs but the first, so the text has 299 breaks: 300
    // times 6 is 1800, and 2099 with the breaks included.
    for (int i = 0; i < 300; ++i)
        page += (i ? QStringLiteral("\n") : QString()) + QStringLiteral("slovo ");
    setText(page, 0);
    Form2 menu(*m_form);
    const QLabel *count = menu.findChild<QLabel *>(QStringLiteral("CountLine"));
    QVERIFY(count);
    QCOMPARE(count->text(), QStringLiteral("300 slov, 1,0 normostrany"));
    // The character count keeps its own wording, paragraph marks included.
    QCOMPARE(menu.findChild<QLabel *>(QStringLiteral("Label20"))->text(),
             QStringLiteral("Text obsahuje 2099 znaků"));

    // These rows cover the Czech forms for one and for two to four words, and the rounding to one
    // decimal: 5 and 14 characters give 0,0 pages, while 2700 / 1800 gives 1,5.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("jedno"), QStringLiteral("1 slovo, 0,0 normostrany")},
        {QStringLiteral("tři malá slova"), QStringLiteral("3 slova, 0,0 normostrany")},
        {QString(2700, u'x'), QStringLiteral("1 slovo, 1,5 normostrany")},
    };
    for (const auto &[document, shown] : rows) {
        setText(document, 0);
        // The menu is made anew after the text has changed, so the line is checked as a newly
        // opened menu shows it.
        Form2 again(*m_form);
        QCOMPARE(again.findChild<QLabel *>(QStringLiteral("CountLine"))->text(), shown);
    }
}

void WriterToolsTest::goalLineShowsShareOfSessionWords()
{
    makeWindow("Cil_slov=10\n");
    setText(QStringLiteral("tohle už tu bylo "), 0);
    QWidget *line = m_form->writerTools()->goalLine();
    QVERIFY(line->isVisible());
    // It lies on the top strip, above the text area.
    QVERIFY(line->geometry().bottom() < text()->geometry().top());
    QVERIFY(line->height() <= 3);
    QTextCursor end = text()->textCursor();
    end.movePosition(QTextCursor::End);
    text()->setTextCursor(end);
    typeInto(text(), QStringLiteral("jedna dva tři "));
    QCOMPARE(m_form->writerTools()->sessionWords(), 7);
    // The filled share as drawn: pixels of exactly the goal colour in the top row, divided by the
    // width. The check on it allows 0.02 for rounding to whole pixels.
    auto greenShare = [line] {
        const QImage image = line->grab().toImage();
        int green = 0;
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, 0) == QColor(0, 192, 0);
        return double(green) / image.width();
    };
    // The session began with the empty document at start-up, so the words
    // put in since count: 4 + 3 of 10.
    QVERIFY2(std::abs(greenShare() - 0.7) < 0.02, qPrintable(QString::number(greenShare())));
    // The rest of the line is the strip's own grey.
    const QImage image = line->grab().toImage();
    // At seven tenths the fill ends well before the right edge, so the last pixel shows the
    // unfilled ground.
    QCOMPARE(image.pixelColor(image.width() - 1, 0), QColor(64, 64, 64));
    // A new, empty document starts a new session.
    text()->replaceText(QString());
    typeInto(text(), QStringLiteral("jen dvě"));
    QCOMPARE(m_form->writerTools()->sessionWords(), 2);
    // Without a goal the line goes.
    Module1::state().Tools.GoalWords = 0;
    // Writing to the state record alone changes nothing on screen; this call makes the window take
    // the settings over, and a goal of 0 hides the line.
    m_form->writerTools()->Akt_Nastroje();
    QVERIFY(line->isHidden());
}

// ---------------------------------------------------------------- settings

void WriterToolsTest::settingsKeysReadAndStored_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("typewriter");
    QTest::addColumn<int>("goal");
    QTest::addRow("missing keys give the defaults") << QByteArray() << 0 << false << 0;
    QTest::addRow("stored values") << QByteArray("Sloupec=80\nPsaci_stroj=1\nCil_slov=1500\n") << 80 << true
                                   << 1500;
    // The column is raised from -5 to 0, which means the whole width, a switch of 7 counts as on,
    // and the goal is cut to the largest value, 1000000.
    QTest::addRow("out of range is kept in range")
        << QByteArray("Sloupec=-5\nPsaci_stroj=7\nCil_slov=99999999\n") << 0 << true << 1000000;
    QTest::addRow("no number gives the default")
        << QByteArray("Sloupec=široký\nPsaci_stroj=ano\nCil_slov=\n") << 0 << false << 0;
    // The comma is read as a decimal sign, as Czech writes it, and 72,6 becomes 73 rather than
    // being cut off to 72.
    QTest::addRow("decimal comma is rounded") << QByteArray("Sloupec=72,6\n") << 73 << false << 0;
}

void WriterToolsTest::settingsKeysReadAndStored()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, column);
    QFETCH(bool, typewriter);
    QFETCH(int, goal);
    // The extra key is unknown to the program. It is written here so that the end of the test can
    // see whether storing keeps foreign lines in the file.
    makeWindow(ini + "Jine=zustava\n");
    const ToolSettings &tools = Module1::state().Tools;
    QCOMPARE(tools.ColumnChars, column);
    QCOMPARE(tools.Typewriter, typewriter);
    QCOMPARE(tools.GoalWords, goal);
    // What the window shows follows the settings.
    QCOMPARE(m_form->writerTools()->view()->columnChars(), column);
    QCOMPARE(m_form->writerTools()->view()->typewriter(), typewriter);

    // Stored and read back; a key the program does not know stays.
    Module1::state().Tools.ColumnChars = 66;
    Module1::Ulozit_Nastaveni();
    // Clears the values in memory; without it the checks would pass even if the reading did
    // nothing.
    Module1::state().Tools = ToolSettings();
    Module1::Nacti_Nastaveni();
    QCOMPARE(Module1::state().Tools.ColumnChars, 66);
    QCOMPARE(Module1::state().Tools.Typewriter, typewriter);
    QCOMPARE(Module1::state().Tools.GoalWords, goal);
    QFile file(m_program->path(QStringLiteral("set.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Jine=zustava"));
}

void WriterToolsTest::untouchedToolsLeaveSetIniAsItWas()
{
    // The file is made without any key of the tools, so the names looked for below can only come
    // from the storing.
    makeWindow();
    Module1::Ulozit_Nastaveni();
    QFile file(m_program->path(QStringLiteral("set.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    QVERIFY(!stored.contains("Sloupec"));
    QVERIFY(!stored.contains("Cil_slov"));
    // Once used, going back to the default is stored too.
    Module1::state().Tools.Typewriter = true;
    Module1::Ulozit_Nastaveni();
    Module1::state().Tools.Typewriter = false;
    Module1::Ulozit_Nastaveni();
    // Set on in memory once more, so that only the file can turn it off. If storing skipped the
    // default, the file would still say on and the last check would fail.
    Module1::state().Tools.Typewriter = true;
    Module1::Nacti_Nastaveni();
    QVERIFY(!Module1::state().Tools.Typewriter);
}

void WriterToolsTest::menuToolLinesStepSettingsAndShowThem()
{
    makeWindow();
    Form2 menu(*m_form);
    auto entry = [&menu](const char *name) { return menu.findChild<ClickLabel *>(QLatin1String(name)); };
    QCOMPARE(entry("ColumnEntry")->text(), QStringLiteral("> Sloupec: celá šířka"));
    QCOMPARE(entry("TypewriterEntry")->text(), QStringLiteral("> Psací stroj Vyp."));
    QCOMPARE(entry("GoalEntry")->text(), QStringLiteral("> Cíl: žádný"));
    QCOMPARE(entry("CleanRtfEntry")->text(), QStringLiteral("> Čistopis RTF"));
    QCOMPARE(entry("CleanPdfEntry")->text(), QStringLiteral("> Čistopis PDF"));

    // From the whole width the clicks lead through 60, 72, 80 and 100 characters and the fifth
    // returns to the whole width, which the settings hold as 0.
    const QStringList columns = {QStringLiteral("> Sloupec: 60 znaků"), QStringLiteral("> Sloupec: 72 znaků"),
                                 QStringLiteral("> Sloupec: 80 znaků"),
                                 QStringLiteral("> Sloupec: 100 znaků"),
                                 QStringLiteral("> Sloupec: celá šířka")};
    const int widths[] = {60, 72, 80, 100, 0};
    for (int i = 0; i < columns.size(); ++i) {
        QTest::mouseClick(entry("ColumnEntry"), Qt::LeftButton);
        QCOMPARE(entry("ColumnEntry")->text(), columns.at(i));
        // The main window behind shows it at once.
        QCOMPARE(m_form->writerTools()->view()->columnChars(), widths[i]);
    }
    QTest::mouseClick(entry("TypewriterEntry"), Qt::LeftButton);
    QCOMPARE(entry("TypewriterEntry")->text(), QStringLiteral("> Psací stroj Zap."));
    QVERIFY(m_form->writerTools()->view()->typewriter());
    QTest::mouseClick(entry("GoalEntry"), Qt::LeftButton);
    QCOMPARE(entry("GoalEntry")->text(), QStringLiteral("> Cíl: 250 slov"));
    QVERIFY(m_form->writerTools()->goalLine()->isVisible());
    // Nothing reaches set.ini until the settings are stored.
    QFile file(m_program->path(QStringLiteral("set.ini")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The typewriter is on in the window by now, but its key must be absent: a click in the menu
    // changes the state record only, and storing is a separate step.
    QVERIFY(!file.readAll().contains("Psaci_stroj"));
}

void WriterToolsTest::menuToolLinesDrawnInEntryStyle()
{
    makeWindow();
    Form2 menu(*m_form);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QImage image = menu.grab().toImage();
    // The window keeps its width and grows by the tools' lines.
    QCOMPARE(image.size(), QSize(481, 297));
    // Counts the pixels of exactly one colour inside a rectangle. QRect::bottom() and right() are
    // the last row and column inside it, hence the <= in both loops.
    auto countColour = [](const QImage &picture, const QRect &area, const QColor &colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += picture.pixelColor(x, y) == colour;
        return n;
    };
    const QColor normal(0, 192, 0);
    const QColor bright(0, 255, 0);
    for (const char *name :
         {"ColumnEntry", "TypewriterEntry", "GoalEntry", "CleanRtfEntry", "CleanPdfEntry"}) {
        const QRect place = menu.findChild<QLabel *>(QLatin1String(name))->geometry();
        // The classic part ends with its line at height 232, so the tools' entries must lie below
        // it and not over it.
        QVERIFY2(place.top() > 232, name);
        // Some 20 pixels of the plain colour show that the text is drawn, and no bright one shows
        // that the entry is not lit while the mouse is elsewhere.
        QVERIFY2(countColour(image, place, normal) >= 20, name);
        QVERIFY2(countColour(image, place, bright) == 0, name);
    }
    // Framed as the window is: thick dark left edge, bright right and bottom edges.
    QCOMPARE(image.pixelColor(0, 260), QColor(0, 128, 0));
    QCOMPARE(image.pixelColor(3, 260), QColor(0, 128, 0));
    QCOMPARE(image.pixelColor(480, 260), normal);
    QCOMPARE(image.pixelColor(100, 296), normal);
    QCOMPARE(image.pixelColor(100, 294), QColor(0, 0, 0));
    // The classic part's bottom line stays where it was.
    QCOMPARE(image.pixelColor(100, 232), normal);
    // Under the mouse an entry lights up and the classic entries dim.
    QLabel *pdf = menu.findChild<QLabel *>(QStringLiteral("CleanPdfEntry"));
    // The move is sent straight to the label with no button held, so the test does not depend on
    // where the real pointer stands.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), pdf->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(pdf, &move);
    // The first picture was taken before the move, so the window has to be grabbed again to see
    // the new colours.
    image = menu.grab().toImage();
    QVERIFY(countColour(image, pdf->geometry(), bright) >= 20);
    QCOMPARE(countColour(image, menu.findChild<QLabel *>(QStringLiteral("Label9"))->geometry(), bright), 0);
}

// ---------------------------------------------------------------- the view

void WriterToolsTest::columnIsCentredBetweenDarkMargins_data()
{
    QTest::addColumn<int>("chars");
    QTest::addColumn<bool>("narrower");
    QTest::addRow("whole width by default") << 0 << false;
    QTest::addRow("forty characters") << 40 << true;
    // A column that does not fit falls back to the whole width, so the left margin is 0 and not a
    // negative number.
    QTest::addRow("wider than the screen gives the whole width") << 400 << false;
}

void WriterToolsTest::columnIsCentredBetweenDarkMargins()
{
    QFETCH(int, chars);
    QFETCH(bool, narrower);
    makeWindow(QByteArrayLiteral("Sloupec=") + QByteArray::number(chars) + '\n');
    // Enough text for the scroll bar, which stands in the right margin.
    setText(QString(3000, u'\n'), 0);
    QWidget *viewport = text()->viewport();
    const QScrollBar *bar = text()->verticalScrollBar();
    QVERIFY(bar->isVisible());
    const int scrollBar = bar->width();
    const int left = viewport->geometry().left();
    // QRect::right() is the last column inside, hence the 1. With a text area 600 wide and a
    // viewport from 100 to 499 this gives 600 - 499 - 1 = 100, the scroll bar's width included.
    const int right = text()->width() - viewport->geometry().right() - 1;
    if (!narrower) {
        QCOMPARE(left, 0);
        return;
    }
    QVERIFY(left > 50);
    QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
    // Forty characters of the body font fit on a line, forty-one do not.
    setText(QString(40, u'n') + QStringLiteral("\n") + QString(41, u'n'), 0);
    // The numbers 40 and 41 are fixed because only the row with forty characters gets this far;
    // the other rows have returned above.
    QCOMPARE(text()->document()->firstBlock().layout()->lineCount(), 1);
    QCOMPARE(text()->document()->lastBlock().layout()->lineCount(), 2);
    // The margins are the text area's dark ground.
    const QImage image = text()->grab().toImage();
    QCOMPARE(image.pixelColor(left / 2, text()->height() / 2), QColor(24, 24, 24));
    // Takes the middle of what the right margin leaves beside the scroll bar. With width 600, a
    // margin of 100 and a bar of 16 that is 600 - 16 - 42 = 542, between 500 and 584.
    QCOMPARE(image.pixelColor(text()->width() - scrollBar - (right - scrollBar) / 2, text()->height() / 2),
             QColor(24, 24, 24));
}

void WriterToolsTest::typewriterKeepsLineAtOneThird_data()
{
    QTest::addColumn<bool>("lightOn");
    QTest::addRow("without the lighting") << false;
    QTest::addRow("above the lighting panel") << true;
}

void WriterToolsTest::typewriterKeepsLineAtOneThird()
{
    QFETCH(bool, lightOn);
    makeWindow(QByteArrayLiteral("Psaci_stroj=1\nLight=60\n"));
    if (lightOn)
        m_form->Prepni_Svetlo();
    // Measured after the lighting has been switched, because the panel takes room from the text
    // area and a third of the old height would be the wrong place.
    const int writingHeight = text()->viewport()->height() / 3;
    int lineHeight = 0;
    for (int i = 0; i < 80; ++i) {
        typeInto(text(), QStringLiteral("řádek %1").arg(i));
        press(Qt::Key_Return);
        const QRect line = text()->cursorRect();
        lineHeight = line.height();
        // Once the text reaches that height, the line being written stays there,
        // also at the end of the document.
        if (i > 40)
            QVERIFY2(std::abs(line.top() - writingHeight) <= 1,
                     qPrintable(
                         QStringLiteral("line %1 at %2, not %3").arg(i).arg(line.top()).arg(writingHeight)));
    }
    QVERIFY(lineHeight > 0);
    // The line lies above the panel when the panel shows.
    const QPoint onWindow = text()->viewport()->mapTo(m_form.get(), text()->cursorRect().bottomLeft());
    QVERIFY(onWindow.y() < text()->geometry().bottom());
    if (lightOn)
        QVERIFY(text()->geometry().bottom() < m_form->height() * 0.75);
    // Moving up the text keeps the line in place too, where the text allows.
    for (int i = 0; i < 10; ++i)
        press(Qt::Key_Up);
    // Ten lines up there is still plenty of text above, so the view can scroll back and hold the
    // line at the same height.
    QVERIFY(std::abs(text()->cursorRect().top() - writingHeight) <= 1);
    // Switched off, the text area scrolls as before: the last line may not
    // leave the bottom, and moving within the view scrolls nothing.
    Module1::state().Tools.Typewriter = false;
    m_form->writerTools()->Akt_Nastroje();
    QScrollBar *bar = text()->verticalScrollBar();
    // Holding the last line at one third needs room to scroll past the end of the text. Switched
    // off, that room must be gone: a document 2000.4 high in a view of 600 scrolls to 2001 - 600 =
    // 1401.
    QCOMPARE(bar->maximum(),
             int(std::ceil(text()->document()->size().height())) - text()->viewport()->height());
    const int before = bar->value();
    // The insertion point is ten lines above the end, so two steps down stay within the view, and
    // the value must not change.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(bar->value(), before);
}

void WriterToolsTest::zoomScalesTheViewOnly()
{
    makeWindow();
    typeInto(text(), QStringLiteral("Zvětšený text"));
    Module1::state().Modified = false;
    // Zooming by changing the letters' formats would show up here as extra undo steps, and Ctrl+Z
    // would then undo the zoom instead of the typing.
    const int undoSteps = text()->document()->availableUndoSteps();
    const int lineHeight = text()->cursorRect().height();
    press(Qt::Key_Plus, Qt::ControlModifier);
    press(Qt::Key_Plus, Qt::ControlModifier);
    const int zoomed = text()->cursorRect().height();
    QVERIFY2(zoomed > lineHeight * 1.15, qPrintable(QStringLiteral("%1 -> %2").arg(lineHeight).arg(zoomed)));
    // The document keeps its sizes, its undo steps and its unmodified state.
    QTextCursor first(text()->document());
    first.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(first.charFormat().fontPointSize(), 12.0);
    QCOMPARE(text()->document()->availableUndoSteps(), undoSteps);
    QVERIFY(!Module1::state().Modified);
    // Typing while zoomed gives the stored size.
    typeInto(text(), QStringLiteral("!"));
    QTextCursor last(text()->document());
    last.movePosition(QTextCursor::End);
    // The character before the end is the exclamation mark just typed. It must carry the
    // document's size and not the enlarged one seen on screen.
    QCOMPARE(last.charFormat().fontPointSize(), 12.0);
    press(Qt::Key_Minus, Qt::ControlModifier);
    press(Qt::Key_Minus, Qt::ControlModifier);
    press(Qt::Key_Minus, Qt::ControlModifier);
    // Three steps down after two up leave the view one step below its normal size, so zooming
    // works in that direction too.
    QVERIFY(text()->cursorRect().height() < lineHeight);
    press(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(text()->cursorRect().height(), lineHeight);
    // Ctrl and the wheel zoom as well, without scrolling.
    QWheelEvent wheel(QPointF(10, 10), text()->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // The angle of 120 is one notch of an ordinary wheel. With Ctrl held it must not reach the
    // scroll bar, which is checked to be still at 0.
    QApplication::sendEvent(text()->viewport(), &wheel);
    const int wheeled = text()->cursorRect().height();
    QVERIFY(wheeled > lineHeight);
    QCOMPARE(text()->verticalScrollBar()->value(), 0);
    // An opened file is shown at the same zoom.
    const QString path = m_program->path(QStringLiteral("z.rtf"));
    QVERIFY(text()->SaveFile(path));
    // Loading replaces the content with the sizes from the file, so the zoom has to be applied
    // again for the line height to match the one before.
    QVERIFY(text()->LoadFile(path));
    // Saved while zoomed, the file has the document's own sizes.
    QTextCursor stored(text()->document());
    stored.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(stored.charFormat().fontPointSize(), 12.0);
    QTextCursor end(text()->document());
    end.movePosition(QTextCursor::End);
    text()->setTextCursor(end);
    QCOMPARE(text()->cursorRect().height(), wheeled);
}

// Supplies main() with the QApplication that the widgets need. The include after it brings in the
// meta-object code for the class, which is necessary because Q_OBJECT stands in a .cpp file and
// not in a header.
QTEST_MAIN(WriterToolsTest)
#include "tst_writer_tools.moc"

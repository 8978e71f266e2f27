/*
 * Drives the real main window with key, mouse and menu events and compares the outcome: wavy
 * underlines in the paragraphs' layouts, the raw text after typing, undo steps and files on disk.
 * Before each test, init() makes a fresh program folder with a set.ini; a test may replace that
 * file or the dictionary folders, but must do so before startProgram(). Spelling tests then wait
 * for the dictionary before they type. Module1::state() and the testing hooks outlive a window, so
 * startProgram() resets the state and cleanup() the hooks. Two tests use a SpellChecker directly,
 * with no window.
 */
#include "libre_office_reading.h"
#include "main_window/form1.h"
#include "platform/spell/dictionary_search.h"
#include "platform/spell/hunspell_dictionary.h"
#include "platform/spell/personal_words.h"
#include "platform/spell/spell_checker.h"
#include "platform/spell/spell_words.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/spell_marks.h"
#include "platform/widgets/spell_menu.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"
#include "support/fresh_program.h"
#include "support/test_files.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// Used both for the skip check and as the search folder set in init(), so a test that is not
// skipped looks for its dictionary in the very place that was checked.
const QString kSystemFolder = QStringLiteral("/usr/share/hunspell");

bool czechInstalled()
{
    return QFileInfo::exists(kSystemFolder + QStringLiteral("/cs_CZ.dic"));
}

// The words the paragraphs' marks cover, in order.
QStringList markedWords(const QTextDocument *document)
{
    // The marks are formats laid over the paragraph's layout, not character formats of the
    // document, so they have to be read from layout()->formats(); walking the fragments would not
    // show them. Only wavy underlines count, as a layout can carry other formats too. In "pes psse
    // " a range with start 4 and length 4 gives "psse".
    QStringList words;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline)
                words << block.text().mid(range.start, range.length);
        }
    }
    return words;
}

// A small dictionary written in the encoding given, for the folder.
void writeDictionary(const QString &folder, const QString &name, const char *encoding,
                     const QStringList &words)
{
    // The .dic starts with the number of words, followed by one word a line in the encoding given.
    // The .aff names that encoding in its SET line, by which a reader decodes the words, and its
    // TRY line lists letters to try when suggesting.
    QStringEncoder encoder(encoding);
    QByteArray dic = QByteArray::number(words.size()) + '\n';
    for (const QString &word : words)
        dic += encoder.encode(word) + '\n';
    QVERIFY(TestFiles::writeAll(QDir(folder).filePath(name + QStringLiteral(".aff")),
                                QByteArray("SET ") + encoding + "\nTRY aeiouklmnprstvzůňčěšžýáíé\n"));
    QVERIFY(TestFiles::writeAll(QDir(folder).filePath(name + QStringLiteral(".dic")), dic));
}

} // namespace

// The program started with the system's Czech dictionary loaded; the test is
// skipped where it is not installed.
#define START_WITH_CZECH_DICTIONARY()                                                                        \
    do {                                                                                                     \
        if (!czechInstalled())                                                                               \
            QSKIP("hunspell-cs is not installed");                                                           \
        startProgram();                                                                                      \
        waitForDictionary();                                                                                 \
    } while (false)

// The marks under misspelt words and the Czech typography as the user types,
// through the main window and its real text area.
class SpellTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init() and cleanup() around every test function and, for a test with a _data
    // slot, around every single row, so rows share no window and no files.
    void init();
    void cleanup();

    // Qt Test finds the rows by name: the slot with _data added to the test's name fills the
    // table, and the test runs once for each row. Renaming one without the other parts them.
    void misspeltWordsAreMarked_data();
    void misspeltWordsAreMarked();
    void wordBeingTypedIsMarkedOnceLeft();
    void editsInsideAParagraphMoveTheOtherMarks_data();
    void editsInsideAParagraphMoveTheOtherMarks();
    void markingLeavesDocumentUnchanged();
    void marksFollowTheViewWithoutCheckingTheRest();
    void pageOfTyposIsMarkedOverSeveralTurnsAlwaysLaidOut();
    void marksOutOfViewFollowWhenScrolledToAndEveryParagraphStaysLaidOut();
    void markUnderReddishTextIsYellowish();
    void suggestionReplacesWordAsOneUndoStep();
    void wordWithoutSuggestionsSaysSo();
    void addedWordSurvivesRestartIgnoredDoesNot();
    void f7TurnsMarkingOffAndOnAndIsStored();
    void missingDictionaryKeepsCheckingOffInEveryLanguage();
    void dictionaryInAnotherEncodingIsConverted();
    void answersStayRightAfterManyWords();
    void falseAlarmsAreRareAndNoTypoIsMissed();

    void typographyAsYouType_data();
    void typographyAsYouType();
    void typographyLeavesPastedTextAlone();
    void typographyOffLeavesTypingAlone();
    void typographyMenuLineTurnsItOff();
    void typographySavesAndReadsBackExactly();

private:
    // May be called again within a test to play a restart: the window and the state are new, the
    // program folder and its files stay.
    void startProgram();
    void waitForDictionary();
    // Each character as a key press and release, as a Czech keyboard sends
    // it; a line feed as Return.
    void type(const QString &text);
    // Sends the key without waiting for the event loop, so a check right after it sees just what
    // was done during the key itself. Work put off to later turns needs one of the QTRY checks.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(box(), Qt::Key(key), modifiers);
    }
    RichTextBox1 *box() const { return m_form->richTextBox1(); }
    QString rawText() const { return box()->document()->toRawText(); }
    // Right-clicks the first occurrence of word, the menu answered by choose.
    void rightClick(const QString &word, std::function<QAction *(SpellMenu *)> choose);

    // Declared before the window so that, even without cleanup(), the window is destroyed first,
    // while the folder it works in still exists.
    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

void SpellTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    // Replaces the folders searched, so the outcome does not hang on dictionaries lying elsewhere
    // on the machine. Tests with a dictionary of their own call this again before they start the
    // program.
    DictionarySearch::setFoldersForTesting({kSystemFolder});
    // Typography is on for every test but the ones that turn it off.
    QVERIFY(TestFiles::writeAll(m_program->path(QStringLiteral("set.ini")), "[nivra]\nTypografie=1\n"));
}

void SpellTest::cleanup()
{
    // The chooser often captures a test's local variables by reference. Left in place, it would
    // outlive them and answer a menu of the next test with dangling references.
    SpellMenu::setChooserForTesting({});
    DictionarySearch::setFoldersForTesting({});
    m_form.reset();
    m_program.reset();
}

void SpellTest::startProgram()
{
    // The old window goes before the state is replaced, so no living window sees its settings
    // change beneath it. With the state back at its defaults, whatever a second start still knows
    // must have come from files, which is what the restart tests rely on.
    m_form.reset();
    Module1::state() = EditorState{};
    m_form = std::make_unique<Form1>();
    m_form->show();
    // Positions, scroll ranges and the paragraphs in view mean something only once the window is
    // really shown, so this comes before any typing or measuring.
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    box()->setFocus();
}

void SpellTest::type(const QString &text)
{
    // The events go straight to the text area and are handled before sendEvent returns, so the
    // text can be compared right after the last character without turning the event loop.
    for (QChar c : text) {
        if (c == u'\n') {
            press(Qt::Key_Return);
            continue;
        }
        // Printable ASCII gets the key code of its capital, as Qt numbers its keys: "k" is sent as
        // 0x4B, Qt::Key_K. Letters such as "ř" have no such code here and go as Key_unknown. The
        // character itself travels in the event's text, so no Shift is needed for capitals or
        // quotes.
        const int key =
            c.unicode() < 128 && c.isPrint() ? QChar(c).toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(box(), &down);
        QCoreApplication::sendEvent(box(), &up);
    }
}

void SpellTest::waitForDictionary()
{
    SpellChecker *checker = m_form->spellChecker();
    // Loading runs on while the window is already up. Both Ready and Missing end the wait, so
    // returning from here does not mean there is a dictionary; a test whose result depends on that
    // checks it itself.
    QTRY_VERIFY_WITH_TIMEOUT(checker->status() == SpellChecker::Status::Ready
                                 || checker->status() == SpellChecker::Status::Missing,
                             20000);
}

void SpellTest::rightClick(const QString &word, std::function<QAction *(SpellMenu *)> choose)
{
    // The search ignores case and takes the first match from the start of the document, so the
    // word must not also occur earlier as part of another one.
    const QTextCursor found = box()->document()->find(word);
    QVERIFY(!found.isNull());
    QTextCursor inWord(box()->document());
    // One character into the word, between "d" and "s" of "dsen", so that the point clicked lies
    // inside the word and not on its border with the space before it.
    inWord.setPosition(found.selectionStart() + 1);
    const QPoint at = box()->cursorRect(inWord).center();
    // Set before the event goes out, as the menu is opened and answered while sendEvent runs.
    SpellMenu::setChooserForTesting(std::move(choose));
    // cursorRect() gives viewport coordinates, so the event is sent to the viewport and not to the
    // text area around it; the global position is derived from the same point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box()->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(box()->viewport(), &event);
}

void SpellTest::misspeltWordsAreMarked_data()
{
    QTest::addColumn<QString>("typed");
    // The marked words in the order of the text; an empty list means that nothing may be marked.
    QTest::addColumn<QStringList>("marked");
    QTest::addRow("Czech words") << "Dobrý den, jak se máte?" << QStringList();
    QTest::addRow("a typo in a sentence") << "Dobrý dsen, jak se máte?" << QStringList{"dsen"};
    QTest::addRow("letters swapped") << "Šel jsem dmoů." << QStringList{"dmoů"};
    QTest::addRow("word at the start of a sentence") << "Včera pršelo." << QStringList();
    // "Např", "Ing" and "tzv" stand before a dot that belongs to them: they have to be accepted
    // together with it.
    QTest::addRow("abbreviations with their dot") << "Např. Ing. Novák, tzv. pan." << QStringList();
    QTest::addRow("abbreviation without its dot is a typo") << "napřx a tzvx" << QStringList{"napřx", "tzvx"};
    QTest::addRow("names of people and places") << "Karel Čapek žil v Praze a Brně." << QStringList();
    // "x" and "q" are no Czech words, yet a single letter is not marked.
    QTest::addRow("one-letter words") << "k s v z o u a i x q" << QStringList();
    QTest::addRow("words with digits") << "formát A4, 5km a 3D tisk" << QStringList();
    // "XYZQW" is in no dictionary; it stays unmarked for being written in capitals throughout.
    QTest::addRow("words in capitals") << "ČVUT a NATO a XYZQW" << QStringList();
    // The parts of both addresses would be typos if taken as words of their own.
    QTest::addRow("Internet addresses") << "viz https://xyzq/abcdq nebo xyzq@abcdq dnes" << QStringList();
    QTest::addRow("several typos in one paragraph")
        << "Tonhle je psse a kočja." << QStringList{"Tonhle", "psse", "kočja"};
    // The mark covers the letters alone: the bracket, the comma and the Czech quotes must stay
    // outside the range.
    QTest::addRow("typo beside punctuation") << "(psse), „kočja“" << QStringList{"psse", "kočja"};
}

void SpellTest::misspeltWordsAreMarked()
{
    if (!czechInstalled())
        QSKIP("hunspell-cs is not installed");
    QFETCH(QString, typed);
    QFETCH(QStringList, marked);
    startProgram();
    waitForDictionary();
    // Without this, the rows that expect no marks would pass with no dictionary loaded at all.
    QVERIFY(m_form->spellChecker()->isReady());
    // Typed in two paragraphs: the second ends the first one's last word.
    type(typed);
    press(Qt::Key_Return);
    QCOMPARE(markedWords(box()->document()), marked);
}

void SpellTest::wordBeingTypedIsMarkedOnceLeft()
{
    // Being a macro, its QSKIP returns from the test itself. In a helper function it would leave
    // only the helper, and the test would carry on without a window.
    START_WITH_CZECH_DICTIONARY();
    type(QStringLiteral("pes psse"));
    QCOMPARE(markedWords(box()->document()), QStringList());
    // Back into the word: still the one being typed.
    press(Qt::Key_Left);
    QCOMPARE(markedWords(box()->document()), QStringList());
    // Home puts the insertion point at "pes", away from "psse", and that alone brings the mark,
    // with no change to the text.
    press(Qt::Key_Home);
    QCOMPARE(markedWords(box()->document()), QStringList{"psse"});
    // Mended, the mark goes at once.
    press(Qt::Key_End);
    // Two Backspaces leave "pes ps", and the "s" and the space typed next make it "pes pss ". That
    // is again no word, so a mark is expected, but over the three letters now there and not over
    // the old range of four.
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    type(QStringLiteral("s "));
    QCOMPARE(rawText(), QStringLiteral("pes pss "));
    QCOMPARE(markedWords(box()->document()), QStringList{"pss"});
}

void SpellTest::editsInsideAParagraphMoveTheOtherMarks_data()
{
    QTest::addColumn<QString>("typed");
    // Keys after the typing: L and R move one character left and right, H
    // to the paragraph's start, < deletes backwards; other characters are
    // typed.
    QTest::addColumn<QString>("keys");
    // Right after the keys, the word at the insertion point unmarked as the
    // one being typed; then once the insertion point has left it.
    QTest::addColumn<QStringList>("whileTyping");
    QTest::addColumn<QStringList>("afterwards");
    // The eleven characters of "Dobrý den, " push both typos to the right. The insertion point
    // then touches the start of "psse", which therefore counts as being typed, while the mark of
    // "kočja" has to move along by eleven.
    QTest::addRow("words typed before the marks move them")
        << "psse a kočja"
        << "HDobrý den, " << QStringList{"kočja"} << QStringList{"psse", "kočja"};
    // Four steps left from the end stand between "kočja" and "psse". The space makes two words of
    // one, and the insertion point is at the start of the second, so only the first is marked at
    // once.
    QTest::addRow("a space splits a marked word")
        << "pes kočjapsse"
        << "LLLL " << QStringList{"kočja"} << QStringList{"kočja", "psse"};
    // Six steps left from the end of twelve characters is offset 6, just before "psse". Backspace
    // takes the space, the insertion point is inside the joined word, and the marks of both old
    // words must be gone.
    QTest::addRow("a deleted space joins two words")
        << "kočja psse x"
        << "LLLLLL<" << QStringList() << QStringList{"kočjapsse"};
    // Seven steps right from the start stand after "ds", and Backspace turns "dsen" into "den".
    // The marks on both sides stay, the one of "kočja" moved back by one.
    QTest::addRow("a typo mended in the middle")
        << "psse dsen kočja"
        << "HRRRRRRR<" << QStringList{"psse", "kočja"} << QStringList{"psse", "kočja"};
    // Six steps right stand after the "d" of "den"; the "x" makes it "dxen", which is marked only
    // after the insertion point has left it.
    QTest::addRow("a typo made in the middle")
        << "psse den kočja"
        << "HRRRRRRx" << QStringList{"psse", "kočja"} << QStringList{"psse", "dxen", "kočja"};
}

void SpellTest::editsInsideAParagraphMoveTheOtherMarks()
{
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QStringList, whileTyping);
    QFETCH(QStringList, afterwards);
    START_WITH_CZECH_DICTIONARY();
    type(typed);
    // L, R, H and < are commands here, so a row cannot type these four characters in its keys.
    for (QChar key : keys) {
        if (key == u'L')
            press(Qt::Key_Left);
        else if (key == u'R')
            press(Qt::Key_Right);
        else if (key == u'H')
            press(Qt::Key_Home);
        else if (key == u'<')
            press(Qt::Key_Backspace);
        else
            type(QString(key));
    }
    QCOMPARE(markedWords(box()->document()), whileTyping);
    // End leaves the edited word, and the space closes the last word, which would otherwise still
    // be the one being typed and stay unmarked.
    press(Qt::Key_End);
    type(QStringLiteral(" "));
    QCOMPARE(markedWords(box()->document()), afterwards);
}

void SpellTest::markingLeavesDocumentUnchanged()
{
    START_WITH_CZECH_DICTIONARY();
    type(QStringLiteral("Tonhle je psse.\nA tady kočja i dsen.\n"));
    // Tonhle, psse, kočja and dsen. The line feed at the end of the text has moved the insertion
    // point to an empty paragraph, so none of them is held back.
    QCOMPARE(markedWords(box()->document()).size(), 4);
    // The undo steps are counted and the spies attached only after the typing, so whatever they
    // show later comes from the marking alone.
    const int undoSteps = box()->document()->availableUndoSteps();
    QSignalSpy changes(box(), &RichTextBox1::Change);
    QSignalSpy formatChanges(box(), &RichTextBox1::FormatChange);
    const QString on = m_program->path(QStringLiteral("on.rtf"));
    const QString off = m_program->path(QStringLiteral("off.rtf"));
    QVERIFY(box()->SaveFile(on));

    // Off and on again: the marks go and come back outside any edit.
    press(Qt::Key_F7);
    // Compared without waiting, as the marks in view must vanish during the key press. Turning
    // them on again may take several turns, hence the QTRY below.
    QCOMPARE(markedWords(box()->document()), QStringList());
    QVERIFY(box()->SaveFile(off));
    press(Qt::Key_F7);
    QTRY_COMPARE(markedWords(box()->document()).size(), 4);

    QCOMPARE(changes.size(), 0);
    QCOMPARE(formatChanges.size(), 0);
    QCOMPARE(box()->document()->availableUndoSteps(), undoSteps);
    // One file was saved with four marks showing and the other with none. Equal bytes prove that
    // no underline gets into the RTF.
    QCOMPARE(TestFiles::readAll(on), TestFiles::readAll(off));
    // A copy of a marked word carries no mark either.
    box()->selectAll();
    box()->copy();
    QTextDocument pasted;
    // Put into a plain document, a mark that had slipped into the copied HTML would turn up as an
    // underline in a fragment's character format. The check for "psse" makes sure there is
    // something to look at.
    QTextCursor(&pasted).insertHtml(QGuiApplication::clipboard()->mimeData()->html());
    QVERIFY(pasted.toPlainText().contains(QStringLiteral("psse")));
    for (QTextBlock block = pasted.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
    }
}

void SpellTest::marksFollowTheViewWithoutCheckingTheRest()
{
    if (!czechInstalled())
        QSKIP("hunspell-cs is not installed");
    // A long file of typos, opened: only what is in view gets marks.
    QString text;
    for (int i = 0; i < 600; ++i)
        text += QStringLiteral("Odstavec %1 psse kočja.\n").arg(i);
    const QString path = m_program->path(QStringLiteral("long.rtf"));
    {
        // Written by a text area of its own, which is gone before the program starts, so the
        // window gets the paragraphs only by loading the file.
        RichTextBox1 writer;
        writer.replaceText(text);
        QVERIFY(writer.SaveFile(path));
    }
    startProgram();
    waitForDictionary();
    QVERIFY(box()->LoadFile(path));
    // No pending work means that the view is done, not the whole document: most of the 600
    // paragraphs must still be without marks here.
    QTRY_VERIFY(!box()->spellMarks()->hasPendingWork());
    const QTextDocument *document = box()->document();
    auto markedParagraphs = [document] {
        QList<int> numbers;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (!block.layout()->formats().isEmpty())
                numbers << block.blockNumber();
        }
        return numbers;
    };
    const QList<int> first = markedParagraphs();
    QVERIFY(!first.isEmpty());
    QCOMPARE(first.first(), 0);
    // Well above what one window shows, whatever its font, and well below 600, so it fails if the
    // whole file is marked.
    QVERIFY2(first.size() < 200, qPrintable(QString::number(first.size())));

    // Once Qt has laid it all out, scrolled to the end: the paragraphs
    // there get theirs, and marking them moves nothing.
    QScrollBar *bar = box()->verticalScrollBar();
    // The layout of a long document grows in steps, and with it the range of the scroll bar. More
    // than ten pixels for each of the 600 paragraphs tells that it is nearly complete; scrolling
    // earlier would stop short of the real end.
    QTRY_VERIFY(bar->maximum() > 600 * 10);
    bar->setValue(bar->maximum());
    const int end = bar->value();
    // The text ends in a line feed, so an empty paragraph follows number 599, the last one with
    // typos.
    QTRY_VERIFY(markedParagraphs().contains(600 - 1));
    QCOMPARE(bar->value(), end);
    // Marks at the top may stay, so the two views add up; the paragraphs skipped between them keep
    // the sum below 400.
    QVERIFY(markedParagraphs().size() < 400);
}

// Paragraphs of typos among correct ones, for the view tests.
static QString textWithTypos(int correctBefore, int typoParagraphs, int correctAfter)
{
    QString text;
    for (int i = 0; i < correctBefore; ++i)
        text += QStringLiteral("Dobrý den, jak se máte a kam jdete dnes večer?\n");
    // Twelve misspelt words in every paragraph: the test of a full page counts on exactly this
    // number of marks.
    for (int i = 0; i < typoParagraphs; ++i)
        text += QStringLiteral("psse kočja dsen dmoů Tonhle psse kočja dsen dmoů Tonhle psse kočja\n");
    for (int i = 0; i < correctAfter; ++i)
        text += QStringLiteral("Dobrý den, jak se máte a kam jdete dnes večer?\n");
    return text;
}

// The paragraphs the text area shows, by number.
static std::pair<int, int> paragraphsInView(RichTextBox1 *box)
{
    // Both ends are inclusive and may be paragraphs that are only partly visible.
    const QRect view = box->viewport()->rect();
    return {box->cursorForPosition(view.topLeft()).blockNumber(),
            box->cursorForPosition(view.bottomRight()).blockNumber()};
}

void SpellTest::pageOfTyposIsMarkedOverSeveralTurnsAlwaysLaidOut()
{
    START_WITH_CZECH_DICTIONARY();
    box()->replaceText(textWithTypos(300, 120, 300));
    // Lines in the last paragraph show that the layout has reached the end, so the positions asked
    // for below are final. Waiting for the marks as well leaves only the work that the scrolling
    // itself causes.
    QTRY_VERIFY(box()->document()->lastBlock().layout()->lineCount() > 0);
    QTRY_VERIFY(!box()->spellMarks()->hasPendingWork());
    QScrollBar *bar = box()->verticalScrollBar();
    const QTextBlock firstTypos = box()->document()->findBlockByNumber(300);
    // Twenty pixels below the top of paragraph 300, so the view begins among the typos, which fill
    // paragraphs 300 to 419. None of them has been in view before.
    bar->setValue(int(box()->document()->documentLayout()->blockBoundingRect(firstTypos).top()) + 20);
    const auto [first, last] = paragraphsInView(box());
    QVERIFY(first >= 300 && last < 420);
    QVERIFY(last - first >= 10);

    // Turn by turn: a paragraph whose marks changed is laid out again in
    // the same turn, never left without lines for the paint.
    int turns = 0;
    // The limit turns marking that never finishes into a failed check instead of an endless loop.
    while (box()->spellMarks()->hasPendingWork() && turns < 1000) {
        QCoreApplication::processEvents();
        ++turns;
        for (int number = first; number <= last; ++number) {
            const QTextBlock block = box()->document()->findBlockByNumber(number);
            QVERIFY2(block.layout()->lineCount() > 0, qPrintable(QString::number(number)));
        }
    }
    // A single turn would mean that the whole page was checked in one go, holding up the user's
    // typing meanwhile.
    QVERIFY2(turns > 1, qPrintable(QString::number(turns)));
    QVERIFY(!box()->spellMarks()->hasPendingWork());
    for (int number = first; number <= last; ++number) {
        const QTextBlock block = box()->document()->findBlockByNumber(number);
        QCOMPARE(block.layout()->formats().size(), 12);
    }
    // Taken from the paragraph's present top, so it fails both if the view jumped and if a
    // paragraph above changed its height.
    QCOMPARE(bar->value(),
             int(box()->document()->documentLayout()->blockBoundingRect(firstTypos).top()) + 20);
}

void SpellTest::marksOutOfViewFollowWhenScrolledToAndEveryParagraphStaysLaidOut()
{
    START_WITH_CZECH_DICTIONARY();
    // Typos at the top and at the end, marked as each comes into view.
    box()->replaceText(textWithTypos(0, 40, 400) + textWithTypos(0, 40, 0));
    // The typos are in paragraphs 0 to 39 and 440 to 479, with 400 correct ones between, so the
    // top and the end are not in view together.
    QTRY_VERIFY(box()->document()->lastBlock().layout()->lineCount() > 0);
    QTRY_VERIFY(!box()->spellMarks()->hasPendingWork());
    QScrollBar *bar = box()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTRY_VERIFY(!box()->spellMarks()->hasPendingWork());
    const QTextDocument *document = box()->document();
    auto everyParagraphLaidOut = [document] {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (block.layout()->lineCount() == 0)
                return false;
        }
        return true;
    };
    QVERIFY(!document->firstBlock().layout()->formats().isEmpty());
    // The last paragraph is the empty one after the final line feed; the one before it is the last
    // with typos.
    const QTextBlock end = document->lastBlock().previous();
    QVERIFY(!end.layout()->formats().isEmpty());

    // Off, with the insertion point at the end: the marks in view go at once.
    QTextCursor atEnd(box()->document());
    // With the insertion point already in view, F7 has no reason to scroll, and the check of the
    // bar below speaks about the marks alone.
    atEnd.movePosition(QTextCursor::End);
    box()->setTextCursor(atEnd);
    QCOMPARE(bar->value(), bar->maximum());
    press(Qt::Key_F7);
    const auto [first, last] = paragraphsInView(box());
    for (int number = first; number <= last; ++number)
        QVERIFY(document->findBlockByNumber(number).layout()->formats().isEmpty());
    QVERIFY(everyParagraphLaidOut());
    QCOMPARE(bar->value(), bar->maximum());
    // Typing off leaves no mark behind in the edited paragraph either.
    QTextCursor atTop(document->firstBlock());
    box()->setTextCursor(atTop);
    type(QStringLiteral("x"));
    // The edited paragraph had its marks from the first view. It must drop all of them, not just
    // the one of the word changed.
    QCOMPARE(document->firstBlock().layout()->formats().size(), 0);
    // The other paragraphs of the top lose theirs as they come into view.
    bar->setValue(0);
    // Paragraph 20 stands for those in the top view that were not edited themselves.
    QTRY_VERIFY(document->findBlockByNumber(20).layout()->formats().isEmpty());
    // The top's paragraphs are redone over several turns; a slow machine
    // sees the first of them done before the last.
    QTRY_VERIFY(!box()->spellMarks()->hasPendingWork());
    QTRY_VERIFY2(markedWords(document).isEmpty(), qPrintable(markedWords(document).join(u' ')));
    QVERIFY(everyParagraphLaidOut());

    // On again: the view gets its marks back; the end waits to be seen.
    press(Qt::Key_F7);
    QTRY_VERIFY(!document->findBlockByNumber(20).layout()->formats().isEmpty());
    // The end lost its marks when F7 was pressed there, and it has not been in view since checking
    // came back.
    QVERIFY(end.layout()->formats().isEmpty());
    QVERIFY(everyParagraphLaidOut());
}

void SpellTest::markUnderReddishTextIsYellowish()
{
    START_WITH_CZECH_DICTIONARY();
    type(QStringLiteral("psse "));
    // The colour is set both in the program's state and in the text area, so that they agree on it
    // for the next word typed.
    Module1::state().ColorR = 220;
    Module1::state().ColorG = 40;
    Module1::state().ColorB = 30;
    box()->setSelColor(220, 40, 30);
    type(QStringLiteral("kočja "));
    // The marks come in the order of the text: "psse" in the colour typing starts with, then
    // "kočja" in the red just set.
    const QList<QTextLayout::FormatRange> marks = box()->document()->begin().layout()->formats();
    QCOMPARE(marks.size(), 2);
    const QColor red = marks.at(0).format.underlineColor();
    const QColor yellowish = marks.at(1).format.underlineColor();
    QCOMPARE(red, QColor(255, 80, 80));
    // The text's red has a hue of about 3 degrees, and yellow is at 60. A range is checked and not
    // one exact shade, so the yellow may be tuned without touching the test.
    QVERIFY2(yellowish.hsvHue() >= 40 && yellowish.hsvHue() <= 65, qPrintable(yellowish.name()));
}

void SpellTest::suggestionReplacesWordAsOneUndoStep()
{
    START_WITH_CZECH_DICTIONARY();
    type(QStringLiteral("Dobrý dsen."));
    QCOMPARE(markedWords(box()->document()), QStringList{"dsen"});
    QStringList offered;
    QString chosen;
    // Suggestions are told from the fixed entries by their data, which holds the replacement word;
    // the first entry with data is chosen. Separators are left out of the list of texts.
    rightClick(QStringLiteral("dsen"), [&](SpellMenu *menu) -> QAction * {
        QAction *first = nullptr;
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator())
                offered << action->text();
            if (!first && action->data().isValid())
                first = action;
        }
        chosen = first ? first->data().toString() : QString();
        return first;
    });
    QVERIFY2(offered.contains(QStringLiteral("den")), qPrintable(offered.join(u'|')));
    // At most six suggestions, plus the two fixed entries that always close the menu.
    QVERIFY(offered.size() <= 6 + 2);
    QCOMPARE(offered.mid(offered.size() - 2), (QStringList{"Přidat do slovníku", "Ignorovat"}));
    // Only the word is replaced; the full stop right after it stays.
    QCOMPARE(rawText(), QStringLiteral("Dobrý ") + chosen + u'.');
    QCOMPARE(markedWords(box()->document()), QStringList());
    // In the word's own size and colour.
    const QTextCursor replaced = box()->document()->find(chosen);
    // The test sets no size or colour, so these are the ones typing starts with. The typography
    // test expects the same pair.
    QCOMPARE(replaced.charFormat().fontPointSize(), 12.0);
    QCOMPARE(replaced.charFormat().foreground().color(), QColor(0, 192, 0));
    // One Ctrl+Z gives the word back, and the one after takes the typing.
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rawText(), QStringLiteral("Dobrý dsen."));
    QCOMPARE(markedWords(box()->document()), QStringList{"dsen"});
    // The whole sentence was typed without a break and is a single step, so the second undo
    // empties the text.
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(rawText(), QString());
}

void SpellTest::wordWithoutSuggestionsSaysSo()
{
    START_WITH_CZECH_DICTIONARY();
    type(QStringLiteral("qxwqxwqxwzzjj "));
    QCOMPARE(markedWords(box()->document()), QStringList{"qxwqxwqxwzzjj"});
    QStringList offered;
    rightClick(QStringLiteral("qxwqxwqxwzzjj"), [&](SpellMenu *menu) -> QAction * {
        for (QAction *action : menu->actions()) {
            // A disabled entry gets " (off)" added, so one comparison covers the texts, their
            // order and which of them can be chosen.
            if (!action->isSeparator())
                offered << action->text() + (action->isEnabled() ? "" : " (off)");
        }
        // The entry that says so chooses nothing.
        return menu->actions().first();
    });
    QCOMPARE(offered, (QStringList{"(žádné návrhy) (off)", "Přidat do slovníku", "Ignorovat"}));
    QCOMPARE(rawText(), QStringLiteral("qxwqxwqxwzzjj "));
}

void SpellTest::addedWordSurvivesRestartIgnoredDoesNot()
{
    START_WITH_CZECH_DICTIONARY();
    type(QStringLiteral("Nivrařka a Psseček "));
    QCOMPARE(markedWords(box()->document()), (QStringList{"Nivrařka", "Psseček"}));
    // Makes a chooser that picks the entry with the given text. The inner function holds its own
    // copy of the text, as it is stored and called only after entry() has returned.
    auto entry = [](const QString &text) {
        return [text](SpellMenu *menu) -> QAction * {
            for (QAction *action : menu->actions()) {
                if (action->text() == text)
                    return action;
            }
            return nullptr;
        };
    };
    rightClick(QStringLiteral("Nivrařka"), entry(QStringLiteral("Přidat do slovníku")));
    rightClick(QStringLiteral("Psseček"), entry(QStringLiteral("Ignorovat")));
    QCOMPARE(markedWords(box()->document()), QStringList());
    // The personal list is UTF-8 text beside set.ini.
    const QString list = PersonalWords::pathBeside(Module1::state().IniPath);
    QCOMPARE(QFileInfo(list).dir(), QDir(m_program->dir.path()));
    // The exact bytes: one word with a line feed, and nothing of the word that was only ignored.
    QCOMPARE(TestFiles::readAll(list), QStringLiteral("Nivrařka\n").toUtf8());

    // The same folder with a fresh state: "Nivrařka" can now be known only from the list on disk,
    // while "Psseček" was held in memory and is a typo again.
    startProgram();
    waitForDictionary();
    type(QStringLiteral("Nivrařka a Psseček "));
    QCOMPARE(markedWords(box()->document()), QStringList{"Psseček"});
}

void SpellTest::f7TurnsMarkingOffAndOnAndIsStored()
{
    START_WITH_CZECH_DICTIONARY();
    type(QStringLiteral("psse a\nkočja "));
    QCOMPARE(markedWords(box()->document()), (QStringList{"psse", "kočja"}));
    press(Qt::Key_F7);
    QCOMPARE(m_form->label1()->text(),
             QStringLiteral("K o n t r o l a   p r a v o p i s u   v y p n u t a "));
    QCOMPARE(markedWords(box()->document()), QStringList());
    QVERIFY(!Module1::state().SpellOn);
    // Off, typing marks nothing.
    type(QStringLiteral("dsen "));
    QCOMPARE(markedWords(box()->document()), QStringList());
    Module1::Ulozit_Nastaveni();
    // The line feeds on both sides make this match a whole line and not the end of some longer key
    // or value.
    QVERIFY(TestFiles::readAll(Module1::state().IniPath).contains("\nSpell=0\n"));

    // The next start keeps it off; F7 turns it on and the view gets its marks.
    startProgram();
    waitForDictionary();
    // startProgram() has put the state back to its defaults, so the value must have been read from
    // set.ini.
    QVERIFY(!Module1::state().SpellOn);
    type(QStringLiteral("psse "));
    QCOMPARE(markedWords(box()->document()), QStringList());
    press(Qt::Key_F7);
    QCOMPARE(m_form->label1()->text(),
             QStringLiteral("K o n t r o l a   p r a v o p i s u   z a p n u t a "));
    QTRY_COMPARE(markedWords(box()->document()), QStringList{"psse"});
    Module1::Ulozit_Nastaveni();
    QVERIFY(TestFiles::readAll(Module1::state().IniPath).contains("\nSpell=1\n"));
}

void SpellTest::missingDictionaryKeepsCheckingOffInEveryLanguage()
{
    // Only an English dictionary where the Czech one is looked for.
    QTemporaryDir folder;
    writeDictionary(folder.path(), QStringLiteral("en_US"), "UTF-8", {QStringLiteral("hello")});
    // Takes the place of the folder set in init(), and must come before the start, when the
    // dictionary is looked for.
    DictionarySearch::setFoldersForTesting({folder.path()});
    startProgram();
    waitForDictionary();
    QCOMPARE(m_form->spellChecker()->status(), SpellChecker::Status::Missing);
    // "helo" is wrong in English as well: had the English dictionary been taken instead, it would
    // be marked.
    type(QStringLiteral("helo psse "));
    QCOMPARE(markedWords(box()->document()), QStringList());
    const bool spellOn = Module1::state().SpellOn;
    press(Qt::Key_F7);
    QCOMPARE(m_form->label1()->text(), QStringLiteral("S l o v n í k   c s _ C Z   c h y b í "));
    // Without a dictionary F7 only says so. The setting stays as it was, so a user who installs
    // one later finds checking as it was left.
    QCOMPARE(Module1::state().SpellOn, spellOn);
    QCOMPARE(markedWords(box()->document()), QStringList());
}

void SpellTest::dictionaryInAnotherEncodingIsConverted()
{
    QTemporaryDir folder;
    writeDictionary(folder.path(), QStringLiteral("cs_CZ"), "ISO8859-2",
                    {QStringLiteral("kůň"), QStringLiteral("žluťoučký"), QStringLiteral("úpěl")});
    DictionarySearch::setFoldersForTesting({folder.path()});
    startProgram();
    waitForDictionary();
    QVERIFY(m_form->spellChecker()->isReady());
    // The first three words need letters outside ASCII to be converted properly both ways; the
    // last two differ from known words by a single letter and must not pass as them.
    type(QStringLiteral("žluťoučký kůň úpěl, žluťoučky kůňě "));
    QCOMPARE(markedWords(box()->document()), (QStringList{"žluťoučky", "kůňě"}));
    QVERIFY(m_form->spellChecker()->suggestions(QStringLiteral("kůňě")).contains(QStringLiteral("kůň")));
    // A word the encoding cannot hold is unknown, not some other word.
    auto dictionary = HunspellDictionary::load(folder.filePath(QStringLiteral("cs_CZ.aff")),
                                               folder.filePath(QStringLiteral("cs_CZ.dic")));
    QVERIFY(dictionary);
    // The .aff says "ISO8859-2", without the first hyphen; the name is reported in its standard
    // form.
    QCOMPARE(dictionary->encoding(), QStringLiteral("ISO-8859-2"));
    // If the character were simply dropped in the conversion, "kůň" would be left, which is in the
    // dictionary, and the word would wrongly pass.
    QVERIFY(!dictionary->isCorrect(QStringLiteral("kůň\u4e00")));
}

// A Czech text of its own with names, numbers and abbreviations: at most one
// word in five hundred marked, and every typo of a list of non-words marked.
void SpellTest::answersStayRightAfterManyWords()
{
    // With a single word in the dictionary, each kind of answer has one witness: "kůň" is known,
    // "Psseček" ignored, "Nivrařka" added and "kůňě" misspelt.
    QTemporaryDir folder;
    writeDictionary(folder.path(), QStringLiteral("cs_CZ"), "UTF-8", {QStringLiteral("kůň")});
    DictionarySearch::setFoldersForTesting({folder.path()});
    SpellChecker checker;
    checker.startLoading(QStringLiteral("cs_CZ"), m_program->path(QStringLiteral("slova.txt")));
    // There is no window here to wait with, so the test blocks until the dictionary is loaded.
    checker.waitUntilLoaded();
    QVERIFY(checker.isReady());
    checker.ignore(QStringLiteral("Psseček"));
    QVERIFY(checker.addToPersonal(QStringLiteral("Nivrařka")));
    // A whole novel's vocabulary, more words than are kept: the answers
    // given before, for words known, ignored, added and misspelt, stay.
    for (int i = 0; i < 60000; ++i) {
        QVERIFY(!checker.isCorrect(QStringLiteral("slovo%1x").arg(i)));
        // Asked at 0, 7000 and so on up to 56000, nine times in all, so the four words are looked
        // up both soon after their last use and after thousands of others.
        if (i % 7000 == 0) {
            QVERIFY(checker.isCorrect(QStringLiteral("kůň")));
            QVERIFY(checker.isCorrect(QStringLiteral("Psseček")));
            QVERIFY(checker.isCorrect(QStringLiteral("Nivrařka")));
            QVERIFY(!checker.isCorrect(QStringLiteral("kůňě")));
        }
    }
    QVERIFY(checker.isCorrect(QStringLiteral("Psseček")));
    QVERIFY(checker.isCorrect(QStringLiteral("Nivrařka")));
}

void SpellTest::falseAlarmsAreRareAndNoTypoIsMissed()
{
    if (!czechInstalled())
        QSKIP("hunspell-cs is not installed");
    SpellChecker checker;
    checker.startLoading(QStringLiteral("cs_CZ"), QString());
    checker.waitUntilLoaded();
    QVERIFY(checker.isReady());
    // Returns the misspelt words and the number of words checked. As an abbreviation is listed
    // with its dot, a word followed by one is also tried with it: "Např" fails alone and passes as
    // "Např.".
    auto misspelt = [&](const QString &text) {
        QStringList out;
        int words = 0;
        SpellWords::forEach(text, [&](const SpellWords::Word &word) {
            ++words;
            const QString spelt = text.mid(word.start, word.length);
            if (!checker.isCorrect(spelt) && !(word.dotFollows && checker.isCorrect(spelt + u'.')))
                out << spelt;
        });
        return std::pair(out, words);
    };
    const QString text =
        QString::fromUtf8(TestFiles::readAll(QStringLiteral(NIVRA_SPELL_DATA_DIR "/zkusebni_text.txt")));
    const auto [alarms, words] = misspelt(text);
    // An empty or unreadable text would give 0 alarms in 0 words and meet the limit below; this
    // check rules that out.
    QVERIFY(words > 1000);
    qInfo("false alarms: %d of %d checked words (%.2f %%): %s", int(alarms.size()), words,
          100.0 * alarms.size() / words, qPrintable(alarms.join(u' ')));
    // One word in five hundred, without division: 1500 words allow 3 alarms, as 3 * 500 is 1500,
    // while a fourth makes 2000 and fails.
    QVERIFY2(alarms.size() * 500 <= words, qPrintable(alarms.join(u' ')));

    const QStringList typos =
        QString::fromUtf8(TestFiles::readAll(QStringLiteral(NIVRA_SPELL_DATA_DIR "/preklepy.txt")))
            .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(typos.size() >= 30);
    // The lists must be equal in order and content, so every line of the file has to be a single
    // word as SpellWords splits text, and each has to be misspelt.
    QCOMPARE(misspelt(typos.join(u' ')).first, typos);
}

void SpellTest::typographyAsYouType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // What one Ctrl+Z right after the last key gives back; the typed text
    // when the rule changed nothing.
    QTest::addColumn<QString>("afterUndo");
    const QString nb(QChar::Nbsp);
    QTest::addRow("preposition k") << "jdu k "
                                   << "jdu k" + nb << "jdu k ";
    QTest::addRow("capital V at the start") << "V "
                                            << "V" + nb << "V ";
    QTest::addRow("conjunction a after a comma") << "pes,a "
                                                 << "pes,a" + nb << "pes,a ";
    // Each space is a change of its own, so the undo gives back only the second one and the first
    // stays a no-break space.
    QTest::addRow("two one-letter words in a row") << "a v "
                                                   << "a" + nb + "v" + nb << "a" + nb + "v ";
    QTest::addRow("a word ending in a listed letter") << "les "
                                                      << "les "
                                                      << "les ";
    QTest::addRow("a one-letter word not in the list") << "x "
                                                       << "x "
                                                       << "x ";
    QTest::addRow("opening double quote") << "řekl \""
                                          << "řekl „"
                                          << "řekl \"";
    // The same key gives the opening or the closing quote depending on what stands before it; the
    // undo touches only the closing one.
    QTest::addRow("closing double quote") << "\"ano\""
                                          << "„ano“"
                                          << "„ano\"";
    QTest::addRow("opening single quote") << "'"
                                          << "‚"
                                          << "'";
    QTest::addRow("closing single quote") << "'ano'"
                                          << "‚ano‘"
                                          << "‚ano'";
    // With no opening single quote before it, the key gives an apostrophe and not the closing
    // quote of the row above.
    QTest::addRow("apostrophe after a letter") << "rock'"
                                               << "rock’"
                                               << "rock'";
    // Nothing changes until the space after the hyphen. Then the space before it becomes a
    // no-break space and the hyphen a dash, and one undo gives both back.
    QTest::addRow("dash between words") << "pes - "
                                        << "pes" + nb + "– "
                                        << "pes - ";
    QTest::addRow("hyphen inside a word") << "česko-slovenský "
                                          << "česko-slovenský "
                                          << "česko-slovenský ";
    QTest::addRow("dash at the paragraph's start") << "- "
                                                   << "- "
                                                   << "- ";
    // The third dot sets it off, and the undo brings back all three.
    QTest::addRow("ellipsis") << "no..."
                              << "no…"
                              << "no...";
    QTest::addRow("two dots stay") << "no.."
                                   << "no.."
                                   << "no..";
}

void SpellTest::typographyAsYouType()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, afterUndo);
    // No dictionary is needed or waited for, so these rows also run where the Czech one is not
    // installed.
    startProgram();
    type(typed);
    QCOMPARE(rawText(), shown);
    // The replacement takes the typed text's size and colour.
    QTextCursor last(box()->document());
    // A cursor without a selection reports the format of the character before it, here the last
    // one typed or put in its place.
    last.movePosition(QTextCursor::End);
    QCOMPARE(last.charFormat().fontPointSize(), 12.0);
    QCOMPARE(last.charFormat().foreground().color(), QColor(0, 192, 0));
    // Where no rule applied, an undo would take back the typing itself, so those rows end here.
    if (shown != afterUndo) {
        press(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rawText(), afterUndo);
    }
}

void SpellTest::typographyLeavesPastedTextAlone()
{
    startProgram();
    // Holds something for each kind of rule: quotes, a one-letter word with its space, a dash and
    // three dots. The test with typography off types the same text.
    QGuiApplication::clipboard()->setText(QStringLiteral("\"v lese - ...\" k "));
    box()->paste();
    QCOMPARE(rawText(), QStringLiteral("\"v lese - ...\" k "));
}

void SpellTest::typographyOffLeavesTypingAlone()
{
    QVERIFY(TestFiles::writeAll(m_program->path(QStringLiteral("set.ini")), "[nivra]\nTypografie=0\n"));
    startProgram();
    // Shows that the file was read; the test would otherwise not tell a disabled rule from one
    // that failed to load its setting.
    QVERIFY(!Module1::state().TypographyOn);
    type(QStringLiteral("\"v lese - ...\" k "));
    QCOMPARE(rawText(), QStringLiteral("\"v lese - ...\" k "));
}

void SpellTest::typographyMenuLineTurnsItOff()
{
    startProgram();
    QVERIFY(Module1::state().TypographyOn);
    // The menu window's line, clicked while the menu is open.
    QTimer::singleShot(0, [] {
        QWidget *menu = QApplication::activeModalWidget();
        QVERIFY(menu);
        auto *line = menu->findChild<QLabel *>(QStringLiteral("Label22"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("> Typografie Zap."));
        QTest::mouseClick(line, Qt::LeftButton);
        QCOMPARE(line->text(), QStringLiteral("> Typografie Vyp."));
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    press(Qt::Key_Escape);
    QVERIFY(!Module1::state().TypographyOn);
    type(QStringLiteral("v "));
    QCOMPARE(rawText(), QStringLiteral("v "));
    Module1::Ulozit_Nastaveni();
    QVERIFY(TestFiles::readAll(Module1::state().IniPath).contains("\nTypografie=0\n"));
}

void SpellTest::typographySavesAndReadsBackExactly()
{
    startProgram();
    type(QStringLiteral("Šel v lese - a řekl: \"Ahoj...\" 'no'"));
    const QString nb(QChar::Nbsp);
    // The rules met one after another: no-break spaces after "v" and "a", one before the dash and
    // a plain space after it, both kinds of quotes, and an ellipsis inside the double ones.
    const QString expected = "Šel v" + nb + "lese" + nb + "– a" + nb + "řekl: „Ahoj…“ ‚no‘";
    QCOMPARE(rawText(), expected);
    const QString path = m_program->path(QStringLiteral("typo.rtf"));
    QVERIFY(box()->SaveFile(path));
    // The no-break space as RTF's own symbol; a reader takes that as one.
    QEXPECT_FAIL("", "the writer gives the no-break space as \\u160 with a code-page byte", Continue);
    QVERIFY(TestFiles::readAll(path).contains("\\~"));
    // A small file written by hand tests the reader apart from the writer: the symbol between "a"
    // and "b" must come back as one no-break space, giving three characters.
    QVERIFY(TestFiles::writeAll(m_program->path(QStringLiteral("symbol.rtf")), "{\\rtf1\\ansi a\\~b}"));
    RichTextBox1 symbol;
    QVERIFY(symbol.LoadFile(m_program->path(QStringLiteral("symbol.rtf"))));
    QCOMPARE(symbol.document()->toRawText(), "a" + nb + "b");

    // A new text area, so that what is compared comes from the file and not from the text typed
    // above.
    RichTextBox1 reader;
    QVERIFY(reader.LoadFile(path));
    QCOMPARE(reader.document()->toRawText(), expected);

    // QSKIP ends the test, so this check comes last, after the program's own reading has been
    // compared.
    if (libreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    QString error;
    const QString seen = textWithLibreOffice(path, m_program->dir.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Trimming drops the line end that the conversion may add. It would also drop no-break spaces
    // at either end, but the expected text starts with a letter and ends with a quote.
    QCOMPARE(seen.trimmed(), expected);
}

// Supplies main() with the application object and runs the slots. The .moc file is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(SpellTest)
#include "tst_spell.moc"

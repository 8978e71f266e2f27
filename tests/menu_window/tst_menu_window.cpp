/*
 * Drives the settings menu the way a user does, with keys, clicks, hovers and drags, and checks
 * the shared state, the menu's labels and colours, the host's text area and the stored settings
 * file. A fresh program environment and a real main window are made before each run; tests of the
 * menu alone then swap that window for a recording host. The order inside a test matters: host
 * first, then the state, then the menu, because the menu takes its texts and bar positions from
 * the state while it loads. Tests in which the main window opens the menu itself block in the
 * menu's own event loop, so their steps are queued on a timer beforehand.
 */
#include "commands/document_commands.h"
#include "main_window/form1.h"
#include "menu_window/form2.h"
#include "menu_window/menu_keyboard.h"
#include "platform/system/dialogs.h"
#include "platform/system/embedded_dialog.h"
#include "platform/system/program_end.h"
#include "platform/system/window_move.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/reversed_scroll_bar.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "support/fresh_program.h"
#include "test_host.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <memory>

// Qt Test calls each private slot as a test, and a slot ending in _data first fills the table of
// rows for the slot of the same name. init and cleanup run around every row, not just around every
// function, so rows share no window, state change or settings file through the fixture.
class MenuWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void windowIsSmallBlackFramelessAndCentred();
    void entryTextsNameTheState_data();
    void entryTextsNameTheState();
    void titleStripAndPathShowTheDocument_data();
    void titleStripAndPathShowTheDocument();

    void lightingBarTakesStoredSizeAtLoad_data();
    void lightingBarTakesStoredSizeAtLoad();
    void rightArrowRightAfterOpeningRaisesLighting_data();
    void rightArrowRightAfterOpeningRaisesLighting();
    void lightingBarResizesPanelBehindMenu();
    void focusOrderStartsAtLightingBarAndReachesEntries();
    void printedKeysRunTheirEntryAsAClickDoes_data();
    void printedKeysRunTheirEntryAsAClickDoes();
    void printedKeyWorksWhereverTheFocusIs_data();
    void printedKeyWorksWhereverTheFocusIs();
    void arrowsMoveHighlightBetweenEntries();
    void enterOrSpaceRunsEntryWithFocus_data();
    void enterOrSpaceRunsEntryWithFocus();
    void printedKeyIsReadFromEntryText_data();
    void printedKeyIsReadFromEntryText();
    void entriesAddedLaterTakePart();

    void modeEntryTogglesSizeOfSelection();
    void lightingEntryShowsPanelAtOnce();
    void escClosesWithoutStoring();
    void closeSettingsEntryStoresAndCloses();

    void entryUnderMouseIsHighlighted_data();
    void entryUnderMouseIsHighlighted();
    void movesOverOtherControlsKeepHighlight_data();
    void movesOverOtherControlsKeepHighlight();

    void dragOnTitleStripMovesWindow_data();
    void dragOnTitleStripMovesWindow();
    void movesAfterSystemMoveStartNoOtherUntilNextPress();

    void sizeListsHoldFiveToEighty();
    void sizeListsShowStoredSizes_data();
    void sizeListsShowStoredSizes();
    void choosingSizeFromListSetsItAlone();
    void typingIntoSizeFieldChangesNothing();

    void colourBarsAtLoad_data();
    void colourBarsAtLoad();
    void colourBarsRunFromTopDown();

    void characterCountEndings_data();
    void characterCountEndings();

    void renderingShowsLinesAndEntriesInPlace();

    void commandEntriesRunTheirCommandAndClose_data();
    void commandEntriesRunTheirCommandAndClose();
    void quitEntryEndsProgramOrStaysOpen_data();
    void quitEntryEndsProgramOrStaysOpen();
    void quitFromMenuOpenedByEscRunsNothingAfter();
    void colourResetAsksAndRestoresGreen_data();
    void colourResetAsksAndRestoresGreen();

    void escInMainWindowOpensMenuThenAppliesSize();
    void clickOnTopStripOrStatusOpensMenu_data();
    void clickOnTopStripOrStatusOpensMenu();

    void loadCallsTheHostInItsOrder();
    void barsCallTheHostFromTheirChangeAtOnce();
    void entriesCallTheHostAfterTheirOwnPart();

    void embeddedMenuKeepsTheKeyboardInTheMainWindow();
    void embeddedMenuIsDraggedByHandInsideTheMainWindow();
    void questionOverEmbeddedMenuTakesTheKeys();
    void quitFromEmbeddedMenuEndsItsLoopAtOnce();

private:
    // Under a window system that is slow to give the keyboard back, with
    // the main window active: Esc in its text area, and step runs
    // once the menu is open with the keyboard, and must close it (what is
    // left open after a few seconds is closed). False when the menu did not
    // come up inside the main window.
    bool withEmbeddedMenu(const std::function<void(Form2 *menu)> &step);
    // The menu over a test host instead of the main window, for the tests of
    // the menu alone: drops the main window that init() made.
    void useTestHost();
    // The menu over the test host if there is one, else over the main window.
    Form2 *openMenu();
    // Follows whichever host is in use, so helpers such as selectionColour() work in both kinds of
    // test. It must not be called between dropping one host and making the other, when both
    // pointers are null.
    RichTextBox1 *textArea() const { return m_host ? m_host->textArea() : m_form1->richTextBox1(); }
    // The cast gives both branches of the conditional one type: TestHost and Form1 are unrelated
    // classes that meet only in QWidget.
    QWidget *hostWindow() const { return m_host ? static_cast<QWidget *>(m_host.get()) : m_form1.get(); }
    // Looks only inside m_menu, so openMenu() has to come first. A menu that the main window
    // opened itself is not in m_menu; those tests search from their own pointer.
    template <class T> T *control(const char *name) const;
    void selectAllWithColour(const QString &text, const QColor &colour);
    void startWithDocumentAndAnotherFile();
    QColor selectionColour() const;
    qreal selectionSize() const;
    // The settings file of this run's own program folder. Many tests only ask whether it exists:
    // it is absent until something stores the settings, so its presence shows that storing took
    // place.
    QString iniPath() const { return m_program->path(QStringLiteral("set.ini")); }

    // The declaration order matters if cleanup() did not run: members are destroyed from the last
    // to the first, so the menu goes before the hosts it refers to, and the program environment
    // goes last.
    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form1;
    std::unique_ptr<TestHost> m_host;
    std::unique_ptr<Form2> m_menu;
};

namespace {

// The entries and the colour preview carry their colour in the palette's WindowText role, so the
// tests can read the exact colour without rendering anything.
QColor textColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Sends the press, moves and release of a drag so that QTest's idea of the
// held buttons is right for the moves.
void releaseAll(QWidget *widget, Qt::MouseButtons buttons)
{
    // The buttons are released one at a time because a QTest release names a single button. An
    // empty set releases nothing, which the drag row without a button relies on.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (buttons & b)
            QTest::mouseRelease(widget, b);
    }
}

// Moves the mouse, with no button held, over the widget as the window system
// reports it: to the window under the pointer, which finds the control there.
void hover(QWidget *widget, QPoint pos)
{
    // The move goes to the top-level window's handle and not to the widget, so the position must
    // be in the window's coordinates. The handle exists once the window has been shown, hence only
    // shown widgets can be hovered.
    QWidget *top = widget->window();
    QTest::mouseMove(top->windowHandle(), widget == top ? pos : widget->mapTo(top, pos));
}

// Chooses an item from a list's drop-down as the user does: open it, go to
// the item, press Enter.
void chooseFromList(QComboBox *combo, const QString &text)
{
    // The text must match an item exactly. In the size lists row i holds the number i + 5, so "20"
    // is found at row 15. A text that is not in the list gives row -1 and an invalid index, and
    // Enter then chooses nothing.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    view->setCurrentIndex(combo->model()->index(combo->findText(text), 0));
    QTest::keyClick(view, Qt::Key_Return);
}

// How many pixels of the area have this colour, each part within the tolerance.
int countColour(const QImage &image, const QRect &area, const QColor &colour, int tolerance = 0)
{
    // The area is clipped to the image first, so a rectangle reaching past the edge is counted as
    // far as it goes, and one wholly outside gives 0. The loops use <= because QRect's right and
    // bottom are the last pixels inside. With tolerance 100, white text counts every pixel whose
    // three parts are all 155 or more.
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance
                && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// A rectangle of the window's layout, given in twips, in pixels.
QRect twips(int left, int top, int width, int height)
{
    // A pixel is 15 twips at 96 dots per inch. For the first entry, twips(120, 600, 3300, 270)
    // gives x 8, y 40, width 220 and height 18. The division drops any remainder.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The normal green is also the default text colour of the document, 0, 192, 0, so tests use this
// constant both for entries and for the stored colour.
const QColor kNormal(0, 192, 0);
const QColor kHighlight(0, 255, 0);
// The quit entry alone is red. A check that runs over all entries therefore has to treat Label7
// separately, or accept either of the two highlight colours.
const QColor kQuitNormal(192, 0, 0);
const QColor kQuitHighlight(255, 0, 0);

// These are widget object names in the order in which Tab and the arrows visit them. Label7 is the
// quit entry and Label9 stores the settings and closes.
const char *const kEntries[] = {"Label3",  "Label4", "Label5", "Label6",
                                "Label14", "Label8", "Label7", "Label9"};
// The lines below the classic part (the writer's tools and typography), after
// the entries in the keyboard's order.
const char *const kToolEntries[] = {"ColumnEntry",   "TypewriterEntry", "GoalEntry",
                                    "CleanRtfEntry", "CleanPdfEntry",   "Label22"};

// Runs step once, on the first shown T inside root that has the keyboard,
// while the code under test waits in that window's loop; polls for as long
// as the returned timer lives.
template <class T> std::unique_ptr<QTimer> onceFocused(QWidget *root, std::function<void(T *)> step)
{
    // The caller must keep the returned timer in a variable while the blocking call runs: dropping
    // it ends the polling and step would never run.
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(10);
    // The lambda needs a plain pointer because ownership leaves with the return value. The timer
    // object itself stays where it is, and the connection dies with it, so the pointer is valid
    // whenever the lambda runs.
    QTimer *timer = poll.get();
    QObject::connect(timer, &QTimer::timeout, [root, timer, step = std::move(step)] {
        T *window = root->findChild<T *>();
        // Being visible is not enough: a window may be shown some time before it gets the
        // keyboard, and keys sent by step would then go elsewhere. With no focus widget at all the
        // test is false too, and the poll goes on.
        if (!window || !window->isVisible() || !window->isAncestorOf(QApplication::focusWidget()))
            return;
        // The timer stops before step runs, since step may open a question with an event loop of
        // its own. A timer still running would fire inside that loop and start step a second time.
        timer->stop();
        step(window);
    });
    poll->start();
    return poll;
}

} // namespace

// The program environment has to stand before the main window is made, because the window reads
// the settings at start-up. Waiting for exposure makes sure that the window has a native handle
// and a real size before a test uses it.
void MenuWindowTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    m_form1 = std::make_unique<Form1>();
    m_form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form1.get()));
}

void MenuWindowTest::cleanup()
{
    // The handlers set by the drag tests hold references to local variables of the finished test,
    // so they are removed before anything else happens.
    WindowMove::setHandler({});
    // The menu keeps a reference to its host, so it is destroyed first. The program environment
    // goes last, after the windows that lived in it.
    m_menu.reset();
    m_form1.reset();
    m_host.reset();
    m_program.reset();
}

void MenuWindowTest::useTestHost()
{
    // The order matters. The first main window goes before the state is reset, so nothing it does
    // while closing can leak into the new state, and the reset comes before the host, whose
    // constructor reads the settings into that state. A test must therefore set its own state
    // values after this call.
    m_form1.reset();
    Module1::state() = EditorState{};
    m_host = std::make_unique<TestHost>();
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
}

Form2 *MenuWindowTest::openMenu()
{
    // With one branch cast to MenuHost the other converts by itself; without the cast the
    // conditional would have no common type for TestHost and Form1.
    MenuHost &host = m_host ? static_cast<MenuHost &>(*m_host) : *m_form1;
    m_menu = std::make_unique<Form2>(host);
    m_menu->show();
    // A QVERIFY is impossible here, as it returns without a value and this function returns a
    // pointer. The warning leaves a trace in the log, and the checks of the calling test decide.
    if (!QTest::qWaitForWindowExposed(m_menu.get()))
        qWarning("menu window not exposed");
    return m_menu.get();
}

template <class T> T *MenuWindowTest::control(const char *name) const
{
    // A missing control ends the whole test program through qFatal, so callers can use the result
    // without a null check. The type has to match as well as the name: asking for a QLabel named
    // like a scroll bar finds nothing.
    T *c = m_menu->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// The main window holds "dokument", unchanged; jiny.rtf holds "jiný text".
void MenuWindowTest::startWithDocumentAndAnotherFile()
{
    // A separate text box writes the second file, so the main window's document is not touched and
    // gets no file name from the saving.
    RichTextBox1 other;
    other.replaceText(QStringLiteral("jiný text"));
    QVERIFY(other.SaveFile(m_program->path(QStringLiteral("jiny.rtf"))));
    m_form1->richTextBox1()->replaceText(QStringLiteral("dokument"));
    // The flag is cleared after the text has gone in, so the document counts as unchanged whatever
    // replacing the text did to the flag.
    Module1::state().Modified = false;
}

void MenuWindowTest::selectAllWithColour(const QString &text, const QColor &colour)
{
    // The text is replaced before the selection is made, so that the selection covers all the new
    // text. It stays selected afterwards: the menu's colour and size calls act on the selection,
    // and the colour given here is the mark by which a test sees whether they did.
    RichTextBox1 *box = textArea();
    box->replaceText(text);
    box->selectAll();
    box->setSelColor(std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue()));
}

QColor MenuWindowTest::selectionColour() const
{
    // textCursor() returns a copy, so moving it leaves the real selection alone. A cursor's
    // character format is that of the character before it, so a cursor set to the selection's end
    // reads the last selected character.
    QTextCursor c = textArea()->textCursor();
    c.setPosition(c.selectionEnd());
    return c.charFormat().foreground().color();
}

qreal MenuWindowTest::selectionSize() const
{
    // Reads the last selected character through a copied cursor, as selectionColour() does. At the
    // start of a selection the cursor would report the character in front of it instead.
    QTextCursor c = textArea()->textCursor();
    c.setPosition(c.selectionEnd());
    return c.charFormat().fontPointSize();
}

// The menu is a window of its own with the host as its parent. It is centred on the screen, not
// over the host: on a screen of 800 x 600 the place is 319 / 2 = 159 and 303 / 2 = 151. The pixel
// at 150, 195 lies on the bare surface below the character count, which is why other tests hover
// there.
void MenuWindowTest::windowIsSmallBlackFramelessAndCentred()
{
    useTestHost();
    Form2 *menu = openMenu();
    // The classic window is 481 x 233; the writer's tools add 64 pixels of lines below.
    QCOMPARE(menu->size(), QSize(481, 297));
    QVERIFY(menu->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(menu->isWindow());
    QCOMPARE(menu->parentWidget(), hostWindow());
    const QSize screen = hostWindow()->screen()->geometry().size();
    QCOMPARE(menu->pos(), QPoint((screen.width() - 481) / 2, (screen.height() - 297) / 2));
    QCOMPARE(menu->grab().toImage().pixelColor(150, 195), QColor(0, 0, 0));
}

void MenuWindowTest::entryTextsNameTheState_data()
{
    // Two flags give four rows, so each entry is seen not to depend on the other flag. The texts
    // are compared with their padding: every entry with a key is 22 characters long, which puts
    // the closing brackets in one column of a fixed-width font.
    QTest::addColumn<bool>("heading");
    QTest::addColumn<bool>("light");
    QTest::addColumn<QString>("modeEntry");
    QTest::addColumn<QString>("lightEntry");
    QTest::addRow("body text, lighting off") << false << false << QStringLiteral("> Aktivní text    (F9)")
                                             << QStringLiteral("> Osvětlení Vyp. (F12)");
    QTest::addRow("heading, lighting off") << true << false << QStringLiteral("> Aktivní nadpis  (F9)")
                                           << QStringLiteral("> Osvětlení Vyp. (F12)");
    QTest::addRow("body text, lighting on") << false << true << QStringLiteral("> Aktivní text    (F9)")
                                            << QStringLiteral("> Osvětlení Zap. (F12)");
    QTest::addRow("heading, lighting on") << true << true << QStringLiteral("> Aktivní nadpis  (F9)")
                                          << QStringLiteral("> Osvětlení Zap. (F12)");
}

void MenuWindowTest::entryTextsNameTheState()
{
    QFETCH(bool, heading);
    QFETCH(bool, light);
    QFETCH(QString, modeEntry);
    QFETCH(QString, lightEntry);
    useTestHost();
    // The state is set between making the host, which resets it, and opening the menu, which reads
    // it for the texts.
    Module1::state().HeadingMode = heading;
    Module1::state().LightOn = light;
    openMenu();
    QCOMPARE(control<QLabel>("Label14")->text(), modeEntry);
    QCOMPARE(control<QLabel>("Label8")->text(), lightEntry);
    QCOMPARE(control<QLabel>("Label3")->text(), QStringLiteral("> Nový            (F2)"));
    QCOMPARE(control<QLabel>("Label4")->text(), QStringLiteral("> Otevřít         (F3)"));
    QCOMPARE(control<QLabel>("Label5")->text(), QStringLiteral("> Uložit jako     (F4)"));
    QCOMPARE(control<QLabel>("Label6")->text(), QStringLiteral("> Uložit          (F5)"));
    QCOMPARE(control<QLabel>("Label7")->text(), QStringLiteral("> Ukončit         (F8)"));
    QCOMPARE(control<QLabel>("Label9")->text(), QStringLiteral("Zavřít nastavení <"));
    // Opening the menu changes no state.
    QCOMPARE(Module1::state().HeadingMode, heading);
    QCOMPARE(Module1::state().LightOn, light);
}

void MenuWindowTest::titleStripAndPathShowTheDocument_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The row without a file gives null strings; QString treats a null and an empty string as
    // equal, so the labels may hold either.
    QTest::addRow("no document file yet") << QString() << QString();
    QTest::addRow("saved document") << QStringLiteral("/home/eva/Psaní/dopis č. 2.rtf")
                                    << QStringLiteral("dopis č. 2.rtf");
}

void MenuWindowTest::titleStripAndPathShowTheDocument()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    useTestHost();
    Module1::state().DocPath = path;
    Module1::state().DocTitle = title;
    openMenu();
    auto *text1 = control<QLineEdit>("Text1");
    // Title and path are two separate state values, shown in two places: the title on the strip
    // and the path in the read-only field. The arrow pointer is checked because a line edit shows
    // the text cursor by default, which would suggest that the path can be edited.
    QCOMPARE(control<QLabel>("Label10")->text(), title);
    QCOMPARE(text1->text(), path);
    QVERIFY(text1->isReadOnly());
    QCOMPARE(text1->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(control<QLabel>("Label10")->parentWidget(), control<QWidget>("Frame1"));
}

void MenuWindowTest::lightingBarTakesStoredSizeAtLoad_data()
{
    // The label tells whether the bar's change handling ran. The menu starts with the bar at 30
    // and the text "30%", and the handling writes the number with a space, as in "31 %". A stored
    // value that rounds to 30 does not move the bar, so nothing runs and the state keeps its
    // fraction: 30.5 stays 30.5, while 31.5 moves the bar to 32 and is itself replaced by 32.
    QTest::addColumn<float>("stored");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QString>("label");
    QTest::addColumn<float>("after");
    QTest::addRow("30 leaves the bar and the text it starts with")
        << 30.0f << 30 << QStringLiteral("30%") << 30.0f;
    QTest::addRow("31 moves the bar") << 31.0f << 31 << QStringLiteral("31 %") << 31.0f;
    QTest::addRow("0 moves the bar to the left end") << 0.0f << 0 << QStringLiteral("0 %") << 0.0f;
    QTest::addRow("30.4 rounds to 30: nothing runs") << 30.4f << 30 << QStringLiteral("30%") << 30.4f;
    // Halves go to the even neighbour, so 30.5 gives 30 and 31.5 gives 32. Rounding halves upwards
    // would move the bar to 31 here and change the stored value just by opening the menu.
    QTest::addRow("30.5 rounds to the even 30") << 30.5f << 30 << QStringLiteral("30%") << 30.5f;
    QTest::addRow("31.5 rounds to the even 32") << 31.5f << 32 << QStringLiteral("32 %") << 32.0f;
    // Values outside 0 to 100 are held at the nearer end, and because the bar moves, the state
    // takes the limited value too. A value that is not a number ends at 0 in the same way.
    QTest::addRow("150 is kept at 100") << 150.0f << 100 << QStringLiteral("100 %") << 100.0f;
    QTest::addRow("-5 is kept at 0") << -5.0f << 0 << QStringLiteral("0 %") << 0.0f;
    QTest::addRow("no number gives 0") << std::nanf("") << 0 << QStringLiteral("0 %") << 0.0f;
}

void MenuWindowTest::lightingBarTakesStoredSizeAtLoad()
{
    QFETCH(float, stored);
    QFETCH(int, bar);
    QFETCH(QString, label);
    QFETCH(float, after);
    useTestHost();
    // The value must be in the state before the menu exists: it is taken over once, at load.
    Module1::state().LightPercent = stored;
    openMenu();
    QCOMPARE(control<QScrollBar>("HScroll1")->value(), bar);
    QCOMPARE(control<QLabel>("Label2")->text(), label);
    QCOMPARE(Module1::state().LightPercent, after);
}

void MenuWindowTest::rightArrowRightAfterOpeningRaisesLighting_data()
{
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::addRow("left to right") << Qt::LeftToRight;
    QTest::addRow("right to left, as -reverse gives") << Qt::RightToLeft;
}

void MenuWindowTest::rightArrowRightAfterOpeningRaisesLighting()
{
    QFETCH(Qt::LayoutDirection, direction);
    // The direction is set for the whole application and would change every later test. The guard
    // puts it back on each way out, including the early return of a failed check.
    QApplication::setLayoutDirection(direction);
    auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    useTestHost();
    Form2 *menu = openMenu();
    // The bar keeps its own left-to-right direction. If it took the application's, Qt would mirror
    // a horizontal bar and the Right key would lower the lighting instead of raising it.
    QCOMPARE(control<QScrollBar>("HScroll1")->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(Module1::state().LightPercent, 30.0f);
    QCOMPARE(control<QLabel>("Label2")->text(), QStringLiteral("30%"));
    // The key goes to whatever has the focus right after opening, so this also shows that no click
    // or Tab is needed before the lighting can be changed.
    QTest::keyClick(menu->focusWidget(), Qt::Key_Right);
    QCOMPARE(Module1::state().LightPercent, 31.0f);
    QCOMPARE(control<QLabel>("Label2")->text(), QStringLiteral("31 %"));
    QVERIFY(menu->isVisible());
}

void MenuWindowTest::lightingBarResizesPanelBehindMenu()
{
    // Uses the real main window, since the panel belongs to it. The lighting has to be on and laid
    // out before the menu opens, so that the first height can be measured at the default of 30
    // percent.
    Module1::state().LightOn = true;
    m_form1->Akt_Okna();
    const int h = m_form1->height();
    QWidget *panel = m_form1->frame1();
    // The panel takes half the percentage of the window's height: 30 percent gives 0.15 of it, and
    // 100 percent gives one half. In a window 600 high that is 90 and then 300 pixels.
    QCOMPARE(panel->height(), qRound(h * 0.15));
    Form2 *menu = openMenu();
    QTest::keyClick(menu->focusWidget(), Qt::Key_End);
    QCOMPARE(Module1::state().LightPercent, 100.0f);
    QCOMPARE(panel->height(), h / 2);
    // The panel grows upwards from the bottom edge, so its top is the height of the window less
    // its own height. Subtracting h / 2 instead of taking h / 2 keeps this right for an odd
    // height.
    QCOMPARE(panel->y(), h - h / 2);
    QTest::keyClick(menu->focusWidget(), Qt::Key_Escape);
    QVERIFY(!menu->isVisible());
    QCOMPARE(panel->height(), h / 2);
    // Esc leaves the panel as it was set but stores nothing; only the change in memory remains.
    QVERIFY(!QFile::exists(iniPath()));
}

void MenuWindowTest::focusOrderStartsAtLightingBarAndReachesEntries()
{
    useTestHost();
    Form2 *menu = openMenu();
    // The list is the whole round: 21 controls, each checked before Tab is pressed. The last Tab
    // must lead back to the lighting bar, so a control missing from the list or added to the
    // window would shift the names and fail.
    const char *const order[] = {
        "HScroll1",      "Text1",         "Combo1", "Combo2",      "VScroll1",        "VScroll2",
        "VScroll3",      "Label3",        "Label4", "Label5",      "Label6",          "Label14",
        "Label8",        "Label7",        "Label9", "ColumnEntry", "TypewriterEntry", "GoalEntry",
        "CleanRtfEntry", "CleanPdfEntry", "Label22"};
    for (const char *name : order) {
        QWidget *focus = menu->focusWidget();
        // The name goes into the message so that a lost focus says at which control the round
        // broke.
        QVERIFY2(focus, name);
        // An editable list has the focus in its edit field.
        if (qobject_cast<QLineEdit *>(focus) && qobject_cast<QComboBox *>(focus->parentWidget()))
            focus = focus->parentWidget();
        QCOMPARE(focus->objectName(), QString::fromLatin1(name));
        QTest::keyClick(menu->focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(menu->focusWidget()->objectName(), QStringLiteral("HScroll1"));
    QVERIFY(menu->isVisible());
}

// A menu that has the keyboard, as after Esc in the main window.
static void activate(Form2 *menu)
{
    // Focus events reach a widget only in the active window, and highlighting and key handling
    // depend on them. Because the check sits in this helper, a failure marks the test as failed
    // but returns only from here; the calling test runs on.
    menu->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(menu));
}

void MenuWindowTest::printedKeysRunTheirEntryAsAClickDoes_data()
{
    // Each row scripts the replies its entry will ask for. F2 asks about saving even though the
    // document is unchanged, F5 asks for a name because there is no file yet, and F8 asks nothing
    // for an unchanged document. The last column is one line of text whose form depends on the
    // entry: the document and title, the two switches, or the word "ended".
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("after"); // what the entry did, as the state shows it
    QTest::addRow("F2 Nový") << int(Qt::Key_F2) << QStringList{QStringLiteral("no")} << true
                             << QStringLiteral("text= title=");
    QTest::addRow("F3 Otevřít") << int(Qt::Key_F3) << QStringList{QStringLiteral("file:$jiny.rtf")} << true
                                << QStringLiteral("text=jiný text title=jiny.rtf");
    QTest::addRow("F4 Uložit jako") << int(Qt::Key_F4) << QStringList{QStringLiteral("file:$novy.rtf")}
                                    << true << QStringLiteral("text=dokument title=novy.rtf");
    QTest::addRow("F5 Uložit") << int(Qt::Key_F5) << QStringList{QStringLiteral("file:$prvni.rtf")} << true
                               << QStringLiteral("text=dokument title=prvni.rtf");
    QTest::addRow("F9 mode, stays open")
        << int(Qt::Key_F9) << QStringList() << false << QStringLiteral("heading=1 light=0");
    QTest::addRow("F12 lighting, stays open")
        << int(Qt::Key_F12) << QStringList() << false << QStringLiteral("heading=0 light=1");
    QTest::addRow("F8 Ukončit, unchanged document")
        << int(Qt::Key_F8) << QStringList() << true << QStringLiteral("ended");
    QTest::addRow("F1 is printed beside no entry")
        << int(Qt::Key_F1) << QStringList() << false << QStringLiteral("heading=0 light=0");
}

void MenuWindowTest::printedKeysRunTheirEntryAsAClickDoes()
{
    QFETCH(int, key);
    QFETCH(QStringList, replies);
    QFETCH(bool, closes);
    QFETCH(QString, after);
    // The main window is used here, not the recording host, since the file entries must really
    // change the document and its title.
    startWithDocumentAndAnotherFile();
    m_program->person.script = replies;
    Form2 *menu = openMenu();
    activate(menu);
    QCOMPARE(menu->focusWidget()->objectName(), QStringLiteral("HScroll1"));
    // The bar's value is kept so that the check below can show that the key did not move it as
    // well.
    const int light = m_menu->findChild<QScrollBar *>(QStringLiteral("HScroll1"))->value();
    QTest::keyClick(menu->focusWidget(), Qt::Key(key));

    // Both checks are needed: an empty script shows that every reply was used, and the number of
    // questions shows that nothing more was asked.
    QCOMPARE(m_program->person.script, QStringList());
    QCOMPARE(m_program->person.asked.size(), replies.size());
    QCOMPARE(menu->isVisible(), !closes);
    const EditorState &s = Module1::state();
    QString state;
    // The ended program is tested first: the F8 row has no replies either, and would otherwise be
    // described by its switches. The booleans come out as 1 and 0 in the text.
    if (ProgramEnd::hasEnded())
        state = QStringLiteral("ended");
    else if (replies.isEmpty())
        state = QStringLiteral("heading=%1 light=%2").arg(s.HeadingMode).arg(s.LightOn);
    else
        state = QStringLiteral("text=%1 title=%2").arg(m_form1->richTextBox1()->Text(), s.DocTitle);
    QCOMPARE(state, after);
    // The key went to the entry alone, not to the lighting bar that had the focus.
    QCOMPARE(m_menu->findChild<QScrollBar *>(QStringLiteral("HScroll1"))->value(), light);
    // Only rows that leave the menu open compare the labels with the state; this shows that an
    // entry run by key renews its own text as a click does.
    if (!closes) {
        QCOMPARE(control<QLabel>("Label14")->text().contains(QStringLiteral("nadpis")), s.HeadingMode);
        QCOMPARE(control<QLabel>("Label8")->text().contains(QStringLiteral("Zap.")), s.LightOn);
    }
}

void MenuWindowTest::printedKeyWorksWhereverTheFocusIs_data()
{
    // The controls chosen here treat keys in different ways: scroll bars, a line edit, an editable
    // list and another entry. The printed key has to be taken before any of them uses it.
    QTest::addColumn<QString>("focus");
    QTest::addRow("lighting bar") << QStringLiteral("HScroll1");
    QTest::addRow("path line") << QStringLiteral("Text1");
    QTest::addRow("body-text size list") << QStringLiteral("Combo1");
    QTest::addRow("green bar") << QStringLiteral("VScroll2");
    QTest::addRow("another entry") << QStringLiteral("Label3");
}

void MenuWindowTest::printedKeyWorksWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    useTestHost();
    Form2 *menu = openMenu();
    activate(menu);
    menu->findChild<QWidget *>(focus)->setFocus(Qt::TabFocusReason);
    // Taken after setFocus(), as the focus may land on a control inside the named one, such as the
    // edit field of a list.
    QWidget *target = menu->focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key_F9);
    QCOMPARE(Module1::state().HeadingMode, true);
    QTest::keyClick(target, Qt::Key_F9);
    QCOMPARE(Module1::state().HeadingMode, false);
    QVERIFY(menu->isVisible());
    // Exactly one call with heading mode 1 for two presses: the first press switches to 1 and the
    // second to 0. A key handled both by the focused control and by the window would toggle twice
    // per press and show up here.
    QCOMPARE(m_host->calls.count(QStringLiteral("Aktivni_Velikost HeadingMode=1")), 1);
}

// Tab reaches the first entry and lights it; the arrows go from entry to
// entry, round past either end; Tab on from the last entry leaves none lit.
void MenuWindowTest::arrowsMoveHighlightBetweenEntries()
{
    useTestHost();
    Form2 *menu = openMenu();
    activate(menu);
    // Collects the lit entries by name in keyboard order. Comparing the joined text with a single
    // name checks two things at once: the right entry is lit, and no other is.
    auto lit = [this] {
        QStringList names;
        for (const char *name : kEntries) {
            const QColor c = textColour(control<QLabel>(name));
            if (c == kHighlight || c == kQuitHighlight)
                names << QString::fromLatin1(name);
        }
        for (const char *name : kToolEntries) {
            if (textColour(control<QLabel>(name)) == kHighlight)
                names << QString::fromLatin1(name);
        }
        return names.join(u' ');
    };
    // Label9 is bright from the start; the first highlighting change gives it its normal colour.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(menu->focusWidget(), Qt::Key_Tab);
    // Seven presses of Tab pass from the lighting bar over the path, two lists and three colour
    // bars to the first entry.
    QCOMPARE(menu->focusWidget()->objectName(), QStringLiteral("Label3"));
    QCOMPARE(lit(), QStringLiteral("Label3"));
    // Down and Right go forward, Up and Left go back. The walk passes both ends, from Label3 up to
    // Label22 and from Label22 down to Label3, and crosses between Label9 and ColumnEntry in both
    // directions, where the classic entries meet the ones below.
    const struct {
        Qt::Key key;
        const char *entry;
    } steps[] = {
        {Qt::Key_Down, "Label4"},
        {Qt::Key_Right, "Label5"},
        {Qt::Key_Up, "Label4"},
        {Qt::Key_Left, "Label3"},
        {Qt::Key_Up, "Label22"},
        {Qt::Key_Up, "CleanPdfEntry"},
        {Qt::Key_Up, "CleanRtfEntry"},
        {Qt::Key_Up, "GoalEntry"},
        {Qt::Key_Up, "TypewriterEntry"},
        {Qt::Key_Up, "ColumnEntry"},
        {Qt::Key_Up, "Label9"},
        {Qt::Key_Up, "Label7"},
        {Qt::Key_Down, "Label9"},
        {Qt::Key_Down, "ColumnEntry"},
        {Qt::Key_Left, "Label9"},
        {Qt::Key_Down, "ColumnEntry"},
        {Qt::Key_Down, "TypewriterEntry"},
        {Qt::Key_Down, "GoalEntry"},
        {Qt::Key_Down, "CleanRtfEntry"},
        {Qt::Key_Down, "CleanPdfEntry"},
        {Qt::Key_Down, "Label22"},
        {Qt::Key_Down, "Label3"},
    };
    // The focus is read anew for every step because each key moves it; the next key has to go to
    // the entry reached by the last one.
    for (const auto &step : steps) {
        QTest::keyClick(menu->focusWidget(), step.key);
        QCOMPARE(menu->focusWidget()->objectName(), QString::fromLatin1(step.entry));
        QCOMPARE(lit(), QString::fromLatin1(step.entry));
    }
    QVERIFY(menu->isVisible());
    // Moving over an entry must not run it. The file entries would each have asked something, and
    // the list of questions is still empty.
    QCOMPARE(m_program->person.asked.size(), 0);
    // The quit entry lights in its own red.
    for (int i = 0; i < 2 + int(std::size(kToolEntries)); ++i)
        QTest::keyClick(menu->focusWidget(), Qt::Key_Up);
    // The number of steps is 2 + 6 = 8: from Label3 up over the six entries below, then Label9,
    // then Label7.
    QCOMPARE(textColour(control<QLabel>("Label7")), kQuitHighlight);
    // Tab from the last entry goes back to the lighting bar, and no entry stays lit.
    for (int i = 0; i < 2 + int(std::size(kToolEntries)); ++i)
        QTest::keyClick(menu->focusWidget(), Qt::Key_Tab);
    // The same 8 steps forwards: Label9, the six entries below, and then the lighting bar.
    QCOMPARE(menu->focusWidget()->objectName(), QStringLiteral("HScroll1"));
    QCOMPARE(lit(), QString());
}

void MenuWindowTest::enterOrSpaceRunsEntryWithFocus_data()
{
    // The keypad's Enter has a key code of its own, Key_Enter, apart from Key_Return, so it needs
    // its own row.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addRow("Enter on the mode entry toggles it")
        << QStringLiteral("Label14") << int(Qt::Key_Return) << false;
    QTest::addRow("Space on the lighting entry toggles it")
        << QStringLiteral("Label8") << int(Qt::Key_Space) << false;
    QTest::addRow("Enter on the keypad on Zavřít nastavení stores and closes")
        << QStringLiteral("Label9") << int(Qt::Key_Enter) << true;
}

void MenuWindowTest::enterOrSpaceRunsEntryWithFocus()
{
    QFETCH(QString, entry);
    QFETCH(int, key);
    QFETCH(bool, closes);
    useTestHost();
    Form2 *menu = openMenu();
    activate(menu);
    auto *label = menu->findChild<QLabel *>(entry);
    label->setFocus(Qt::TabFocusReason);
    const QString before = label->text();
    QTest::keyClick(label, Qt::Key(key));
    QCOMPARE(menu->isVisible(), !closes);
    // The file appears only in the row that stores and closes; toggling an entry with the keyboard
    // writes nothing.
    QCOMPARE(QFile::exists(iniPath()), closes);
    if (!closes)
        QVERIFY(label->text() != before);
    // Each row may change only its own switch. The comparison with the entry's name gives true for
    // one switch in its row and false in the others, so the storing row expects both to be off.
    QCOMPARE(Module1::state().HeadingMode, entry == QLatin1String("Label14"));
    QCOMPARE(Module1::state().LightOn, entry == QLatin1String("Label8"));
}

void MenuWindowTest::printedKeyIsReadFromEntryText_data()
{
    // A key counts only when it stands in brackets at the end of the text, with trailing spaces
    // allowed, and when it is a function key. Qt's codes run on from Key_F1, so F12 is Key_F1 +
    // 11, and a number 0 would fall on the code before Key_F1; it has to give 0, meaning no key.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addRow("F2") << QStringLiteral("> Nový            (F2)") << int(Qt::Key_F2);
    QTest::addRow("F12, after Zap.") << QStringLiteral("> Osvětlení Zap. (F12)") << int(Qt::Key_F12);
    QTest::addRow("trailing space") << QStringLiteral("> Počty (F6) ") << int(Qt::Key_F6);
    QTest::addRow("no key") << QStringLiteral("Zavřít nastavení <") << 0;
    QTest::addRow("a key not at the end") << QStringLiteral("(F2) > Nový") << 0;
    QTest::addRow("no function key") << QStringLiteral("> Psací stroj (Ctrl+T)") << 0;
    QTest::addRow("F0 is none") << QStringLiteral("> Nic (F0)") << 0;
}

void MenuWindowTest::printedKeyIsReadFromEntryText()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    // Called on the class without any window: the key is worked out from the text alone. That is
    // why the same entry may change its text, as the lighting entry does, and still keep its key.
    QCOMPARE(MenuKeyboard::printedKey(text), key);
}

// Entries that a window lists after the existing ones take part like them:
// their printed key, the arrows and Enter.
void MenuWindowTest::entriesAddedLaterTakePart()
{
    // Builds the keyboard handling over a bare window with two entries, so it shows what the
    // handling needs from any window: the entries in order, the control before them, and a
    // function told which entry to light.
    QWidget window;
    auto *first = new ClickLabel(QStringLiteral("> Nový            (F2)"), &window);
    auto *added = new ClickLabel(QStringLiteral("> Pravopis        (F7)"), &window);
    auto *bar = new QScrollBar(Qt::Horizontal, &window);
    bar->setFocusPolicy(Qt::StrongFocus);
    QStringList lit;
    // The function gets a null pointer when the focus is on none of the entries, logged here as
    // "-". Six characters are enough to tell the texts apart: "> Nový" and "> Prav".
    MenuKeyboard keyboard({first, added}, bar, [&lit](QLabel *entry) {
        lit << (entry ? entry->text().left(6) : QStringLiteral("-"));
    });
    QSignalSpy firstClicks(first, &ClickLabel::clicked);
    QSignalSpy addedClicks(added, &ClickLabel::clicked);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The return value tells whether some entry carries the key. F7 clicks the second entry at
    // once, without moving the focus there; F6 is printed on neither, so the key stays free for
    // others.
    QVERIFY(keyboard.runPrintedKey(Qt::Key_F7));
    QCOMPARE(addedClicks.count(), 1);
    QVERIFY(!keyboard.runPrintedKey(Qt::Key_F6));
    bar->setFocus();
    // Away from the entries, none is lit.
    QCOMPARE(lit.value(lit.size() - 1), QStringLiteral("-"));
    lit.clear();
    QTest::keyClick(bar, Qt::Key_Tab);
    QCOMPARE(window.focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Down);
    QCOMPARE(window.focusWidget(), added);
    QTest::keyClick(added, Qt::Key_Return);
    // Two clicks in all: one from F7 above and one from Enter on the entry. The first entry was
    // only passed over and must have none.
    QCOMPARE(addedClicks.count(), 2);
    QCOMPARE(firstClicks.count(), 0);
    // The log was cleared before Tab, so it holds one line for each focus move. Enter runs the
    // entry and adds no line.
    QCOMPARE(lit, (QStringList{QStringLiteral("> Nový"), QStringLiteral("> Prav")}));
}

void MenuWindowTest::modeEntryTogglesSizeOfSelection()
{
    selectAllWithColour(QStringLiteral("nadpis"), kNormal);
    // The selection gets the body size once before the menu opens, so that the later 34 and 12 are
    // seen as changes made by the entry. The sizes are the defaults for heading and body text.
    m_form1->Aktivni_Velikost();
    QCOMPARE(selectionSize(), 12.0);
    openMenu();
    auto *entry = control<QLabel>("Label14");
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(Module1::state().HeadingMode, true);
    QCOMPARE(entry->text(), QStringLiteral("> Aktivní nadpis  (F9)"));
    QCOMPARE(selectionSize(), 34.0);
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(Module1::state().HeadingMode, false);
    QCOMPARE(entry->text(), QStringLiteral("> Aktivní text    (F9)"));
    QCOMPARE(selectionSize(), 12.0);
    QVERIFY(m_menu->isVisible());
}

void MenuWindowTest::lightingEntryShowsPanelAtOnce()
{
    // The lighting is off by default, so the panel starts hidden. The main window is used because
    // the entry has to reach its panel while the menu is still open.
    QVERIFY(!m_form1->frame1()->isVisible());
    openMenu();
    auto *entry = control<QLabel>("Label8");
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(Module1::state().LightOn, true);
    QCOMPARE(entry->text(), QStringLiteral("> Osvětlení Zap. (F12)"));
    QVERIFY(m_form1->frame1()->isVisible());
    // Switching on also lays the panel out: it has its height for 30 percent at once, without the
    // lighting bar being moved.
    QCOMPARE(m_form1->frame1()->height(), qRound(m_form1->height() * 0.15));
    QTest::mouseClick(entry, Qt::LeftButton);
    QCOMPARE(Module1::state().LightOn, false);
    QCOMPARE(entry->text(), QStringLiteral("> Osvětlení Vyp. (F12)"));
    QVERIFY(!m_form1->frame1()->isVisible());
    QVERIFY(m_menu->isVisible());
}

void MenuWindowTest::escClosesWithoutStoring()
{
    useTestHost();
    Form2 *menu = openMenu();
    QTest::mouseClick(control<QLabel>("Label8"), Qt::LeftButton);
    QTest::keyClick(menu->focusWidget(), Qt::Key_Escape);
    QVERIFY(!menu->isVisible());
    // Closing with Esc is not a cancel: the switched lighting stays in the state, and only the
    // file is not written.
    QCOMPARE(Module1::state().LightOn, true);
    QVERIFY(!QFile::exists(iniPath()));
}

void MenuWindowTest::closeSettingsEntryStoresAndCloses()
{
    useTestHost();
    Form2 *menu = openMenu();
    QTest::mouseClick(control<QLabel>("Label8"), Qt::LeftButton);
    // The click on the lighting entry leaves the focus on the lighting bar, so Right takes it from
    // 30 to 31. Both changes, and the green that was never touched, must then be found in the
    // file.
    QTest::keyClick(menu->focusWidget(), Qt::Key_Right);
    QTest::mouseClick(control<QLabel>("Label9"), Qt::LeftButton);
    QVERIFY(!menu->isVisible());
    QFile ini(iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // The whole file is given as the message of a failed check, so the log shows what was stored
    // instead.
    QVERIFY2(text.contains(QStringLiteral("Show=1")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Light=31")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("G=192")), qPrintable(text));
}

void MenuWindowTest::entryUnderMouseIsHighlighted_data()
{
    QTest::addColumn<QString>("entry");
    // One row for each classic entry, named after it. The entries of the lower part are left to
    // the keyboard test.
    for (const char *name : kEntries)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void MenuWindowTest::entryUnderMouseIsHighlighted()
{
    QFETCH(QString, entry);
    useTestHost();
    openMenu();
    // Start from another entry, so that the move really changes the colours.
    const char *other = entry == QLatin1String("Label3") ? "Label4" : "Label3";
    hover(control<QLabel>(other), QPoint(5, 5));
    // The row's name is a QString, while control() takes a plain C string, so the search is made
    // directly.
    hover(m_menu->findChild<QLabel *>(entry), QPoint(5, 5));
    // Every entry is checked, not just the one under the mouse: the one left behind must have gone
    // back to its normal colour, and the quit entry keeps to its two reds.
    for (const char *name : kEntries) {
        const bool quit = qstrcmp(name, "Label7") == 0;
        const bool lit = entry == QLatin1String(name);
        const QColor want = quit ? (lit ? kQuitHighlight : kQuitNormal) : (lit ? kHighlight : kNormal);
        QVERIFY2(textColour(control<QLabel>(name)) == want, name);
    }
    // The window's surface gives every entry its normal colour.
    hover(m_menu.get(), QPoint(150, 195));
    // Leaving an entry does not clear it by itself. It is the move over the window's own surface
    // that puts all of them back to normal.
    for (const char *name : kEntries) {
        const bool quit = qstrcmp(name, "Label7") == 0;
        QVERIFY2(textColour(control<QLabel>(name)) == (quit ? kQuitNormal : kNormal), name);
    }
}

void MenuWindowTest::movesOverOtherControlsKeepHighlight_data()
{
    // Covers the strip, labels, the path, a list and bars. Only other entries and the bare surface
    // change the highlight, so a pointer crossing any of these must leave the last entry lit.
    QTest::addColumn<QString>("name");
    for (const char *name : {"Frame1", "Label10", "Text1", "Label1", "HScroll1", "Label2", "Combo1",
                             "Label19", "VScroll2", "Label20", "Label21"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void MenuWindowTest::movesOverOtherControlsKeepHighlight()
{
    QFETCH(QString, name);
    useTestHost();
    // A title is set so that the file name label on the strip has a text under the pointer.
    Module1::state().DocTitle = QStringLiteral("dopis.rtf");
    openMenu();
    auto *entry = control<QLabel>("Label5");
    hover(entry, QPoint(5, 5));
    QCOMPARE(textColour(entry), kHighlight);
    QWidget *target = m_menu->findChild<QWidget *>(name);
    QVERIFY(target);
    hover(target, QPoint(2, 2));
    QCOMPARE(textColour(entry), kHighlight);
    // The first highlighting gave the settings entry its normal colour.
    QCOMPARE(textColour(control<QLabel>("Label9")), kNormal);
}

void MenuWindowTest::dragOnTitleStripMovesWindow_data()
{
    // Only the left button alone, on the strip itself, may start a move. The file name lies on the
    // strip but does not pass its drags on, and the window's surface does nothing either.
    QTest::addColumn<QString>("over");
    QTest::addColumn<Qt::MouseButtons>("buttons");
    QTest::addColumn<bool>("moves");
    QTest::addRow("strip, left button")
        << QStringLiteral("Frame1") << Qt::MouseButtons(Qt::LeftButton) << true;
    QTest::addRow("strip, left and right button")
        << QStringLiteral("Frame1") << Qt::MouseButtons(Qt::LeftButton | Qt::RightButton) << false;
    QTest::addRow("strip, right button")
        << QStringLiteral("Frame1") << Qt::MouseButtons(Qt::RightButton) << false;
    QTest::addRow("strip, no button") << QStringLiteral("Frame1") << Qt::MouseButtons() << false;
    QTest::addRow("file name, left button")
        << QStringLiteral("Label10") << Qt::MouseButtons(Qt::LeftButton) << false;
    QTest::addRow("window surface, left button")
        << QStringLiteral("Form2") << Qt::MouseButtons(Qt::LeftButton) << false;
}

void MenuWindowTest::dragOnTitleStripMovesWindow()
{
    QFETCH(QString, over);
    QFETCH(Qt::MouseButtons, buttons);
    QFETCH(bool, moves);
    useTestHost();
    QList<QWidget *> moved;
    // The handler stands in for the window system: it notes which window it was asked to move, and
    // returning true says that the move has been taken over.
    WindowMove::setHandler([&moved](QWidget *w) {
        moved << w;
        return true;
    });
    Module1::state().DocTitle = QStringLiteral("dopis.rtf");
    Form2 *menu = openMenu();
    // The menu itself has to be named specially, because a search among its children never finds
    // the menu.
    QWidget *target = over == QLatin1String("Form2") ? menu : menu->findChild<QWidget *>(over);
    QVERIFY(target);
    const QPoint at(3, 3);
    // For two buttons both are pressed before the first move, so the strip sees them held together
    // from the start.
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        if (buttons & b)
            QTest::mousePress(target, b, {}, at);
    }
    // One press moves the window once, however far the mouse goes.
    QTest::mouseMove(target, at + QPoint(4, 1));
    // The second move would start another system move if the strip did not remember that this
    // press has already started one.
    QTest::mouseMove(target, at + QPoint(9, 2));
    releaseAll(target, buttons);
    if (moves) {
        QCOMPARE(moved.size(), 1);
        // The strip is pressed, but the window handed over must be the menu: moving the child
        // would tear the strip out of its place.
        QCOMPARE(moved.first(), menu);
    } else {
        QVERIFY(moved.isEmpty());
    }
}

// The window system takes the release of the button that ended its move:
// the strip still sees the button held, and its moves start nothing.
void MenuWindowTest::movesAfterSystemMoveStartNoOtherUntilNextPress()
{
    // Counts requests instead of windows. Five moves under one press give 1, and only a release
    // followed by a new press allows the second request.
    int moves = 0;
    WindowMove::setHandler([&moves](QWidget *) {
        ++moves;
        return true;
    });
    Form2 *menu = openMenu();
    QWidget *strip = menu->findChild<QWidget *>(QStringLiteral("Frame1"));
    QVERIFY(strip);
    const QPoint at(200, 5);
    QTest::mousePress(strip, Qt::LeftButton, {}, at);
    // The pointer goes from 7, 1 to 35, 5 away from the press, well past any small threshold, so
    // it is the press that limits the count and not the distance.
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(strip, at + QPoint(step * 7, step));
    QCOMPARE(moves, 1);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
    QTest::mousePress(strip, Qt::LeftButton, {}, at);
    QTest::mouseMove(strip, at + QPoint(30, 2));
    QCOMPARE(moves, 2);
    QTest::mouseRelease(strip, Qt::LeftButton, {}, at);
}

void MenuWindowTest::sizeListsHoldFiveToEighty()
{
    useTestHost();
    openMenu();
    for (const char *name : {"Combo1", "Combo2"}) {
        auto *combo = control<QComboBox>(name);
        // From 5 to 80 with both ends included makes 76 items, and item i shows i + 5.
        QCOMPARE(combo->count(), 76);
        for (int i = 0; i < combo->count(); ++i)
            QCOMPARE(combo->itemText(i), QString::number(i + 5));
    }
}

void MenuWindowTest::sizeListsShowStoredSizes_data()
{
    QTest::addColumn<float>("text");
    QTest::addColumn<float>("heading");
    QTest::addColumn<QString>("textShown");
    QTest::addColumn<QString>("headingShown");
    // The sizes are single-precision numbers, and the text must be the shortest one that reads
    // back as the same number. 10.1 stays "10.1" without stray digits, while one third needs eight
    // digits. Sizes that are not in the list, such as 12.5 or 100, are shown all the same, as the
    // field is editable.
    QTest::addRow("defaults") << 12.0f << 34.0f << QStringLiteral("12") << QStringLiteral("34");
    QTest::addRow("fractions from a hand-edited file")
        << 12.5f << 33.25f << QStringLiteral("12.5") << QStringLiteral("33.25");
    QTest::addRow("seven significant digits")
        << 10.1f << 1234.567f << QStringLiteral("10.1") << QStringLiteral("1234.567");
    QTest::addRow("more digits than seven give back")
        << 1.0f / 3.0f << 34.0f << QStringLiteral("0.33333334") << QStringLiteral("34");
    QTest::addRow("outside the lists") << 100.0f << 3.0f << QStringLiteral("100") << QStringLiteral("3");
}

void MenuWindowTest::sizeListsShowStoredSizes()
{
    QFETCH(float, text);
    QFETCH(float, heading);
    QFETCH(QString, textShown);
    QFETCH(QString, headingShown);
    useTestHost();
    Module1::state().TextSize = text;
    Module1::state().HeadingSize = heading;
    openMenu();
    QCOMPARE(control<QComboBox>("Combo1")->currentText(), textShown);
    QCOMPARE(control<QComboBox>("Combo2")->currentText(), headingShown);
    // Showing a size must not choose it: a value with a fraction or outside the list would
    // otherwise be replaced just by opening the menu.
    QCOMPARE(Module1::state().TextSize, text);
    QCOMPARE(Module1::state().HeadingSize, heading);
    // The lists show the sizes exactly as the settings file keeps them.
    Module1::Ulozit_Nastaveni();
    QFile ini(iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString stored = QString::fromUtf8(ini.readAll());
    // The line end belongs to the search. Without it a wanted "Text=12" would also be found in
    // "Text=12.5".
    QVERIFY2(stored.contains(QStringLiteral("Text=") + textShown + QLatin1Char('\n')), qPrintable(stored));
    QVERIFY2(stored.contains(QStringLiteral("Nadpis=") + headingShown + QLatin1Char('\n')),
             qPrintable(stored));
}

void MenuWindowTest::choosingSizeFromListSetsItAlone()
{
    selectAllWithColour(QStringLiteral("abc"), kNormal);
    m_form1->Aktivni_Velikost();
    openMenu();
    // Each list writes only its own size into the state. The selected text keeps its 12 points
    // while the menu is open; applying the new size is left to the main window once the menu has
    // closed.
    chooseFromList(control<QComboBox>("Combo2"), QStringLiteral("20"));
    QCOMPARE(Module1::state().HeadingSize, 20.0f);
    QCOMPARE(Module1::state().TextSize, 12.0f);
    QCOMPARE(selectionSize(), 12.0);
    chooseFromList(control<QComboBox>("Combo1"), QStringLiteral("80"));
    QCOMPARE(Module1::state().TextSize, 80.0f);
    QCOMPARE(selectionSize(), 12.0);
    // The arrow keys in a list choose the next item as well.
    QTest::keyClick(control<QComboBox>("Combo1"), Qt::Key_Up);
    // The items rise downwards, so Up from 80 chooses the item before it, 79. The keys work on the
    // closed list and count as choosing.
    QCOMPARE(Module1::state().TextSize, 79.0f);
    QVERIFY(m_menu->isVisible());
}

void MenuWindowTest::typingIntoSizeFieldChangesNothing()
{
    useTestHost();
    openMenu();
    auto *combo = control<QComboBox>("Combo1");
    // The old text is selected first so that the typed digits replace it. 20 is also an item of
    // the list, so Enter in the field could be taken for choosing it, but the size stays 12.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("20"));
    QCOMPARE(combo->currentText(), QStringLiteral("20"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(Module1::state().TextSize, 12.0f);
    // Enter in an editable list can add the typed text as a new item; the count shows that it did
    // not.
    QCOMPARE(combo->count(), 76);
}

void MenuWindowTest::colourBarsAtLoad_data()
{
    QTest::addColumn<QColor>("stored");
    QTest::addColumn<QColor>("selection");
    // The selection starts in a colour that no row stores, so it is clear whether the menu
    // recoloured it. The bars start at 0, 192 and 0: for blue the green bar falls to 0 and the
    // blue one rises to 255, for orange only the red bar moves, and for the default green none
    // does. A bar that moves gives the whole colour to the selection; one that stays gives
    // nothing.
    const QColor before(200, 100, 50);
    QTest::addRow("green: no bar moves, the selection keeps its colour") << kNormal << before;
    QTest::addRow("blue: green and blue bars recolour") << QColor(0, 0, 255) << QColor(0, 0, 255);
    QTest::addRow("orange: the red bar alone recolours") << QColor(255, 192, 0) << QColor(255, 192, 0);
    QTest::addRow("black: the green bar alone recolours") << QColor(0, 0, 0) << QColor(0, 0, 0);
}

void MenuWindowTest::colourBarsAtLoad()
{
    QFETCH(QColor, stored);
    QFETCH(QColor, selection);
    selectAllWithColour(QStringLiteral("barva"), QColor(200, 100, 50));
    EditorState &s = Module1::state();
    s.ColorR = std::uint8_t(stored.red());
    s.ColorG = std::uint8_t(stored.green());
    s.ColorB = std::uint8_t(stored.blue());
    openMenu();
    // level() is the colour part with 0 at the bottom of the bar, so it can be compared with the
    // stored value directly.
    QCOMPARE(control<ReversedScrollBar>("VScroll1")->level(), stored.red());
    QCOMPARE(control<ReversedScrollBar>("VScroll2")->level(), stored.green());
    QCOMPARE(control<ReversedScrollBar>("VScroll3")->level(), stored.blue());
    QCOMPARE(textColour(control<QLabel>("Label19")), stored);
    QCOMPARE(selectionColour(), selection);
    // The bars are set one after another, and each change writes to the state. The stored colour
    // must survive this and not be mixed with the starting levels of bars that have not been set
    // yet.
    QCOMPARE(QColor(s.ColorR, s.ColorG, s.ColorB), stored);
}

void MenuWindowTest::colourBarsRunFromTopDown()
{
    selectAllWithColour(QStringLiteral("barva"), kNormal);
    openMenu();
    // The red part starts at 0 and therefore shows the direction best: Up and the top arrow raise
    // it, Home goes to the top at 255, and Down lowers it to 254.
    auto *red = control<ReversedScrollBar>("VScroll1");
    // The thumb of a bar at 0 sits at the bottom; Up raises the part by one.
    QTest::keyClick(red, Qt::Key_Up);
    QCOMPARE(int(Module1::state().ColorR), 1);
    // A click on the bar's top arrow raises it as well.
    QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(red->width() / 2, 2));
    QCOMPARE(int(Module1::state().ColorR), 2);
    // The top of the bar is 255: orange-yellow at the preview and the selection.
    QTest::keyClick(red, Qt::Key_Home);
    QCOMPARE(int(Module1::state().ColorR), 255);
    // The preview and the main window's selection both follow the bar at once, with green still at
    // its 192.
    QCOMPARE(textColour(control<QLabel>("Label19")), QColor(255, 192, 0));
    QCOMPARE(selectionColour(), QColor(255, 192, 0));
    QTest::keyClick(red, Qt::Key_Down);
    QCOMPARE(int(Module1::state().ColorR), 254);
    auto *green = control<ReversedScrollBar>("VScroll2");
    QTest::keyClick(green, Qt::Key_End);
    QCOMPARE(int(Module1::state().ColorG), 0);
    // Red keeps its 254 while green goes to 0: a bar changes its own part and leaves the others as
    // they were.
    QCOMPARE(selectionColour(), QColor(254, 0, 0));
}

void MenuWindowTest::characterCountEndings_data()
{
    // The Czech word has three forms: one for 1, one for 2 to 4, and one for 0 and for 5 upwards.
    // The whole number decides and not its last digit, so 22 takes the same form as 5.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addRow("empty") << QString() << QStringLiteral("Text obsahuje 0 znaků");
    QTest::addRow("one") << QStringLiteral("a") << QStringLiteral("Text obsahuje 1 znak");
    QTest::addRow("two") << QStringLiteral("ab") << QStringLiteral("Text obsahuje 2 znaky");
    QTest::addRow("three") << QStringLiteral("abc") << QStringLiteral("Text obsahuje 3 znaky");
    QTest::addRow("four") << QStringLiteral("abcd") << QStringLiteral("Text obsahuje 4 znaky");
    QTest::addRow("five") << QStringLiteral("abcde") << QStringLiteral("Text obsahuje 5 znaků");
    QTest::addRow("twenty-two") << QStringLiteral("Příliš žluťoučký kůň ú")
                                << QStringLiteral("Text obsahuje 22 znaků");
    QTest::addRow("a paragraph break counts once")
        << QStringLiteral("a\nb") << QStringLiteral("Text obsahuje 3 znaky");
    QTest::addRow("empty paragraphs")
        << QStringLiteral("\n\n\n\n") << QStringLiteral("Text obsahuje 4 znaky");
    // Characters are counted as the reader sees them. One outside the basic plane takes two QChars
    // but counts once, so four of them make 4 and not 8, and a letter with a combining accent
    // counts as one.
    QTest::addRow("one character outside the BMP")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << QStringLiteral("Text obsahuje 1 znak");
    QTest::addRow("four characters outside the BMP")
        << QString::fromUtf8("\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E")
        << QStringLiteral("Text obsahuje 4 znaky");
    QTest::addRow("a letter with a combining accent")
        << QStringLiteral("e\u0301") << QStringLiteral("Text obsahuje 1 znak");
}

void MenuWindowTest::characterCountEndings()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    useTestHost();
    // The text must be in the document before the menu opens, since the count is taken at that
    // moment.
    textArea()->replaceText(text);
    openMenu();
    auto *label = control<QLabel>("Label20");
    QCOMPARE(label->text(), shown);
    // The label is as wide as its text.
    QCOMPARE(label->width(), label->sizeHint().width());
    // The count is made once, when the menu opens.
    textArea()->replaceText(text + QStringLiteral("xyz"));
    QCOMPARE(label->text(), shown);
}

void MenuWindowTest::renderingShowsLinesAndEntriesInPlace()
{
    useTestHost();
    Form2 *menu = openMenu();
    QImage image = menu->grab().toImage();
    // The size is checked first because every place below is an exact pixel: an image scaled for a
    // dense screen would put all of them elsewhere.
    QCOMPARE(image.size(), QSize(481, 297));
    const QColor dark(0, 128, 0);
    const QColor black(0, 0, 0);
    const QColor grey(64, 64, 64);
    // Most lines are probed on both sides of an edge. The thick left line is green at column 3 and
    // black at column 4, so it must be exactly four pixels wide. The bottom line lies at rows 231
    // and 232, the end of the classic part of 233 rows, and not at the end of the window.
    struct Probe {
        int x, y;
        QColor colour;
        const char *what;
    };
    const Probe probes[] = {
        {0, 120, dark, "left edge, outer column"},
        {3, 120, dark, "left edge, inner column of the thick line"},
        {4, 120, black, "inside the left edge"},
        {200, 0, dark, "top edge, outer row"},
        {200, 3, dark, "top edge, inner row"},
        {200, 4, grey, "title strip below the top edge"},
        {478, 10, grey, "title strip's right end"},
        {100, 231, kNormal, "bottom edge, inner row"},
        {100, 232, kNormal, "bottom edge, outer row"},
        {100, 230, black, "inside the bottom edge"},
        {479, 100, kNormal, "right edge, inner column"},
        {480, 100, kNormal, "right edge, outer column"},
        {478, 100, black, "inside the right edge"},
        {240, 150, dark, "line between entries and settings"},
        {241, 150, black, "beside that line"},
        {400, 208, dark, "line above the settings entry"},
        {400, 207, black, "above that line"},
        {375, 48, dark, "lighting group, top"},
        {376, 80, dark, "lighting group, right"},
        {300, 104, dark, "lighting group, bottom"},
        {392, 150, dark, "colour group, left"},
        {270, 144, dark, "size group, left tick"},
        {360, 150, dark, "size group, right tick"},
    };
    // The message names the line, the place and the colour found there, so a failure can be placed
    // without looking at the picture.
    for (const Probe &p : probes)
        QVERIFY2(image.pixelColor(p.x, p.y) == p.colour,
                 qPrintable(QStringLiteral("%1 at %2,%3: %4")
                                .arg(QLatin1String(p.what))
                                .arg(p.x)
                                .arg(p.y)
                                .arg(image.pixelColor(p.x, p.y).name())));

    // The entries' text in its colours, at their places in the window.
    struct Area {
        QRect place;
        QColor colour;
        const char *what;
        // Zero by default, since green and red text has enough pixels in its exact colour. Exact
        // matching is also what keeps the normal colour apart from the highlight.
        int tolerance = 0;
    };
    const Area areas[] = {
        {twips(120, 600, 3300, 270), kNormal, "Nový"},
        {twips(120, 840, 3300, 270), kNormal, "Otevřít"},
        {twips(120, 1080, 3300, 270), kNormal, "Uložit jako"},
        {twips(120, 1320, 3300, 270), kNormal, "Uložit"},
        {twips(120, 1680, 3300, 270), kNormal, "Aktivní text"},
        {twips(120, 1920, 3300, 270), kNormal, "Osvětlení"},
        {twips(120, 3120, 3300, 270), kQuitNormal, "Ukončit"},
        {twips(3720, 3150, 3420, 270), kHighlight, "Zavřít nastavení before any highlighting"},
        // Small white text is mostly smoothed to grey.
        {twips(720, 2400, 1620, 195), QColor(255, 255, 255), "character count", 100},
        {twips(6000, 2520, 1095, 345), kNormal, "colour preview"},
    };
    // Twenty pixels are enough to tell a drawn text from an empty place, without depending on how
    // the font is smoothed.
    for (const Area &a : areas)
        QVERIFY2(countColour(image, a.place, a.colour, a.tolerance) >= 20, a.what);
    // Between the lighting entry and the quit entry lies only the count.
    QCOMPARE(countColour(image, QRect(50, 175, 180, 30), kNormal), 0);
    // The typography entry sits with the writer's tools, below the classic part.
    const QRect typography = control<QLabel>("Label22")->geometry();
    // The label's own geometry is used, and its top must lie at or below row 3480 / 15 = 232, the
    // last row of the classic part.
    QVERIFY(countColour(image, typography, kNormal) >= 20);
    QVERIFY(typography.top() >= twips(0, 3480, 1, 1).top());
    QCOMPARE(countColour(image, QRect(50, 175, 180, 30), kQuitNormal), 0);
    // The area runs from the first entry to the lighting entry, rows 40 to 145. No bright green
    // there means that no entry is lit before the mouse or the keyboard has reached one.
    QCOMPARE(countColour(image, twips(120, 600, 3300, 1590), kHighlight), 0);
    QCOMPARE(countColour(image, twips(120, 3120, 3300, 270), kQuitHighlight), 0);

    // Over the window's surface the settings entry takes its normal colour.
    hover(menu, QPoint(150, 195));
    // A grabbed image is a snapshot, so it is taken again after every hover.
    image = menu->grab().toImage();
    QCOMPARE(countColour(image, twips(3720, 3150, 3420, 270), kHighlight), 0);
    QVERIFY(countColour(image, twips(3720, 3150, 3420, 270), kNormal) >= 20);
    // And over the quit entry that one turns bright red.
    hover(control<QLabel>("Label7"), QPoint(5, 5));
    image = menu->grab().toImage();
    QVERIFY(countColour(image, twips(120, 3120, 3300, 270), kQuitHighlight) >= 20);
}

void MenuWindowTest::commandEntriesRunTheirCommandAndClose_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<QString>("text");  // the document afterwards
    QTest::addColumn<QString>("title"); // DocTitle afterwards
    QTest::addRow("Nový, without saving")
        << QStringLiteral("Label3") << QStringList{QStringLiteral("no")} << QString() << QString();
    // The title is expected to be the bare file name; the last column is also used to look for the
    // file on disk.
    QTest::addRow("Otevřít") << QStringLiteral("Label4") << QStringList{QStringLiteral("file:$jiny.rtf")}
                             << QStringLiteral("jiný text") << QStringLiteral("jiny.rtf");
    QTest::addRow("Uložit jako") << QStringLiteral("Label5") << QStringList{QStringLiteral("file:$novy.rtf")}
                                 << QStringLiteral("dokument") << QStringLiteral("novy.rtf");
    QTest::addRow("Uložit, asks for a name the first time")
        << QStringLiteral("Label6") << QStringList{QStringLiteral("file:$prvni.rtf")}
        << QStringLiteral("dokument") << QStringLiteral("prvni.rtf");
}

void MenuWindowTest::commandEntriesRunTheirCommandAndClose()
{
    QFETCH(QString, entry);
    QFETCH(QStringList, replies);
    QFETCH(QString, text);
    QFETCH(QString, title);
    startWithDocumentAndAnotherFile();
    m_program->person.script = replies;
    Form2 *menu = openMenu();
    bool openWhileAsked = false;
    // The command runs while the menu is still open.
    m_program->person.watch = [&](const Dialogs::Request &) { openWhileAsked = menu->isVisible(); };
    QTest::mouseClick(m_menu->findChild<QLabel *>(entry), Qt::LeftButton);
    QVERIFY(m_program->person.script.isEmpty());
    QCOMPARE(m_program->person.asked.size(), replies.size());
    QVERIFY(openWhileAsked);
    // The menu object is owned by the test and outlives its closing, so asking it whether it is
    // visible is valid here.
    QVERIFY(!menu->isVisible());
    QCOMPARE(m_form1->richTextBox1()->Text(), text);
    QCOMPARE(Module1::state().DocTitle, title);
    // The row for a new document has no title and therefore no file to look for.
    if (!title.isEmpty())
        QVERIFY(QFile::exists(m_program->path(title)));
    QVERIFY(!ProgramEnd::hasEnded());
}

void MenuWindowTest::quitEntryEndsProgramOrStaysOpen_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("ends");
    // The flag for a changed document decides whether anything is asked, and the answer decides
    // whether the program ends. Cancelling must leave everything as it was, with the menu open and
    // nothing stored.
    QTest::addRow("unchanged document ends at once") << false << QStringList() << true;
    QTest::addRow("changed document, not saved") << true << QStringList{QStringLiteral("no")} << true;
    QTest::addRow("changed document, cancelled") << true << QStringList{QStringLiteral("cancel")} << false;
}

void MenuWindowTest::quitEntryEndsProgramOrStaysOpen()
{
    QFETCH(bool, modified);
    QFETCH(QStringList, replies);
    QFETCH(bool, ends);
    m_form1->richTextBox1()->replaceText(QStringLiteral("text"));
    // Set after the text, so that the row's value stands whatever replacing the text did to the
    // flag.
    Module1::state().Modified = modified;
    m_program->person.script = replies;
    Form2 *menu = openMenu();
    // The lighting is switched first so that the file has something to show: Show=1 can only come
    // from this click, and proves that quitting stored the state as it was then.
    QTest::mouseClick(control<QLabel>("Label8"), Qt::LeftButton);
    QTest::mouseClick(control<QLabel>("Label7"), Qt::LeftButton);
    QCOMPARE(m_program->person.asked.size(), replies.size());
    QCOMPARE(ProgramEnd::hasEnded(), ends);
    // The event loop must be stopped once and no more when the program ends, and not at all after
    // a cancel.
    QCOMPARE(m_program->end.loopStops, ends ? 1 : 0);
    QCOMPARE(menu->isVisible(), !ends);
    // Quitting stores the settings, with the lighting switched in the menu.
    QCOMPARE(QFile::exists(iniPath()), ends);
    if (ends) {
        QFile ini(iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("Show=1")));
    }
}

void MenuWindowTest::quitFromMenuOpenedByEscRunsNothingAfter()
{
    selectAllWithColour(QStringLiteral("abc"), kNormal);
    m_form1->Aktivni_Velikost();
    Module1::state().Modified = false;
    QPointer<Form2> seen;
    // Queued before the key is sent: the Esc below blocks in the menu's own loop, and the timer
    // fires inside that loop. The captured references stay valid because the key press does not
    // return before the menu has closed.
    QTimer::singleShot(0, this, [&] {
        seen = qobject_cast<Form2 *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        chooseFromList(seen->findChild<QComboBox *>(QStringLiteral("Combo1")), QStringLiteral("20"));
        QTest::mouseClick(seen->findChild<QLabel *>(QStringLiteral("Label7")), Qt::LeftButton);
        // Quitting may already have destroyed the menu, which the guarded pointer shows. If it is
        // still open, it is closed here, or the key press would never return and the test would
        // hang.
        if (seen && seen->isVisible())
            seen->close();
    });
    QTest::keyClick(m_form1->richTextBox1(), Qt::Key_Escape);
    QVERIFY(ProgramEnd::hasEnded());
    // The menu may be deleted only when control is back in an event loop, so the check keeps
    // processing events until the pointer is cleared.
    QTRY_VERIFY(seen.isNull());
    // The key handling stopped with the program: the new size was not applied.
    QCOMPARE(Module1::state().TextSize, 20.0f);
    // The chosen 20 is in the state, but the selection still has 12. After a plain Esc the main
    // window would have applied the new size at this point.
    QCOMPARE(selectionSize(), 12.0);
}

void MenuWindowTest::colourResetAsksAndRestoresGreen_data()
{
    QTest::addColumn<QColor>("start");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QColor>("colour");    // the state and the preview afterwards
    QTest::addColumn<QColor>("selection"); // the main window's selection afterwards
    // A colour that no bar setting produces marks the text. For a red start the bars move at load
    // and the selection turns red before anything is asked, so "no" leaves it red. With green
    // stored no bar moves, either at load or at the reset, and the mark remains.
    const QColor marked(1, 2, 3);
    QTest::addRow("yes restores green") << QColor(255, 0, 0) << QStringLiteral("yes") << kNormal << kNormal;
    QTest::addRow("yes from white") << QColor(255, 255, 255) << QStringLiteral("yes") << kNormal << kNormal;
    QTest::addRow("no keeps the colour")
        << QColor(255, 0, 0) << QStringLiteral("no") << QColor(255, 0, 0) << QColor(255, 0, 0);
    QTest::addRow("green already: no bar moves") << kNormal << QStringLiteral("yes") << kNormal << marked;
}

void MenuWindowTest::colourResetAsksAndRestoresGreen()
{
    QFETCH(QColor, start);
    QFETCH(QString, reply);
    QFETCH(QColor, colour);
    QFETCH(QColor, selection);
    selectAllWithColour(QStringLiteral("barva"), QColor(1, 2, 3));
    EditorState &s = Module1::state();
    s.ColorR = std::uint8_t(start.red());
    s.ColorG = std::uint8_t(start.green());
    s.ColorB = std::uint8_t(start.blue());
    openMenu();
    // The reply is given only after the menu has opened, so a question asked by the opening itself
    // would find no reply waiting for it.
    m_program->person.script = QStringList{reply};
    QTest::mouseClick(control<QLabel>("Label19"), Qt::LeftButton);
    QCOMPARE(m_program->person.asked.size(), 1);
    const Dialogs::Request &asked = m_program->person.asked.first();
    // The enumerations are compared as integers so that a failed check can print both values.
    QCOMPARE(int(asked.kind), int(Dialogs::Kind::Question));
    QCOMPARE(asked.text, QStringLiteral("Nastavit původní barvu písma?"));
    QCOMPARE(asked.title, QStringLiteral("Nivra!"));
    QCOMPARE(int(asked.buttons), int(Dialogs::Buttons::YesNo));
    QCOMPARE(QColor(s.ColorR, s.ColorG, s.ColorB), colour);
    QCOMPARE(textColour(control<QLabel>("Label19")), colour);
    // The green bar must have followed the reset, not only the state and the preview; its level is
    // what the next change starts from.
    QCOMPARE(control<ReversedScrollBar>("VScroll2")->level(), colour.green());
    QCOMPARE(selectionColour(), selection);
    QVERIFY(m_menu->isVisible());
}

void MenuWindowTest::escInMainWindowOpensMenuThenAppliesSize()
{
    selectAllWithColour(QStringLiteral("abc"), kNormal);
    m_form1->Aktivni_Velikost();
    QPointer<Form2> seen;
    bool wasModal = false;
    // The step has to be queued first, because the key press below returns only when the menu has
    // closed. A zero timer fires in the menu's loop as soon as that runs.
    QTimer::singleShot(0, this, [&] {
        seen = qobject_cast<Form2 *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        // Noted in a variable and checked later: a failed check inside the lambda would leave only
        // the lambda, with the menu still open and the key press waiting.
        wasModal = seen->isModal() && seen->parentWidget() == m_form1.get();
        chooseFromList(seen->findChild<QComboBox *>(QStringLiteral("Combo1")), QStringLiteral("20"));
        QTest::keyClick(seen->focusWidget(), Qt::Key_Escape);
        // Esc may have closed the menu already. This only keeps the test from hanging when it did
        // not.
        if (seen && seen->isVisible())
            seen->close();
    });
    QTest::keyClick(m_form1->richTextBox1(), Qt::Key_Escape);
    QVERIFY(wasModal);
    // The window is destroyed on closing, and the main window's key handling
    // went on: the selection has the new body-text size.
    QTRY_VERIFY(seen.isNull());
    QCOMPARE(Module1::state().TextSize, 20.0f);
    // The main window applies the active size after the menu has closed, so the selection goes
    // from 12 to 20 points without any further call.
    QCOMPARE(selectionSize(), 20.0);
    QVERIFY(!QFile::exists(iniPath()));
}

void MenuWindowTest::clickOnTopStripOrStatusOpensMenu_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("top strip") << QStringLiteral("Image1");
    QTest::newRow("status label") << QStringLiteral("Label1");
}

void MenuWindowTest::clickOnTopStripOrStatusOpensMenu()
{
    QFETCH(QString, what);
    // The casts bring two different widget classes to one type for the conditional.
    QWidget *target = what == QLatin1String("Image1") ? static_cast<QWidget *>(m_form1->image1())
                                                      : static_cast<QWidget *>(m_form1->label1());
    int opened = 0;
    // If the menu does not come up, the timer finds no modal window and the count stays 0, so a
    // missing menu fails the check and does not block.
    QTimer::singleShot(0, this, [&] {
        if (auto *menu = qobject_cast<Form2 *>(QApplication::activeModalWidget())) {
            ++opened;
            QTest::keyClick(menu->focusWidget(), Qt::Key_Escape);
            if (menu->isVisible())
                menu->close();
        }
    });
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(opened, 1);
    // No menu may be left among the main window's children, or each click would add another one.
    QVERIFY(m_form1->findChildren<Form2 *>().isEmpty());
}

// The menu calls its host at once and in its own order: while loading, the
// lighting bar that moves lays out the panel, each colour bar that moves gives
// the selection the colour, and the count reads the text last.
void MenuWindowTest::loadCallsTheHostInItsOrder()
{
    useTestHost();
    EditorState &s = Module1::state();
    // All four values differ from the starting ones of 30, 0, 192 and 0, so every bar moves. All
    // three colour calls already carry the full 10 20 30: the state holds the whole colour before
    // the first bar is set.
    s.LightPercent = 45;
    s.ColorR = 10;
    s.ColorG = 20;
    s.ColorB = 30;
    openMenu();
    const QString colour = QStringLiteral("setSelectionColour 10 20 30");
    QCOMPARE(m_host->calls, (QStringList{QStringLiteral("Akt_Okna LightOn=0 LightPercent=45"), colour, colour,
                                         colour, QStringLiteral("documentText")}));
    // A bar that does not move at load (green at its starting level 192) calls nothing.
    m_menu.reset();
    m_host->calls.clear();
    s.LightPercent = 30;
    s.ColorG = 192;
    openMenu();
    const QString green = QStringLiteral("setSelectionColour 10 192 30");
    // With 30 stored the lighting bar stays and the panel call is missing, and with green at 192
    // only red and blue call, so the colour appears twice. The text is read in either case.
    QCOMPARE(m_host->calls, (QStringList{green, green, QStringLiteral("documentText")}));
}

// A bar's change handling runs as its value changes: the state and the
// menu's own display are up to date when the host is called, before the key
// press returns.
void MenuWindowTest::barsCallTheHostFromTheirChangeAtOnce()
{
    useTestHost();
    Form2 *menu = openMenu();
    // Loading has filled the log by now; it is cleared so that only the key's own calls are
    // compared.
    m_host->calls.clear();
    QStringList seen;
    // The host runs this inside the call, so it records what the menu shows at that very moment.
    // Reading the labels after the key press could not tell the order of the two.
    m_host->watch = [&](const QString &) {
        seen << control<QLabel>("Label2")->text() << textColour(control<QLabel>("Label19")).name();
    };
    QTest::keyClick(menu->focusWidget(), Qt::Key_Right);
    QCOMPARE(m_host->calls, QStringList{QStringLiteral("Akt_Okna LightOn=0 LightPercent=31")});
    // #00c000 is the default green 0, 192, 0 in hexadecimal. One Up on the red bar makes it
    // #01c000, already visible in the preview when the host is told.
    QCOMPARE(seen, (QStringList{QStringLiteral("31 %"), QStringLiteral("#00c000")}));
    m_host->calls.clear();
    seen.clear();
    QTest::keyClick(control<ReversedScrollBar>("VScroll1"), Qt::Key_Up);
    QCOMPARE(m_host->calls, QStringList{QStringLiteral("setSelectionColour 1 192 0")});
    QCOMPARE(seen, (QStringList{QStringLiteral("31 %"), QStringLiteral("#01c000")}));
}

// The mode entry switches the mode and names it before the host gives the
// selection the size; the lighting entry has the host switch the panel and
// then names the new state.
void MenuWindowTest::entriesCallTheHostAfterTheirOwnPart()
{
    useTestHost();
    openMenu();
    m_host->calls.clear();
    QStringList seen;
    // Both labels are read on each call, so the log shows for either entry whether its text was
    // renewed before or after the host was called.
    m_host->watch = [&](const QString &) {
        seen << control<QLabel>("Label14")->text() << control<QLabel>("Label8")->text();
    };
    QTest::mouseClick(control<QLabel>("Label14"), Qt::LeftButton);
    QCOMPARE(m_host->calls, QStringList{QStringLiteral("Aktivni_Velikost HeadingMode=1")});
    // The mode entry already names the heading when the host is called, and the logged heading
    // mode is 1 as well: the host can take the active size straight from the state.
    QCOMPARE(seen, (QStringList{QStringLiteral("> Aktivní nadpis  (F9)"),
                                QStringLiteral("> Osvětlení Vyp. (F12)")}));
    m_host->calls.clear();
    seen.clear();
    QTest::mouseClick(control<QLabel>("Label8"), Qt::LeftButton);
    QCOMPARE(m_host->calls, QStringList{QStringLiteral("Prepni_Svetlo LightOn=0")});
    // Here the order is the other way round. The host does the switching, so at the call both the
    // state and the label still say off, and the label is renewed after the host returns.
    QCOMPARE(seen, (QStringList{QStringLiteral("> Aktivní nadpis  (F9)"),
                                QStringLiteral("> Osvětlení Vyp. (F12)")}));
    QCOMPARE(control<QLabel>("Label8")->text(), QStringLiteral("> Osvětlení Zap. (F12)"));
    QVERIFY(Module1::state().LightOn);
    QVERIFY(m_menu->isVisible());
}

// The key press at the end blocks until the menu has closed, so by the return step has run and
// opened has its value. Since step runs inside the menu's loop, callers collect results in it and
// check them afterwards: a failed check there would return from the lambda only.
bool MenuWindowTest::withEmbeddedMenu(const std::function<void(Form2 *menu)> &step)
{
    EmbeddedDialog::setWantedForTesting(true);
    // A small object resets the choice in its destructor, so the early return below and the normal
    // end both restore it for the next test.
    struct Reset {
        ~Reset() { EmbeddedDialog::setWantedForTesting(std::nullopt); }
    } reset;
    m_form1->activateWindow();
    // Without an active main window no control gets the keyboard, and the poll below, which waits
    // for the focus, would never run step.
    if (!QTest::qWaitForWindowActive(m_form1.get()))
        return false;
    textArea()->setFocus();
    bool opened = false;
    const auto poll = onceFocused<Form2>(m_form1.get(), [&](Form2 *menu) {
        // A menu shown inside the main window is an ordinary child and not a window of its own;
        // this is what the function reports.
        opened = !menu->isWindow();
        step(menu);
    });
    // Whatever is left open after a few seconds is closed, the last shown first.
    QTimer watchdog;
    watchdog.setInterval(500);
    int ticks = 0;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        // At half a second a tick, nothing happens before the tenth, which is after five seconds.
        // From then on each tick closes one dialog.
        if (++ticks < 10)
            return;
        QList<QDialog *> open = m_form1->findChildren<QDialog *>();
        // Goes from the last dialog to the first and closes only one each time: a question opened
        // over the menu has its loop inside the menu's, so it has to end before the menu's can.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            // Shown, also inside a main window that is hidden.
            if (!(*it)->isHidden()) {
                (*it)->reject();
                return;
            }
        }
    });
    watchdog.start();
    QTest::keyClick(textArea(), Qt::Key_Escape);
    return opened;
}

// Where a closed window of its own would leave the keyboard nowhere for a
// while (Weston), the menu opens inside the main window, centred, at its
// size; the text area gets nothing while it is open, and the keyboard is
// back in the text area the moment Esc has closed it.
void MenuWindowTest::embeddedMenuKeepsTheKeyboardInTheMainWindow()
{
    RichTextBox1 *text = textArea();
    text->replaceText(QStringLiteral("ab"));
    // The cursor goes to the end so that the later "c" makes "abc". A click that reached the text
    // area while the menu was open would move the cursor to the start and give another result.
    text->moveCursor(QTextCursor::End);
    QString seen;
    QVERIFY(withEmbeddedMenu([&](Form2 *menu) {
        // The keys and the click are sent straight to the text area, past the focus. The menu must
        // hold them off all the same, as a modal window would.
        QTest::keyClicks(text, QStringLiteral("zz"));
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
        const QPoint off = menu->geometry().center() - m_form1->rect().center();
        seen = QStringLiteral("centred=%1 fixed=%2 text=%3 focus inside=%4")
                   .arg(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1)
                   .arg(menu->size() == menu->minimumSize() && menu->size() == menu->maximumSize())
                   .arg(text->Text())
                   .arg(menu->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }));
    QCOMPARE(seen, QStringLiteral("centred=1 fixed=1 text=ab focus inside=1"));
    // Checked directly after the key press, without waiting: the embedded menu has to be gone and
    // the focus back at once, or the next typed letter would be lost.
    QCOMPARE(m_form1->findChild<Form2 *>(), nullptr);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(text));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
    QCOMPARE(text->Text(), QStringLiteral("abc"));
}

// Inside the main window no window system moves the menu: a drag of its
// title strip moves it by hand, and as far as the pointer goes it stays
// inside the main window. The main window itself is never handed over.
void MenuWindowTest::embeddedMenuIsDraggedByHandInsideTheMainWindow()
{
    QList<QWidget *> handedOver;
    // Returning true would claim the move for the window system. The handler is here to show that
    // it is not asked at all for an embedded menu.
    WindowMove::setHandler([&handedOver](QWidget *w) {
        handedOver << w;
        return true;
    });
    QPoint start, moved, far;
    QRect inside;
    QVERIFY(withEmbeddedMenu([&](Form2 *menu) {
        auto *strip = menu->findChild<QWidget *>(QStringLiteral("Frame1"));
        start = menu->pos();
        // The pointer's place on the screen; the strip moves under it.
        auto drag = [strip](QPoint by) {
            const QPointF from = strip->mapToGlobal(QPointF(200, 5));
            const QPointF to = from + QPointF(by);
            auto send = [strip](QEvent::Type type, QPointF global, Qt::MouseButton button,
                                Qt::MouseButtons buttons) {
                // The local position is worked out anew for every event from where the strip is by
                // then. A local position kept from the press would be wrong after the first move.
                QMouseEvent event(type, strip->mapFromGlobal(global), global, button, buttons,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(strip, &event);
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
            send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        };
        drag(QPoint(40, 30));
        moved = menu->pos();
        // A distance far greater than any window drives the menu into the lower right corner,
        // where its position is the main window's size less its own. With a main window 800 wide
        // that would be x 800 - 481 = 319.
        drag(QPoint(5000, 5000));
        far = menu->pos();
        inside = menu->geometry();
        menu->close();
    }));
    QCOMPARE(moved, start + QPoint(40, 30));
    // The message gives the menu's place and size, so it shows on which side it left the main
    // window.
    QVERIFY2(m_form1->rect().contains(inside), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                              .arg(inside.x())
                                                              .arg(inside.y())
                                                              .arg(inside.width())
                                                              .arg(inside.height())));
    QCOMPARE(far, QPoint(m_form1->width() - inside.width(), m_form1->height() - inside.height()));
    QCOMPARE(handedOver, QList<QWidget *>());
}

// A question the embedded menu asks comes up over it, inside the main
// window, and takes the keys: Enter answers Ano, the colour goes back to
// green, and the menu has the keyboard again.
void MenuWindowTest::questionOverEmbeddedMenuTakesTheKeys()
{
    // A real question box, not the scripted person.
    Dialogs::setTestAnswerer({});
    // Red and green are both moved away from the default, so the reset has to change two bars;
    // blue is at its default 0 already.
    Module1::state().ColorR = 200;
    Module1::state().ColorG = 10;
    QString question;
    bool menuHasKeysAgain = false;
    QVERIFY(withEmbeddedMenu([&](Form2 *menu) {
        // The second poll has to start before the click, which returns only when the question has
        // been answered. Its step runs in the question's loop, and that loop runs inside the
        // menu's.
        const auto answer = onceFocused<QMessageBox>(m_form1.get(), [&](QMessageBox *box) {
            question = QStringLiteral("%1 window=%2").arg(box->text()).arg(box->isWindow());
            // Enter goes to whatever has the focus and not to the box by name, so it answers only
            // if the question really took the keyboard from the menu.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::mouseClick(menu->findChild<ClickLabel *>(QStringLiteral("Label19")), Qt::LeftButton);
        // If no question came up, the poll would still be running and could act on a later box;
        // after a normal answer this does nothing.
        answer->stop();
        menuHasKeysAgain = menu->isAncestorOf(QApplication::focusWidget());
        menu->close();
    }));
    QCOMPARE(question, QStringLiteral("Nastavit původní barvu písma? window=0"));
    QCOMPARE(Module1::state().ColorR, std::uint8_t(0));
    QCOMPARE(Module1::state().ColorG, std::uint8_t(192));
    QVERIFY(menuHasKeysAgain);
}

// Ukončit in the menu shown inside the main window ends the program: the
// menu goes at once with the main window, and nothing of the key handling
// that opened it runs after.
void MenuWindowTest::quitFromEmbeddedMenuEndsItsLoopAtOnce()
{
    selectAllWithColour(QStringLiteral("abc"), kNormal);
    m_form1->Aktivni_Velikost();
    // An unchanged document makes the quit entry ask nothing, so no reply has to be scripted.
    Module1::state().Modified = false;
    bool menuHidden = false;
    QPointer<Form2> seen;
    QVERIFY(withEmbeddedMenu([&](Form2 *menu) {
        // A guarded pointer, because the menu is destroyed before the checks at the end of the
        // test run.
        seen = menu;
        chooseFromList(menu->findChild<QComboBox *>(QStringLiteral("Combo1")), QStringLiteral("20"));
        QTest::mouseClick(menu->findChild<QLabel *>(QStringLiteral("Label7")), Qt::LeftButton);
        // Hidden itself, not only with the main window: its own loop ends.
        menuHidden = menu->isHidden();
    }));
    QVERIFY(ProgramEnd::hasEnded());
    QVERIFY(menuHidden);
    // No waiting here: by the time the key press has returned, the embedded menu must be
    // destroyed.
    QVERIFY(seen.isNull());
    QCOMPARE(Module1::state().TextSize, 20.0f);
    // As with the menu in a window of its own, the new size is in the state but was not applied,
    // so the key handling stopped after the quit.
    QCOMPARE(selectionSize(), 12.0);
}

// Makes a main() with a full QApplication, which widgets need. The include below it is required
// because the class with Q_OBJECT is declared in this source file, so its generated code has to be
// compiled as part of it.
QTEST_MAIN(MenuWindowTest)
#include "tst_menu_window.moc"

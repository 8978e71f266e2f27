/*
 * Exercises the help window by sending it mouse and key events, then checking whether it is still
 * visible, where it is, and which links or window moves it asked for. init() makes a main window
 * and a help window shown without blocking, and puts recording handlers in place of the web opener
 * and the system's window move. The tests on F1 set that help aside and press the key in the main
 * window instead. That call returns once the new help has closed, so their checks run from a timer
 * started beforehand.
 */
#include "help_window/form3.h"
#include "main_window/form1.h"
#include "platform/system/embedded_dialog.h"
#include "platform/system/web_link.h"
#include "platform/system/window_move.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/readable_colour.h"
#include "platform/widgets/rich_text_box1.h"
#include "state/module1.h"
#include "support/fresh_program.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <memory>
#include <optional>

namespace {

// A mouse event as the window system delivers it to the widget: at a place
// on the screen, by default where the widget now shows that place of its own.
void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, std::optional<QPointF> global = std::nullopt)
{
    // When a screen place is given, pos is ignored and the widget's own position is worked out
    // from the screen place. That keeps the two consistent even after the window has moved under
    // the pointer.
    const QPointF onScreen = global.value_or(widget->mapToGlobal(pos));
    QMouseEvent event(type, widget->mapFromGlobal(onScreen), onScreen, button, buttons, Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is
    // enough.
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The help window: what closes it and what does not, its link, its drag strip,
// its frame lines, and F1 in the main window.
class HelpWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each data row, so a window closed or moved by one row does not reach the next.
    void init();
    void cleanup();
    void clickOnBareSurfaceClosesWindow_data();
    void clickOnBareSurfaceClosesWindow();
    void clickOnLabelPictureOrStripLeavesWindowOpen_data();
    void clickOnLabelPictureOrStripLeavesWindowOpen();
    void pressOnLabelAndReleaseOnSurfaceLeavesWindowOpen();
    void keysCloseWindowOrLeaveItOpen_data();
    void keysCloseWindowOrLeaveItOpen();
    void linkOpensFullAddressAndWindowStaysOpen();
    void linkNamesWebPageOrInstalledDocumentation_data();
    void linkNamesWebPageOrInstalledDocumentation();
    void dragOnStripMovesWindowOnlyWithLeftButtonAlone_data();
    void dragOnStripMovesWindowOnlyWithLeftButtonAlone();
    void dragWithoutSystemMoveFollowsPointerWithinScreen_data();
    void dragWithoutSystemMoveFollowsPointerWithinScreen();
    void keyListIsRedAndComplete();
    void blueTextsAreReadableOnBlackInTheirHue_data();
    void blueTextsAreReadableOnBlackInTheirHue();
    void versionTextsCarryVersionAndIdentifier();
    void frameLinesHaveTheirColoursAtTheEdges_data();
    void frameLinesHaveTheirColoursAtTheEdges();
    void f1OpensNewHelpOwnedByMainWindow();
    void mainWindowGetsNoInputWhileHelpIsOpenAndAClickThereClosesIt();
    void embeddedHelpClosesAndGivesTheKeyboardBackAtOnce_data();
    void embeddedHelpClosesAndGivesTheKeyboardBackAtOnce();

private:
    std::unique_ptr<FreshProgram> m_program;
    // Plain pointers, deleted by hand in cleanup(). The help is made with the main window as its
    // parent, so the order of deletion matters.
    Form1 *m_owner = nullptr;
    // May be null: the embedded test deletes the window early and clears this pointer, and
    // deleting null in cleanup() does nothing.
    Form3 *m_help = nullptr;
    // Addresses the link asked to open, in order; nothing is really opened while the recording
    // handler is in place.
    QList<QUrl> m_opened;
    // Windows for which a system move was asked, one entry for each request.
    QList<QWidget *> m_moved;
};

void HelpWindowTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    m_opened.clear();
    m_moved.clear();
    WebLink::setOpenerForTesting([this](const QUrl &url) { m_opened.append(url); });
    // Returning true reports that the system has taken over the move. The test of dragging without
    // it puts in a handler that returns false.
    WindowMove::setHandler([this](QWidget *w) {
        m_moved.append(w);
        return true;
    });
    m_owner = new Form1;
    m_owner->show();
    m_help = new Form3(m_owner);
    // show() returns at once, unlike the opening by F1, so the tests can work on this window in a
    // straight line.
    m_help->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_help));
}

void HelpWindowTest::cleanup()
{
    // The child goes before its parent. Deleting the main window first would delete the help with
    // it and leave m_help dangling for the second delete.
    delete m_help;
    delete m_owner;
    // Both handlers capture this test object, so they are taken out before the next row starts.
    WebLink::setOpenerForTesting({});
    WindowMove::setHandler({});
    m_program.reset();
}

// The points are in the help window's own coordinates, with (0, 0) at its top left corner.
void HelpWindowTest::clickOnBareSurfaceClosesWindow_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addRow("black ground between the key list and the icon") << QPoint(150, 100);
    QTest::addRow("blue shape below the icon") << QPoint(188, 80);
    QTest::addRow("left frame line") << QPoint(1, 100);
    QTest::addRow("bottom frame line") << QPoint(300, 192);
}

void HelpWindowTest::clickOnBareSurfaceClosesWindow()
{
    QFETCH(QPoint, pos);
    // Null means that no child widget covers the point, so the click really lands on the window's
    // own surface. A label moved over it would show up here.
    QCOMPARE(m_help->childAt(pos), nullptr);
    QTest::mouseClick(m_help, Qt::LeftButton, {}, pos);
    QVERIFY(!m_help->isVisible());
}

// A row names a label by its exact text, or uses "picture" or "strip" for the two targets that are
// reached through accessors.
void HelpWindowTest::clickOnLabelPictureOrStripLeavesWindowOpen_data()
{
    QTest::addColumn<QString>("what");
    QTest::addRow("title") << QStringLiteral("Zkratky");
    QTest::addRow("key Esc") << QStringLiteral("Esc - Menu");
    QTest::addRow("key F12") << QStringLiteral("F12 - osvětlení klávesnice");
    QTest::addRow("version") << QStringLiteral("Nivra v1.0.");
    QTest::addRow("picture") << QStringLiteral("picture");
    QTest::addRow("title strip") << QStringLiteral("strip");
}

void HelpWindowTest::clickOnLabelPictureOrStripLeavesWindowOpen()
{
    QFETCH(QString, what);
    QWidget *target = nullptr;
    if (what == QStringLiteral("picture"))
        target = m_help->image1();
    else if (what == QStringLiteral("strip"))
        target = m_help->frame1();
    else
        for (QLabel *label : m_help->findChildren<QLabel *>())
            if (label->text() == what)
                target = label;
    // Target stays null when no label has the text, so a changed wording fails here instead of
    // crashing in the click.
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(m_help->isVisible());
    // A press and release without movement must not count as the start of a drag either.
    QVERIFY(m_moved.isEmpty());
}

// The release goes to a point where a whole click closes the window. Closing on any release there
// would pass the click test but fail this one.
void HelpWindowTest::pressOnLabelAndReleaseOnSurfaceLeavesWindowOpen()
{
    QLabel *label = m_help->keyLabels().first();
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(m_help, Qt::LeftButton, {}, QPoint(150, 100));
    QVERIFY(m_help->isVisible());
}

void HelpWindowTest::keysCloseWindowOrLeaveItOpen_data()
{
    // Keys and modifiers travel as int, a type the data table knows already, and are turned back
    // into Qt's types when used.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<bool>("closes");
    QTest::addRow("Esc closes") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false << true;
    QTest::addRow("F1 closes") << int(Qt::Key_F1) << int(Qt::NoModifier) << false << true;
    QTest::addRow("Shift+Esc closes") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << false << true;
    // The F1 that opened the help may still be held down, and its repeats arrive in the new
    // window. If they counted, the help would vanish as soon as it appeared.
    QTest::addRow("F1 held down from opening stays")
        << int(Qt::Key_F1) << int(Qt::NoModifier) << true << false;
    QTest::addRow("Enter stays") << int(Qt::Key_Return) << int(Qt::NoModifier) << false << false;
    QTest::addRow("Space stays") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << false;
    QTest::addRow("F8 stays") << int(Qt::Key_F8) << int(Qt::NoModifier) << false << false;
    QTest::addRow("Ctrl+W stays") << int(Qt::Key_W) << int(Qt::ControlModifier) << false << false;
}

void HelpWindowTest::keysCloseWindowOrLeaveItOpen()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, repeated);
    QFETCH(bool, closes);
    // Counts the dialog's own end signal, so a window that was merely hidden, or that ended twice,
    // is told apart from one closed properly.
    QSignalSpy finished(m_help, &QDialog::finished);
    if (repeated) {
        // Built by hand because the last argument marks the press as an automatic repeat, which
        // keyClick() has no parameter for.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), QString(), true);
        QCoreApplication::sendEvent(m_help, &press);
    } else {
        QTest::keyClick(m_help, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(m_help->isVisible(), !closes);
    QCOMPARE(finished.count(), closes ? 1 : 0);
    // The key list gives F8 as the key that ends the program, so this makes sure that no key
    // pressed in the help does that.
    QVERIFY(!ProgramEnd::hasEnded());
}

void HelpWindowTest::linkOpensFullAddressAndWindowStaysOpen()
{
    ClickLabel *link = m_help->label13();
    // The label shows the web page's host alone, or names the documentation.
    QVERIFY(!link->text().isEmpty());
    QVERIFY(!link->text().contains(QLatin1Char('/')));
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(128, 128, 255));
    QCOMPARE(link->cursor().shape(), Qt::WhatsThisCursor);

    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(m_opened.size(), 1);
    const QUrl url = m_opened.first();
    // Compared with what helpLink() gives in this build, so the test holds whether or not a web
    // page was configured.
    QCOMPARE(url, WebLink::helpLink().address);
    QVERIFY(m_help->isVisible());

    // Another button is no click on the link.
    QTest::mouseClick(link, Qt::RightButton, {}, QPoint(2, 2));
    // Still one entry, the one from the left click above.
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_help->isVisible());
}

void HelpWindowTest::linkNamesWebPageOrInstalledDocumentation_data()
{
    QTest::addColumn<QString>("webAddress");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QUrl>("address");
    QTest::addRow("a web page given at build time")
        << "https://nivra.cz/o-programu"
        << "nivra.cz" << QUrl(QStringLiteral("https://nivra.cz/o-programu"));
    // The README is looked for relative to the program's folder: from /opt/nivra/bin the path goes
    // up to /opt/nivra and down into share/doc/nivra.
    QTest::addRow("none: the installed README")
        << ""
        << "Dokumentace (README.md)"
        << QUrl::fromLocalFile(QStringLiteral("/opt/nivra/share/doc/nivra/README.md"));
    // Text that is no web address is treated like an empty one, so a careless build setting still
    // leaves a usable link.
    QTest::addRow("no web address: the installed README")
        << "viz README"
        << "Dokumentace (README.md)"
        << QUrl::fromLocalFile(QStringLiteral("/opt/nivra/share/doc/nivra/README.md"));
}

void HelpWindowTest::linkNamesWebPageOrInstalledDocumentation()
{
    QFETCH(QString, webAddress);
    QFETCH(QString, text);
    QFETCH(QUrl, address);
    // Both inputs are passed in, so the result does not depend on how this build was configured or
    // where it runs.
    const WebLink::Link link = WebLink::helpLink(webAddress, QStringLiteral("/opt/nivra/bin"));
    QCOMPARE(link.text, text);
    QCOMPARE(link.address, address);
}

// The number holds the set of buttons down during the move, so "left and right" is both flags
// combined.
void HelpWindowTest::dragOnStripMovesWindowOnlyWithLeftButtonAlone_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("moves");
    QTest::addRow("left") << int(Qt::LeftButton) << true;
    QTest::addRow("left and right") << int(Qt::LeftButton | Qt::RightButton) << false;
    QTest::addRow("right") << int(Qt::RightButton) << false;
    QTest::addRow("none") << int(Qt::NoButton) << false;
}

void HelpWindowTest::dragOnStripMovesWindowOnlyWithLeftButtonAlone()
{
    QFETCH(int, buttons);
    QFETCH(bool, moves);
    QWidget *strip = m_help->frame1();
    const QPointF pos(20, 5);
    // A press is sent just for the rows that hold the left button; in the others the strip sees
    // movement without any press before it.
    if (buttons & Qt::LeftButton)
        sendMouse(strip, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::MouseButtons(buttons));
    sendMouse(strip, QEvent::MouseMove, pos + QPointF(6, 2), Qt::NoButton, Qt::MouseButtons(buttons));
    QCOMPARE(m_moved.size(), moves ? 1 : 0);
    // The request must name the whole help window, not the strip that received the mouse events.
    if (moves)
        QCOMPARE(m_moved.first(), static_cast<QWidget *>(m_help));
    QVERIFY(m_help->isVisible());
}

// Where the window system offers no move, the window follows the pointer
// until the button is released, never leaving the screen; the moves after
// the release leave it where it is.
void HelpWindowTest::dragWithoutSystemMoveFollowsPointerWithinScreen_data()
{
    QTest::addColumn<QPoint>("drag");
    // A null shift, (0, 0), stands for a drag that the screen's edge stops. How far the window
    // gets then depends on the screen, so no exact distance is given.
    QTest::addColumn<QPoint>("expectedShift");
    QTest::addRow("by (120, 80)") << QPoint(120, 80) << QPoint(120, 80);
    QTest::addRow("up and left by (30, 20)") << QPoint(-30, -20) << QPoint(-30, -20);
    QTest::addRow("far past the lower right corner") << QPoint(5000, 4000) << QPoint();
    QTest::addRow("far past the upper left corner") << QPoint(-5000, -4000) << QPoint();
}

void HelpWindowTest::dragWithoutSystemMoveFollowsPointerWithinScreen()
{
    QFETCH(QPoint, drag);
    QFETCH(QPoint, expectedShift);
    // Replaces the handler from init(): the request is still recorded, but false says that the
    // system does not do the move, so the window has to follow the pointer by itself.
    WindowMove::setHandler([this](QWidget *w) {
        m_moved.append(w);
        return false;
    });
    const QRect screen = m_help->screen()->geometry();
    // Starts from the middle of the screen, which leaves room on each side for the short drags to
    // run their full length.
    m_help->move(screen.center() - m_help->rect().center());
    const QPoint start = m_help->pos();
    QWidget *strip = m_help->frame1();
    const QPointF pos(200, 5);
    // The pointer's places on the screen, as the drag takes it away.
    const QPointF pressed = strip->mapToGlobal(pos);
    sendMouse(strip, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    // The drag comes in two moves, both measured from the press: for (120, 80) first (60, 40),
    // then (120, 80). Code that added each distance to the window's current place would end at
    // (180, 120) and fail.
    sendMouse(strip, QEvent::MouseMove, {}, Qt::NoButton, Qt::LeftButton, pressed + QPointF(drag) / 2);
    sendMouse(strip, QEvent::MouseMove, {}, Qt::NoButton, Qt::LeftButton, pressed + QPointF(drag));
    sendMouse(strip, QEvent::MouseButtonRelease, {}, Qt::LeftButton, Qt::NoButton, pressed + QPointF(drag));
    // The system is asked once for the drag, not again with each move.
    QCOMPARE(m_moved.size(), 1);
    const QPoint after = m_help->pos();
    // Checked for all rows; for the far drags it is the main point, since the pointer itself
    // leaves the screen.
    QVERIFY2(screen.contains(m_help->frameGeometry()),
             qPrintable(QStringLiteral("window at %1,%2").arg(after.x()).arg(after.y())));
    // A far drag must still have moved the window somewhere, so standing still does not pass as
    // staying on the screen.
    if (!expectedShift.isNull())
        QCOMPARE(after - start, expectedShift);
    else
        QVERIFY(after != start);
    // Moves after the release, with or without the button believed held.
    for (Qt::MouseButtons held : {Qt::MouseButtons(), Qt::MouseButtons(Qt::LeftButton)})
        sendMouse(strip, QEvent::MouseMove, pos + QPointF(40, 30), Qt::NoButton, held);
    // The second of these moves claims that the left button is held, yet no press came before it,
    // so the finished drag must not come back to life.
    QCOMPARE(m_help->pos(), after);
    QCOMPARE(m_moved.size(), 1);
}

void HelpWindowTest::keyListIsRedAndComplete()
{
    QStringList texts;
    for (QLabel *label : m_help->keyLabels()) {
        texts << label->text();
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    // The lists are compared whole, so the order counts as well as the wording: F9 and F12 stand
    // before F7 and F8.
    const QStringList expected = {
        QStringLiteral("Esc - Menu"),
        QStringLiteral("F1 - Tato nápověda"),
        QStringLiteral("F2 - Nový dokument"),
        QStringLiteral("F3 - Otevřít dokument"),
        QStringLiteral("F4 - Uložit dokument Jako"),
        QStringLiteral("F5 - Uložit dokument"),
        QStringLiteral("F9 - Aktivní text/nadpis"),
        QStringLiteral("F12 - osvětlení klávesnice"),
        QStringLiteral("F7 - kontrola pravopisu"),
        QStringLiteral("F8 - Ukončit"),
    };
    QCOMPARE(texts, expected);
    QCOMPARE(m_help->label1()->text(), QStringLiteral("Zkratky"));
    // The heading has a darker red than the keys below it, (192, 0, 0) against (255, 0, 0).
    QCOMPARE(m_help->label1()->palette().color(QPalette::WindowText), QColor(192, 0, 0));
    // Every label lies wholly inside the window.
    for (QLabel *label : m_help->findChildren<QLabel *>())
        QVERIFY2(m_help->rect().contains(label->geometry()), qPrintable(label->text()));
}

void HelpWindowTest::blueTextsAreReadableOnBlackInTheirHue_data()
{
    // A position in aboutLabels(), or -1 for the link, which is kept apart from that list.
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("designed");
    QTest::addRow("name and version") << 0 << QColor(0, 0, 255);
    QTest::addRow("makers") << 1 << QColor(0, 0, 255);
    QTest::addRow("copyright") << 2 << QColor(0, 0, 255);
    QTest::addRow("version line, already readable") << 4 << QColor(192, 192, 255);
    QTest::addRow("link, already readable") << -1 << QColor(128, 128, 255);
}

// Blue (0, 0, 255) on black is about 2.4 : 1; the texts get the least
// lightening that reaches 4.5 : 1, and colours that reach it stay.
void HelpWindowTest::blueTextsAreReadableOnBlackInTheirHue()
{
    // The designed colour decides the branch below. (0, 0, 255) falls short of 4.5 : 1 and has to
    // be lightened, while (128, 128, 255) is above 6 : 1 and has to appear unchanged.
    QFETCH(int, index);
    QFETCH(QColor, designed);
    QLabel *label = index < 0 ? m_help->label13() : m_help->aboutLabels().at(index);
    const QColor shown = label->palette().color(QPalette::WindowText);
    const double contrast = ReadableColour::contrast(Qt::black, shown);
    QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
    // Lightening must keep the hue, so blue may turn paler but not drift towards violet or cyan.
    QCOMPARE(shown.hue(), designed.hue());
    if (ReadableColour::contrast(Qt::black, designed) >= 4.5) {
        QCOMPARE(shown, designed);
    } else {
        // The upper bound catches too much lightening: plain white would pass the lower bound
        // easily at 21 : 1.
        QVERIFY2(contrast < 4.7, qPrintable(QString::number(contrast)));
        // Saturation runs from 0 to 255, and a value above 100 means that the text still looks
        // blue and not grey.
        QVERIFY(shown.saturation() > 100);
    }
}

void HelpWindowTest::versionTextsCarryVersionAndIdentifier()
{
    const QList<QLabel *> about = m_help->aboutLabels();
    QCOMPARE(about.first()->text(), QStringLiteral("Nivra v1.0."));
    QVERIFY(about.first()->font().bold());
    const QString line = about.last()->text();
    // The prefix, with its leading space and two closing ones, is 8 characters long, which is
    // where mid(8) below starts.
    QVERIFY2(line.startsWith(QStringLiteral(" v1.0.  ")), qPrintable(line));
    // Trimmed first, so that blanks alone after the version do not pass as an identifier.
    QVERIFY2(!line.mid(8).trimmed().isEmpty(), qPrintable(line));
}

// The rows pin both sides of each border. The left and top lines cover pixels 0 to 3, so the strip
// begins at 4. With a size of 449 by 209 the last column is 448 and the last row 208, and black at
// 445 and 205 keeps the right and bottom lines thin.
void HelpWindowTest::frameLinesHaveTheirColoursAtTheEdges_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QColor>("color");
    const QColor dark(128, 0, 0), bright(192, 0, 0);
    QTest::addRow("left line, outer pixel") << QPoint(0, 100) << dark;
    QTest::addRow("left line, inner pixel") << QPoint(3, 100) << dark;
    QTest::addRow("top line, outer pixel") << QPoint(200, 0) << dark;
    QTest::addRow("top line, inner pixel") << QPoint(200, 3) << dark;
    QTest::addRow("top left corner") << QPoint(0, 0) << dark;
    QTest::addRow("title strip below the top line") << QPoint(200, 4) << QColor(64, 64, 64);
    QTest::addRow("title strip beside the left line") << QPoint(4, 10) << QColor(64, 64, 64);
    QTest::addRow("bottom line") << QPoint(200, 208) << bright;
    QTest::addRow("right line") << QPoint(448, 100) << bright;
    QTest::addRow("black inside") << QPoint(150, 100) << QColor(0, 0, 0);
    QTest::addRow("black inside the bottom line") << QPoint(200, 205) << QColor(0, 0, 0);
    QTest::addRow("black inside the right line") << QPoint(445, 100) << QColor(0, 0, 0);
    QTest::addRow("blue shape") << QPoint(188, 80) << QColor(0, 0, 255);
    QTest::addRow("shape border") << QPoint(168, 60) << QColor(0, 0, 192);
}

void HelpWindowTest::frameLinesHaveTheirColoursAtTheEdges()
{
    QFETCH(QPoint, pos);
    QFETCH(QColor, color);
    // Checked first because the points in the table hold for this size alone.
    QCOMPARE(m_help->size(), QSize(449, 209));
    // grab() draws the window together with its children into a picture, so other windows lying
    // over it make no difference.
    const QImage image = m_help->grab().toImage();
    QCOMPARE(image.pixelColor(pos).rgb(), color.rgb());
}

// The help window that F1 opened, other than the one init() made.
static Form3 *openedHelp(Form1 *owner, Form3 *made)
{
    // Hidden helps are passed over as well as the one from init(), so a help that was closed but
    // still exists is not reported.
    for (Form3 *help : owner->findChildren<Form3 *>()) {
        if (help != made && help->isVisible())
            return help;
    }
    return nullptr;
}

void HelpWindowTest::f1OpensNewHelpOwnedByMainWindow()
{
    // Put away so that the window from init() does not stand between the main window and its keys.
    m_help->hide();
    // Each F1 opens a help window of its own, which is gone once closed.
    for (int opening = 0; opening < 2; ++opening) {
        // Becomes null by itself when the window is destroyed, which lets the check after the key
        // press ask about a window that may be gone.
        QPointer<Form3> help;
        // Queued before the key press, as that call stays inside the help's event loop; the queued
        // step runs there and closes the help with Esc.
        QTimer::singleShot(0, this, [&] {
            help = openedHelp(m_owner, m_help);
            if (help)
                QTest::keyClick(help, Qt::Key_Escape);
        });
        QTest::keyClick(m_owner->richTextBox1(), Qt::Key_F1);
        QVERIFY(help.isNull());
        QCOMPARE(openedHelp(m_owner, m_help), nullptr);
    }
}

// Keys, the wheel and the mouse meant for the main window do nothing there
// while the help is open; a click on it closes the help and is used up.
void HelpWindowTest::mainWindowGetsNoInputWhileHelpIsOpenAndAClickThereClosesIt()
{
    m_help->hide();
    RichTextBox1 *text = m_owner->richTextBox1();
    QTest::keyClicks(text, QStringLiteral("ahoj"));
    QTextCursor start = text->textCursor();
    start.setPosition(1);
    // The insertion point is put between "a" and "hoj", a place where a stray key or click would
    // leave a visible trace.
    text->setTextCursor(start);
    // Both flags start as false, so if no help is found the early return below makes the test
    // fail.
    bool stayedOpen = false;
    bool closedByClick = false;
    QTimer::singleShot(0, this, [&] {
        Form3 *help = openedHelp(m_owner, m_help);
        if (!help)
            return;
        QTest::keyClicks(text, QStringLiteral("xyz"));
        // F2 is the key for a new document, so if it got through, the text typed above would be at
        // stake.
        QTest::keyClick(text, Qt::Key_F2);
        // A release without a press, such as the end of an earlier click, must not close the help;
        // the full click below must.
        QTest::mouseRelease(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        stayedOpen = help->isVisible();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(300, 200));
        closedByClick = !help->isVisible();
        // A help the click left open must not hold the test up.
        help->close();
    });
    QTest::keyClick(text, Qt::Key_F1);
    QVERIFY(stayedOpen);
    QVERIFY(closedByClick);
    QCOMPARE(openedHelp(m_owner, m_help), nullptr);
    // Neither "xyz" typed during the help nor F2 has changed the text.
    QCOMPARE(text->Text(), QStringLiteral("ahoj"));
    // The closing click fell at (300, 200) in the text area and still did not move the insertion
    // point from 1.
    QCOMPARE(text->textCursor().position(), 1);
    // No question was put to the user, so F2 did not even begin its command.
    QCOMPARE(m_program->person.asked.size(), 0);
    // Once it is closed, the main window takes keys again.
    QTest::keyClicks(text, QStringLiteral("b"));
    // "b" goes in at position 1, which turns "ahoj" into "abhoj".
    QCOMPARE(text->Text(), QStringLiteral("abhoj"));
}

void HelpWindowTest::embeddedHelpClosesAndGivesTheKeyboardBackAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << QStringLiteral("Esc");
    QTest::newRow("F1") << QStringLiteral("F1");
    QTest::newRow("click on the main window") << QStringLiteral("click");
}

// Where a closed window of its own would leave the keyboard nowhere for a
// while (Weston), the help opens inside the main window, centred, at its
// size; the text area gets nothing while it is open, each way of closing it
// still works, and the keyboard is back in the text area at once.
void HelpWindowTest::embeddedHelpClosesAndGivesTheKeyboardBackAtOnce()
{
    QFETCH(QString, how);
    // Only the main window is there, and it is the active one.
    delete m_help;
    // Cleared so that cleanup() does not delete the window twice, and so that openedHelp() has no
    // window to leave out.
    m_help = nullptr;
    EmbeddedDialog::setWantedForTesting(true);
    // A failing QCOMPARE returns from the function at once. The destructor puts the setting back
    // on that path too, so the next row does not inherit it.
    struct Reset {
        ~Reset() { EmbeddedDialog::setWantedForTesting(std::nullopt); }
    } reset;
    m_owner->activateWindow();
    // The window system may activate the window with a delay, and until then there is no focus
    // widget to check.
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(m_owner));
    RichTextBox1 *text = m_owner->richTextBox1();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("ab"));
    // Filled in by the timer while the help is open; if that never happens it stays empty and the
    // comparison below fails.
    QString seen;
    QPointer<Form3> help;
    QTimer poll;
    poll.setInterval(10);
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        help = openedHelp(m_owner, m_help);
        // After 300 polls at 10 ms, about three seconds, a help that never took the focus is
        // closed, so that the key press below can return.
        if (++polls > 300 && help)
            help->close();
        // Goes on polling until the focus is on the help or on something inside it, because the
        // keys below are sent to the focus widget.
        if (!help
            || (!help->isAncestorOf(QApplication::focusWidget()) && QApplication::focusWidget() != help))
            return;
        // Stopped before any input is sent, so these steps run once even if handling the input
        // spins the event loop.
        poll.stop();
        QTest::keyClicks(text, QStringLiteral("zz"));
        // An embedded help is no window of its own, so its geometry is in the main window's
        // coordinates and the two centres can be subtracted directly.
        const QPoint off = help->geometry().center() - m_owner->rect().center();
        // All findings go into one string, so a failure shows them together. One pixel off centre
        // is allowed for halving odd sizes, and "fixed" means that smallest, largest and present
        // size agree.
        seen = QStringLiteral("window=%1 centred=%2 fixed=%3 text=%4")
                   .arg(help->isWindow())
                   .arg(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1)
                   .arg(help->size() == help->minimumSize() && help->size() == help->maximumSize())
                   .arg(text->Text());
        // Keys go to whatever holds the focus, as they would from a real keyboard, not straight to
        // the help.
        if (how == QLatin1String("Esc"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == QLatin1String("F1"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        else
            QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    poll.start();
    QTest::keyClick(text, Qt::Key_F1);
    // "text=ab" shows that the "zz" sent while the help was open did not arrive in the text area.
    QCOMPARE(seen, QStringLiteral("window=0 centred=1 fixed=1 text=ab"));
    QVERIFY(help.isNull());
    // The click that closed it did nothing else: the insertion point stays.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(text));
    // Sent to the focus widget without waiting first, which is what "at once" means here. The
    // letter lands after "ab"; had the click at (5, 5) put the insertion point at the front, the
    // text would read "cab".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
    QCOMPARE(text->Text(), QStringLiteral("abc"));
}

QTEST_MAIN(HelpWindowTest)
#include "tst_help_window.moc"

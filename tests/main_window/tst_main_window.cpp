#include "main_window/form1.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

// The main window: its layout, the lighting panel, the status label and the
// formatting that key presses give the text.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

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

private:
    void makeWindow(bool lightOn = false, float lightPercent = 30);
    QString charsWithSize(float points) const;
    static void selectRange(RichTextBox1 *box, int from, int to);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_form;
};

void MainWindowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    Module1::state() = EditorState{};
    Module1::setProgramFolder(m_dir->path());
}

void MainWindowTest::cleanup()
{
    m_form.reset();
    m_dir.reset();
}

void MainWindowTest::makeWindow(bool lightOn, float lightPercent)
{
    QFile ini(m_dir->filePath(QStringLiteral("set.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[nivra]\nShow=%1\nLight=%2\n").arg(lightOn ? 1 : 0).arg(lightPercent).toUtf8());
    ini.close();
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->activateWindow();
    m_form->richTextBox1()->setFocus();
}

// The characters of the document whose size is the given one.
QString MainWindowTest::charsWithSize(float points) const
{
    QString out;
    const QTextDocument *doc = m_form->richTextBox1()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (qFuzzyCompare(it.fragment().charFormat().fontPointSize(), qreal(points)))
                out += it.fragment().text();
    return out;
}

void MainWindowTest::selectRange(RichTextBox1 *box, int from, int to)
{
    QTextCursor c = box->textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box->setTextCursor(c);
}

void MainWindowTest::startsWithDefaultStateAndFullScreenSize()
{
    QFile::remove(m_dir->filePath(QStringLiteral("set.ini")));
    m_form = std::make_unique<Form1>();
    m_form->show();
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
    QCOMPARE(m_form->size(), m_form->screen()->geometry().size());
    QVERIFY(m_form->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_form->palette().color(QPalette::Window), QColor(64, 64, 64));
}

void MainWindowTest::lightingLayout_data()
{
    QTest::addColumn<float>("percent");
    QTest::addRow("30 percent is 15 percent of the height") << 30.0f;
    QTest::addRow("100 percent is half the height") << 100.0f;
    QTest::addRow("0 percent is a panel of no height") << 0.0f;
    QTest::addRow("fraction") << 12.5f;
}

void MainWindowTest::lightingLayout()
{
    QFETCH(float, percent);
    makeWindow(true, percent);
    m_form->Akt_Okna();
    const int h = m_form->height();
    const int panel = qRound(h * percent / 200.0);
    QCOMPARE(m_form->frame1()->isVisible(), true);
    QCOMPARE(m_form->frame1()->height(), panel);
    QCOMPARE(m_form->frame1()->geometry().bottom(), h - 1);
    QCOMPARE(m_form->frame1()->width(), m_form->width());
    QCOMPARE(m_form->richTextBox1()->y(), 8);
    QCOMPARE(m_form->richTextBox1()->height(), h - panel - 8);
    QCOMPARE(m_form->richTextBox1()->width(), m_form->width());
}

void MainWindowTest::lightOffGivesFullHeightWhateverThePercent()
{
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
    QTRY_COMPARE(m_form->frame1()->height(), qRound(m_form->height() * 40 / 200.0));
    QCOMPARE(m_form->richTextBox1()->geometry().bottom() + 1, m_form->frame1()->y());
    QCOMPARE(m_form->frame1()->width(), m_form->width());
}

void MainWindowTest::bulbClickHidesPanelAndGivesTextFullHeight()
{
    makeWindow(true, 30);
    QVERIFY(m_form->frame1()->isVisible());
    QVERIFY(!m_form->image2()->pixmap().isNull());
    QTest::mouseClick(m_form->image2(), Qt::LeftButton);
    QVERIFY(!Module1::state().LightOn);
    QVERIFY(!m_form->frame1()->isVisible());
    QCOMPARE(m_form->richTextBox1()->height(), m_form->height() - 8);
}

void MainWindowTest::f12TwiceRestoresLayout()
{
    makeWindow(false, 30);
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
    QCOMPARE(Module1::state().LightPercent, 30.0f);
    QVERIFY(!Module1::state().Modified);
}

void MainWindowTest::statusAfterStartUpIsNewDocumentAtRightEdge()
{
    makeWindow();
    StatusLabel *label = m_form->label1();
    QCOMPARE(label->text(), StatusText::novyDokument());
    QCOMPARE(label->geometry().right(), m_form->width() - 1);
    QCOMPARE(label->y(), 0);
    QVERIFY(label->height() <= 8 + 4);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 192, 0));
}

void MainWindowTest::longerStatusTextKeepsRightEdgeOnScreen()
{
    makeWindow();
    StatusLabel *label = m_form->label1();
    const int shortWidth = label->width();
    label->setText(StatusText::novyPredchoziNeulozen());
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
    for (int pos = 1; pos <= 4; ++pos) {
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
    QTest::keyClick(box, Qt::Key_F9);
    QVERIFY(Module1::state().HeadingMode);
    QTest::keyClicks(box, QStringLiteral("NAD"));
    QTest::keyClick(box, Qt::Key_F9);
    QVERIFY(!Module1::state().HeadingMode);
    QTest::keyClicks(box, QStringLiteral("cd"));
    QCOMPARE(charsWithSize(34), QStringLiteral("NAD"));
    QCOMPARE(charsWithSize(12), QStringLiteral("abcd"));
}

void MainWindowTest::f9TogglesHeadingSizeOnSelection()
{
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    QTest::keyClicks(box, QStringLiteral("nadpis text"));
    Module1::state().Modified = false;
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
    Module1::state().HeadingMode = true;
    selectRange(box, 1, 3);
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
    QTest::addRow("pasting") << "pasting";
    QTest::addRow("clearing the text") << "clearing";
}

void MainWindowTest::changeOfTextMarksModified()
{
    QFETCH(QString, how);
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    box->setText(QStringLiteral("slovo"));
    Module1::state().Modified = false;
    m_form->label1()->setText(StatusText::novyDokument());
    QSignalSpy changes(box, &RichTextBox1::Change);
    if (how == QLatin1String("typing")) {
        QTest::keyClick(box, Qt::Key_X);
    } else if (how == QLatin1String("deleting")) {
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Backspace);
    } else if (how == QLatin1String("pasting")) {
        box->insertPlainText(QStringLiteral("vloženo"));
    } else {
        box->setText(QString());
    }
    QCOMPARE(changes.count(), 1);
    QVERIFY(Module1::state().Modified);
    QCOMPARE(m_form->label1()->text(), StatusText::upraveno());
}

void MainWindowTest::keyWithoutTextChangeLeavesDocumentUnmodified_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("movesCursor");
    QTest::addRow("arrow") << int(Qt::Key_Left) << true;
    QTest::addRow("shift") << int(Qt::Key_Shift) << false;
    QTest::addRow("F6 has no command") << int(Qt::Key_F6) << false;
    QTest::addRow("F9") << int(Qt::Key_F9) << false;
}

void MainWindowTest::keyWithoutTextChangeLeavesDocumentUnmodified()
{
    QFETCH(int, key);
    QFETCH(bool, movesCursor);
    makeWindow();
    RichTextBox1 *box = m_form->richTextBox1();
    box->setText(QStringLiteral("text"));
    box->moveCursor(QTextCursor::End);
    Module1::state().Modified = false;
    QSignalSpy changes(box, &RichTextBox1::Change);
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
    Module1::state().Modified = false;
    selectRange(box, 0, 6);
    QSignalSpy changes(box, &RichTextBox1::Change);
    QSignalSpy formats(box, &RichTextBox1::FormatChange);
    box->setSelColor(0, 192, 0); // the colour it already has
    QCOMPARE(formats.count(), 0);
    QVERIFY(!Module1::state().Modified);
    box->setSelColor(255, 0, 0);
    QCOMPARE(formats.count(), 1);
    QCOMPARE(changes.count(), 0);
    QVERIFY(Module1::state().Modified);
    QTextCursor c(box->document());
    c.setPosition(3);
    QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
}

void MainWindowTest::modifiersAreNotExamined()
{
    makeWindow();
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F9, Qt::ShiftModifier);
    QVERIFY(Module1::state().HeadingMode);
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F12, Qt::ControlModifier);
    QVERIFY(Module1::state().LightOn);
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"

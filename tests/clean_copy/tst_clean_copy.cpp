/*
 * Tests the clean copies by working the main window as a user would and reading the results back
 * by other means: the program's own RTF reader, LibreOffice and the poppler tools. Each test
 * builds its window with makeWindow, types or loads text, and asks for a copy through the menu,
 * the window's tools or CleanCopy directly. Dialogs are answered from person.script, which has to
 * be filled before the command runs, and person.asked then tells what was asked. The tests for
 * LibreOffice and the PDF skip themselves where the programs they look for are not found.
 */
#include "commands/clean_copy.h"
#include "libre_office_reading.h"
#include "main_window/form1.h"
#include "menu_window/form2.h"
#include "menu_window/tools_host.h"
#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "support/fresh_program.h"

#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <memory>

// The clean copies for others: what a reader of the RTF copy sees, what
// LibreOffice makes of it, what pdftotext reads of the PDF, and that the
// document itself stays as it was.
class CleanCopyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before and cleanup after each test function, and again for each row of a
    // data-driven one, so every row gets its own FreshProgram.
    void init();
    void cleanup();
    void copyGivesNivraFormatsAPublishersLook_data();
    void copyGivesNivraFormatsAPublishersLook();
    void rtfCopyFromMenuLeavesDocumentAlone();
    void cancelledDialogWritesNothing();
    void failedWriteIsReported();
    void libreOfficeReadsCopyBlackOnWhiteSerif();
    void pdfHasA4PagesWithMarginsNumbersAndText();

private:
    void makeWindow();
    // Usable only after makeWindow, as there is no window before it.
    RichTextBox1 *text() const { return m_form->richTextBox1(); }
    // The first letter's format as a reader of the written clean copy sees it.
    static QTextCharFormat readBack(const QTextDocument &clean, int position = 1);
    static QString run(const QString &program, const QStringList &arguments);

    // Declared before the window so that it is destroyed after it, the same order that cleanup
    // keeps.
    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

void CleanCopyTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
}

// Runs after a failed or skipped test too. A test that skips before makeWindow leaves m_form
// empty, and resetting an empty pointer does nothing.
void CleanCopyTest::cleanup()
{
    m_form.reset();
    m_program.reset();
}

// Waits until the window is really on the screen and gives the text area the focus, so that the
// keys the tests send arrive as they would from a user.
void CleanCopyTest::makeWindow()
{
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    text()->setFocus();
}

// Writes the document as RTF into memory and parses it again, so the tests see only the formats
// that survive the file. A cursor's charFormat is that of the character before it, hence position
// 1 for the first letter. If writing or reading fails, the empty format returned has no font
// family and the caller's comparison fails.
QTextCharFormat CleanCopyTest::readBack(const QTextDocument &clean, int position)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RtfWriter writer;
    if (!writer.write(&buffer, &clean))
        return QTextCharFormat();
    QTextDocument read;
    RtfReader reader;
    if (!reader.read(buffer.data(), &read))
        return QTextCharFormat();
    QTextCursor cursor(&read);
    cursor.setPosition(position);
    return cursor.charFormat();
}

// Returns standard output alone. A program that does not start gives an empty text, so the failure
// shows in the caller's checks of that text.
QString CleanCopyTest::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Qt Test finds the rows by the _data suffix. Each row holds the input and the look expected in
// the copy, not the look on the screen.
void CleanCopyTest::copyGivesNivraFormatsAPublishersLook_data()
{
    QTest::addColumn<QByteArray>("rtf"); // empty: typed in Nivra
    QTest::addColumn<bool>("heading");
    QTest::addColumn<QColor>("colour"); // invalid: the automatic colour
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("size");
    const QString serif = QStringLiteral("Times New Roman");
    // The sizes 12 and 34 match the defaults that Nacti_Nastaveni uses for Text and Nadpis.
    QTest::addRow("typed body text") << QByteArray() << false << QColor() << serif << false << 12.0;
    QTest::addRow("typed heading keeps its size")
        << QByteArray() << true << QColor() << serif << false << 34.0;
    // RTF gives font sizes in half points, so fs24 is the 12.0 expected here and fs28 in the next
    // row is 14.0. The colour cf1 is the first one after the empty automatic entry.
    QTest::addRow("a file's red stays")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red220\\green20\\blue20;}"
                      "\\f0\\fs24\\cf1 Rudy text}")
        << false << QColor(220, 20, 20) << QStringLiteral("Arial") << false << 12.0;
    QTest::addRow("a file's dark blue, shown lighter, is the file's again")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue128;}"
                      "\\f0\\fs28\\b\\cf1 Modry}")
        << false << QColor(0, 0, 128) << QStringLiteral("Arial") << true << 14.0;
    // Bold Courier New in the very green that the test passes to cleanDocument has to be taken for
    // Nivra's own look, even when it comes from a file: the row expects the automatic colour, the
    // serif and no bold.
    QTest::addRow("a Nivra file opened again")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red0\\green192\\blue0;}"
                      "\\f0\\fs24\\b\\cf1 Zelena}")
        << false << QColor() << serif << false << 12.0;
}

void CleanCopyTest::copyGivesNivraFormatsAPublishersLook()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, heading);
    QFETCH(QColor, colour);
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(double, size);
    makeWindow();
    // F9 goes before the typing so that the letters typed after it take the heading size.
    if (rtf.isEmpty()) {
        if (heading)
            QTest::keyClick(text(), Qt::Key_F9);
        QTest::keyClicks(text(), QStringLiteral("Slova"));
    } else {
        const QString path = m_program->path(QStringLiteral("in.rtf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rtf);
        file.close();
        QVERIFY(text()->LoadFile(path));
    }
    // Taken before the copy is made, to be compared with the same letter's format at the end.
    QTextCursor first(text()->document());
    first.setPosition(1);
    const QTextCharFormat before = first.charFormat();

    // The colour handed over equals the default text colour in set.ini: R 0, G 192, B 0.
    const auto clean = CleanCopy::cleanDocument(*text()->document(), QColor(0, 192, 0));
    QCOMPARE(clean->toPlainText(), text()->Text());
    const QTextCharFormat seen = readBack(*clean);
    QCOMPARE(FileColour::of(seen), colour);
    QCOMPARE(seen.fontFamilies().toStringList().value(0), family);
    // Compared as a yes or no, so any weight from DemiBold up counts as bold.
    QCOMPARE(seen.fontWeight() >= QFont::DemiBold, bold);
    QCOMPARE(seen.fontPointSize(), size);
    // The document in the text area is as it was.
    first = QTextCursor(text()->document());
    first.setPosition(1);
    QCOMPARE(first.charFormat(), before);
}

void CleanCopyTest::rtfCopyFromMenuLeavesDocumentAlone()
{
    makeWindow();
    QTest::keyClicks(text(), QStringLiteral("Kapitola prvni"));
    QVERIFY(Module1::state().Modified);
    // The answer must be waiting before the menu opens, because the save dialog comes up while
    // openModal is still running.
    m_program->person.script << QStringLiteral("file:$copy.rtf");
    bool closed = false;
    // openModal does not return until the menu is closed, so the click is queued beforehand and
    // runs inside the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto *menu = m_form->findChild<Form2 *>();
        QVERIFY(menu);
        QTest::mouseClick(menu->findChild<ClickLabel *>(QStringLiteral("CleanRtfEntry")), Qt::LeftButton);
        // The entry is expected to close the menu by itself. If it does not, the menu is closed
        // here so that the test fails at the check of closed instead of hanging in openModal.
        closed = !menu->isVisible();
        if (!closed)
            menu->close();
    });
    Form2::openModal(*m_form);
    QVERIFY(closed);
    QCOMPARE(m_program->person.asked.size(), 1);
    QCOMPARE(m_program->person.asked.first().kind, Dialogs::Kind::SaveFile);
    QCOMPARE(m_program->person.asked.first().startName, QStringLiteral("cistopis.rtf"));
    QVERIFY(QFile::exists(m_program->path(QStringLiteral("copy.rtf"))));
    // The copy is not the document: its name, path and changes stay.
    QVERIFY(Module1::state().DocPath.isEmpty());
    QVERIFY(Module1::state().Modified);
    // The status label spaces its letters out, so the spaces are taken away before comparing.
    QCOMPARE(m_form->label1()->text().remove(u' '), QStringLiteral("Čistopis:copy.rtf"));

    QFile file(m_program->path(QStringLiteral("copy.rtf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument read;
    RtfReader reader;
    QVERIFY(reader.read(file.readAll(), &read));
    QCOMPARE(read.toPlainText(), QStringLiteral("Kapitola prvni"));
}

void CleanCopyTest::cancelledDialogWritesNothing()
{
    makeWindow();
    QTest::keyClicks(text(), QStringLiteral("x"));
    const QString before = m_form->label1()->text();
    // A document with a name: the dialog offers a name beside it.
    Module1::state().DocPath = m_program->path(QStringLiteral("román.rtf"));
    m_program->person.script << QStringLiteral("cancel");
    m_form->tools()->Cistopis_PDF();
    QCOMPARE(m_program->person.asked.size(), 1);
    // A document with a name lends it to the copy: román.rtf gives román-cistopis.pdf, while the
    // unnamed document in the menu test is offered plain cistopis.rtf.
    QCOMPARE(QFileInfo(m_program->person.asked.first().startName).fileName(),
             QStringLiteral("román-cistopis.pdf"));
    // Looks for any PDF in the folder, so a file written under another name would be noticed too.
    QCOMPARE(QDir(m_program->dir.path()).entryList({QStringLiteral("*.pdf")}).size(), 0);
    QCOMPARE(m_form->label1()->text(), before);
}

void CleanCopyTest::failedWriteIsReported()
{
    makeWindow();
    QTest::keyClicks(text(), QStringLiteral("x"));
    // The first answer is for the save dialog and the second dismisses the error message, which is
    // why exactly two questions are expected, in that order.
    m_program->person.script << QStringLiteral("file:$bad") << QStringLiteral("ok");
    m_form->tools()->Cistopis_RTF();
    QCOMPARE(m_program->person.asked.size(), 2);
    QCOMPARE(m_program->person.asked.at(1).kind, Dialogs::Kind::Error);
    QVERIFY2(m_program->person.asked.at(1).text.startsWith(
                 QStringLiteral("Čistopis „x.rtf“ se nepodařilo uložit")),
             qPrintable(m_program->person.asked.at(1).text));
}

void CleanCopyTest::libreOfficeReadsCopyBlackOnWhiteSerif()
{
    if (libreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    makeWindow();
    QTest::keyClicks(text(), QStringLiteral("Zelene tucne pismo"));
    const QString path = m_program->path(QStringLiteral("clean.rtf"));
    m_program->person.script << QStringLiteral("file:$clean.rtf");
    m_form->tools()->Cistopis_RTF();
    QString error;
    const QString html = htmlWithLibreOffice(path, m_program->dir.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(html.contains(QStringLiteral("Zelene tucne pismo")));
    // 00c000 is the green 0, 192, 0 in hexadecimal, as 192 is c0.
    QVERIFY2(!html.contains(QStringLiteral("00c000"), Qt::CaseInsensitive), qPrintable(html));
    QVERIFY(!html.contains(QStringLiteral("<b>"), Qt::CaseInsensitive));
    QVERIFY(html.contains(QStringLiteral("Times New Roman")));
    QVERIFY(!html.contains(QStringLiteral("Courier")));
    // The same document saved as it is shows LibreOffice the green bold Courier.
    const QString own = m_program->path(QStringLiteral("own.rtf"));
    QVERIFY(text()->SaveFile(own));
    // This is the counter-check: the green does turn up in LibreOffice's HTML when the file holds
    // it, so its absence above says something about the copy.
    const QString ownHtml = htmlWithLibreOffice(own, m_program->dir.path(), &error);
    QVERIFY(ownHtml.contains(QStringLiteral("00c000"), Qt::CaseInsensitive));
}

void CleanCopyTest::pdfHasA4PagesWithMarginsNumbersAndText()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdftotext.isEmpty() || pdfinfo.isEmpty())
        QSKIP("poppler-utils is not installed");
    makeWindow();
    // About three pages of text.
    QString novel;
    // Paragraphs are numbered 0 to 119, so finding both ends and the closing word in the PDF shows
    // that neither the beginning nor the end was cut off.
    for (int i = 0; i < 120; ++i)
        novel += QStringLiteral("Odstavec %1 zluteho kone, ktery upel dabelske ody.\n").arg(i);
    text()->replaceText(novel + QStringLiteral("Konec."));
    m_program->person.script << QStringLiteral("file:$kniha.pdf");
    m_form->tools()->Cistopis_PDF();
    const QString path = m_program->path(QStringLiteral("kniha.pdf"));
    QVERIFY(QFile::exists(path));

    const QString info = run(pdfinfo, {path});
    // A4 is 210 by 297 mm, which is 595.28 by 841.89 points; the pattern takes 841 or 842, with or
    // without decimals.
    QVERIFY2(info.contains(QRegularExpression(
                 QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))),
             qPrintable(info));
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    // With a single page the page numbers below would hardly be tested.
    QVERIFY2(pages >= 2, qPrintable(info));

    const QString read = run(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(read.contains(QStringLiteral("Odstavec 0 zluteho kone")));
    QVERIFY(read.contains(QStringLiteral("Odstavec 119 zluteho kone")));
    QVERIFY(read.contains(QStringLiteral("Konec.")));
    // Each page ends with its number.
    const QStringList perPage = read.split(u'\f', Qt::SkipEmptyParts);
    // pdftotext ends each page with a form feed, so part 0 is page 1 and its last line must be
    // "1". The page count comes from pdfinfo, which makes the two tools check each other.
    for (int page = 0; page < pages; ++page) {
        const QStringList lines = perPage.at(page).trimmed().split(u'\n');
        QCOMPARE(lines.last().trimmed(), QString::number(page + 1));
    }
    // The serif is shown, and embedded, as Liberation Serif; no monospace face.
    const QString fonts = run(QStandardPaths::findExecutable(QStringLiteral("pdffonts")), {path});
    QVERIFY2(fonts.contains(QStringLiteral("LiberationSerif")), qPrintable(fonts));
    QVERIFY2(!fonts.contains(QStringLiteral("Mono")), qPrintable(fonts));
    // The text starts 2.5 cm (70.9 points) from the left edge and the top.
    const QString boxes =
        run(pdftotext, {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                        QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    // Starts above any coordinate on the page; if no word is found, both stay there and the range
    // checks below fail.
    double left = 1e9;
    double top = 1e9;
    // With -bbox each word carries its box in points, measured from the top left corner, so the
    // smallest xMin and yMin are where the text begins.
    const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\""));
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        left = std::min(left, m.captured(1).toDouble());
        top = std::min(top, m.captured(2).toDouble());
    }
    // 2.5 cm is 2.5 / 2.54 * 72 = 70.87 points; the ranges leave room for how far a glyph's box
    // lies from the margin.
    QVERIFY2(left > 69 && left < 74, qPrintable(QString::number(left)));
    QVERIFY2(top > 69 && top < 78, qPrintable(QString::number(top)));
}

// The test class is declared in this source file, so moc's output has to be included after it for
// its slots to be known.
QTEST_MAIN(CleanCopyTest)
#include "tst_clean_copy.moc"

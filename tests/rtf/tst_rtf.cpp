/*
 * Runs RTF through the reader, the writer and the rich text box and compares what comes out, with
 * Qt Test calling the slots and their _data tables. readRtf() turns bytes into a QTextDocument,
 * and the helpers at the top flatten that document into strings for its text, formats, kept RTF,
 * table shapes, style numbers or breaks. The round-trip tests then write the document, read it
 * again and expect the same strings. The tests share no members, and those that touch files work
 * in temporary folders of their own. Tests that depend on the fixture folder, LibreOffice or
 * localedef skip themselves where it is absent.
 */
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_list_levels.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/widgets/readable_colour.h"
#include "platform/widgets/rich_text_box1.h"
#include "support/document_text.h"
#include "support/failing_device.h"
#include "support/format_description.h"
#include "support/rtf_documents.h"
#include "support/rtf_fixtures.h"
#include "support/test_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <QtTest>

#include <cctype>
#include <clocale>
#include <memory>
#include <string>

namespace {

using RtfDocuments::newDocument;
using RtfDocuments::readRtf;
using RtfDocuments::writeRtf;
using TestFiles::readAll;
using TestFiles::writeAll;

// Paragraphs as lines, line breaks as '\n' within them, as rtf-tool prints them.
QString plainText(const QTextDocument *document)
{
    return DocumentText::text(document);
}

// Each table's rows and columns and the span of each of its cells, in the
// order the tables start.
QStringList tableShapes(const QTextDocument *document)
{
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // currentTable() gives the innermost table around the cursor, so a block in a nested table
        // is tested against that table and not against the outer one.
        QTextTable *table = QTextCursor(block).currentTable();
        // A table is listed once, at the block where its first cell begins. Later blocks of the
        // same table have another position and are passed over.
        if (!table || table->firstPosition() != block.position())
            continue;
        QString shape = QStringLiteral("%1x%2").arg(table->rows()).arg(table->columns());
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // cellAt() returns the same merged cell for each grid position it covers, so a
                // cell is described only at its own top left. A 2x2 table whose first column is
                // merged down gives "2x2 2x1 1x1 1x1": the position at row 1, column 0 yields a
                // cell whose row() is 0 and is skipped.
                if (cell.row() == row && cell.column() == column)
                    shape += QStringLiteral(" %1x%2").arg(cell.rowSpan()).arg(cell.columnSpan());
            }
        }
        out << shape;
    }
    return out;
}

// Every character with its effective format, merged into runs, paragraph by
// paragraph, for comparing two documents.
QStringList runs(const QTextDocument *document)
{
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        out << QStringLiteral("paragraph ") + FormatDescription::paragraph(block.blockFormat());
        // Starting anew in each paragraph keeps a run from being joined to the last run of the
        // paragraph before, even where both have the same format.
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The description also takes the document's default font, so compare documents that
            // were set up with the same one.
            const QString format =
                FormatDescription::character(fragment.charFormat(), document->defaultFont());
            // Qt may split text into several fragments for properties that the description leaves
            // out. Joining neighbours with equal descriptions makes two documents compare equal
            // when they differ only in where their fragments are cut.
            if (format == last && !out.isEmpty()) {
                out.last().append(fragment.text());
            } else {
                out << format + QStringLiteral(": ") + fragment.text();
                last = format;
            }
        }
    }
    return out;
}

// Where the document keeps the file's RTF: each paragraph with its list
// marker and table cell, each run with the RTF kept before and after it.
QStringList keptRtf(const QTextDocument *document)
{
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The marker stands in quotes, so a paragraph outside a list shows as paragraph "" and an
        // item numbered one as paragraph "1.".
        QString where = QStringLiteral("paragraph \"%1\"").arg(RtfListLevels::marker(block));
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            where += QStringLiteral(" in cell %1,%2").arg(cell.row()).arg(cell.column());
        }
        // RTF kept on the paragraph itself comes right after the marker. An empty list item with a
        // bookmark gives paragraph "1."{\*\bkmkstart m}, as there is no fragment to carry the
        // bookmark.
        out << where + QString::fromLatin1(RtfModel::get(block.charFormat(), RtfModel::KeptAfter));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // A fragment is written as before|text|after: a footnote ahead of the letter b gives
            // {\footnote n}|b|. Unlike runs(), this list does not join fragments, so it also shows
            // on which piece of text the RTF is kept.
            out << QString::fromLatin1(RtfModel::get(f, RtfModel::KeptBefore)) + QLatin1Char('|')
                       + it.fragment().text() + QLatin1Char('|')
                       + QString::fromLatin1(RtfModel::get(f, RtfModel::KeptAfter));
        }
    }
    return out;
}

// The file's style numbers: each paragraph's \s, each run's \cs.
QStringList styleNumbers(const QTextDocument *document)
{
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // A paragraph gives "s1" and its runs "cs10:bold". The tests expect the number 0 where a
        // paragraph or run refers to no style.
        out << QStringLiteral("s%1").arg(RtfModel::get(block.blockFormat(), RtfModel::ParagraphStyle));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out << QStringLiteral("cs%1:").arg(RtfModel::get(it.fragment().charFormat(), RtfModel::CharStyle))
                       + it.fragment().text();
    }
    return out;
}

// Each paragraph's text with the page and section it starts.
QStringList breaks(const QTextDocument *document)
{
    QStringList out;
    // starts() adds a suffix such as " new page" or " new section" with the section's RTF in
    // quotes. With both, the page comes first, as in "b new page new section".
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        out << block.text() + FormatDescription::starts(block.blockFormat());
    return out;
}

// The format of the first character of the first occurrence of needle.
bool formatOf(const QTextDocument *document, const QString &needle, QTextCharFormat *format)
{
    // QTextDocument::find() ignores case by default and returns the first hit. A needle therefore
    // has to occur first in the run that is meant, in either case: "B" would find an earlier "b".
    const QTextCursor found = document->find(needle);
    if (found.isNull())
        return false;
    // QTextCursor takes a non-const document even for reading. The cursor is only moved and asked
    // for a format here, so the document stays as it was.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    // charFormat() describes the character before the cursor. One step past the start of the match
    // therefore gives the format of the needle's first character; at the start itself it would
    // give that of the text in front.
    cursor.setPosition(found.selectionStart() + 1);
    *format = cursor.charFormat();
    return true;
}

// A check such as "bold", "!italic", "size=8", "color=#c00000", "color=auto",
// "bg=#ffff00", "font=Arial", "super", "words=\lang1029" against the needle's
// text, or "align=center", "tabs=720/0", "para words=\keepn" against its paragraph.
QString checkFormat(const QTextDocument *document, const QString &needle, const QString &check)
{
    // An empty result means that the check holds. Otherwise the string says what was found
    // instead, so that callers can use it directly as the failure message.
    QTextCharFormat format;
    if (!formatOf(document, needle, &format))
        return QStringLiteral("text not found: ") + needle;
    // Alignment is compared as one whole string and has no negated form. The needle was found
    // above, so the second search has a valid block.
    if (check.startsWith(QLatin1String("align="))) {
        const QTextBlock block = document->find(needle).block();
        const QString have = QStringLiteral("align=") + FormatDescription::alignment(block.blockFormat());
        return have == check ? QString() : QStringLiteral("have %1").arg(have);
    }
    // "para " is searched for anywhere in the check so that "!para words=" is caught as well,
    // while "tabs=" has to stand at the start.
    if (check.startsWith(QLatin1String("tabs=")) || check.contains(QLatin1String("para "))) {
        const QTextBlock block = document->find(needle).block();
        const QStringList words = FormatDescription::paragraph(block.blockFormat()).split(QLatin1Char('|'));
        const bool negate = check.startsWith(QLatin1Char('!'));
        // The sign and the "para " prefix are peeled off to get the entry as the description
        // spells it. "!para words=\keepn" sets negate and leaves "words=\keepn", which passes when
        // the paragraph has no such entry.
        QString want = negate ? check.mid(1) : check;
        want.remove(QLatin1String("para "));
        if (words.contains(want) != negate)
            return QString();
        return QStringLiteral("have \"%1\"").arg(words.join(QLatin1Char(' ')));
    }
    const QStringList words =
        FormatDescription::character(format, document->defaultFont()).split(QLatin1Char('|'));
    // The entry has to match whole: "size=2" does not match "size=24", and "words=\lang1029" does
    // not match an entry that lists a second word too. A negated check therefore excludes just the
    // exact entry it names.
    const bool negate = check.startsWith(QLatin1Char('!'));
    const QString want = negate ? check.mid(1) : check;
    if (words.contains(want) != negate)
        return QString();
    return QStringLiteral("have \"%1\"").arg(words.join(QLatin1Char(' ')));
}

// The colour most pixels of the text area show other than its ground: the
// colour of large text in it. Invalid when too few pixels show it to be text
// rather than the text cursor.
QColor shownTextColour(RichTextBox1 *box)
{
    // Pixels of Format_RGB32 have an alpha of 0xff, and so has QColor::rgb() for the ground, so
    // the 32-bit values can be compared whole. The format also makes the cast of a scan line to
    // QRgb below valid.
    const QImage image = box->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb ground = box->palette().color(QPalette::Base).rgb();
    QHash<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != ground)
                ++count[line[x]];
    }
    // The ground is not counted, so its value in the hash is 0 and the first colour met replaces
    // it. If nothing but ground was painted, the count stays 0 and the result is an invalid
    // colour.
    QRgb most = ground;
    // The insides of large letters share one exact value, while their smoothed edges spread over
    // many shades. The most frequent value is therefore the text colour and not a blend with the
    // ground.
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > count.value(most))
            most = it.key();
    return count.value(most) > 1000 ? QColor(most) : QColor();
}

// A file with big text in one colour.
QByteArray colouredRtf(const QColor &colour)
{
    // The empty entry before the first semicolon makes index 0 the automatic colour, so \cf1 is
    // the colour given. \fs144 is in half points, 72 pt, which gives shownTextColour() enough
    // solid pixels to count. The two paragraphs let a test select across a paragraph end.
    return QStringLiteral("{\\rtf1{\\colortbl;\\red%1\\green%2\\blue%3;}\\fs144\\b\\cf1 MWMW\\par MWMW}")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .toLatin1();
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot named like a test with _data
// at its end fills that test's table, and the test is then called once for each row. The class has
// no members, so a test cannot rely on one that ran before it.
class RtfTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsFixtureText_data();
    void readsFixtureText();
    void readsFixtureFormats_data();
    void readsFixtureFormats();
    void agreesWithLibreOfficeReading_data();
    void agreesWithLibreOfficeReading();
    void fixturesSurviveRoundTrip_data();
    void fixturesSurviveRoundTrip();

    void readsProducedFiles_data();
    void readsProducedFiles();
    void readsProducedFileFormats_data();
    void readsProducedFileFormats();
    void constructsSurviveRoundTrip_data();
    void constructsSurviveRoundTrip();
    void readsAlikeUnderAnEightBitLocale_data();
    void readsAlikeUnderAnEightBitLocale();
    void readsConstructs_data();
    void readsConstructs();
    void readsCharacterFormats_data();
    void readsCharacterFormats();
    void rejectsWhatIsNotRtf_data();
    void rejectsWhatIsNotRtf();
    void survivesHostileInput_data();
    void survivesHostileInput();

    void writesPortableRtf();
    void writesAutoColourAsColourZero();
    void writesPastedWebSizesAsShown();
    void roundTripKeepsTextAndFormats();
    void writesTheFilesListAndFontTablesBack();
    void listsFromElsewhereTakeNewNumbers();
    void roundTripKeepsWhatTheFileGave_data();
    void roundTripKeepsWhatTheFileGave();
    void longTablesKeepEveryRow_data();
    void longTablesKeepEveryRow();
    void mergedCellsKeepTheirParagraphsFormats_data();
    void mergedCellsKeepTheirParagraphsFormats();
    void roundTripKeepsPageAndSectionBreaks_data();
    void roundTripKeepsPageAndSectionBreaks();
    void writesABreakAsTheEndOfTheParagraphBeforeIt_data();
    void writesABreakAsTheEndOfTheParagraphBeforeIt();
    void writesPastedPageBreaks_data();
    void writesPastedPageBreaks();
    void roundTripKeepsStyleReferences_data();
    void roundTripKeepsStyleReferences();
    void keptRtfAtAParagraphsStartGoesWithItsText_data();
    void keptRtfAtAParagraphsStartGoesWithItsText();
    void roundTripKeepsFormatWords_data();
    void roundTripKeepsFormatWords();
    void typingAfterKeptWordsContinuesThem();
    void writerReportsDeviceFailure();

    void loadFileReplacesDocumentAndRaisesChangeOnce();
    void loadFailureKeepsDocumentUndoAndSelection_data();
    void loadFailureKeepsDocumentUndoAndSelection();
    void saveFileThenLoadFileGivesSameDocument();
    void measuresContrastAsWcag_data();
    void measuresContrastAsWcag();
    void showsFileColoursReadableAndSavesThemUnchanged_data();
    void showsFileColoursReadableAndSavesThemUnchanged();
    void showsUserColoursAsChosen();
    void saveFailsWhereNoFileCanBeMade();
    void saveFailureKeepsOldFile();
    void saveWritesThroughSymbolicLink();
    void saveKeepsPermissions();
    void libreOfficeReadsNivraOutput();
};

// ---------------------------------------------------------------- fixtures

void RtfTest::readsFixtureText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    // The row is named file:line, which is enough to run a single case from the command line. The
    // line counts from 0 and is an index into DocumentText::paragraphs().
    auto row = [](const char *file, int line, const QString &text) {
        QTest::addRow("%s:%d", file, line) << QString::fromLatin1(file) << line << text;
    };
    row("abiword305-from-html-czech-formatting", 0, QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy"));
    row("abiword305-from-html-czech-formatting", 9, QStringLiteral("Odkaz: příklad odkazu."));
    row("lo74-from-odt-czech-formatting", 1,
        QStringLiteral(
            "Toto je první odstavec obyčejného textu. Obsahuje znaky ě š č ř ž ý á í é ů ú ň ť ď a "
            "velká písmena Ě Š Č Ř Ž Ý Á Í É Ů Ú Ň Ť Ď."));
    row("lo74-from-txt-plain-czech", 3,
        QStringLiteral("Nový odstavec po prázdném řádku. Závorky {} a \\ lomítko."));
    row("lo-rtfimport-bin-skipping", 0, QStringLiteral("text"));
    row("lo-rtfimport-fdo45543", 0, QStringLiteral("この文書は"));
    row("lo-rtfimport-fdo64671", 0, QStringLiteral("Ž"));
    row("lo-rtfimport-fdo85889-mac", 0, QStringLiteral("ÒÚÛ"));
    row("lo-rtfimport-fdo85889-pc", 0, QStringLiteral("±≥≤"));
    row("pandoc-footnote", 0,
        QStringLiteral(
            "Mead's landmark study has been amply annotated.1 It was her work in America during the "
            "Second World War, however, that forms the basis for the paper. As others have noted,2 this "
            "period was a turning point for Margaret Mead."));
    // A table row is one entry in the list of paragraphs, with its cells joined by tabs.
    row("pandoc-table_simple", 1, QStringLiteral("A \tB \tC \tD "));
    row("pandoc-table_simple", 2, QStringLiteral("E \tF \tG \tH "));
    row("pandoc-unicode", 0, QStringLiteral("“hi”‘hi’\uF0B7αä"));
    row("pandoc217-from-md-czech", 9, QStringLiteral("Sloupec A\tSloupec B"));
    row("pandoc-list_legacy", 0, QStringLiteral("1.\tA"));
    row("rtfjs-pile-of-poo", 0, QStringLiteral("Iñtërnâtiônàlizætiøn☃💩"));
    row("rtfjs-colors", 5, QStringLiteral("Colored & Highlighted Line"));
    row("rtfjs-simple1", 0, QStringLiteral("This is a simple one paragraph document."));
    row("rtfjs-simplepict", 1, QStringLiteral("First a PNG:  (which is really a WMF image)"));
    // The expected paragraph is the label F700 followed by the sixteen characters U+F700 to
    // U+F70F. RTF writes code units above 32767 as negative numbers, so 0xF700, which is 63232,
    // appears as 63232 - 65536 = -2304.
    QString privateUse = QStringLiteral("F700");
    for (char16_t c = 0xF700; c < 0xF710; ++c)
        privateUse.append(QChar(c));
    row("rtfparserkit-testNegativeUnicode", 1, privateUse);
    row("rtfpipe-List", 1, QStringLiteral("•\tBullet"));
    row("striprtf-ansicpg1250", 0,
        QStringLiteral("Proszę o zapoznanie się z poniższą klauzulą informacyjną."));
    row("striprtf-hyperlink", 0, QStringLiteral("google.com"));
    row("striprtf-line_break_textedit_mac", 2, QStringLiteral("C"));
    row("striprtf-unicode", 0, QStringLiteral("柔道"));
    row("tika-testRTFWordPadCzechCharacters", 0, QStringLiteral("Článek týdne"));
    row("tika-testRTFWordPadCzechCharacters", 1, QStringLiteral("Část svitku s textem Knihy Izajáš"));
    row("tika-testRTF_parInsideHyperlink", 0, QStringLiteral("Before line1"));
    row("tika-testRTFTIKA_2500", 0, QStringLiteral("\nLevel1: "));
}

void RtfTest::readsFixtureText()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, text);
    // The fixtures are optional. Without them the row counts as skipped and not as failed.
    if (!RtfFixtures::present())
        QSKIP("the folder of RTF fixtures is absent");
    QTextDocument document;
    QString error;
    QVERIFY2(RtfFixtures::load(file, &document, &error), qPrintable(error));
    const QStringList paragraphs = DocumentText::paragraphs(&document);
    // The length is tested first because QStringList::at() must not be given an index past the
    // end. The message shows the whole text, which tells a paragraph too few from a wrong one.
    QVERIFY2(line < paragraphs.size(), qPrintable(plainText(&document)));
    QCOMPARE(paragraphs.at(line), text);
}

void RtfTest::readsFixtureFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("check");
    // The needle and the check go into the row's name, as one file has many rows. checkFormat()
    // looks at the first character of the needle's first occurrence, so a row says nothing about
    // the rest of the needle.
    auto row = [](const char *file, const QString &needle, const char *check) {
        QTest::addRow("%s: %s %s", file, qPrintable(needle), check)
            << QString::fromLatin1(file) << needle << QString::fromLatin1(check);
    };
    const char *lo = "lo74-from-odt-czech-formatting";
    row(lo, QStringLiteral("Příliš"), "size=24");
    row(lo, QStringLiteral("Příliš"), "bold");
    row(lo, QStringLiteral("Toto je"), "!bold");
    row(lo, QStringLiteral("Toto je"), "color=auto");
    row(lo, QStringLiteral("Toto je"), "font=Liberation Serif");
    row(lo, QStringLiteral("tučné písmo"), "bold");
    row(lo, QStringLiteral("kurzíva"), "italic");
    row(lo, QStringLiteral("podtržení"), "underline");
    row(lo, QStringLiteral("přeškrtnutí"), "strike");
    row(lo, QStringLiteral("červená"), "color=#c00000");
    row(lo, QStringLiteral("zelená"), "color=#008000");
    row(lo, QStringLiteral("žluté zvýraznění"), "bg=#ffff00");
    row(lo, QStringLiteral("malé 8 pt"), "size=8");
    row(lo, QStringLiteral("velké 20 pt"), "size=20");
    const char *abi = "abiword305-from-html-czech-formatting";
    row(abi, QStringLiteral("tučná kurzíva"), "bold");
    row(abi, QStringLiteral("tučná kurzíva"), "italic");
    row(abi, QStringLiteral("modrá"), "color=#0000ff");
    row(abi, QStringLiteral("Typografie"), "size=14");
    row("rtfjs-colors", QStringLiteral("Normal Line 1"), "color=auto");
    row("rtfjs-colors", QStringLiteral("Colored Line"), "color=#00ff00");
    row("rtfjs-colors", QStringLiteral("Highlighted Line"), "bg=#ff0000");
    row("rtfjs-colors", QStringLiteral("Colored & Highlighted"), "color=#ffffff");
    row("rtfjs-colors", QStringLiteral("Colored & Highlighted"), "bg=#0000ff");
    row("rtfjs-colors", QStringLiteral("Normal Line 2"), "size=8.5");
    row("rtfjs-simple1", QStringLiteral("is a"), "size=22");
    row("rtfjs-simple1", QStringLiteral("paragraph"), "italic");
    row("rtfjs-simple1", QStringLiteral("paragraph"), "underline");
    row("rtfjs-simple1", QStringLiteral("document"), "!underline");
    row("rtfjs-simple1", QStringLiteral("document"), "font=Calibri");
    row("striprtf-Example_text", QStringLiteral("Another font"), "font=Cambria");
    row("striprtf-Example_text", QStringLiteral("A graphic"), "align=center");
    row("tika-testRTFBoldItalic", QStringLiteral("italic bold"), "italic");
    row("tika-testRTFBoldItalic", QStringLiteral("italic bold"), "bold");
    row("pandoc217-from-md-czech", QStringLiteral("kód"), "font=Courier");
    row("rtfpipe-rtf2xml-os_x_text_edit_faces_mixed", QStringLiteral("color no"), "color=#ffffff");
}

void RtfTest::readsFixtureFormats()
{
    QFETCH(QString, file);
    QFETCH(QString, needle);
    QFETCH(QString, check);
    if (!RtfFixtures::present())
        QSKIP("the folder of RTF fixtures is absent");
    QTextDocument document;
    QString error;
    QVERIFY2(RtfFixtures::load(file, &document, &error), qPrintable(error));
    const QString problem = checkFormat(&document, needle, check);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// LibreOffice's reading of every file, kept beside them, as a second opinion.
// Where Nivra reads a file otherwise today, the lines up to the first that
// differs must still agree, and the rest is an expected failure with its cause:
// a fix shows as XPASS, and the row is then made to agree in full.
void RtfTest::agreesWithLibreOfficeReading_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("agreeing");         // the lines from the start that agree today, where not all do
    QTest::addColumn<QString>("disagreement"); // why the rest do not
    // The table follows the text files and not the RTF files, so a fixture is compared once its
    // text from LibreOffice is put into lo-text.
    const QStringList files = QDir(RtfFixtures::folder() + QStringLiteral("/lo-text"))
                                  .entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    // The key is the file's name without its ending. The number says how many lines from the start
    // must still agree, and the text is the reason printed with the expected failure.
    const QHash<QString, QPair<int, QString>> disagreements = {
        {QStringLiteral("abiword305-from-html-czech-formatting"),
         {12, QStringLiteral(
                  "AbiWord's list items ({\\listtext\\pard…\\bullet\\tab} then \\ls1\\ilvl0 inside a group) "
                  "are read without their list: no marker")}},
        {QStringLiteral("lo-rtfimport-fdo82076"),
         {1,
          QStringLiteral(
              "a row without \\intbl (\\trowd … A1\\cell B1\\cell\\row) is read as text, not as a table")}},
        {QStringLiteral("pandoc-list_legacy"),
         {0, QStringLiteral("LibreOffice reads the \\pn paragraphs (\\ls3 with no list table) as no list; "
                            "Nivra makes them a list")}},
        {QStringLiteral("pandoc-list_simple"),
         {0, QStringLiteral(
                 "Mac TextEdit's {\\listtext\\t\\uc0\\u8226 \\t} items are read without their bullets")}},
        {QStringLiteral("pandoc-table_simple"),
         {2, QStringLiteral("four cells on a row with one \\cellx: Nivra reads four cells, LibreOffice only "
                            "the first (B, C, D are gone)")}},
        {QStringLiteral("pandoc217-from-md-czech"),
         {10, QStringLiteral("the empty last paragraph of a cell (text\\par\\cell) is dropped")}},
        {QStringLiteral("pyth-sample"),
         {11,
          QStringLiteral("\\ls0 with a {\\listtext} group written without \\* becomes literal bullet text")}},
        {QStringLiteral("rtfpipe-RtfParserTest_7"),
         {0, QStringLiteral(
                 "Word's double-byte runs {\\loch\\af…\\hich\\af…\\dbch\\f23 \\'82\\'b1…} are decoded "
                 "with the associated font's code page, not \\f23's Shift-JIS")}},
        {QStringLiteral("rtfpipe-merged_cells"),
         {0,
          QStringLiteral("an empty paragraph is added before the table that starts the document, and cells "
                         "merged down (\\clvmgf/\\clvmrg) are partly read as merged across")}},
    };
    for (const QString &file : files) {
        const QString name = file.chopped(4);
        // chopped(4) above removes ".txt", and a name that the hash does not hold gets -1, which
        // asks for full agreement. That differs from 0, which also marks a known disagreement but
        // one that begins on the first line.
        const auto known = disagreements.value(name, {-1, QString()});
        QTest::newRow(qPrintable(name)) << name << known.first << known.second;
    }
    // With no files a single row without a name is added, so that the test still has values to
    // fetch and can skip itself.
    if (files.isEmpty())
        QTest::newRow("no fixtures") << QString() << -1 << QString();
}

void RtfTest::agreesWithLibreOfficeReading()
{
    QFETCH(QString, file);
    QFETCH(int, agreeing);
    QFETCH(QString, disagreement);
    if (file.isEmpty())
        QSKIP("the folder of RTF fixtures is absent");
    const QString loText =
        RtfFixtures::folder() + QStringLiteral("/lo-text/") + file + QStringLiteral(".txt");
    QTextDocument document;
    QString error;
    // A refused file passes only if its bytes are blank once trimmed. A file with content that
    // fails to load therefore still fails the test.
    if (!RtfFixtures::load(file, &document, &error)) {
        // Only a file that is no RTF is refused, and LibreOffice reads no text from it.
        QCOMPARE(readAll(RtfFixtures::folder() + QLatin1Char('/') + file + QStringLiteral(".rtf")).trimmed(),
                 QByteArray());
        return;
    }
    // Compared line by line without trailing blanks and without empty lines
    // at the end: every paragraph a line, also each one of a table cell.
    auto normalise = [](QString text) {
        // A text export may start with a byte order mark and end its lines with a carriage return
        // and a line feed. Both are removed, or the first line and each line end would differ from
        // Nivra's text.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        text.remove(QLatin1Char('\r'));
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines) {
            // isSpace() also covers tabs, so the tab before an empty last cell goes as well: "A\t"
            // becomes "A".
            while (!line.isEmpty() && line.back().isSpace())
                line.chop(1);
        }
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    };
    // The document is walked block by block and not through DocumentText::paragraphs(), which puts
    // a table row on one line. LibreOffice's text has one line for each paragraph of a cell.
    QStringList ourLines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        ourLines << DocumentText::blockText(block);
    // Joining and splitting again turns a line break inside a paragraph into a line end of its
    // own, as it is in the text file.
    const QStringList ours = normalise(ourLines.join(QLatin1Char('\n')));
    // LibreOffice writes a list item as four spaces a level, its label (a
    // bullet, or a number or letters and a dot or parenthesis) and a space,
    // where Nivra shows the label and a tab; and it puts a six-per-em space
    // before each space of a run of spaces.
    static const QRegularExpression listItem(
        QStringLiteral("^(?:    )+([\\x{2022}\\x{25E6}\\x{25AA}\\x{25A0}\\x{2013}\\x{00B7}\\x{F0B7}-]|"
                       "[0-9A-Za-z]{1,8}[.)]) "));
    QStringList theirs = normalise(QString::fromUtf8(readAll(loText)));
    for (QString &line : theirs) {
        // The narrow spaces have to go before the list pattern is tried, as it matches ordinary
        // spaces. After that "    1. Text" and the deeper "        1. Text" both become
        // "1.\tText", which is how Nivra shows an item at any level.
        line.remove(QChar(0x2006));
        line.replace(listItem, QStringLiteral("\\1\t"));
    }
    // The lines known to agree are compared first, as an ordinary check. QEXPECT_FAIL applies to
    // the next comparison, so it has to come after this one and directly before the full one. With
    // 0 both lists are empty here and the check passes.
    if (agreeing >= 0) {
        QCOMPARE(ours.mid(0, agreeing), theirs.mid(0, agreeing));
        QEXPECT_FAIL("", qPrintable(disagreement), Abort);
    }
    QCOMPARE(ours, theirs);
}

void RtfTest::fixturesSurviveRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    const QStringList files =
        QDir(RtfFixtures::folder()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    // These rows are made from the RTF files themselves, so a fixture without a LibreOffice text
    // is still covered here.
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << RtfFixtures::folder() + QLatin1Char('/') + file;
    if (files.isEmpty())
        QTest::newRow("no fixtures") << QString();
}

// What Nivra writes of a real file reads back to the same text and formats.
void RtfTest::fixturesSurviveRoundTrip()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        QSKIP("the folder of RTF fixtures is absent");
    QTextDocument first;
    // The default font is set before loading, as runs() describes formats against it. It has to be
    // the one used for the second document as well.
    first.setDefaultFont(RichTextBox1::designFont());
    QString error;
    if (!RtfFile::load(path, &first, &error)) {
        // A refused file has nothing to write back, so the round trip ends here. Requiring it to
        // be blank keeps a real file that suddenly fails to load from passing unnoticed.
        QVERIFY(readAll(path).trimmed().isEmpty()); // only the empty file is no RTF
        return;
    }
    const QByteArray written = writeRtf(&first);
    QVERIFY(!written.isEmpty());
    const auto second = readRtf(written);
    QVERIFY(second);
    // Text, paragraph formats and character formats are compared in one go. The kept RTF and the
    // table shapes are not compared here; roundTripKeepsWhatTheFileGave() does that on small
    // inputs.
    QCOMPARE(runs(second.get()), runs(&first));
}

// ---------------------------------------------------------------- reader

// ---------------------------------------------------------------- small files of real producers

// A file of tests/rtf/data, named without its ".rtf", as Nivra shows it.
std::unique_ptr<QTextDocument> readProducedFile(const QString &name)
{
    // The result is null when the file does not load, so callers test it before use. The reason
    // given by the loader is not passed on.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(RichTextBox1::designFont());
    QString error;
    // NIVRA_RTF_DATA_DIR has to be defined as a quoted string, because it is joined to "/" by the
    // compiler as two neighbouring literals.
    if (!RtfFile::load(QStringLiteral(NIVRA_RTF_DATA_DIR "/") + name + QStringLiteral(".rtf"), document.get(),
                       &error))
        return nullptr;
    return document;
}

void RtfTest::readsProducedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    auto row = [](const char *file, int line, const QString &text) {
        QTest::addRow("%s:%d", file, line) << QString::fromLatin1(file) << line << text;
    };
    row("lo74-textbox", 0, QStringLiteral("Jan Novák"));
    row("lo74-textbox", 1, QStringLiteral("Praha 1"));
    row("lo74-textbox", 2, QStringLiteral("Vážený pane,"));
    row("lo74-textbox", 3, QStringLiteral("děkujeme za dopis."));
    row("lo74-notes", 0, QStringLiteral("První věta1 a druhái a třetí2."));
    row("lo74-cjk", 0, QStringLiteral("Latin 中文 end"));
}

void RtfTest::readsProducedFiles()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, text);
    const auto document = readProducedFile(file);
    QVERIFY(document);
    const QStringList paragraphs = DocumentText::paragraphs(document.get());
    QVERIFY2(line < paragraphs.size(), qPrintable(plainText(document.get())));
    QCOMPARE(paragraphs.at(line), text);
}

void RtfTest::readsProducedFileFormats_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("check");
    auto row = [](const char *file, const QString &needle, const char *check) {
        QTest::addRow("%s: %s %s", file, qPrintable(needle), check)
            << QString::fromLatin1(file) << needle << QString::fromLatin1(check);
    };
    row("lo74-cjk", QStringLiteral("中文"), "size=72");
    row("lo74-cjk", QStringLiteral("中文"), "bold");
    row("lo74-cjk", QStringLiteral("Latin"), "!bold");
    row("lo74-cjk", QStringLiteral("Latin"), "size=12");
    // The first "1" in this file is the note mark in the first sentence, so the needle finds the
    // mark and not a digit of the text.
    row("lo74-notes", QStringLiteral("1"), "super");
}

void RtfTest::readsProducedFileFormats()
{
    QFETCH(QString, file);
    QFETCH(QString, needle);
    QFETCH(QString, check);
    const auto document = readProducedFile(file);
    QVERIFY(document);
    const QString problem = checkFormat(document.get(), needle, check);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void RtfTest::constructsSurviveRoundTrip_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // The input ends with groups still open, and no note follows either mark. The marks are
    // numbered all the same, 1 and 2, and keep those numbers once the writer has closed the
    // groups.
    QTest::newRow("two marks without notes") << QByteArray("{\\rtf\\chftn{{\\chftn{") << QStringLiteral("12");
    // Footnotes and endnotes are counted apart. The first mark is footnote 1. The second becomes
    // an endnote through \ftnalt; endnotes start at 3 and use small roman numerals by default, so
    // it reads iii and the text is a1biiic.
    QTest::newRow("an endnote of several letters")
        << QByteArray("{\\rtf1\\aftnstart3 a{\\chftn}{\\footnote x}b{\\chftn}{\\footnote \\ftnalt y}c}")
        << QStringLiteral("a1biiic");
    // The numbering words behind the notes come too late to change them: the marks stay 5 and 6,
    // and the later start of 9 is not applied to them.
    QTest::newRow("numbering set after the first mark") << QByteArray(
        "{\\rtf1\\ftnstart5 a{\\chftn}{\\footnote x}b{\\chftn}{\\footnote y}\\ftnnalc\\ftnstart9}")
                                                        << QStringLiteral("a5b6");
    QTest::newRow("endnote left open")
        << QByteArray("{\\rtf1 a{\\chftn}{\\footnote\\ftnalt x") << QStringLiteral("a1");
    // \cell stands among the words of the field, outside its instruction and its result. It still
    // acts as a cell end, which without a table is the tab before y.
    QTest::newRow("a word the reader acts on among a field's own words")
        << QByteArray("{\\rtf1 {\\field\\cell{\\*\\fldinst x}{\\fldrslt y}}}") << QStringLiteral("\ty");
    // An object shows one result. The second result group is passed over, so the text is a, b and
    // d.
    QTest::newRow("object with two results")
        << QByteArray("{\\rtf1 a{\\object{\\*\\objdata 01}{\\result b}{\\result c}}d}")
        << QStringLiteral("abd");
    // The cell merged down shows the mark read in the row below before the
    // one read beside it, and numbers it first.
    QTest::newRow("notes in a cell merged down and the cell beside it") << QByteArray(
        "{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl a\\cell b{\\chftn}{\\footnote "
        "x}\\cell\\row"
        "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl c{\\chftn}{\\footnote y}\\cell d\\cell\\row"
        "\\pard\\par}") << QStringLiteral("\na\nc1\tb2\n\td\n");
    // In reading order b's endnote comes before c's, but the merged cell holds a and c and stands
    // first in the document. Its mark is therefore i and b's is ii, one letter longer than when it
    // was read. The footnote has a count of its own and stays 1, which gives "ci" and "bii1".
    QTest::newRow("endnotes of other lengths in a cell merged down, a footnote between") << QByteArray(
        "{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl a\\cell "
        "b{\\chftn}{\\footnote\\ftnalt x}{\\chftn}{\\footnote z}\\cell\\row"
        "\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl c{\\super\\chftn}{\\footnote\\ftnalt y}"
        "\\cell d\\cell\\row\\pard\\par}") << QStringLiteral("\na\nci\tbii1\n\td\n");
}

void RtfTest::constructsSurviveRoundTrip()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const auto first = readRtf(rtf);
    QVERIFY(first);
    QCOMPARE(plainText(first.get()), text);
    // The text after the second reading is compared with the literal from the table and not with
    // the first document, so an error that both readings share is still caught.
    const auto second = readRtf(writeRtf(first.get()));
    QVERIFY(second);
    QCOMPARE(plainText(second.get()), text);
}

// Nivra's Czech formats may give the C library a locale whose letters include
// bytes above 0x7F; RTF's letters stay a to z.
void RtfTest::readsAlikeUnderAnEightBitLocale_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Byte 0xE1 directly follows \ftnalt. If it counted as a letter it would join the control
    // word, the note would no longer be an endnote and its mark would be 1. The expected i shows
    // that the word ended before the byte.
    QTest::newRow("an endnote whose text starts with a letter of the locale")
        << QByteArray("{\\rtf1 a{\\chftn}{\\footnote\\ftnalt\xe1 x}b}") << QStringLiteral("aib");
}

void RtfTest::readsAlikeUnderAnEightBitLocale()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTemporaryDir locales;
    // The locale is compiled into a temporary folder, so the test does not depend on which locales
    // the system has installed.
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("cs_CZ"), QStringLiteral("-f"),
                     QStringLiteral("ISO-8859-2"), locales.filePath(QStringLiteral("cs_CZ.ISO-8859-2"))});
    // If localedef cannot be started, waitForFinished() returns false, and that too leads to the
    // skip below.
    if (!localedef.waitForFinished(60000) || localedef.exitStatus() != QProcess::NormalExit
        || localedef.exitCode() != 0)
        QSKIP("localedef cannot make the Czech ISO 8859-2 locale here");
    // qgetenv() gives a null array for an unset variable, which the guard below uses to unset it
    // again and not leave it set but empty.
    const QByteArray oldPath = qgetenv("LOCPATH");
    // setlocale() returns a pointer to storage that a later call may overwrite, so the name is
    // copied into a string before the locale is changed.
    const std::string oldLocale = std::setlocale(LC_CTYPE, nullptr);
    // QSKIP, QVERIFY and QCOMPARE return from the function when they trigger, so the restoring is
    // tied to the scope. Without it the tests that run later in the same process would inherit the
    // Czech locale and the changed LOCPATH.
    const auto restore = qScopeGuard([&] {
        std::setlocale(LC_CTYPE, oldLocale.c_str());
        if (oldPath.isNull())
            qunsetenv("LOCPATH");
        else
            qputenv("LOCPATH", oldPath);
    });
    // The C library looks in LOCPATH for locales it is asked to load, so the variable has to be
    // set before setlocale() is called.
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    if (!std::setlocale(LC_CTYPE, "cs_CZ.ISO-8859-2"))
        QSKIP("the Czech ISO 8859-2 locale does not load");
    QVERIFY(std::isalpha(0xE1)); // what makes the locale a test at all
    const auto document = readRtf(rtf);
    QVERIFY(document);
    QCOMPARE(plainText(document.get()), text);
}

void RtfTest::readsConstructs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    auto row = [](const char *name, const QByteArray &rtf, const QString &text) {
        QTest::newRow(name) << rtf << text;
    };
    // The last \par closes the paragraph with b and opens no third one. Without that rule each
    // save and load would add an empty paragraph at the end.
    row("paragraphs, the final mark ends the last one", "{\\rtf1 a\\par b\\par}", QStringLiteral("a\nb"));
    row("empty paragraphs are kept", "{\\rtf1 a\\par\\par b}", QStringLiteral("a\n\nb"));
    // Blanks and line ends before the opening brace are accepted. Other text in front of it makes
    // the input no RTF, as rejectsWhatIsNotRtf() checks.
    row("whitespace before the document", " \r\n\t{\\rtf1 x}", QStringLiteral("x"));
    // The document's own group and the 399 braces make 400 open groups before the letter a. In the
    // groups beyond that the text b still shows, while the unknown destination and the font table
    // are skipped and take no text after them along.
    row("a destination nested too deep is skipped alone",
        "{\\rtf1 " + QByteArray(399, '{') + "a{{\\*\\foo hidden}{\\fonttbl{\\f1 F;}}b}c"
            + QByteArray(399, '}') + "d}",
        QStringLiteral("abcd"));
    row("line, tab and escaped characters", "{\\rtf1 a\\line b\\tab c \\{\\}\\\\}",
        QStringLiteral("a\nb\tc {}\\"));
    row("special characters",
        "{\\rtf1 \\~\\_\\-\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote}",
        QStringLiteral("\u00A0\u2011\u00AD\u2014\u2013\u2022\u2018\u2019\u201C\u201D"));
    // Bare carriage returns and line feeds merely wrap the file's lines. With a backslash in
    // front, as in the next row, a line end is the same as \par.
    row("line ends in the file are no text", "{\\rtf1 a\r\nb\rc\nd}", QStringLiteral("abcd"));
    row("backslash before a line end is a paragraph", "{\\rtf1 a\\\nb}", QStringLiteral("a\nb"));
    row("section and page breaks end paragraphs", "{\\rtf1 a\\sect b\\page c}", QStringLiteral("a\nb\nc"));
    // A table stands between two paragraphs of its own, the one before it
    // empty here.
    row("table cells and rows",
        "{\\rtf1 \\trowd\\cellx100 \\pard\\intbl a\\cell b\\cell\\row c\\cell d\\cell\\row}",
        QStringLiteral("\na\tb\nc\td\n"));
    // \par right before \cell marks the end of the same paragraph, so no empty second paragraph
    // appears in the cell.
    row("cell text ended with par",
        "{\\rtf1 \\trowd\\cellx100\\cellx200 \\pard\\intbl a\\par\\cell b\\par\\cell\\row}",
        QStringLiteral("\na\tb\n"));
    // Without \intbl no table is made: \cell becomes a tab and \row ends the paragraph.
    row("cells without \\intbl as tab-separated text", "{\\rtf1 a\\cell b\\cell\\row c\\cell d}",
        QStringLiteral("a\tb\nc\td"));
    row("unicode with fallback", "{\\rtf1\\uc1 \\u345\\'f8\\u269?x}", QStringLiteral("řčx"));
    // The parameter is a signed 16-bit number: -4064 + 65536 = 61472, which is 0xF020.
    row("negative unicode", "{\\rtf1\\uc1 \\u-4064?}", QStringLiteral("\uF020"));
    row("fallback of two", "{\\rtf1\\uc2 \\u345 ab\\u269\\'e8\\'e8c}", QStringLiteral("řčc"));
    row("no fallback", "{\\rtf1\\uc0 \\u345 x}", QStringLiteral("řx"));
    row("fallback count scoped to groups", "{\\rtf1\\uc1 {\\uc3 a}\\u345?b}", QStringLiteral("ařb"));
    // Three characters are still to be dropped when the brace opens. The group cancels that, so x
    // and y both show.
    row("fallback ends at a group", "{\\rtf1\\uc3 \\u345{x}y}", QStringLiteral("řxy"));
    // \'7d is the code of a closing brace, but as an escape it is one character of fallback. Taken
    // for a real brace it would close the document's group too early.
    row("fallback brace byte skipped as a character", "{\\rtf1\\uc1 \\u381\\'7d}", QStringLiteral("Ž"));
    row("surrogate pair", "{\\rtf1\\uc1 \\u-10179?\\u-9047?}", QStringLiteral("💩"));
    row("lone surrogate replaced", "{\\rtf1\\uc1 \\u-10179?x}", QStringLiteral("\uFFFDx"));
    // The length of 16 is given because the array would otherwise end at the NUL byte. It counts
    // that byte and the closing brace.
    row("u0 and NUL bytes dropped", QByteArray("{\\rtf1 a\\u0?b\0c}", 16), QStringLiteral("abc"));
    row("upr shows the unicode form", "{\\rtf1 {\\upr{plain}{\\*\\ud{\\u269?ist\\'e9}}}}",
        QStringLiteral("čisté"));
    row("object shows its result",
        "{\\rtf1 a{\\object\\objemb{\\*\\objclass Paint}{\\objdata 0102}{\\result b}}c}",
        QStringLiteral("abc"));
    // \result counts where it opens a group directly inside the object. The first group has
    // another group in front of the word, so its y is hidden along with x and z.
    row("object shows only its result group",
        "{\\rtf1 a{\\object{{x}\\result y}{\\objdata 00}z{\\result b}}c}", QStringLiteral("abc"));
    row("field shows its result",
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} and {\\field{\\fldinst X}"
        "{\\*\\fldrslt more}}}",
        QStringLiteral("link and more"));
    row("list text kept", "{\\rtf1 {\\listtext 1.\\tab}a\\par{\\pntext\\'b7\\tab}b}",
        QStringLiteral("1.\ta\n·\tb"));
    row("hidden destinations skipped",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 Normal;}}"
        "{\\info{\\title T}{\\author A}}{\\*\\generator G;}{\\header h}{\\footer f}{\\pict\\pngblip 89504e}"
        "{\\*\\themedata 00}{\\*\\datastore 00}{\\*\\xmlnstbl x}{\\*\\listtable{\\list x}}{\\footnote "
        "n}text}",
        QStringLiteral("text"));
    row("unknown starred destination skipped", "{\\rtf1 a{\\*\\nivraunknown b{c}}d}", QStringLiteral("ad"));
    // Footnotes count 1, 2 and endnotes i, ii side by side. The \chftn inside a note repeats its
    // mark there and must not advance the count of the text.
    row("footnote and endnote marks numbered, their text hidden",
        "{\\rtf1 Text{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note one.}, more{\\super\\chftn}"
        "{\\footnote\\ftnalt\\pard{\\super\\chftn} End one.} "
        "and{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Note "
        "two.} end{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End two.}\\par}",
        QStringLiteral("Text1, morei and2 endii"));
    // Footnotes start at 5 and endnotes at 3, each with its own count: the first note is 5, the
    // endnote is iii and the next footnote is 6.
    row("note numbers start where the document says",
        "{\\rtf1\\ftnstart5\\aftnstart3 a{\\chftn}{\\*\\footnote\\chftn x}b{\\chftn}{\\footnote \\ftnalt "
        "y}c{\\chftn}"
        "{\\footnote z}}",
        QStringLiteral("a5biiic6"));
    // \ftnnalc sets small letters for footnotes and \aftnnar sets plain numbers for endnotes. The
    // marks are a, 1 and b, which after the letters of the text read aa, b1 and cb.
    row("note numbers in the document's styles",
        "{\\rtf1\\ftnnalc\\aftnnar a{\\chftn}{\\footnote x}b{\\chftn}{\\footnote\\ftnalt "
        "y}c{\\chftn}{\\footnote z}}",
        QStringLiteral("aab1cb"));
    // Without \chftn the document supplies the mark itself, here an asterisk. No number is made
    // up, and the note's text is still hidden.
    row("note with its own mark", "{\\rtf1 a*{\\footnote\\pard x}b}", QStringLiteral("a*b"));
    // A shape carries its text twice, in \shpinst and again in \shprslt for older readers. The
    // text shows once, and the shape splits the paragraph around it into separate ones.
    row("text box text shown as paragraphs at the shape's place",
        "{\\rtf1 Dear{\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard Jan "
        "Nov\\'e1k\\par "
        "Praha\\par}}{\\shprslt{\\*\\do\\dobxcolumn\\dptxbx{\\dptxbxtext Jan Nov\\'e1k\\par "
        "Praha}}}}Sir\\par}",
        QStringLiteral("Dear\nJan Novák\nPraha\nSir"));
    row("text box text without a closing mark", "{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt b}}}c}",
        QStringLiteral("a\nb\nc"));
    row("drawing object's text box shown",
        "{\\rtf1 a\\par{\\*\\do\\dobxcolumn\\dobypara\\dodhgt7680\\dptxbx\\dptxbxmar0{\\dptxbxtext\\pard "
        "b\\par}\\dpx0"
        "\\dpy0}c}",
        QStringLiteral("a\nb\nc"));
    row("drawing object's text box without its word",
        "{\\rtf1 a\\par{\\*\\do\\dobxcolumn\\dptxbx{\\pard b\\par}{\\dpx0 c}}d}", QStringLiteral("a\nb\nd"));
    // This shape has no \shptxt, so nothing of it is shown. The copy in \shprslt is not used as a
    // substitute.
    row("shape without text stays hidden",
        "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn x}{\\sv 1}}hidden}{\\shprslt{\\*\\do\\dptxbx{\\dptxbxtext "
        "dup}}}}b}",
        QStringLiteral("ab"));
    row("column break ends a paragraph", "{\\rtf1 c\\column d}", QStringLiteral("c\nd"));
    row("text box in a group of shapes",
        "{\\rtf1 j{\\*\\shpgrp{\\*\\shpinst{\\shp{\\*\\shpinst{\\shptxt grouped\\par}}}}}k}",
        QStringLiteral("j\ngrouped\nk"));
    row("font name in upr stays in the font table",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\upr{\\f1\\fcharset128 MS Mincho;}{\\*\\ud{\\f1\\fcharset128 \\u-27 "
        "Mincho;}}}}"
        "\\f1 \\'82\\'a0}",
        QStringLiteral("あ"));
    row("second upr in a font's group stays in the font table",
        "{\\rtf1{\\fonttbl{\\f0{\\upr{x;}{\\*\\ub}\\upr{y;}{\\*\\ud{Mincho;}}}}}a}", QStringLiteral("a"));
    row("unknown words ignored", "{\\rtf1 a\\nivraword42 b}", QStringLiteral("ab"));
    // The star marks a destination to skip only directly after the opening brace. Here it follows
    // other words, so the text of the group is kept.
    row("star in the middle of a group is ignored",
        "{\\rtf1 {\\loch\\f2\\fs24\\i0\\b0\\*\\cs7\\cf0 The quick brown fox}}",
        QStringLiteral("The quick brown fox"));
    // The first group starts with the star and is skipped; the second has x before the star and
    // shows both of its letters.
    row("star after a group's brace skips the group", "{\\rtf1 a{\\*\\cs7 b}c{x\\*\\cs7 d}}",
        QStringLiteral("acxd"));
    // \'0d and \'0a each end a paragraph. Together after "three" they end two, which gives the
    // empty paragraph before "four".
    row("escaped line ends are paragraph marks", "{\\rtf1 one\\'0dtwo\\'0athree\\'0d\\'0afour\\par}",
        QStringLiteral("one\ntwo\nthree\n\nfour"));
    row("escaped line end in a fallback is skipped", "{\\rtf1\\uc1 a\\u269\\'0db}",
        QStringLiteral("a\u010Db"));
    // The space after \bin6 belongs to the word, and the six bytes skipped are the two braces and
    // \par. Text starts again at the space before b, and the braces among the data do not change
    // the nesting.
    row("binary data skipped by count", "{\\rtf1 a\\bin6 }{\\par b}", QStringLiteral("a b"));
    // Four of the five closing braces are data. The fifth closes the picture's group, so x is text
    // again.
    row("binary data in a skipped group", "{\\rtf1 {\\pict\\bin4 }}}}}x}", QStringLiteral("x"));
    row("nested rtf header ignored", "{\\rtf1 a{\\rtf1 b}c}", QStringLiteral("abc"));
    row("text after the document ignored", "{\\rtf1 a}b", QStringLiteral("a"));
    row("unclosed document keeps its text", "{\\rtf1 a\\par {\\b b", QStringLiteral("a\nb"));
    // The character set of the font in use overrides the document's \ansicpg: the bytes are read
    // as Windows-1250 and not as 1252.
    row("windows-1250 by font charset",
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 \\'e8\\'ed\\'9a}",
        QStringLiteral("číš"));
    row("windows-1251 by ansicpg", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", QStringLiteral("Аб"));
    row("code page by cpg", "{\\rtf1{\\fonttbl{\\f1\\cpg1253 G;}}\\f1 \\'e1}", QStringLiteral("α"));
    row("plain 8-bit text in the code page", "{\\rtf1\\ansi\\ansicpg1250 \xe8}", QStringLiteral("č"));
    row("mac", "{\\rtf1\\mac \\'8a}", QStringLiteral("ä"));
    row("pc", "{\\rtf1\\pc \\'82}", QStringLiteral("é"));
    row("pca", "{\\rtf1\\pca \\'d0}", QStringLiteral("ð"));
    // \deff1 makes font 1 current before any \f word, so the first \'c0 is the Cyrillic А of
    // character set 204. After \f0 the same byte is the Latin À.
    row("default font charset", "{\\rtf1\\deff1{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}\\'c0\\f0\\'c0}",
        QStringLiteral("АÀ"));
    row("double-byte pair in two escapes", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 \\'82\\'a0}",
        QStringLiteral("あ"));
    // In double-byte text the second byte can be a plain letter. \'83 and the letter e, 0x65, make
    // one character, so a lead byte has to be held until the next byte is known, whatever form
    // that byte takes.
    row("double-byte trail byte as a letter", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 \\'83e}",
        QStringLiteral("テ"));
    row("mac text edit's japanese",
        "{\\rtf1\\mac\\ansicpg10001{\\fonttbl\\f0\\fnil\\fcharset78 HiraKakuPro-W3;}\\f0 "
        "\\'82\\'a0\\'82\\'a2}",
        QStringLiteral("あい"));
    row("mac japanese as the document's code page", "{\\rtf1\\mac\\ansicpg10001 \\'93\\'fa}",
        QStringLiteral("日"));
    row("mac roman by charset", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset77 Times;}}\\f0 \\'8e}",
        QStringLiteral("é"));
    row("mac chinese traditional", "{\\rtf1{\\fonttbl{\\f0\\fcharset81 LiSung;}}\\f0 \\'a4\\'a4}",
        QStringLiteral("中"));
    row("mac chinese simplified", "{\\rtf1{\\fonttbl{\\f0\\fcharset80 STSong;}}\\f0 \\'d6\\'d0}",
        QStringLiteral("中"));
    row("mac korean", "{\\rtf1{\\fonttbl{\\f0\\fcharset79 AppleGothic;}}\\f0 \\'b0\\'a1}",
        QStringLiteral("가"));
    row("mac cyrillic", "{\\rtf1{\\fonttbl{\\f0\\fcharset89 Geneva;}}\\f0 \\'80\\'e1}", QStringLiteral("Аб"));
    row("mac greek", "{\\rtf1{\\fonttbl{\\f0\\fcharset85 Geneva;}}\\f0 \\'e1\\'e2}", QStringLiteral("αβ"));
    row("mac turkish", "{\\rtf1{\\fonttbl{\\f0\\fcharset86 Geneva;}}\\f0 \\'da\\'df}", QStringLiteral("Ğş"));
    row("mac hebrew", "{\\rtf1{\\fonttbl{\\f0\\fcharset83 Arial;}}\\f0 \\'e0\\'e1}", QStringLiteral("אב"));
    row("mac arabic", "{\\rtf1{\\fonttbl{\\f0\\fcharset84 Baghdad;}}\\f0 \\'c7\\'e4}", QStringLiteral("ال"));
    row("mac thai", "{\\rtf1{\\fonttbl{\\f0\\fcharset87 Thonburi;}}\\f0 \\'a1\\'a2}", QStringLiteral("กข"));
    row("mac central european", "{\\rtf1\\mac\\ansicpg10029 \\'89\\'8b}", QStringLiteral("Čč"));
    row("symbol font bytes", "{\\rtf1{\\fonttbl{\\f1\\ftech\\fcharset2 Symbol;}}\\f1 \\'b7\\'a7ab\\'e5}",
        QStringLiteral("•♣αβ∑"));
    // The name Symbol alone selects the symbol encoding even without a character set. Outside the
    // group the same byte is an ordinary middle dot.
    row("symbol font by name alone", "{\\rtf1{\\fonttbl{\\f1 Symbol;}}{\\f1 \\'b7}\\'b7}",
        QStringLiteral("•·"));
    row("symbol font list bullet",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f3\\fcharset2 Symbol;}}{\\listtext\\f3 \\'b7\\tab}a}",
        QStringLiteral("•\ta"));
    row("wingdings bytes", "{\\rtf1{\\fonttbl{\\f2\\fnil\\fcharset2 Wingdings;}}\\f2 \\'a7\\'d8\\'fcl}",
        QStringLiteral("▪➢✓●"));
    // One byte can become a character outside the basic plane, which takes two QChars. Code that
    // assumes one QChar for each byte of a symbol font would cut it.
    row("wingdings outside the basic plane", "{\\rtf1{\\fonttbl{\\f2\\fcharset2 Wingdings;}}\\f2 !}",
        QStringLiteral("\U0001F589"));
    // Symbol characters also come as private use codes with the font's byte in the low half: -3913
    // + 65536 = 0xF0B7 stands for byte 0xB7, and 61607 = 0xF0A7 for byte 0xA7.
    row("symbol font characters as private use",
        "{\\rtf1\\uc1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \\u-3913?\\u61607?}", QStringLiteral("•♣"));
    row("other symbol charset fonts as they are", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Marlett;}}\\f1 a\\'b7}",
        QStringLiteral("a·"));
    row("utf-8 code page", "{\\rtf1\\ansi\\ansicpg65001 \\'c5\\'99}", QStringLiteral("ř"));
    // -560 and -559 are U+FDD0 and U+FDD1, with which Qt marks the start and end of frames inside
    // a document's own text. Inserted as ordinary characters they could upset its structure, so
    // they are dropped.
    row("structure characters dropped", "{\\rtf1 a\\u-560 ?\\u-559 ?\\u-2 ?b}", QStringLiteral("ab"));
}

void RtfTest::readsConstructs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const auto document = readRtf(rtf);
    QVERIFY(document);
    QCOMPARE(plainText(document.get()), text);
}

void RtfTest::readsCharacterFormats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("check");
    auto row = [](const char *name, const QByteArray &rtf, const char *needle, const char *check) {
        QTest::newRow(name) << rtf << QString::fromUtf8(needle) << QString::fromUtf8(check);
    };
    // The leading semicolon is the empty entry 0, the automatic colour. \cf1 is therefore red and
    // \cf2 blue in the rows below.
    const QByteArray colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    row("bold", "{\\rtf1 a\\b B\\b0 c}", "B", "bold");
    row("bold off", "{\\rtf1 \\b a\\b0 c}", "c", "!bold");
    row("no bold is not bold", "{\\rtf1 a}", "a", "!bold");
    row("italic", "{\\rtf1 \\i I}", "I", "italic");
    row("underline", "{\\rtf1 \\ul U\\ulnone n}", "U", "underline");
    row("underline off", "{\\rtf1 \\ul U\\ulnone n}", "n", "!underline");
    row("double underline", "{\\rtf1 \\uldb U}", "U", "underline");
    row("wave underline", "{\\rtf1 \\ulwave U}", "U", "underline");
    row("underline colour is no underline", "{\\rtf1 \\ulc1 U}", "U", "!underline");
    row("strike", "{\\rtf1 \\strike S}", "S", "strike");
    // RTF sizes are in half points: 27 / 2 = 13.5 pt.
    row("size in half points", "{\\rtf1 \\fs27 s}", "s", "size=13.5");
    row("default size", "{\\rtf1 s}", "s", "size=12");
    row("size zero clamped", "{\\rtf1 \\fs0 s}", "s", "size=1");
    // 99999 half points would be 49999.5 pt. Sizes are kept between 1 and 1638 pt, and the next
    // row shows that a number too long for an int ends at the same limit and does not wrap round.
    row("huge size clamped", "{\\rtf1 \\fs99999 s}", "s", "size=1638");
    row("overflowing size clamped", "{\\rtf1 \\fs99999999999999999999 s}", "s", "size=1638");
    row("negative size clamped", "{\\rtf1 \\fs-40 s}", "s", "size=1");
    row("colour", "{\\rtf1" + colors + "\\cf1 r}", "r", "color=#ff0000");
    row("auto colour", "{\\rtf1" + colors + "\\cf1 r\\cf0 a}", "a", "color=auto");
    row("no colour is auto", "{\\rtf1" + colors + " a}", "a", "color=auto");
    row("colour index outside the table", "{\\rtf1" + colors + "\\cf9 x}", "x", "color=auto");
    row("negative colour index", "{\\rtf1" + colors + "\\cf-1 x}", "x", "color=auto");
    // The first entry has a value here and is no automatic one, so \cf0 is an ordinary colour.
    // Index 0 is automatic because its entry is empty, not because it is 0.
    row("colour table without an auto entry", "{\\rtf1{\\colortbl\\red0\\green128\\blue0;}\\cf0 g}", "g",
        "color=#008000");
    row("highlight", "{\\rtf1" + colors + "\\highlight2 h}", "h", "bg=#0000ff");
    row("background", "{\\rtf1" + colors + "\\cb1 h}", "h", "bg=#ff0000");
    // The 65535 semicolons fill the entries 0 to 65534 with automatic colours, so the real one has
    // index 65535, the highest that is kept. One more semicolon in the next row pushes it to
    // 65536, and the run falls back to automatic.
    row("last colour of the table",
        "{\\rtf1{\\colortbl" + QByteArray(65535, ';') + "\\red1\\green2\\blue3;}\\cf65535 x}", "x",
        "color=#010203");
    row("colour beyond the table's limit is auto",
        "{\\rtf1{\\colortbl" + QByteArray(65536, ';') + "\\red1\\green2\\blue3;}\\cf65536 x}", "x",
        "color=auto");
    // QByteArray::replace() turns each of the thousand braces into a group that sets bold. The
    // text sits beyond the depth up to which formats are stored and takes the last stored one.
    row("text nested too deep keeps the deepest format",
        "{\\rtf1 " + QByteArray(1000, '{').replace("{", "{\\b") + " x" + QByteArray(1000, '}') + "}", "x",
        "bold");
    // \b0 and \i inside the groups that nest too deep must not change the format of the outer
    // group: y follows their closing braces and is still bold.
    row("format after a group nested too deep",
        "{\\rtf1 {\\b " + QByteArray(1000, '{') + "\\b0\\i x" + QByteArray(1000, '}') + "y}z}", "y", "bold");
    // The group with \i is the 401st open one. Its format has no level of its own, yet it has to
    // end at its brace, so y must not be italic.
    row("format changes nested too deep end with their group",
        "{\\rtf1 " + QByteArray(399, '{') + "\\b {\\i x}y" + QByteArray(399, '}') + "}", "y", "!italic");
    QByteArray fonts = "{\\rtf1{\\fonttbl";
    QByteArray fontText;
    // The loop runs to 4096 inclusive and so defines 4097 fonts. Font 4095 is the last whose
    // family is kept; the text in font 4096 falls back to the text area's family. The two words
    // mark these runs for the rows below.
    for (int i = 0; i <= 4096; ++i) {
        fonts += "{\\f" + QByteArray::number(i) + " F" + QByteArray::number(i) + ";}";
        fontText += "{\\f" + QByteArray::number(i) + (i == 4095 ? " last}" : i == 4096 ? " beyond}" : " a}");
    }
    fonts += "}" + fontText + "}";
    row("fonts up to the limit of families keep theirs", fonts, "last", "font=F4095");
    row("fonts beyond the limit take the text area's family", fonts, "beyond", "font=Courier New");
    row("superscript", "{\\rtf1 a\\super s\\nosupersub n}", "s", "super");
    row("format change between double-byte characters",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 \\'82\\'a0\\b \\'82\\'a2}", "あ", "!bold");
    row("text in another font right after double-byte text",
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset134 SimSun;}}\\f1\\'d6\\'d0\\f0 abc}", "abc",
        "font=Arial");
    row("format of the second double-byte character",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 \\'82\\'a0\\b \\'82\\'a2}", "い", "bold");
    row("subscript", "{\\rtf1 a\\sub s}", "s", "sub");
    row("nosupersub", "{\\rtf1 a\\super s\\nosupersub n}", "n", "!super");
    row("group restores format", "{\\rtf1 {\\b\\i\\fs40 a}b}", "b", "!bold");
    row("group restores size", "{\\rtf1 {\\b\\i\\fs40 a}b}", "b", "size=12");
    row("plain resets", "{\\rtf1" + colors + "\\b\\cf1\\fs40 a\\plain b}", "b", "color=auto");
    row("plain resets bold", "{\\rtf1 \\b a\\plain b}", "b", "!bold");
    row("font family", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\froman Times New Roman;}}\\f1 t}", "t",
        "font=Times New Roman");
    row("default font family", "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}}t}", "t", "font=Arial");
    row("font name in windows-1250", "{\\rtf1{\\fonttbl{\\f0\\fcharset238 P\\'ec;}}\\f0 t}", "t", "font=Pě");
    row("centred", "{\\rtf1 a\\par\\qc c\\par\\pard l}", "c", "align=center");
    row("pard resets alignment", "{\\rtf1 a\\par\\qc c\\par\\pard l}", "l", "align=left");
    row("right", "{\\rtf1 \\qr r}", "r", "align=right");
    row("justified", "{\\rtf1 \\qj j\\par}", "j", "align=justify");
    // The alignment in force at \par applies to the whole paragraph, so \qc counts although it
    // comes after the text.
    row("alignment at the paragraph mark", "{\\rtf1 a\\qc\\par b}", "a", "align=center");
    // \qc ends with its group, and the mark stands outside. The paragraph takes the alignment in
    // force at its mark, which is left.
    row("last paragraph keeps the alignment of its mark", "{\\rtf1 {\\qc a}\\par}", "a", "align=left");
    row("pard before the last mark", "{\\rtf1 \\qc a\\pard\\par}", "a", "align=left");
    row("last paragraph without a mark", "{\\rtf1 a\\par\\qc b}", "b", "align=center");
    const QByteArray cjkRun =
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f4\\fnil\\fcharset0 Noto Serif CJK SC;}}{\\rtlch\\af4\\afs144\\ab "
        "\\ltrch\\hich\\af4\\loch\\f4\\dbch\\afs144\\ab\\dbch \\u20013\\'3f}}";
    row("double-byte run in its associated size", cjkRun, "中", "size=72");
    row("double-byte run in its associated weight", cjkRun, "中", "bold");
    row("double-byte run in its associated font", cjkRun, "中", "font=Noto Serif CJK SC");
    // \loch selects the ordinary format, so the size is \fs22, 11 pt, and not the 20 pt of \afs40.
    // Neither does the associated bold apply.
    row("low-ansi run in its own format", "{\\rtf1 {\\rtlch\\fcs1 \\ab\\afs40 \\ltrch\\fcs0 \\fs22\\loch x}}",
        "x", "size=11");
    row("low-ansi run not in the associated weight",
        "{\\rtf1 {\\rtlch\\fcs1 \\ab\\afs40 \\ltrch\\fcs0 \\fs22\\loch x}}", "x", "!bold");
    // The last direction word decides which format applies. After \rtlch it is the associated one:
    // \afs40 gives 20 pt, although \fs22 was set before.
    row("right-to-left run in its associated format",
        "{\\rtf1\\uc1 {\\ltrch\\fs22\\rtlch\\afs40\\ai \\u1488?}}", "\u05D0", "size=20");
    row("associated format without a mark keeps the run's", "{\\rtf1 {\\afs40\\ab\\fs22 y}}", "y", "size=11");
    row("plain ends the associated format", "{\\rtf1 {\\dbch\\afs40 a\\plain b}}", "b", "size=12");
    row("note mark in its format", "{\\rtf1 a{\\super\\chftn}{\\footnote\\pard\\plain x}b}", "1", "super");
    // Its characters are the ones it shows; written back in the symbol font,
    // letters would read as Greek.
    row("symbol font text in the text area's font", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1 \\'b7a}",
        "•", "!font=Symbol");
    row("text before a symbol font's definition in the text area's font", "{\\rtf1 i{\\fonttbl\\f0 Symbol;}}",
        "i", "!font=Symbol");
}

void RtfTest::readsCharacterFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(QString, check);
    const auto document = readRtf(rtf);
    QVERIFY(document);
    const QString problem = checkFormat(document.get(), needle, check);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void RtfTest::rejectsWhatIsNotRtf_data()
{
    // The header has to come first and be complete. RTF found later in the data does not count,
    // neither after plain text nor inside HTML.
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("blank") << QByteArray(" \r\n ");
    QTest::newRow("plain text") << QByteArray("Hello {\\rtf1 x}");
    QTest::newRow("cut header") << QByteArray("{\\rt");
    QTest::newRow("other format") << QByteArray("PK\3\4 zip");
    QTest::newRow("html") << QByteArray("<html>{\\rtf1}</html>");
}

void RtfTest::rejectsWhatIsNotRtf()
{
    QFETCH(QByteArray, data);
    auto document = newDocument();
    // The reader is called directly, as readRtf() hands back the document alone and the message
    // has to be checked as well.
    RtfReader reader;
    QVERIFY(!reader.read(data, document.get()));
    QVERIFY(!reader.errorString().isEmpty());
    // A refusal has to leave the document as it was: nothing may be inserted before the header is
    // accepted.
    QVERIFY(document->isEmpty());
}

void RtfTest::survivesHostileInput_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("mustContain");
    QTest::addColumn<int>("maxChars");
    // maxChars bounds the characters of the result, paragraph ends not counted. It is generous
    // where the exact number does not matter and exact where data could leak into the text.
    const int mb = 1 << 20;
    QTest::newRow("deep nesting") << "{\\rtf1 a" + QByteArray(200000, '{') + "x" + QByteArray(200000, '}')
                                         + "b}"
                                  << QStringLiteral("axb") << 10;
    QTest::newRow("deep nesting never closed")
        << "{\\rtf1 a" + QByteArray(500000, '{') << QStringLiteral("a") << 10;
    QTest::newRow("deep nesting of formats")
        << "{\\rtf1 " + QByteArray(100000, '{').replace("{", "{\\b ") + "x" << QString() << 10;
    // The count is far larger than the rest of the file. The data then ends with the file, and xyz
    // is swallowed without reading past the buffer.
    QTest::newRow("huge bin count") << QByteArray("{\\rtf1 a\\bin2147483647 xyz}") << QStringLiteral("a")
                                    << 1;
    QTest::newRow("overflowing bin count")
        << QByteArray("{\\rtf1 a\\bin99999999999999999999999 xyz}") << QStringLiteral("a") << 1;
    // A negative count stands for no data at all, so b is read as text.
    QTest::newRow("negative bin count") << QByteArray("{\\rtf1 a\\bin-5 b}") << QStringLiteral("ab") << 2;
    QTest::newRow("overflowing parameters")
        << QByteArray("{\\rtf1\\uc99999999999 \\u99999999999 \\ansicpg-99999999999 \\f99999999999 a"
                      "\\cf-2147483648 \\fs2147483647 b\\u-2147483648 c}")
        << QString() << 3;
    // The number of fallback characters is larger than the group, so abc is dropped as fallback.
    // The closing brace still ends the document, and x stands outside it.
    QTest::newRow("huge fallback count")
        << QByteArray("{\\rtf1\\uc2147483647 \\u345 abc}x") << QStringLiteral("ř") << 1;
    QTest::newRow("megabytes without a brace")
        << "{\\rtf1 " + QByteArray(4 * mb, 'a') << QStringLiteral("aaaa") << 4 * mb;
    QTest::newRow("megabytes of one word")
        << "{\\rtf1 \\" + QByteArray(2 * mb, 'z') + " b}" << QStringLiteral("b") << 1;
    QTest::newRow("megabytes of digits")
        << "{\\rtf1 \\fs" + QByteArray(2 * mb, '9') + " b}" << QStringLiteral("b") << 1;
    QTest::newRow("megabytes of escapes")
        << "{\\rtf1 " + QByteArray(mb, '\\').replace("\\", "\\'e8") + "}" << QStringLiteral("è") << mb;
    QTest::newRow("megabytes of paragraphs")
        << "{\\rtf1 " + QByteArray(mb, '\\').replace("\\", "\\par ") + "x}" << QStringLiteral("x") << mb + 1;
    // Neighbouring runs differ in colour and size, so they cannot be merged into one, and the
    // paragraph ends up with about as many fragments as letters. Work that grows with the square
    // of the fragments would show here as a very slow test.
    QByteArray manyRuns("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}");
    for (int i = 0; i < 60000; ++i)
        manyRuns += "{\\b\\cf" + QByteArray::number(i % 2) + "\\fs" + QByteArray::number(i % 3000) + " x}";
    QTest::newRow("one paragraph of many runs")
        << manyRuns + '}' << QString(60000, QLatin1Char('x')) << 60000;
    QTest::newRow("cut escape") << QByteArray("{\\rtf1 a\\'e") << QStringLiteral("a") << 1;
    // zz are no hexadecimal digits, so they are kept as text and nothing after them is lost.
    QTest::newRow("bad escape") << QByteArray("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb") << 4;
    QTest::newRow("cut control word") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a") << 1;
    QTest::newRow("only closing braces") << QByteArray("{\\rtf1}}}}}}") << QString() << 0;
    // With 20000 families this goes well past the 4096 that keep their own, while the text has to
    // survive in full.
    QByteArray manyFonts("{\\rtf1{\\fonttbl");
    for (int i = 0; i < 20000; ++i)
        manyFonts += "{\\f" + QByteArray::number(i) + " Font " + QByteArray::number(i) + ";}";
    manyFonts += '}';
    for (int i = 0; i < 20000; ++i)
        manyFonts += "{\\f" + QByteArray::number(i) + " x}";
    QTest::newRow("many distinct fonts") << manyFonts + '}' << QString(20000, QLatin1Char('x')) << 20000;
    QTest::newRow("deep nesting with text at every level")
        << "{\\rtf1 " + QByteArray(100000, '{').replace("{", "{\\i y") + QByteArray(100000, '}') + "z}"
        << QString(100000, QLatin1Char('y')) + QLatin1Char('z') << 100001;
    QTest::newRow("colour table of many entries")
        << "{\\rtf1{\\colortbl" + QByteArray(mb, ';').replace(";", "\\red1\\green2\\blue3;") + "}\\cf99999 x}"
        << QStringLiteral("x") << 1;
    QTest::newRow("huge colour table")
        << "{\\rtf1{\\colortbl" + QByteArray(mb, ';') + "}\\cf999999 x}" << QStringLiteral("x") << 1;
    // The same font number is defined 50000 times, then a megabyte of name text follows that no
    // semicolon ends. The last definitions of \f7 must not let that text into the document.
    QTest::newRow("huge font table") << "{\\rtf1{\\fonttbl" + QByteArray(50000, 'f').replace("f", "{\\f7 A;}")
                                            + QByteArray(mb, 'n') + "}\\f7 x}"
                                     << QStringLiteral("x") << 1;
    QTest::newRow("a list that its only paragraph leaves before its next item")
        << QByteArray("{\\rtf1{\\listoverride\\listid1\\ls1}\\ls1\\par{\\cell\\pard\\par}p}")
        << QStringLiteral("p") << 1;
    QTest::newRow("unterminated font table")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82") << QString() << 0;
    QTest::newRow("lead byte at the end")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0 a\\'82}") << QStringLiteral("a") << 2;
    QTest::newRow("object never closed")
        << QByteArray("{\\rtf1 a{\\object{\\result b") << QStringLiteral("ab") << 2;
    QByteArray random("{\\rtf1 ");
    // The fixed seed makes the generator produce the same bytes on each run, so a failure can be
    // repeated. The tokens below draw from the same generator after the bytes, so changing the
    // number of bytes changes them too.
    QRandomGenerator generator(20261222);
    for (int i = 0; i < 2 * mb; ++i)
        random.append(char(generator.bounded(256)));
    QTest::newRow("random bytes") << random << QString() << 2 * mb;
    QByteArray tokens("{\\rtf1 ");
    // Random bytes rarely form a control word. These pieces do, and they favour words that open a
    // state: destinations, pending fallback, binary data, lead bytes and half surrogate pairs,
    // which then meet in orders that no program would write.
    const char *pieces[] = {
        "{",          "}",        "\\u-10179?", "\\'82",  "\\bin3 ",   "\\*",   "\\upr",
        "\\object",   "\\result", "\\par",      "\\cell", "\\fonttbl", "\\f0",  "\\fcharset128 ",
        ";",          "\\uc5",    "x",          "\\qc",   "\\b",       "\\fs0", "\\cf7",
        "\\colortbl", "\\red9"};
    for (int i = 0; i < 300000; ++i)
        tokens.append(pieces[generator.bounded(int(std::size(pieces)))]);
    // Each character of the result comes from at least one byte of input, so the input's size is
    // an upper bound.
    QTest::newRow("random tokens") << tokens << QString() << int(tokens.size());
}

void RtfTest::survivesHostileInput()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, mustContain);
    QFETCH(int, maxChars);
    const auto document = readRtf(rtf);
    QVERIFY(document);
    const QString text = document->toPlainText();
    QVERIFY2(text.contains(mustContain), qPrintable(text.left(200)));
    // characterCount() includes the end of each block, and the last of these is taken off by the
    // 1. For "ab" in one block it is 3, so 2 is compared with 2 + 1. Leaked binary or font data
    // would break the bound even if the expected text is there.
    QVERIFY2(document->characterCount() - 1 <= maxChars + document->blockCount(),
             qPrintable(QString::number(document->characterCount())));
    // The document stays usable: it can be written out again.
    QVERIFY(!writeRtf(document.get()).isEmpty());
}

// ---------------------------------------------------------------- writer

void RtfTest::writesPortableRtf()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    QTextCharFormat big;
    big.setFontPointSize(13.5);
    big.setFontFamilies({QStringLiteral("Arial")});
    cursor.insertText(QStringLiteral("Příliš {x} \\ "), big);
    // Inserted without a format, this text continues the one before it. The expected output below
    // therefore runs on without a format word in front of a.
    cursor.insertText(QStringLiteral("a\tb\u2028c€🙂"));
    QTextCharFormat cyrillic;
    cyrillic.setFontFamilies({QStringLiteral("Жирный")});
    cursor.insertText(QStringLiteral(" Жlutý"), cyrillic);
    const QByteArray rtf = writeRtf(document.get());
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250\\deff0"));
    QVERIFY(rtf.contains("{\\f0\\fnil\\fcharset238 Courier New;}"));
    QVERIFY(rtf.contains("\\fcharset238 Arial;}"));
    QVERIFY(rtf.contains("\\uc1"));
    QVERIFY(rtf.contains("\\fs27"));
    QVERIFY(rtf.contains("P\\u345\\'f8\\u237\\'edli\\u353\\'9a \\{x\\} \\\\ "));
    // The fallback for characters outside the code page is an escaped '?':
    // some readers drop the character after a literal one.
    QVERIFY(rtf.contains("a\\tab b\\line c\\u8364\\'80\\u-10179\\'3f\\u-8638\\'3f"));
    // Ж is not in Windows-1250 and gets the escaped question mark. An escape has exactly two
    // digits, so the letters lut can follow \'3f directly, without a space that would read as
    // text.
    QVERIFY(rtf.contains(" \\u1046\\'3flut\\u253\\'fd"));
    // Font names take the same two-part escapes as text, so a Cyrillic family survives in a font
    // table of character set 238.
    QVERIFY(rtf.contains("\\fcharset238 \\u1046\\'3f\\u1080\\'3f"));
    QVERIFY(!rtf.contains('?'));
    QVERIFY(rtf.trimmed().endsWith('}'));
    // The cast matters because char may be signed, in which case a byte above 0x7F would be
    // negative and pass as less than 0x80.
    for (const char byte : rtf)
        QVERIFY2(uchar(byte) < 0x80, "RTF is plain ASCII");
}

void RtfTest::writesAutoColourAsColourZero()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("red"), red);
    // An empty format has to be passed, as the text would otherwise continue in red.
    cursor.insertText(QStringLiteral(" auto"), QTextCharFormat());
    const QByteArray rtf = writeRtf(document.get());
    QVERIFY(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
    QVERIFY(rtf.contains("\\cf1"));
    // Two spaces follow \cf0: the first ends the control word, the second is the text's own. With
    // just one the space before auto would be lost.
    QVERIFY(rtf.contains("red\\cf0  auto"));
    const auto back = readRtf(rtf);
    QVERIFY(back);
    QCOMPARE(checkFormat(back.get(), QStringLiteral("auto"), QStringLiteral("color=auto")), QString());
    QCOMPARE(checkFormat(back.get(), QStringLiteral("red"), QStringLiteral("color=#ff0000")), QString());
}

// Text pasted from a web page carries sizes in pixels and HTML size steps; it
// is stored in the size it is shown in.
void RtfTest::writesPastedWebSizesAsShown()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    // Four ways to give a size: in pixels, as a step up, as an HTML size and in points. Pixels are
    // converted at 96 to the inch, so 32px is 24 pt.
    cursor.insertHtml(QStringLiteral("<span style='font-size:32px'>px</span> <big>big</big> "
                                     "<font size=6>six</font> <span style='font-size:20pt'>pt</span>"));
    const auto back = readRtf(writeRtf(document.get()));
    QVERIFY(back);
    QCOMPARE(checkFormat(back.get(), QStringLiteral("px"), QStringLiteral("size=24")), QString());
    // Qt shows this step at 1.2 times the base size: 12 x 1.2 = 14.4 pt. RTF stores half points,
    // and 28.8 becomes 29, which reads back as 14.5.
    QCOMPARE(checkFormat(back.get(), QStringLiteral("big"), QStringLiteral("size=14.5")), QString());
    // HTML size 6 is shown at twice the base size, and 2 x 12 = 24 pt.
    QCOMPARE(checkFormat(back.get(), QStringLiteral("six"), QStringLiteral("size=24")), QString());
    QCOMPARE(checkFormat(back.get(), QStringLiteral("pt"), QStringLiteral("size=20")), QString());
}

void RtfTest::roundTripKeepsWhatTheFileGave_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addRow("a kept word right before text")
        << QByteArray("{\\rtf1 a\\chatn\\cell b}") << QStringLiteral("a\tb");
    // The text comes before the font table that calls its font Symbol. The letters were already
    // read as abc and must stay so; written back in that font they would come back as Greek.
    QTest::addRow("plain letters in Symbol named after the text")
        << QByteArray("{\\rtf1 \\f1 abc{\\fonttbl{\\f1\\fcharset2 Symbol;}}}") << QStringLiteral("abc");
    QTest::addRow("an object whose words start with text")
        << QByteArray("{\\rtf1 {\\object b*{\\*\\objdata 01}{\\result r}}}") << QStringLiteral("r");
    QTest::addRow("kept RTF in an empty cell") << QByteArray(
        "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl{\\*\\bkmkstart m}\\cell x\\cell\\row}")
                                               << QStringLiteral("\n\tx\n");
    // There is no table, so \cell leaves a tab in the next paragraph. The bookmark's end belongs
    // behind the a, before the paragraph mark, and has to be found there again after the save.
    QTest::addRow("kept RTF before a paragraph mark that ends a cell without a table")
        << QByteArray("{\\rtf1 a{\\*\\bkmkend m}\\par\\cell b}") << QStringLiteral("a\n\tb");
    // The text after the number holds a control character that is dropped, which leaves the
    // closing parenthesis. The marker is thus 1) and is followed by a tab.
    QTest::addRow("a control character after an old-style list number")
        << QByteArray("{\\rtf1{\\pn\\pnlvlbody\\pndec{\\pntxta \\'00)}}x\\par}") << QStringLiteral("1)\tx");
    // Two neighbouring letters with equal kept RTF have equal formats, and Qt would join them into
    // one fragment. The bookmark would then be written once and not twice.
    QTest::addRow("the same kept RTF before two characters in a row")
        << QByteArray("{\\rtf1 {\\*\\bkmkstart m}a{\\*\\bkmkstart m}b}") << QStringLiteral("ab");
    QTest::addRow("the same kept RTF before two characters of other formats")
        << QByteArray("{\\rtf1 {\\*\\bkmkstart m}a{\\*\\bkmkstart m}\\b b}") << QStringLiteral("ab");
    QTest::addRow("the same kept RTF before a picture and a character")
        << QByteArray("{\\rtf1 {\\*\\bkmkstart m}{\\pict}{\\*\\bkmkstart m}b}") << QStringLiteral("b");
    QTest::addRow("the same note after two characters in a row")
        << QByteArray("{\\rtf1 a{\\footnote \\pard n}b{\\footnote \\pard n}\\par}") << QStringLiteral("ab");
    QTest::addRow("a cell's tab before a note mark")
        << QByteArray("{\\rtf1 a\\cell\\chftn{\\footnote \\pard\\chftn n}\\par}") << QStringLiteral("a\t1");
    QTest::addRow("a list defined anew after its first item") << QByteArray(
        "{\\rtf1{e{\\listoverride\\listid1\\ls1}}\\ls1\\ilvl1 \\par"
        "{l{\\list{\\listlevel}{\\listlevel{\\leveltext'0?;}}\\listid1}}\\pard\\ls1\\par\\ilvl1 t}")
                                                              << QStringLiteral("e\nl\n0?\tt");
    QTest::addRow("note marks right after text in UTF-8")
        << QByteArray("{\\rtf1\\ansicpg65001 e\\chftn\\chftn}") << QStringLiteral("e12");
    QTest::addRow("kept RTF before half a surrogate pair")
        << QByteArray("{\\rtf1 {\\*\\bkmkstart m}\\u-10179}") << QStringLiteral("\uFFFD\uFFFD");
    QTest::addRow("text inside a field before its instruction")
        << QByteArray("{\\rtf1 {\\field\\flddirty x{\\*\\fldinst PAGE}{\\fldrslt 1}}}")
        << QStringLiteral("x1");
    // The first space ends \flddirty and the second is text of the field, so one space stands
    // before the result.
    QTest::addRow("a space inside a field after its word")
        << QByteArray("{\\rtf1 {\\field\\flddirty  {\\*\\fldinst PAGE}{\\fldrslt 1}}}")
        << QStringLiteral(" 1");
    QTest::addRow("a list level text of a control character") << QByteArray(
        "{\\rtf1{\\listoverride\\listid1\\ls1}{\\list{\\listlevel{\\leveltext\\'01\\'7f;}}\\listid1}"
        "\\ls1 p\\par}") << QStringLiteral("p");
    QTest::addRow("an escaped brace in the name of a symbol font")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\{Symbol;}}\\f1 j}") << QStringLiteral("\u03D5");
    QTest::addRow("a control character in the name of a symbol font")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\'01Symbol;}}\\f1 j}") << QStringLiteral("\u03D5");
    // A level text holds 255 characters at most: the number takes one and 254 of the 300 letters
    // fit behind it. Cutting it at reading time makes the second reading equal to the first.
    QTest::addRow("an old-style list text longer than a level text holds")
        << (QByteArray("{\\rtf1{\\pn\\pnlvlbody\\pndec{\\pntxta ") + QByteArray(300, 'w') + "}}x\\par}")
        << (QStringLiteral("1") + QString(254, u'w') + QStringLiteral("\tx"));
    QTest::addRow("a nested row without a cell definition") << QByteArray(
        "{\\rtf1\\trowd\\cellx100\\pard\\intbl{\\trowd\\itap2 x\\nestcell\\par\\nestrow}\\cell\\row}")
                                                            << QStringLiteral("\n\nx\n\n");
}

// Nivra's output of what it read reads back the same, with the file's RTF
// kept at the same places.
void RtfTest::roundTripKeepsWhatTheFileGave()
{
    // The helpers look at different sides of the same document: its text, its formats, the places
    // of kept RTF and the spans of its tables. A loss in one of them can leave the others equal,
    // so none of these comparisons replaces another.
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const auto first = readRtf(rtf);
    QVERIFY(first);
    QCOMPARE(plainText(first.get()), text);
    const QByteArray written = writeRtf(first.get());
    const auto second = readRtf(written);
    // The written RTF is the failure message, which shows what the reader refused.
    QVERIFY2(second, written.constData());
    QCOMPARE(plainText(second.get()), text);
    QCOMPARE(runs(second.get()), runs(first.get()));
    QCOMPARE(keptRtf(second.get()), keptRtf(first.get()));
    QCOMPARE(tableShapes(second.get()), tableShapes(first.get()));
}

// A table of any length has the rows the file gives it, each with its own
// text, and the text after it follows the last: on both sides of the number
// of rows at which rows are added to the table anew.
void RtfTest::longTablesKeepEveryRow_data()
{
    QTest::addColumn<bool>("nested");
    QTest::addColumn<int>("rows");
    // The counts include a table of a single row, the values just around 16, and 700, which is
    // long enough for rows to be added many times over.
    for (const int rows : {1, 2, 16, 17, 18, 40, 700}) {
        QTest::addRow("%d rows", rows) << false << rows;
        QTest::addRow("%d rows of a nested table", rows) << true << rows;
    }
}

void RtfTest::longTablesKeepEveryRow()
{
    QFETCH(bool, nested);
    QFETCH(int, rows);
    QByteArray rtf = "{\\rtf1 ";
    if (nested)
        rtf += "\\trowd\\cellx8000 ";
    for (int row = 0; row < rows; ++row) {
        const QByteArray n = QByteArray::number(row);
        // In a nested table the row's definition comes after its cells, in the \nesttableprops
        // group, so the reader learns the columns late. The \nonesttables group holds a \par for
        // readers without nested tables and must not add a paragraph here.
        if (nested)
            rtf += "\\pard\\intbl\\itap2 r" + n + "\\nestcell s" + n
                   + "\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{"
                     "\\nonesttables\\par}";
        else
            rtf += "\\trowd\\cellx1000\\cellx2000\\pard\\intbl r" + n + "\\cell s" + n + "\\cell\\row";
    }
    // The nested rows lie inside the one cell of the outer table, which is closed just here.
    if (nested)
        rtf += "\\pard\\intbl\\cell\\row";
    rtf += "\\pard after\\par}";
    const auto document = readRtf(rtf);
    QVERIFY(document);
    // A single frame at the top level shows that the rows went into one table and were not split
    // over several that look alike.
    const QList<QTextFrame *> outer = document->rootFrame()->childFrames();
    QCOMPARE(outer.size(), 1);
    QTextFrame *frame = outer.first();
    if (nested) {
        QCOMPARE(qobject_cast<QTextTable *>(frame)->rows(), 1);
        QCOMPARE(frame->childFrames().size(), 1);
        frame = frame->childFrames().first();
    }
    const auto *table = qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    QCOMPARE(table->rows(), rows);
    QCOMPARE(table->columns(), 2);
    // First, middle and last row are enough to notice rows that were shifted or overwritten: 0,
    // 350 and 699 of 700. With one row the three are the same.
    for (const int row : {0, rows / 2, rows - 1}) {
        QCOMPARE(table->cellAt(row, 0).firstCursorPosition().block().text(), QStringLiteral("r%1").arg(row));
        QCOMPARE(table->cellAt(row, 1).firstCursorPosition().block().text(), QStringLiteral("s%1").arg(row));
    }
    QCOMPARE(document->lastBlock().text(), QStringLiteral("after"));
    // The text after the table has to lie outside it and not in a cell of the last row.
    QCOMPARE(QTextCursor(document->lastBlock()).currentTable(), nullptr);
}

// Merging cells moves the paragraphs of the cells that go into the first
// one; each paragraph keeps the format the file gave it, before and after a
// save.
void RtfTest::mergedCellsKeepTheirParagraphsFormats_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("paragraph");
    QTest::addColumn<int>("alignment");
    // The first column is merged down: \clvmgf starts the merged cell and \clvmrg continues it.
    // The paragraphs a and b end up in one cell although one is centred and the other
    // right-aligned, so b shows whether a format moves with its text.
    const QByteArray down = "{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl\\qc a\\cell"
                            "\\pard\\intbl x\\cell\\row\\trowd\\clvmrg\\cellx1000\\cellx2000"
                            "\\pard\\intbl\\qr b\\cell\\pard\\intbl\\qc y\\cell\\row}";
    QTest::addRow("the first of cells merged down") << down << QStringLiteral("a") << int(Qt::AlignHCenter);
    QTest::addRow("text of a cell merged into the one above")
        << down << QStringLiteral("b") << int(Qt::AlignRight);
    QTest::addRow("the cell beside a merged one") << down << QStringLiteral("y") << int(Qt::AlignHCenter);
    // The cell merged away is empty and centred. Removing it must not hand its alignment to x,
    // which is right-aligned and comes just before it in the document.
    QTest::addRow("an empty cell merged away leaves the one before as it was")
        << QByteArray(
               "{\\rtf1\\trowd\\clvmgf\\cellx1000\\cellx2000\\pard\\intbl a\\cell\\pard\\intbl\\qr x\\cell"
               "\\row\\trowd\\clvmrg\\cellx1000\\cellx2000\\pard\\intbl\\qc\\cell\\pard\\intbl y\\cell\\row}")
        << QStringLiteral("x") << int(Qt::AlignRight);
}

void RtfTest::mergedCellsKeepTheirParagraphsFormats()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, paragraph);
    QFETCH(int, alignment);
    const auto first = readRtf(rtf);
    QVERIFY(first);
    const auto second = readRtf(writeRtf(first.get()));
    QVERIFY(second);
    // The first reading and the one after a save are checked in the same way, so a failure in the
    // reader is not mistaken for one in the writer.
    for (const QTextDocument *document : {first.get(), second.get()}) {
        QTextBlock block = document->begin();
        // The paragraph is found by its whole text, not by a part of it as in checkFormat().
        while (block.isValid() && block.text() != paragraph)
            block = block.next();
        QVERIFY2(block.isValid(), qPrintable(paragraph));
        QVERIFY(QTextCursor(block).currentTable());
        // The mask takes out vertical flags, so just the horizontal alignment is compared.
        QCOMPARE(int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask), alignment);
    }
}

void RtfTest::roundTripKeepsPageAndSectionBreaks_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<QByteArray>("document"); // the document's kept RTF
    const QString page = QStringLiteral(" new page");
    // This spells the suffix as FormatDescription::starts() gives it, with the settings as RTF
    // between quotes. The space that ends the last control word is part of the kept RTF and has to
    // appear in the expected string.
    auto section = [](const char *rtf) {
        return QStringLiteral(" new section \"%1\"").arg(QLatin1String(rtf));
    };
    QTest::addRow("a page break in a paragraph splits it")
        << QByteArray("{\\rtf1 a\\page b\\par}") << QStringList{"a", "b" + page} << QByteArray();
    QTest::addRow("a page break after a paragraph mark starts the next")
        << QByteArray("{\\rtf1 a\\par \\page b\\par}") << QStringList{"a", "b" + page} << QByteArray();
    // \page ends the paragraph with a, and \par then ends an empty one that starts on the new
    // page. b is an ordinary paragraph after it. In the row above the order is reversed, and the
    // break belongs to b.
    QTest::addRow("a page break before a paragraph mark starts an empty paragraph")
        << QByteArray("{\\rtf1 a\\page\\par b\\par}") << QStringList{"a", page, "b"} << QByteArray();
    QTest::addRow("two page breaks in a row")
        << QByteArray("{\\rtf1 a\\page\\page b}") << QStringList{"a", page, "b" + page} << QByteArray();
    QTest::addRow("a page break before the text")
        << QByteArray("{\\rtf1 \\page a}") << QStringList{"", "a" + page} << QByteArray();
    QTest::addRow("a page break at the end")
        << QByteArray("{\\rtf1 a\\page}") << QStringList{"a", page} << QByteArray();
    QTest::addRow("a page break before a table starts its first cell")
        << QByteArray("{\\rtf1 a\\page\\trowd\\cellx900\\cellx1800\\intbl x\\cell y\\cell\\row\\pard b}")
        << QStringList{"a", "x" + page, "y", "b"} << QByteArray();
    QTest::addRow("a page break after a table")
        << QByteArray("{\\rtf1 a\\par\\trowd\\cellx900\\intbl x\\cell\\row\\pard\\page b}")
        << QStringList{"a", "x", "b" + page} << QByteArray();
    QTest::addRow("an empty paragraph before a page break")
        << QByteArray("{\\rtf1 a\\par\\par\\page b}") << QStringList{"a", "", "b" + page} << QByteArray();
    // The settings before the first \sect are those of the document and are kept on it. The ones
    // after \sect go with the first paragraph of the new section.
    QTest::addRow("a section keeps its settings, the first the document's")
        << QByteArray("{\\rtf1\\sectd\\cols2 a\\par\\sect\\sectd\\sbknone\\cols3 b\\par}")
        << QStringList{"a", "b" + section("\\sectd\\sbknone\\cols3 ")} << QByteArray("\\sectd\\cols2 ");
    QTest::addRow("a section break in a paragraph splits it")
        << QByteArray("{\\rtf1 a\\sect\\sbkodd b}") << QStringList{"a", "b" + section("\\sbkodd ")}
        << QByteArray();
    // A header in the settings stays with the section. The bookmark behind it is no setting and is
    // kept with the letter b, so it does not appear in the section's RTF.
    QTest::addRow("a section's own header goes with it, kept RTF with the text")
        << QByteArray("{\\rtf1 a\\sect\\sectd\\titlepg{\\headerf h}{\\*\\bkmkstart m}b}")
        << QStringList{"a", "b" + section("\\sectd\\titlepg{\\headerf h}")} << QByteArray();
    QTest::addRow("a section break without settings")
        << QByteArray("{\\rtf1 a\\sect b}") << QStringList{"a", "b" + section("")} << QByteArray();
    QTest::addRow("two section breaks in a row")
        << QByteArray("{\\rtf1 a\\sect\\sbknone\\sect\\sbkcol b}")
        << QStringList{"a", section("\\sbknone "), "b" + section("\\sbkcol ")} << QByteArray();
    QTest::addRow("a section break at the end")
        << QByteArray("{\\rtf1 a\\par\\sect\\sectd\\sbknone}")
        << QStringList{"a", section("\\sectd\\sbknone ")} << QByteArray();
    QTest::addRow("a section that starts on a new page")
        << QByteArray("{\\rtf1 a\\sect\\sbkpage\\page b}")
        << QStringList{"a", "b" + page + section("\\sbkpage ")} << QByteArray();
    QTest::addRow("a section after a table")
        << QByteArray("{\\rtf1 a\\par\\trowd\\cellx900\\intbl x\\cell\\row\\pard\\sect\\sbknone b}")
        << QStringList{"a", "x", "b" + section("\\sbknone ")} << QByteArray();
    QTest::addRow("a section break before a table starts its first cell")
        << QByteArray("{\\rtf1 a\\sect\\cols2\\trowd\\cellx900\\intbl x\\cell\\row}")
        << QStringList{"a", "x" + section("\\cols2 "), ""} << QByteArray();
}

// A page break and a section with its settings start the same paragraph
// after a save, and the save reads back to the same file.
void RtfTest::roundTripKeepsPageAndSectionBreaks()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, paragraphs);
    QFETCH(QByteArray, document);
    const auto first = readRtf(rtf);
    QVERIFY(first);
    QCOMPARE(breaks(first.get()), paragraphs);
    QCOMPARE(RtfModel::get(first.get(), RtfModel::DocumentRtf), document);
    // LostParts has to be empty: a part that was reported as lost would otherwise not show in the
    // comparison of paragraphs.
    QVERIFY(RtfModel::get(first.get(), RtfModel::LostParts).isEmpty());
    const QByteArray written = writeRtf(first.get());
    const auto second = readRtf(written);
    QVERIFY2(second, written.constData());
    QCOMPARE(breaks(second.get()), paragraphs);
    QCOMPARE(RtfModel::get(second.get(), RtfModel::DocumentRtf), document);
    // The second save has to equal the first byte by byte. A writer that adds a little at each
    // save, such as one more paragraph mark, would fail here although the paragraphs still agree
    // once.
    QCOMPARE(writeRtf(second.get()), written);
}

void RtfTest::writesABreakAsTheEndOfTheParagraphBeforeIt_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("written");
    QTest::addRow("a page break") << QByteArray("{\\rtf1 a\\par\\page b}") << QByteArray("a\\page\r\nb\\par");
    QTest::addRow("a section break") << QByteArray("{\\rtf1 a\\par\\sect\\sectd\\sbknone b}")
                                     << QByteArray("a\\sect\r\n\\sectd\\sbknone b\\par");
    // The break comes after an empty paragraph, which keeps its own \par. Ending that paragraph
    // with \page would leave the line "\page" alone, so the break is put in front of b.
    QTest::addRow("a page break after an empty paragraph")
        << QByteArray("{\\rtf1 a\\par\\par\\page b}") << QByteArray("a\\par\r\n\\par\r\n\\page b\\par");
}

// A break ends the paragraph before it, as word processors write it: the
// last paragraph of a section ends with \sect, not with a mark of its own
// that would show as one more empty paragraph. After an empty paragraph the
// break starts the next one.
void RtfTest::writesABreakAsTheEndOfTheParagraphBeforeIt()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, written);
    const auto document = readRtf(rtf);
    QVERIFY(document);
    const QByteArray out = writeRtf(document.get());
    QVERIFY2(out.contains(written), out.constData());
}

void RtfTest::writesPastedPageBreaks_data()
{
    QTest::addColumn<QString>("html");
    QTest::addRow("before a paragraph")
        << QStringLiteral("<p>a</p><p style=\"page-break-before: always\">b</p><p>c</p>");
    QTest::addRow("after a paragraph")
        << QStringLiteral("<p>a</p><p style=\"page-break-after: always\">b</p><p>c</p>");
}

// A page break pasted from a web page is saved as one.
void RtfTest::writesPastedPageBreaks()
{
    QFETCH(QString, html);
    auto pasted = newDocument();
    QTextCursor(pasted.get()).insertHtml(html);
    const auto saved = readRtf(writeRtf(pasted.get()));
    QVERIFY(saved);
    const QStringList paragraphs = breaks(saved.get());
    QCOMPARE(paragraphs.size(), 3);
    // The break has to be at the start of b for the first row and of c for the second. Adding both
    // counts covers either case and also fails when the break is written twice.
    QCOMPARE(paragraphs.count(QStringLiteral("b new page")) + paragraphs.count(QStringLiteral("c new page")),
             1);
}

// Kept RTF before a paragraph's first text goes with that text: also when the
// list's marker text stands before it, which the list's own marker replaces,
// and when the paragraph has no text, with the paragraph. It is written back
// in the same place.
void RtfTest::keptRtfAtAParagraphsStartGoesWithItsText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("kept");
    // This is the old form of a numbered list: a number and a dot. It has the reader build its own
    // marker, so the marker text in \pntext is not kept as text and whatever stood around it needs
    // a new place.
    const QByteArray pn = "{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}";
    QTest::addRow("a note before the first text")
        << QByteArray("{\\rtf1 {\\footnote n}b\\par}")
        << QStringList{QStringLiteral("paragraph \"\""), QStringLiteral("{\\footnote n}|b|")};
    QTest::addRow("a bookmark before a list item's marker text")
        << QByteArray("{\\rtf1 {\\*\\bkmkstart m}{\\pntext 1.\\tab}" + pn + "x\\par}")
        << QStringList{QStringLiteral("paragraph \"1.\""), QStringLiteral("{\\*\\bkmkstart m}|x|")};
    // The bookmark lies inside the marker text that is replaced. It moves to the x and must not
    // vanish with the group.
    QTest::addRow("a bookmark in a list item's marker text")
        << QByteArray("{\\rtf1 {\\pntext 1{\\*\\bkmkstart m}.\\tab}" + pn + "x\\par}")
        << QStringList{QStringLiteral("paragraph \"1.\""), QStringLiteral("{\\*\\bkmkstart m}|x|")};
    QTest::addRow("a note after a list item's marker text")
        << QByteArray("{\\rtf1 {\\pntext 1.\\tab}{\\footnote n}" + pn + "x\\par}")
        << QStringList{QStringLiteral("paragraph \"1.\""), QStringLiteral("{\\footnote n}|x|")};
    QTest::addRow("a bookmark in an empty list item")
        << QByteArray("{\\rtf1 {\\pntext 1.\\tab}{\\*\\bkmkstart m}" + pn + "\\par}")
        << QStringList{QStringLiteral("paragraph \"1.\"{\\*\\bkmkstart m}")};
}

void RtfTest::keptRtfAtAParagraphsStartGoesWithItsText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, kept);
    const auto first = readRtf(rtf);
    QVERIFY(first);
    QCOMPARE(keptRtf(first.get()), kept);
    const QByteArray written = writeRtf(first.get());
    const auto second = readRtf(written);
    QVERIFY(second);
    QVERIFY2(keptRtf(second.get()) == kept, written.constData());
}

void RtfTest::roundTripKeepsStyleReferences_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("styles");
    QTest::addColumn<QByteArrayList>("written");
    QTest::addColumn<QByteArrayList>("absent");
    // The sheet is kept in the header, so \s0, \s1 and \cs10 occur in the output in any case. The
    // test therefore looks for the words that must be absent in the text behind the header.
    const QByteArray sheet("{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}{\\*\\cs10 Strong;}}");
    // The expected list has one entry for the paragraph and one for each run. The second paragraph
    // has no style, s0; its first run has cs10 and ends with its group, so " text" is cs0 again.
    QTest::addRow("a heading and a strong run")
        << QByteArray("{\\rtf1" + sheet + "\\pard\\s1 Title\\par\\pard {\\cs10\\b bold} text\\par}")
        << QStringList{"s1", "cs0:Title", "s0", "cs10:bold", "cs0: text"}
        << QByteArrayList{"\\pard\\s1 ", "\\cs10\\b bold", "\\plain"} << QByteArrayList{"\\s0", "\\cs0"};
    QTest::addRow("style 0 is no style")
        << QByteArray("{\\rtf1" + sheet + "\\pard\\s0 a {\\cs0 b}\\par}") << QStringList{"s0", "cs0:a b"}
        << QByteArrayList{} << QByteArrayList{"\\s0", "\\cs", "\\plain"};
    // \pard resets the paragraph but leaves the character format, so the second paragraph loses
    // \s2 while its text still has \cs7.
    QTest::addRow("pard ends the paragraph's style, not the run's")
        << QByteArray("{\\rtf1\\pard\\s2\\qc\\cs7 a\\par\\pard b\\par}")
        << QStringList{"s2", "cs7:a", "s0", "cs7:b"} << QByteArrayList{"\\pard\\s2\\qc "}
        << QByteArrayList{"\\plain"};
    // Both x and y are 15 pt, so between them just italic has to be switched off, which gives
    // \cs11\i0. For z the style has to end, and \plain does that before bold is set again.
    QTest::addRow("plain ends the character style, words after it stay")
        << QByteArray("{\\rtf1 {\\cs10\\i\\fs30 x}\\cs11\\fs30 y\\plain\\b z}")
        << QStringList{"s0", "cs10:x", "cs11:y", "cs0:z"} << QByteArrayList{"\\cs11\\i0 y", "\\plain\\b z"}
        << QByteArrayList{};
    QTest::addRow("a styled paragraph in a table cell")
        << QByteArray("{\\rtf1\\trowd\\cellx1000\\pard\\intbl\\s3 a\\cell\\row\\pard\\s3 b\\par}")
        << QStringList{"s0", "s3", "cs0:a", "s3", "cs0:b"} << QByteArrayList{"\\pard\\s3\\intbl "}
        << QByteArrayList{};
}

// A paragraph's style and a run's character style, references into the
// file's style sheet, are written back where they were, so that the program
// that made the file shows the same styles again.
void RtfTest::roundTripKeepsStyleReferences()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, styles);
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArrayList, absent);
    const auto first = readRtf(rtf);
    QVERIFY(first);
    QCOMPARE(styleNumbers(first.get()), styles);
    const QByteArray out = writeRtf(first.get());
    for (const QByteArray &part : written)
        QVERIFY2(out.contains(part), out.constData());
    // The style sheet, kept in the header, names every style; the text after it
    // names none but those its paragraphs and runs have.
    const QByteArray text = out.mid(out.indexOf("\\viewkind4"));
    // The text searched begins at \viewkind4, which the writer puts after the kept header parts.
    for (const QByteArray &part : absent)
        QVERIFY2(!text.contains(part), out.constData());
    const auto second = readRtf(out);
    QVERIFY2(second, out.constData());
    QCOMPARE(styleNumbers(second.get()), styles);
    QCOMPARE(runs(second.get()), runs(first.get()));
    // A second save has to give the same bytes, so style words must neither pile up nor change
    // their order.
    QCOMPARE(writeRtf(second.get()), out);
}

void RtfTest::roundTripKeepsFormatWords_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QByteArray>("written");
    // The needle picks the run, the check is applied before and after the save, and the last
    // column is a piece of the output. Where it includes the start of the next run, it also shows
    // how the format is switched off.
    auto row = [](const QByteArray &name, const QByteArray &rtf, const char *needle, const char *check,
                  const QByteArray &written) {
        QTest::newRow(name.constData())
            << rtf << QString::fromUtf8(needle) << QString::fromUtf8(check) << written;
    };
    const QByteArray colors = "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    // Shown by the text area and written back from what it shows.
    row("all capitals", "{\\rtf1 a{\\caps B}c}", "B", "caps", "\\caps B\\caps0 c");
    row("small capitals", "{\\rtf1 a{\\scaps B}c}", "B", "smallcaps", "\\scaps B\\scaps0 c");
    row("capitals switched off", "{\\rtf1 {\\caps a\\caps0 b}}", "b", "!caps", "\\caps0 b");
    row("small capitals end all capitals", "{\\rtf1 {\\caps a\\scaps b}}", "b", "smallcaps",
        "\\caps0\\scaps b");
    // The distance is written in both units: 30 twips are 1.5 pt, which is 6 quarter points. The
    // switch-off likewise needs both words.
    row("letter spacing in twips", "{\\rtf1 {\\expndtw30 a}b}", "a", "spacing=30", "\\expnd6\\expndtw30 a");
    // Given in quarter points, -2 is -0.5 pt or -10 twips. The description uses twips in either
    // case.
    row("letter spacing in quarter points", "{\\rtf1 {\\expnd-2 a}b}", "a", "spacing=-10",
        "\\expnd-2\\expndtw-10 a");
    row("letter spacing ends with its group", "{\\rtf1 {\\expndtw30 a}b}", "b", "!spacing=30",
        "\\expnd0\\expndtw0 b");
    row("double strike-through", "{\\rtf1 {\\striked1 a}b}", "a", "strike=double",
        "\\striked1 a\\striked0 b");
    row("double strike-through switched off", "{\\rtf1 {\\striked1 a\\striked0 b}}", "b", "!strike", "");
    row("highlight", "{\\rtf1" + colors + "{\\highlight2 a}b}", "a", "bg=#0000ff", "\\highlight2 a");
    // \chshdng0 is kept as the file's word and ends with \plain, which also ends the highlight.
    // Without shading of its own the run still shows the highlight as background.
    row("no shading leaves the highlight", "{\\rtf1" + colors + "{\\highlight2\\chshdng0\\chcbpat0 a}b}", "a",
        "bg=#0000ff", "\\highlight2\\chshdng0 a\\plain b");
    row("shading ends before a highlight", "{\\rtf1" + colors + "{\\chcbpat1 a\\highlight2 b}}", "b",
        "!bg=\\chcbpat", "\\chcbpat0\\highlight2 b");
    row("single strike-through ends before a double one", "{\\rtf1 {\\strike a\\striked1 b}}", "b",
        "strike=double", "\\strike0\\striked1 b");
    row("character shading as background", "{\\rtf1" + colors + "{\\chcbpat2 a}b}", "a", "bg=\\chcbpat",
        "\\chcbpat2 a\\chcbpat0 b");
    row("background by the old word", "{\\rtf1" + colors + "{\\cb1 a}b}", "a", "bg=\\cb", "\\cb1 a\\cb0 b");
    // Underlines: the text area's own and those it shows as the nearest of its own.
    for (const char *kind :
         {"uld", "uldash", "uldashd", "uldashdd", "ulwave", "uldb", "ulth", "ulw", "ulhwave", "ululdbwave",
          "ulthd", "ulthdash", "ulldash", "ulthldash", "ulthdashd", "ulthdashdd"}) {
        // The kinds that Qt cannot draw are shown as a near one, so the check asks for the file's
        // word, which has to come back unchanged and not as the kind it was shown as.
        const QByteArray word = "\\" + QByteArray(kind);
        row("underline " + word, "{\\rtf1 {" + word + " a}b}", "a", qPrintable("underline=" + word),
            word + " a\\ulnone b");
    }
    row("underline switched off by its own word", "{\\rtf1 {\\uldb a\\uldb0 b}}", "b", "!underline", "");
    // Kept as the file's words and switched off where the next run lacks them.
    for (const char *word :
         {"outline", "shad",        "embo",       "impr",        "charscalex80", "kerning1",  "up6",
          "dn4",     "lang1029",    "langfe1041", "langnp1029",  "langfenp1041", "alang1025", "noproof",
          "cgrid",   "chshdng2000", "chcfpat1",   "chbgdkhoriz", "ulc1",         "accdot",    "fittext-1"}) {
        // The words in this loop have no switch-off of their own in the output. The run after them
        // starts with \plain, which resets the whole character format.
        const QByteArray entry = "\\" + QByteArray(word);
        row("kept " + entry, "{\\rtf1" + colors + "a{" + entry + " b}c}", "b", qPrintable("words=" + entry),
            entry + " b\\plain");
    }
    // \lang appears twice, and the later value replaces the earlier one. The words are then
    // sorted, which makes the output independent of the order in the file.
    row("kept words sorted, the last of each", "{\\rtf1 {\\lang1029\\kerning1\\lang1031 a}}", "a",
        "words=\\kerning1 \\lang1031", "\\kerning1 \\lang1031 a");
    // The second value overrides the first by itself, so no \plain is needed between the runs. It
    // would force the rest of the format to be written again.
    row("a kept word with a new value needs no reset", "{\\rtf1 \\lang1029 a\\lang1031 b}", "b",
        "words=\\lang1031", "\\lang1029 a\\lang1031 b");
    row("a kept switch switched off", "{\\rtf1 \\outline a\\outline0 b}", "b", "!words=\\outline", "");
    row("plain ends the kept words", "{\\rtf1 \\kerning1 a\\plain b}", "b", "!words=\\kerning1", "");
    // \plain inside the result ends the kerning but not the field: b has to remain inside the two
    // groups that close at the end of the expected piece.
    row("plain in a field's result keeps the field",
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt \\kerning1 a\\plain b}}}", "b",
        "!words=\\kerning1", "\\kerning1 a\\plain b}}");
    row("the characters' border", "{\\rtf1 {\\chbrdr\\brdrs\\brdrw10 a}b}", "a",
        "words=\\chbrdr\\brdrs\\brdrw10", "\\chbrdr\\brdrs\\brdrw10 a");
    // The paragraph's words, written after its \\pard.
    for (const char *word :
         {"keep",     "keepn",       "pagebb", "widctlpar",  "nowidctlpar", "outlinelevel1", "hyphpar0",
          "sbauto1",  "shading2000", "cbpat2", "cfpat1",     "bgdkhoriz",   "ltrpar",        "rtlpar",
          "absw2000", "phmrg",       "posyc",  "dropcapli3", "wraparound",  "cufi-200"}) {
        // Paragraph words follow \pard directly, as \pard clears those of the paragraph before.
        // The second paragraph in the input has none, which gives the words something to end at.
        const QByteArray entry = "\\" + QByteArray(word);
        row("paragraph " + entry, "{\\rtf1" + colors + "\\pard" + entry + " a\\par\\pard b\\par}", "a",
            qPrintable("para words=" + entry), "\\pard" + entry + " ");
    }
    row("pard ends the paragraph's words", "{\\rtf1 \\pard\\keepn a\\par\\pard b\\par}", "b",
        "!para words=\\keepn", "");
    // The borders are sorted by their first word, so the bottom one comes before the top one, and
    // each border's own words stay attached to it in the order given.
    row("paragraph borders, each with its words",
        "{\\rtf1 \\pard\\brdrt\\brdrs\\brdrw10\\brsp20 \\brdrb\\brdrdb\\brdrcf1 a\\par}", "a",
        "para words=\\brdrb\\brdrdb\\brdrcf1 \\brdrt\\brdrs\\brdrw10\\brsp20",
        "\\brdrb\\brdrdb\\brdrcf1 \\brdrt\\brdrs\\brdrw10\\brsp20 ");
    for (const char *side : {"brdrl", "brdrr", "brdrbtw", "brdrbar"}) {
        const QByteArray entry = "\\" + QByteArray(side) + "\\brdrth\\brdrw30";
        row("paragraph border " + entry, "{\\rtf1 \\pard" + entry + " a\\par}", "a",
            qPrintable("para words=" + entry), entry + " ");
    }
    row("a box around the paragraph", "{\\rtf1 \\pard\\box\\brdrs a\\par}", "a", "para words=\\box\\brdrs",
        "\\box\\brdrs ");
    // \brdrw10 describes a border only while it directly continues one. After \qc that description
    // has ended, so the width is not added to the top border.
    row("border words after another word describe no border",
        "{\\rtf1 \\pard\\brdrt\\brdrs\\qc\\brdrw10 a\\par}", "a", "para words=\\brdrt\\brdrs", "");
    row("a paragraph's border in a cell is the paragraph's",
        "{\\rtf1\\trowd\\clbrdrt\\brdrs\\cellx1000\\pard\\intbl\\brdrb\\brdrs a\\cell\\row}", "a",
        "para words=\\brdrb\\brdrs", "\\clbrdrt\\brdrs\\cellx1000");
    // \trpaddl50 belongs to the row although it stands after the first \cellx in the input. The
    // row's words are written together before the cells, and each cell's words go before its own
    // \cellx.
    row("a row's words and borders are the row's, a cell's the cell's",
        "{\\rtf1\\trowd\\trbrdrt\\brdrs\\brdrw10\\clbrdrb\\brdrdb\\cellx1000\\trpaddl50\\clvertalc\\cellx2000"
        "\\pard\\intbl a\\cell b\\cell\\row}",
        "b", "!para words=\\brdrs",
        "\\trowd\\trbrdrt\\brdrs\\brdrw10\\trpaddl50\\clbrdrb\\brdrdb\\cellx1000\\clvertalc\\cellx2000");
    row("a nested row's definition is the nested table's",
        "{\\rtf1\\trowd\\cellx3000\\pard\\intbl a\\par\\pard\\intbl\\itap2 x\\nestcell"
        "{\\*\\nesttableprops\\trowd\\trleft20\\clbrdrl\\brdrs\\cellx1000\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl\\cell\\row}",
        "x", "!para words=\\brdrs",
        "{\\*\\nesttableprops \\trowd\\trleft20\\clbrdrl\\brdrs\\cellx1000\\nestrow}");
    // A stop is listed as position/type/leader: 8640/1/\tldot is a right-aligned stop with dots,
    // as \tqr maps to Qt's right tab, 1. The second stop is 9000/0, since alignment and leader
    // apply to one stop and do not carry over.
    for (const char *leader : {"tldot", "tlmdot", "tlhyph", "tlul", "tlth", "tleq"}) {
        const QByteArray word = "\\" + QByteArray(leader);
        row("tab leader " + word, "{\\rtf1 \\pard\\tqr" + word + "\\tx8640\\tx9000 a\\tab 5\\par}", "a",
            qPrintable("tabs=8640/1/" + word + ",9000/0"), "\\tqr" + word + "\\tx8640\\tx9000");
    }
    row("a bar tab stops no text", "{\\rtf1 \\pard\\tb720\\tx1440 a\\par}", "a", "para words=\\tb720",
        "\\tb720");
    // \tldot is used up by the bar tab at 720. The stop at 1440 must have no leader, although the
    // bar tab is not a stop for text.
    row("a leader before a bar tab is not the next tab stop's",
        "{\\rtf1 \\pard\\tldot\\tb720\\tx1440 a\\par}", "a", "tabs=1440/0", "\\tx1440\\tb720 ");
    row("bar tabs beside the tab stops", "{\\rtf1 \\pard\\tb720\\tx1440\\tb2880 a\\par}", "a", "tabs=1440/0",
        "");
    // A paragraph as Word writes it: revision ids go, the rest stays.
    const QByteArray word =
        "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}"
        "\\pard\\plain \\ltrpar\\s0\\ql \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\tqr\\tldot\\tx8640"
        "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0\\pararsid1 \\rtlch\\fcs1 "
        "\\af0\\afs22\\alang1025 \\ltrch\\fcs0 \\f0\\fs22\\lang1029\\langfe1033\\kerning2\\cgrid"
        "\\langnp1029\\langfenp1033\\insrsid2 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid2 Kapitola\\tab 5}"
        "{\\rtlch\\fcs1 \\ab\\af0 \\ltrch\\fcs0 \\b\\charscalex90\\insrsid2 \\'9aest}\\par}";
    // The words are set once before the two inner groups and have to reach the runs within.
    // \insrsid2 stands among them in the input and must not be in the list.
    row("Word's paragraph: languages and kerning", word, "Kapitola",
        "words=\\alang1025 \\cgrid \\kerning2 \\lang1029 \\langfe1033 \\langfenp1033 \\langnp1029", "");
    // The second run has the same words plus its own \charscalex90, sorted in between. Bold is
    // something the text area shows, so it is written ahead of the kept words and is not part of
    // the list.
    row("Word's paragraph: a scaled run", word, "šest",
        "words=\\alang1025 \\cgrid \\charscalex90 \\kerning2 \\lang1029 \\langfe1033 \\langfenp1033 "
        "\\langnp1029",
        "\\b\\alang1025 \\cgrid \\charscalex90 ");
    row("Word's paragraph: the leader of its tab stop", word, "Kapitola", "tabs=8640/1/\\tldot",
        "\\tqr\\tldot\\tx8640");
    row("Word's paragraph: its words", word, "Kapitola",
        "para words=\\adjustright \\aspalpha \\aspnum \\faauto \\ltrpar \\widctlpar \\wrapdefault", "");
}

// What a file states of its characters and paragraphs reads back the same
// after Nivra's save: what the text area shows from what it shows, the rest as
// the file's own words, each switched off where the file's next run or
// paragraph no longer has it. Word's revision ids are not written.
void RtfTest::roundTripKeepsFormatWords()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(QString, check);
    QFETCH(QByteArray, written);
    const auto first = readRtf(rtf);
    QVERIFY(first);
    // The check is made on the first reading as well, so that a word the reader drops is not put
    // down to the writer.
    QString problem = checkFormat(first.get(), needle, check);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    const QByteArray out = writeRtf(first.get());
    QVERIFY2(out.contains(written), out.constData());
    // "rsid" is part of \pararsid and \insrsid alike, so one search covers both.
    QVERIFY2(!out.contains("rsid"), out.constData());
    const auto second = readRtf(out);
    QVERIFY(second);
    problem = checkFormat(second.get(), needle, check);
    QVERIFY2(problem.isEmpty(), qPrintable(problem + QLatin1Char('\n') + QString::fromLatin1(out)));
    QCOMPARE(runs(second.get()), runs(first.get()));
    // Saving what was saved must not change it, or a file would grow or drift each time it is
    // edited.
    QCOMPARE(writeRtf(second.get()), out);
}

// Text typed after characters in a kept format (a language, kerning) takes
// that format and is saved with the same words.
void RtfTest::typingAfterKeptWordsContinuesThem()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.rtf"));
    // The final \par ends the paragraph with Wort and opens no other, so the end of the document
    // lies directly behind the kept words.
    QVERIFY(writeAll(path, "{\\rtf1 Hallo {\\lang1031\\kerning1\\caps Wort}\\par}"));
    RichTextBox1 box;
    QVERIFY2(box.LoadFile(path), qPrintable(box.errorString()));
    // The cursor has to be moved after loading. At the end it takes over the format of the letter
    // before it, which is what the typed e is to continue.
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral("e"));
    QVERIFY2(box.SaveFile(path), qPrintable(box.errorString()));
    const QByteArray rtf = readAll(path);
    // Worte in one piece shows that the typed letter joined the run. Had its format differed in a
    // single kept word, control words would stand before the e.
    QVERIFY2(rtf.contains("\\caps\\kerning1 \\lang1031 Worte"), rtf.constData());
}

void RtfTest::roundTripKeepsTextAndFormats()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    // The lambda takes another one that sets properties on an otherwise empty format, so a format
    // here states exactly the property named.
    auto format = [](auto setup) {
        QTextCharFormat f;
        setup(f);
        return f;
    };
    cursor.insertText(QStringLiteral("Typed "), QTextCharFormat());
    cursor.insertText(QStringLiteral("plain "),
                      format([](QTextCharFormat &f) { f.setFontWeight(QFont::Normal); }));
    cursor.insertText(QStringLiteral("italic "), format([](QTextCharFormat &f) { f.setFontItalic(true); }));
    cursor.insertText(QStringLiteral("under "), format([](QTextCharFormat &f) { f.setFontUnderline(true); }));
    cursor.insertText(QStringLiteral("strike "),
                      format([](QTextCharFormat &f) { f.setFontStrikeOut(true); }));
    cursor.insertText(QStringLiteral("colour "),
                      format([](QTextCharFormat &f) { f.setForeground(QColor(10, 200, 30)); }));
    cursor.insertText(QStringLiteral("marked "),
                      format([](QTextCharFormat &f) { f.setBackground(QColor(255, 255, 0)); }));
    cursor.insertText(QStringLiteral("x2"), format([](QTextCharFormat &f) {
                          f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
                      }));
    cursor.insertText(QStringLiteral("H2O"), format([](QTextCharFormat &f) {
                          f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
                      }));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred, format([](QTextCharFormat &f) { f.setFontPointSize(30); }));
    cursor.insertText(QStringLiteral("Nadpis ěščřžýáíé ŐŰ ☃ 🙂"),
                      format([](QTextCharFormat &f) { f.setFontPointSize(30); }));
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // This paragraph stays empty, so its size lives in the block's character format alone. It is
    // block 2, counted from 0, which the last check reads.
    cursor.insertBlock(right, format([](QTextCharFormat &f) { f.setFontPointSize(20); }));
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(QStringLiteral("Georgia"),
                      format([](QTextCharFormat &f) { f.setFontFamilies({QStringLiteral("Georgia")}); }));
    cursor.insertText(QStringLiteral("\ta\u2028b"));
    // The document ends with an empty paragraph, the case in which a final mark that is miscounted
    // would lose a paragraph or add one.
    cursor.insertBlock();

    const auto back = readRtf(writeRtf(document.get()));
    QVERIFY(back);
    QCOMPARE(back->toPlainText(), document->toPlainText());
    QCOMPARE(runs(back.get()), runs(document.get()));
    // An empty paragraph keeps the size of its text.
    QCOMPARE(back->findBlockByNumber(2).charFormat().fontPointSize(), 20.0);
}

namespace {

// A list of Word's kind: "1." and "1.1." at the first two levels, a Symbol
// bullet at the third, with template ids, a name and an override of \ls3.
const QByteArray kWordListTable =
    "{\\*\\listtable{\\list\\listtemplateid1234567{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0"
    "\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\leveltemplateid11\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720\\lin720 }{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0"
    "\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\leveltemplateid12\\'04\\'00.\\'01."
    ";}"
    "{\\levelnumbers\\'01\\'03;}\\fi-432\\li1152\\lin1152 }{\\listlevel\\levelnfc23\\levelnfcn23\\leveljc0"
    "\\leveljcn0\\levelfollow0\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\leveltemplateid13\\'01"
    "\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li1800\\lin1800 }{\\listname Outline;}\\listid987654}}";
// The override ties \ls3 in the text to list 987654 in the list table. A paragraph refers to the
// override's number and not to the list's id.
const QByteArray kWordOverrideTable =
    "{\\*\\listoverridetable{\\listoverride\\listid987654\\listoverridecount0\\ls3}}";

QByteArray wordListRtf()
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}"
           "Times New Roman;}{\\f1\\fnil\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}Symbol;}}\r\n"
           + kWordListTable + "\r\n" + kWordOverrideTable
           + "\r\n\\pard\\ls3\\fi-360\\li720 First\\par\\pard\\ls3\\ilvl1\\fi-432\\li1152 Second\\par"
             "\\pard\\ls3\\ilvl2\\fi-360\\li1800 Third\\par\\pard\\ls3\\ilvl1\\fi-432\\li1152 Fourth\\par"
             "\\pard Plain\\par}";
}

QStringList markers(const QTextDocument *document)
{
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        out << RtfListLevels::marker(block) + QLatin1Char(' ') + block.text();
    return out;
}

} // namespace

// The file's list table, override table and font entries are written back as
// they were, and its paragraphs keep their \ls and \ilvl.
void RtfTest::writesTheFilesListAndFontTablesBack()
{
    const auto document = readRtf(wordListRtf());
    QVERIFY(document);
    const QByteArray written = writeRtf(document.get());
    // The table is compared as bytes with what went in. Template ids, indents and the name are not
    // shown by the text area, so just the written file can tell whether they were kept.
    QVERIFY2(written.contains(kWordListTable), written.constData());
    QVERIFY2(written.contains(kWordOverrideTable), written.constData());
    // The list appears once: besides the kept table no second one is made from the document's own
    // lists.
    QCOMPARE(written.count("{\\list\\listtemplateid"), 1);
    // The font entries with their families, pitches and panose numbers.
    QVERIFY2(
        written.contains("{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}"
                         "Times New Roman;}{\\f1\\fnil\\fcharset2\\fprq2{\\*\\panose 05050102010706020507}"
                         "Symbol;}"),
        written.constData());
    // The indents are written from the paragraph's format, left indent before first line, while
    // the input has them the other way round. Their values have to be the same.
    QVERIFY(written.contains("\\ls3\\ilvl1\\li1152\\fi-432"));
    QVERIFY(written.contains("\\ls3\\ilvl2\\li1800\\fi-360"));
    const auto again = readRtf(written);
    QVERIFY(again);
    QCOMPARE(markers(again.get()), markers(document.get()));
    QCOMPARE(writeRtf(again.get()), written);
}

// A list pasted from another file gets entries after the file's own, with an
// \ls and a list id that the file's tables do not use.
void RtfTest::listsFromElsewhereTakeNewNumbers()
{
    const auto document = readRtf(wordListRtf());
    QVERIFY(document);
    // The other document uses \ls3 as well, which clashes with the first file, but for a list with
    // letters: \levelnfc4 and the text \'02\'00) give a), b).
    const auto other =
        readRtf("{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc4{\\leveltext\\'02\\'00);}}"
                "\\listid3}}{\\*\\listoverridetable{\\listoverride\\listid3\\ls3}}"
                "\\pard\\ls3 Pasted\\par\\pard\\ls3 Too\\par}");
    QVERIFY(other);
    QTextCursor end(document.get());
    end.movePosition(QTextCursor::End);
    // The list comes in through a fragment, as it does on pasting, and so without the header of
    // the file it was read from.
    end.insertFragment(QTextDocumentFragment(other.get()));
    // The markers are taken before the save and serve below as the expected ones after it.
    const QStringList shown = markers(document.get());
    QVERIFY2(shown.contains(QStringLiteral("a) Pasted")), qPrintable(shown.join(QLatin1Char('|'))));

    const QByteArray written = writeRtf(document.get());
    // chopped(1) removes the brace that closes the table, so the new list has to follow directly
    // behind the file's own. Its number 1234568 is one more than the file's template id 1234567.
    QVERIFY2(written.contains(kWordListTable.chopped(1) + "{\\list\\listtemplateid1234568"),
             written.constData());
    // The pasted list gets \ls4, one more than the file's \ls3, and the override refers to its new
    // list id.
    QVERIFY2(written.contains(kWordOverrideTable.chopped(1)
                              + "{\\listoverride\\listid1234568\\listoverridecount0\\ls4}}"),
             written.constData());
    QVERIFY(written.contains("\\ls4 "));
    const auto again = readRtf(written);
    QVERIFY(again);
    QCOMPARE(markers(again.get()), shown);
}

void RtfTest::writerReportsDeviceFailure()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    // The text has to be much larger than the 1000 bytes that the device accepts, so that the
    // failure falls in the middle of the writing.
    for (int i = 0; i < 5000; ++i)
        cursor.insertText(QStringLiteral("Řádek textu, který se nevejde.\n"));
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    FailingDevice device(&sink, 1000);
    RtfWriter writer;
    // write() has to return false and give the device's own reason, which a caller shows to the
    // user as it is.
    QVERIFY(!writer.write(&device, document.get()));
    QVERIFY(writer.errorString().contains(QLatin1String("No space left on device")));
}

// ---------------------------------------------------------------- files

void RtfTest::loadFileReplacesDocumentAndRaisesChangeOnce()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    // The long first paragraph makes the text more than a few characters, so a change raised for
    // each inserted piece would be counted more than once below.
    QVERIFY(writeAll(path, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}" + QByteArray(2000, '-')
                               + "\\par \\cf1 Nov\\'fd text}"));
    RichTextBox1 box;
    box.replaceText(QStringLiteral("old text"));
    const QFont font = box.document()->defaultFont();
    // The spy is set up after the old text was put in, so its count starts with the load.
    QSignalSpy changes(&box, &RichTextBox1::Change);
    QVERIFY2(box.LoadFile(path), qPrintable(box.errorString()));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(box.Text(), QString(2000, QLatin1Char('-')) + QStringLiteral("\nNový text"));
    // The default font belongs to the text area and not to the file, so it has to be the same
    // after the documents were exchanged.
    QCOMPARE(box.document()->defaultFont(), font);
    // Loading starts a new history. Otherwise undo could bring back text of the former document.
    QVERIFY(!box.document()->isUndoAvailable());
    QVERIFY(box.errorString().isEmpty());
    QCOMPARE(checkFormat(box.document(), QStringLiteral("Nový"), QStringLiteral("color=#ff0000")), QString());
    // Text without a colour in the file takes the text area's own colour.
    QCOMPARE(checkFormat(box.document(), QStringLiteral("---"), QStringLiteral("color=auto")), QString());
    QCOMPARE(box.palette().color(QPalette::Text), RichTextBox1::autoTextColor());

    // The new document is connected like the first one.
    box.moveCursor(QTextCursor::End);
    // Typing checks that the signals are connected to the new document: the count goes from 1 to
    // 2, and there is something to undo.
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(changes.count(), 2);
    QVERIFY(box.document()->isUndoAvailable());
    box.undo();
    QCOMPARE(box.Text().right(9), QStringLiteral("Nový text"));

    // A second load replaces the document again.
    QVERIFY(box.LoadFile(path));
    // The count runs 1 for the load, 2 for typing, 3 for undo and 4 for the second load, so that
    // load raises the signal once as well.
    QCOMPARE(changes.count(), 4); // the undo above and this load
}

void RtfTest::loadFailureKeepsDocumentUndoAndSelection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << QStringLiteral("missing.rtf") << QByteArray();
    QTest::newRow("not rtf") << QStringLiteral("text.rtf") << QByteArray("just text");
    QTest::newRow("empty file") << QStringLiteral("empty.rtf") << QByteArray("");
    QTest::newRow("a folder") << QStringLiteral("folder.rtf") << QByteArray();
}

void RtfTest::loadFailureKeepsDocumentUndoAndSelection()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // The name decides what is put at the path: a folder, nothing at all, or a file with the given
    // content. The content column is not used for the first two.
    if (name == QLatin1String("folder.rtf"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    else if (name != QLatin1String("missing.rtf"))
        QVERIFY(writeAll(path, content));
    RichTextBox1 box;
    box.show();
    // The text is typed and not set, so that there is an undo history whose survival can be
    // tested.
    QTest::keyClicks(&box, QStringLiteral("typed text"));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    // The address is kept to show that the text box still has the same document object and not an
    // equal copy, which would have lost the history.
    const QTextDocument *before = box.document();
    QSignalSpy changes(&box, &RichTextBox1::Change);

    QVERIFY(!box.LoadFile(path));
    QVERIFY(!box.errorString().isEmpty());
    QCOMPARE(box.document(), before);
    QCOMPARE(box.Text(), QStringLiteral("typed text"));
    QCOMPARE(changes.count(), 0);
    // The selection from 2 to 5 was made before the load. It would collapse if the document had
    // been cleared, even if the text had been put back.
    QCOMPARE(box.textCursor().selectionStart(), 2);
    QCOMPARE(box.textCursor().selectionEnd(), 5);
    QVERIFY(box.document()->isUndoAvailable());
    box.undo();
    QVERIFY(box.Text() != QStringLiteral("typed text"));
}

void RtfTest::saveFileThenLoadFileGivesSameDocument()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    RichTextBox1 box;
    box.replaceText(QStringLiteral("Žluťoučký kůň\nsecond line"));
    QTextCursor cursor(box.document());
    // Just the first four letters are selected, so the save holds two runs in the first paragraph
    // and a second paragraph without a format of its own.
    cursor.setPosition(0);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    box.setSelColor(255, 0, 0);
    box.setSelFontSize(20);
    QVERIFY2(box.SaveFile(path), qPrintable(box.errorString()));
    // The runs are taken after the save, so a save that changed the document on screen would make
    // them differ from what the file gives.
    const QStringList saved = runs(box.document());

    RichTextBox1 other;
    QVERIFY2(other.LoadFile(path), qPrintable(other.errorString()));
    QCOMPARE(runs(other.document()), saved);
    // Saving over the file replaces it and leaves nothing else in the folder.
    other.replaceText(QStringLiteral("short"));
    QVERIFY(other.SaveFile(path));
    // Hidden files are included because a temporary file next to the target may well have a name
    // that starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.rtf")});
    QVERIFY(box.LoadFile(path));
    QCOMPARE(box.Text(), QStringLiteral("short"));
}

void RtfTest::measuresContrastAsWcag_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("contrast");
    // Ratios as WCAG's own examples and contrast checkers give them.
    QTest::newRow("black on white") << QColor(0, 0, 0) << QColor(255, 255, 255) << 21.0;
    QTest::newRow("the same colour") << QColor(47, 84, 150) << QColor(47, 84, 150) << 1.0;
    // The ratio is (lighter + 0.05) / (darker + 0.05) with relative luminances. Blue has 0.0722,
    // so against white it is 1.05 / 0.1222 = 8.59. The same formula gives 1.05 / 0.05 = 21 for
    // black.
    QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(255, 255, 255) << 8.59;
    QTest::newRow("red on white") << QColor(255, 0, 0) << QColor(255, 255, 255) << 4.0;
    QTest::newRow("the lightest grey for AA on white")
        << QColor(118, 118, 118) << QColor(255, 255, 255) << 4.54;
    QTest::newRow("order does not matter") << QColor(255, 255, 255) << QColor(118, 118, 118) << 4.54;
}

void RtfTest::measuresContrastAsWcag()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, contrast);
    // The expected values are rounded to two places, so a difference below 0.01 is allowed. Red on
    // white is 1.05 / 0.2626, slightly under 4.
    QVERIFY2(std::abs(ReadableColour::contrast(a, b) - contrast) < 0.01,
             qPrintable(QString::number(ReadableColour::contrast(a, b))));
}

void RtfTest::showsFileColoursReadableAndSavesThemUnchanged_data()
{
    QTest::addColumn<QColor>("fileColour");
    QTest::newRow("hyperlink blue") << QColor(0, 0, 255);
    QTest::newRow("heading blue") << QColor(47, 84, 150);
    QTest::newRow("dark heading blue") << QColor(31, 55, 99);
    QTest::newRow("red, just short") << QColor(255, 0, 0);
    QTest::newRow("black") << QColor(0, 0, 0);
    QTest::newRow("readable green stays") << QColor(0, 192, 0);
    QTest::newRow("white stays") << QColor(255, 255, 255);
}

void RtfTest::showsFileColoursReadableAndSavesThemUnchanged()
{
    QFETCH(QColor, fileColour);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colour.rtf"));
    QVERIFY(writeAll(path, colouredRtf(fileColour)));
    RichTextBox1 box;
    box.resize(900, 500);
    box.show();
    // The window has to be shown before its pixels are grabbed, as the colour is read from what
    // was painted and not from a format.
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY2(box.LoadFile(path), qPrintable(box.errorString()));

    // Shown with the contrast, lighter only as far as needed, in the same hue.
    const QColor ground = box.palette().color(QPalette::Base);
    // The colour is read from the screen image, whereas SelColor() below reads the document. The
    // two are meant to differ for colours that are too dark.
    const QColor shown = shownTextColour(&box);
    const double contrast = ReadableColour::contrast(shown, ground);
    // The least contrast is required in both cases, whether the colour was changed or not.
    QVERIFY2(contrast >= ReadableColour::kMinimumContrast,
             qPrintable(QStringLiteral("%1 at %2").arg(shown.name()).arg(contrast)));
    if (ReadableColour::contrast(fileColour, ground) >= ReadableColour::kMinimumContrast) {
        QCOMPARE(shown, fileColour);
    } else {
        // The upper bound makes sure that a colour is lightened just enough. Showing white for
        // each dark colour would also be readable but would fail here.
        QVERIFY2(contrast < ReadableColour::kMinimumContrast + 0.1,
                 qPrintable(QStringLiteral("%1 at %2").arg(shown.name()).arg(contrast)));
        QVERIFY(shown.lightness() > fileColour.lightness());
        // Colours without a hue, such as black, report -1 and are left out. The two degrees allow
        // for rounding to whole colour values.
        if (fileColour.hsvHue() >= 0)
            QVERIFY2(std::abs(shown.hsvHue() - fileColour.hsvHue()) <= 2, qPrintable(shown.name()));
    }

    // The document keeps the file's colour: reported, and saved unchanged.
    QTextCursor cursor(box.document());
    // A cursor without a selection is tried first, then a selection. They can take the colour from
    // different places, so both are checked.
    cursor.setPosition(2);
    box.setTextCursor(cursor);
    QCOMPARE(box.SelColor(), fileColour);
    // Positions 2 to 6 reach over the paragraph end at 4 into the second MWMW, so the colour has
    // to be found equal across both paragraphs.
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    QCOMPARE(box.SelColor(), fileColour);
    const QString saved = dir.filePath(QStringLiteral("saved.rtf"));
    QVERIFY2(box.SaveFile(saved), qPrintable(box.errorString()));
    const QByteArray rtf = readAll(saved);
    // The whole colour table is expected, including its closing brace, so the lightened colour
    // must not have been added to it.
    QVERIFY2(rtf.contains(QStringLiteral("{\\colortbl ;\\red%1\\green%2\\blue%3;}")
                              .arg(fileColour.red())
                              .arg(fileColour.green())
                              .arg(fileColour.blue())
                              .toLatin1()),
             rtf.constData());
    const auto back = readRtf(rtf);
    QVERIFY(back);
    QCOMPARE(checkFormat(back.get(), QStringLiteral("MWMW"), QStringLiteral("color=") + fileColour.name()),
             QString());
    // The saved file is compared with a plain reading of the same RTF that never went through a
    // text box. A format left behind by the display would make the two differ.
    QCOMPARE(runs(back.get()), runs(readRtf(colouredRtf(fileColour)).get()));
}

// A colour the user gives is shown as given, dark or not, and replaces the
// file's colour in the document.
void RtfTest::showsUserColoursAsChosen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colour.rtf"));
    QVERIFY(writeAll(path, colouredRtf(QColor(0, 0, 255))));
    RichTextBox1 box;
    box.resize(900, 500);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY2(box.LoadFile(path), qPrintable(box.errorString()));
    // This confirms that the file's blue is in fact shown lighter. Without it, the check of navy
    // below could pass on a text box that adjusts nothing.
    QVERIFY(shownTextColour(&box) != QColor(0, 0, 255));

    const QColor navy(0, 0, 128);
    box.selectAll();
    // The spy is made after selectAll(), so a format change reported for the selection itself is
    // not counted.
    QSignalSpy formatChanges(&box, &RichTextBox1::FormatChange);
    box.setSelColor(std::uint8_t(navy.red()), std::uint8_t(navy.green()), std::uint8_t(navy.blue()));
    QCOMPARE(formatChanges.count(), 1);
    QCOMPARE(box.SelColor(), navy);
    // The selection has to be gone before the image is read, as selected text is painted in the
    // selection's colours.
    box.moveCursor(QTextCursor::End);
    QCOMPARE(shownTextColour(&box), navy);
    // Typed text too.
    box.setSelColor(0, 0, 1);
    // With no selection the colour applies to what is typed next. The value is close to black, so
    // it would surely be lightened if it came from a file.
    QTest::keyClicks(&box, QStringLiteral("WW"));
    QCOMPARE(box.SelColor(), QColor(0, 0, 1));

    const QString saved = dir.filePath(QStringLiteral("saved.rtf"));
    QVERIFY2(box.SaveFile(saved), qPrintable(box.errorString()));
    const QByteArray rtf = readAll(saved);
    // The file's colour table comes first, kept; the user's colours follow it.
    QVERIFY2(rtf.contains("\\red0\\green0\\blue255;\\red0\\green0\\blue128;\\red0\\green0\\blue1;}"),
             rtf.constData());
    // Index 1 is the file's blue, which stays in the table, so navy is \cf2 and the typed colour
    // \cf3.
    QVERIFY2(rtf.contains("\\cf2") && rtf.contains("\\cf3 WW"), rtf.constData());
}

void RtfTest::saveFailsWhereNoFileCanBeMade()
{
    RichTextBox1 box;
    box.replaceText(QStringLiteral("text"));
    // No directory or file can be created under /proc, not even by root, so this fails in a test
    // run with full rights too.
    QVERIFY(!box.SaveFile(QStringLiteral("/proc/nivra-nonexistent/x.rtf")));
    QVERIFY(!box.errorString().isEmpty());
    // The bare reason: the command's error box names the file (tst_commands).
    QVERIFY(!box.errorString().contains(QLatin1String("/proc/nivra-nonexistent")));
    QTemporaryDir dir;
    // A folder as the target is a second way to fail: the path exists but cannot be replaced by a
    // file.
    QVERIFY(!box.SaveFile(dir.path()));
    QVERIFY(!box.errorString().isEmpty());
}

void RtfTest::saveFailureKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    const QByteArray old = "{\\rtf1 the old document}";
    QVERIFY(writeAll(path, old));
    auto document = newDocument();
    QTextCursor cursor(document.get());
    // The text is far longer than the largest limit below, so that the writer runs into each of
    // them.
    for (int i = 0; i < 20000; ++i)
        cursor.insertText(QStringLiteral("Nový obsah, který se na disk nevejde.\n"));

    // The limits stop the save before the first byte, after 100 bytes and after 70000 bytes, when
    // a good part of the text has been written.
    for (const qint64 limit : {0, 100, 70000}) {
        QString error;
        const bool saved = RtfFile::saveWith(
            path,
            [&](QIODevice *target, QString *why) {
                // The failing device is put between the writer and the file that saveWith()
                // provides, so the real code for replacing a file runs and just the disk is
                // simulated.
                FailingDevice device(target, limit);
                RtfWriter writer;
                if (writer.write(&device, document.get()))
                    return true;
                *why = writer.errorString();
                return false;
            },
            &error);
        QVERIFY(!saved);
        QVERIFY2(error.contains(QLatin1String("No space left on device")), qPrintable(error));
        // The old content has to be intact after a failure at any of the three points, so the new
        // file must not be written over it directly.
        QCOMPARE(readAll(path), old);
        // The folder may hold nothing but the old file, hidden files included: a save that gives
        // up has to remove what it had begun.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("doc.rtf")});
    }
}

void RtfTest::saveWritesThroughSymbolicLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
    const QString target = dir.filePath(QStringLiteral("real/doc.rtf"));
    const QString link = dir.filePath(QStringLiteral("link.rtf"));
    QVERIFY(writeAll(target, "{\\rtf1 old}"));
    QVERIFY(QFile::link(target, link));
    RichTextBox1 box;
    box.replaceText(QStringLiteral("new text"));
    // Saving by replacing a file would put an ordinary file in the link's place and leave the
    // target old. The link therefore has to be resolved before the new file is made.
    QVERIFY2(box.SaveFile(link), qPrintable(box.errorString()));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    // The target is read by its own path, which shows that the new text went there and not just to
    // something reached through the link.
    const auto back = readRtf(readAll(target));
    QVERIFY(back);
    QCOMPARE(back->toPlainText(), QStringLiteral("new text"));
}

void RtfTest::saveKeepsPermissions()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    QVERIFY(writeAll(path, "{\\rtf1 old}"));
    // These rights are read and write for the owner and read for the group. A newly created file
    // would usually have others, so they have to be carried over from the old one.
    const QFile::Permissions wanted = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(path, wanted));
    RichTextBox1 box;
    box.replaceText(QStringLiteral("new text"));
    QVERIFY2(box.SaveFile(path), qPrintable(box.errorString()));
    // permissions() also reports the rights of the current user in flags of their own. They are
    // masked out, as setPermissions() was given just owner and group.
    QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), wanted);
    QVERIFY(readAll(path).contains("new text"));
}

// Where LibreOffice is installed: it reads what Nivra wrote to the same text.
void RtfTest::libreOfficeReadsNivraOutput()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    auto document = newDocument();
    QTextCursor cursor(document.get());
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    cursor.insertText(QStringLiteral("Příliš žluťoučký kůň úpěl ďábelské ódy {} \\ "));
    // The second piece has characters outside Windows-1250 next to some within it, so another
    // program has to cope with both kinds of fallback.
    cursor.insertText(QStringLiteral("červená ☃ € „uvozovky“"), red);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("druhý\třádek"));
    const QString path = dir.filePath(QStringLiteral("nivra.rtf"));
    QString error;
    QVERIFY2(RtfFile::save(path, document.get(), &error), qPrintable(error));
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(soffice,
                  {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), dir.path(), path});
    // A first start of LibreOffice can be slow because it sets up a profile, so it gets up to two
    // minutes.
    QVERIFY(process.waitForFinished(120000));
    QString text = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("nivra.txt"))));
    // The export may begin with a byte order mark and use carriage returns, neither of which is in
    // the document. trimmed() below takes off the line end after the last paragraph.
    text.remove(QChar(0xFEFF));
    text.remove(QLatin1Char('\r'));
    QCOMPARE(text.trimmed(), document->toPlainText());
}

// With widgets linked, QTEST_MAIN creates a QApplication, which the RichTextBox1 tests need. The
// moc output is included after it because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(RtfTest)
#include "tst_rtf.moc"

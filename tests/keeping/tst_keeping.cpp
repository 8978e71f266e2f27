/*
 * Checks that RTF keeps its content when Nivra writes it, reads it, lets the user edit it and
 * saves it again. The tests look at exact RTF bytes, at the QTextDocument in between, and at what
 * LibreOffice makes of the saved files. Helpers build documents and pictures, and one struct opens
 * and saves a file for the LibreOffice comparisons, which are skipped without that program. What
 * Qt's formats have no place for travels as extra properties, set and read through RtfModel on
 * characters, lists, table cells and the document. Lengths turn at 15 twips to the pixel, 1440
 * twips or 96 pixels to the inch.
 */
#include "libre_office_reading.h"

#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_list_levels.h"
#include "platform/rtf/rtf_lists.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_picture.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_tables.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/widgets/rich_text_box1.h"
#include "support/document_text.h"
#include "support/format_description.h"
#include "support/png_header.h"
#include "support/rtf_documents.h"
#include "support/rtf_fixtures.h"
#include "support/test_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

using RtfDocuments::newDocument;
using RtfDocuments::readRtf;
using RtfDocuments::writeRtf;
using TestFiles::readAll;
using TestFiles::writeAll;

// The character format at the first character of needle.
QTextCharFormat formatAt(const QTextDocument *document, const QString &needle)
{
    // The search ignores case and stops at the first hit, so a needle must be chosen to hit the
    // wanted place first. A needle that is not found gives an empty format, on which later
    // property checks fail.
    const QTextCursor found = document->find(needle);
    if (found.isNull())
        return {};
    // A cursor can be made on a non-const document only; this one moves and reads but does not
    // edit.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    // charFormat() describes the character before the cursor, so the cursor goes one step past the
    // start of the match. For "t a" that gives the format of the "t".
    cursor.setPosition(found.selectionStart() + 1);
    return cursor.charFormat();
}

// The formats of the pictures in the document, in order.
QList<QTextImageFormat> pictures(const QTextDocument *document)
{
    // Neighbouring pictures with equal formats merge into one fragment, whose length is then the
    // number of pictures. The inner loop unrolls it, so two copies side by side give two entries.
    QList<QTextImageFormat> out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    out << it.fragment().charFormat().toImageFormat();
    return out;
}

QByteArray encoded(const QImage &image, const char *format)
{
    // Encodes in memory; the buffer has to be open for writing before the image is saved into it.
    // The format is a Qt image format name such as "PNG", "JPEG" or "BMP".
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage testImage(int width, int height)
{
    // Red grows to the right and green downwards over a fixed blue, so a shifted, mirrored or cut
    // picture differs in its pixels. At width 30, column 15 has red 15 * 255 / 30 = 127. Decoded
    // pictures are converted to this same RGB32 format before they are compared.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 90));
    return image;
}

// A table of three rows and three columns (one and two inches wide): the first
// row's first two cells merged, the last column's lower two cells merged, a
// nested table in the last row's first cell.
QTextTable *insertTestTable(QTextCursor &cursor)
{
    QTextTableFormat format;
    // In twips the widths are 1440, 2880 and 1440, so the right edges of the columns lie at 1440,
    // 4320 and 5760, the \cellx values that the writer test looks for.
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 96),
                                      QTextLength(QTextLength::FixedLength, 192),
                                      QTextLength(QTextLength::FixedLength, 96)});
    QTextTable *table = cursor.insertTable(3, 3, format);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            table->cellAt(row, column)
                .firstCursorPosition()
                .insertText(QStringLiteral("r%1c%2").arg(row).arg(column));
    // The merges come after the filling, so the merged cells start out with the text of the cells
    // they absorb.
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 2, 2, 1);
    // The nested table goes in after the text "r2c0". Its first cell stays empty, which also
    // covers a nested cell without text.
    QTextCursor inner = table->cellAt(2, 0).lastCursorPosition();
    inner.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("nested"));
    return table;
}

void insertList(QTextCursor &cursor, QTextListFormat::Style style, const QStringList &items)
{
    // A new paragraph first, because createList() turns the paragraph under the cursor into the
    // first item; without it the text before would join the list.
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat format;
    format.setStyle(style);
    cursor.createList(format);
    for (qsizetype i = 0; i < items.size(); ++i) {
        // A plain insertBlock() copies the paragraph format and with it the list membership, which
        // makes the new paragraph the next item.
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(items.at(i));
    }
    // An empty paragraph format leaves the list, so text inserted next is not an item. Two lists
    // inserted in a row have this empty paragraph between them.
    cursor.insertBlock(QTextBlockFormat());
}

// A document with each structure the writer writes: a table, two lists, a
// link, a pasted picture, a picture with its own RTF, an indented paragraph.
std::unique_ptr<QTextDocument> structuredDocument()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Před tabulkou"));
    insertTestTable(cursor);
    // Inserting a table leaves the cursor inside it. Without the move to the end, the lists and
    // everything after them would land in a table cell.
    cursor.movePosition(QTextCursor::End);
    insertList(cursor, QTextListFormat::ListDecimal, {QStringLiteral("jedna"), QStringLiteral("dvě")});
    insertList(cursor, QTextListFormat::ListDisc, {QStringLiteral("tečka")});
    cursor.insertText(QStringLiteral("odkaz: "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/a?b=c"));
    cursor.insertText(QStringLiteral("příklad"), link);
    // The empty format ends the link; text inserted without a format would go on in the format of
    // the characters before it.
    cursor.insertText(QStringLiteral(" a obrázek "), QTextCharFormat());
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted.png")),
                          testImage(40, 30));
    // The name must match the resource added above, as it is the one tie between the picture in
    // the text and its pixels.
    QTextImageFormat pasted;
    pasted.setName(QStringLiteral("pasted.png"));
    pasted.setWidth(40);
    pasted.setHeight(30);
    cursor.insertImage(pasted);
    QTextImageFormat kept;
    kept.setName(QStringLiteral("kept.png"));
    // This picture brings its RTF along as a property, sized 240 by 240 twips, which is 16 by 16
    // pixels at 15 twips each.
    RtfModel::set(kept, RtfModel::PictureRtf, RtfPicture::rtfFor(testImage(16, 16), QSize(240, 240)));
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("kept.png")), testImage(16, 16));
    cursor.insertImage(kept);
    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    cursor.insertBlock(indented);
    cursor.insertText(QStringLiteral("odsazený"));
    return document;
}

// A file opened and saved again by Nivra, the copy under the file's own name
// in a folder of its own, which LibreOffice also works in; document is the
// file as Nivra read it. Where LibreOffice or the file is missing, skip says
// why; where Nivra cannot open or save the file, error does, and there is no
// copy.
struct NivraResave {
    // All the work happens in the constructor, and each obstacle ends it early. A test looks at
    // skip first and then at resaved, which is set when both loading and saving have succeeded.
    explicit NivraResave(const QString &path)
    {
        if (libreOfficeProgram().isEmpty()) {
            skip = QStringLiteral("LibreOffice is not installed");
            return;
        }
        if (!QFile::exists(path)) {
            skip = QStringLiteral("the folder of RTF fixtures is absent");
            return;
        }
        // Created after the two skip checks, so document is null whenever skip is set.
        document = newDocument();
        if (!RtfFile::load(path, document.get(), &error))
            return;
        const QString copy = dir.filePath(QFileInfo(path).fileName());
        if (RtfFile::save(copy, document.get(), &error))
            resaved = copy;
    }

    // The folder goes away with the struct, so the struct has to live until LibreOffice has read
    // the copy.
    QTemporaryDir dir;
    std::unique_ptr<QTextDocument> document;
    QString skip;
    QString error;
    QString resaved;
};

} // namespace

// The private slots are the tests, and a slot ending in _data fills the table for the slot of the
// same name, which then runs once for each row. The class has no fields and no setup or cleanup
// slots, so the tests share no state through the object. A new test needs a declaration here as
// well as its definition, since Qt Test finds the slots through Q_OBJECT.
class KeepingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // writer
    void writesTablesAsRowsOfCells();
    void writesListsWithTheirMarkers_data();
    void writesListsWithTheirMarkers();
    void writesPicturesAsTheirOwnRtf();
    void writesLinksAndFieldsAsFields();
    void writesParagraphFormats_data();
    void writesParagraphFormats();
    void writesKeptRtfWhereItWas();
    void keptElementGoesWithItsCharacter();
    void copyAndPasteWithinNivraCarryKeptRtf();
    void editingKeepsEachBreakWithItsParagraph_data();
    void editingKeepsEachBreakWithItsParagraph();
    void libreOfficeReadsTheStructuresNivraWrites();
    void libreOfficeReadsTextTypedAfterANoteAsText();

    // the parts the reader builds with
    void picturesDecodeOrShowPlaceholders_data();
    void picturesDecodeOrShowPlaceholders();
    void listTablesGiveMarkers_data();
    void listTablesGiveMarkers();
    void oldNumberingGivesMarkers();
    void tablesAreBuiltFromRowsAndCells();

    // reader
    void readsPicturesAsTheFileHasThem();
    void readsLinksFieldsAndObjects();
    void readsKeptRtfWhereItStands();
    void readsParagraphFormats();
    void readsListsAsTheFileNumbersThem_data();
    void readsListsAsTheFileNumbersThem();
    void readsTablesIntoCells();
    void namesWhatItCannotKeep_data();
    void namesWhatItCannotKeep();

    // round trips
    void nivraOutputRoundTripsUnchanged_data();
    void nivraOutputRoundTripsUnchanged();
    void libreOfficeReadsTheResaveAsTheOriginal_data();
    void libreOfficeReadsTheResaveAsTheOriginal();
    void libreOfficeSeesTheBreaksOfTheOriginalInTheResave_data();
    void libreOfficeSeesTheBreaksOfTheOriginalInTheResave();
    void libreOfficeShowsTheResavesListMarkersAsTheOriginals_data();
    void libreOfficeShowsTheResavesListMarkersAsTheOriginals();
};

// ---------------------------------------------------------------- writer

void KeepingTest::writesTablesAsRowsOfCells()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    insertTestTable(cursor);
    const QByteArray rtf = writeRtf(document.get());
    // Three rows, each with its definition; column edges at one, three and
    // four inches; the merged cells as one wide cell and as a vertical merge.
    QCOMPARE(rtf.count("\\row"), 3);
    // The first row has two edges, not three: its merged pair is one cell reaching to 4320, so the
    // edge at 1440 is gone.
    QVERIFY2(rtf.contains("\\trowd\\trgaph108\\trleft0\\cellx4320\\cellx5760\r\n"), rtf.constData());
    // In the second row the last cell starts the vertical merge (\clvmgf); the third row's last
    // cell goes on with it (\clvmrg). Unlike a cell merged across, it keeps its own \cellx in both
    // rows.
    QVERIFY(rtf.contains("\\cellx1440\\cellx4320\\clvmgf\\cellx5760"));
    QVERIFY(rtf.contains("\\cellx1440\\cellx4320\\clvmrg\\cellx5760"));
    // Merging has put the texts of the two cells into one paragraph with a space between them.
    QVERIFY(rtf.contains("\\pard\\intbl r0c0 r0c1\\cell"));
    // The nested table: its paragraphs at the second level, its row ended by
    // its own definition.
    QVERIFY(rtf.contains("\\pard\\intbl\\itap2 \\nestcell"));
    // A nested row is defined after its cells, in a group marked with \*, so a reader that does
    // not know the word can pass over it.
    QVERIFY(rtf.contains("nested\\nestcell\r\n{\\*\\nesttableprops \\trowd"));
    // The \nonesttables group holds a paragraph end for readers without nested tables; those that
    // know them ignore it.
    QVERIFY(rtf.contains("\\nestrow}{\\nonesttables\\par}"));
    // After the table, paragraphs are outside it again.
    QVERIFY(rtf.contains("\\row\r\n\\pard "));
}

void KeepingTest::writesListsWithTheirMarkers_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("start");
    // What must follow "{\listlevel" in the written list table. Some rows spell out the whole
    // level, the others check just the number kind.
    QTest::addColumn<QByteArray>("levelText");
    // The marker of the second item, so its number is start plus one: a start of 8 gives "ix.".
    QTest::addColumn<QByteArray>("secondMarker");
    // The level text begins with its length: \'02 announces two characters, the place of the
    // level's number (\'00) and the full stop. \levelnumbers then says at which character the
    // number stands, here the first.
    QTest::addRow("decimal") << int(QTextListFormat::ListDecimal) << QString() << QStringLiteral(".") << 1
                             << QByteArray(
                                    "\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0"
                                    "\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\'02\\'00.;}"
                                    "{\\levelnumbers\\'01;}")
                             << QByteArray("{\\listtext 2.\\tab}");
    // With the bracket in front the text has three characters, hence \'03, and the number moves to
    // the second, hence \'02 in \levelnumbers. Starting at 3, which is c, the second item is d.
    QTest::addRow("letters in brackets from c")
        << int(QTextListFormat::ListLowerAlpha) << QStringLiteral("(") << QStringLiteral(")") << 3
        << QByteArray("\\levelnfc4\\levelnfcn4\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat3\\levelspace0"
                      "\\levelindent0{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}")
        << QByteArray("{\\listtext (d)\\tab}");
    QTest::addRow("upper roman") << int(QTextListFormat::ListUpperRoman) << QString() << QStringLiteral(".")
                                 << 4 << QByteArray("\\levelnfc1\\levelnfcn1")
                                 << QByteArray("{\\listtext V.\\tab}");
    QTest::addRow("lower roman") << int(QTextListFormat::ListLowerRoman) << QString() << QStringLiteral(".")
                                 << 8 << QByteArray("\\levelnfc2\\levelnfcn2")
                                 << QByteArray("{\\listtext ix.\\tab}");
    // Starts at 26, the letter Z, so the second item shows how the letters go on past the end of
    // the alphabet: AA.
    QTest::addRow("upper letters") << int(QTextListFormat::ListUpperAlpha) << QString() << QStringLiteral(":")
                                   << 26 << QByteArray("\\levelnfc3\\levelnfcn3")
                                   << QByteArray("{\\listtext AA:\\tab}");
    // A bullet has no number in its text, so \levelnumbers is empty. The bullet is a Unicode
    // escape with a fallback character behind it: \'3f, a question mark, in the level text and
    // \'95 in the written marker.
    QTest::addRow("bullet") << int(QTextListFormat::ListDisc) << QString() << QString() << 1
                            << QByteArray(
                                   "\\levelnfc23\\levelnfcn23\\leveljc0\\leveljcn0\\levelfollow0"
                                   "\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\'01\\u8226\\'3f;}"
                                   "{\\levelnumbers;}")
                            << QByteArray("{\\listtext \\u8226\\'95\\tab}");
}

void KeepingTest::writesListsWithTheirMarkers()
{
    QFETCH(int, style);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(int, start);
    QFETCH(QByteArray, levelText);
    QFETCH(QByteArray, secondMarker);
    auto document = newDocument();
    QTextCursor cursor(document.get());
    QTextListFormat format;
    format.setStyle(QTextListFormat::Style(style));
    if (!prefix.isEmpty())
        format.setNumberPrefix(prefix);
    // Set even when empty, as for the bullet: where a list format has no suffix property, Qt
    // numbers with a full stop.
    format.setNumberSuffix(suffix);
    // The start number goes in as one of Nivra's own properties, and the writer is expected to
    // turn it into \levelstartat.
    RtfModel::set(format, RtfModel::ListStart, start);
    cursor.createList(format);
    cursor.insertText(QStringLiteral("first"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("second"));
    const QByteArray rtf = writeRtf(document.get());
    // Glued together without a gap, so the level definition must be the first thing in the list,
    // directly after the template id.
    QVERIFY2(rtf.contains("{\\*\\listtable{\\list\\listtemplateid1{\\listlevel" + levelText),
             rtf.constData());
    QVERIFY(rtf.contains("{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"));
    // 720 twips of indent with the first line pulled back by 360, so the marker hangs to the left
    // of the text. The paragraph names its list through \ls1, which the override table ties to
    // list id 1.
    QVERIFY(rtf.contains("\\pard\\ls1\\li720\\fi-360 "));
    // The marker has to stand directly before the item's text, where a reader without list support
    // shows it as it is.
    QVERIFY2(rtf.contains(secondMarker + "second\\par"), rtf.constData());
}

void KeepingTest::writesPicturesAsTheirOwnRtf()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    // Two forms of one picture, for newer and for older readers. The hex is too short to be a real
    // metafile, which does not matter as long as the writer copies it unread.
    const QByteArray own =
        "{\\*\\shppict{\\pict\\emfblip\\picw100\\pich50\\picwgoal1500\\pichgoal750 0102ab}}"
        "{\\nonshppict{\\pict\\wmetafile8\\picw100\\pich50 0304}}";
    QTextImageFormat kept;
    kept.setName(QStringLiteral("nivra-picture:1"));
    // No resource is added under this name, so the property is all the writer has to write the
    // picture from.
    RtfModel::set(kept, RtfModel::PictureRtf, own);
    cursor.insertImage(kept);
    cursor.insertText(QStringLiteral(" mezi "));
    const QImage image = testImage(20, 10);
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("web.png")), image);
    QTextImageFormat pasted;
    pasted.setName(QStringLiteral("web.png"));
    // Shown at twice its pixel size: the 20 by 10 pixels must come out as \picw20\pich10, while
    // the size of 40 by 20 becomes a goal of 600 by 300 twips.
    pasted.setWidth(40);
    pasted.setHeight(20);
    cursor.insertImage(pasted);
    // A copy of the kept picture is a second picture with the same RTF.
    cursor.insertImage(kept);
    const QByteArray rtf = writeRtf(document.get());
    // Counts the complete bytes, so both the first picture and its copy must be written without
    // the slightest change.
    QCOMPARE(rtf.count(own), 2);
    // The pasted picture as a PNG of its pixels, at its shown size.
    const qsizetype at = rtf.indexOf("{\\pict\\pngblip\\picw20\\pich10\\picwgoal600\\pichgoal300\r\n");
    QVERIFY2(at >= 0, rtf.constData());
    // The hex digits of the picture contain no brace, so the first closing brace ends the group.
    // It is included in the slice by the + 1.
    const qsizetype end = rtf.indexOf('}', at);
    const RtfPicture picture = RtfPicture::parse(QByteArrayView(rtf).sliced(at, end + 1 - at));
    QCOMPARE(picture.kind(), RtfPicture::Kind::Png);
    bool decoded = false;
    // image() reports through decoded whether the pixels come from the data or from a placeholder;
    // a placeholder would differ from the image here already.
    QCOMPARE(picture.image(&decoded).convertToFormat(QImage::Format_RGB32), image);
    QVERIFY(decoded);
}

void KeepingTest::writesLinksAndFieldsAsFields()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    QTextCharFormat link;
    link.setAnchor(true);
    // A backslash and braces in the address, which have a meaning in RTF: in the file they must
    // appear as \\, \{ and \}.
    link.setAnchorHref(QStringLiteral("https://example.org/\\{x}"));
    // The weight is spelled out because text with an empty format is expected as bold below, where
    // \b stands before " mezi ".
    link.setFontWeight(QFont::Normal);
    cursor.insertText(QStringLiteral("web"), link);
    // Same address, other weight. The two runs are separate fragments in the document, and the
    // writer has to join them by their link.
    QTextCharFormat bold = link;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral(" tučně"), bold);
    cursor.insertText(QStringLiteral(" mezi "), QTextCharFormat());
    QTextCharFormat page;
    RtfModel::set(page, RtfModel::FieldInstruction, QByteArray("{\\*\\fldinst { PAGE }}"));
    // The id tells fields apart. Two fields that touch, as these do, would otherwise be hard to
    // separate in the text.
    RtfModel::set(page, RtfModel::FieldId, 7);
    cursor.insertText(QStringLiteral("3"), page);
    QTextCharFormat date = page;
    // The instruction holds everything between \field and the result, so a word such as \flddirty
    // in front of the group is kept with it.
    RtfModel::set(date, RtfModel::FieldInstruction, QByteArray("\\flddirty{\\*\\fldinst DATE}"));
    RtfModel::set(date, RtfModel::FieldId, 8);
    cursor.insertText(QStringLiteral("24.12."), date);
    const QByteArray rtf = writeRtf(document.get());
    // One field for the link, its result in two formats.
    QVERIFY2(
        rtf.contains("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\\\\\\{x\\}\"}{\\fldrslt \\f0 web"
                     "\\b  tu\\u269\\'e8n\\u283\\'ec}}\\f0\\b  mezi "),
        rtf.constData());
    // Fields 7 and 8 touch in the text and still come out as two groups, each with its own
    // instruction and result.
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst { PAGE }}{\\fldrslt 3}}{\\field\\flddirty{\\*\\fldinst DATE}"
                         "{\\fldrslt 24.12.}}"));
}

void KeepingTest::writesParagraphFormats_data()
{
    QTest::addColumn<QTextBlockFormat>("format");
    QTest::addColumn<QByteArray>("words");
    // Fills a fresh format through the given function, so a row can state its settings within one
    // expression and inherits nothing from the row before.
    auto format = [](auto setup) {
        QTextBlockFormat f;
        setup(f);
        return f;
    };
    // 48, 24 and -12 pixels times 15 give 720, 360 and -180 twips.
    QTest::addRow("indents") << format([](QTextBlockFormat &f) {
        f.setLeftMargin(48);
        f.setRightMargin(24);
        f.setTextIndent(-12);
    }) << QByteArray("\\pard\\li720\\ri360\\fi-180 ");
    // 8 and 16 pixels become 120 and 240 twips.
    QTest::addRow("space before and after") << format([](QTextBlockFormat &f) {
        f.setTopMargin(8);
        f.setBottomMargin(16);
    }) << QByteArray("\\pard\\sb120\\sa240 ");
    // With \slmult1 the value counts in 240ths of a single line: 150 percent is 150 * 240 / 100 =
    // 360.
    QTest::addRow("one and a half lines")
        << format([](QTextBlockFormat &f) { f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); })
        << QByteArray("\\pard\\sl360\\slmult1 ");
    // A negative \sl means exactly this height: 20 pixels are 300 twips, written as -300.
    QTest::addRow("exact line height")
        << format([](QTextBlockFormat &f) { f.setLineHeight(20, QTextBlockFormat::FixedHeight); })
        << QByteArray("\\pard\\sl-300\\slmult0 ");
    // The same word without the minus sign means at least: 16 pixels are 240 twips. Losing the
    // sign would turn one kind of line height into the other.
    QTest::addRow("at least line height")
        << format([](QTextBlockFormat &f) { f.setLineHeight(16, QTextBlockFormat::MinimumHeight); })
        << QByteArray("\\pard\\sl240\\slmult0 ");
    // The kind stands before the position it belongs to, and a left tab has no word of its own.
    // The positions are 48, 96, 144 and 192 pixels times 15.
    QTest::addRow("tab stops") << format([](QTextBlockFormat &f) {
        f.setTabPositions({QTextOption::Tab(48, QTextOption::LeftTab),
                           QTextOption::Tab(96, QTextOption::RightTab),
                           QTextOption::Tab(144, QTextOption::CenterTab),
                           QTextOption::Tab(192, QTextOption::DelimiterTab)});
    }) << QByteArray("\\pard\\tx720\\tqr\\tx1440\\tqc\\tx2160\\tqdec\\tx2880 ");
    // The alignment is expected before the indents, since the words are compared as one piece.
    QTest::addRow("centred, indented") << format([](QTextBlockFormat &f) {
        f.setAlignment(Qt::AlignHCenter);
        f.setLeftMargin(96);
    }) << QByteArray("\\pard\\qc\\li1440 ");
}

void KeepingTest::writesParagraphFormats()
{
    QFETCH(QTextBlockFormat, format);
    QFETCH(QByteArray, words);
    auto document = newDocument();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("plain"));
    // The formatted paragraph stands between two plain ones. It must begin with its own \pard, and
    // the one after it must drop the format with another \pard, as paragraph formats otherwise
    // carry on in RTF.
    cursor.insertBlock(format);
    cursor.insertText(QStringLiteral("formatted"));
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("plain again"));
    const QByteArray rtf = writeRtf(document.get());
    QVERIFY2(rtf.contains(words + "formatted\\par\r\n\\pard plain again"), rtf.constData());
}

void KeepingTest::writesKeptRtfWhereItWas()
{
    auto document = newDocument();
    // Each entry holds the font's number, its name and its complete font table group, parted by
    // line ends. The numbers 0 and 3 leave a gap, which shows whether the writer keeps them or
    // counts anew.
    RtfModel::set(document.get(), RtfModel::FileFonts,
                  QStringList{QStringLiteral("0\nTimes New Roman\n{\\f0\\froman Times New Roman;}"),
                              QStringLiteral("3\nArial\n{\\f3\\fswiss\\fcharset0 Arial;}")});
    RtfModel::set(document.get(), RtfModel::FileDefaultFont, 3);
    // The invalid first colour is the automatic one, written as the bare semicolon that opens the
    // table. Red is therefore number 1 and blue number 2.
    RtfModel::set(document.get(), RtfModel::FileColors,
                  QList<QColor>{QColor(), QColor(255, 0, 0), QColor(0, 0, 255)});
    // The header refers to \f3 and \cf2, so a renumbered font or colour table would silently
    // change how it looks.
    const QByteArray page = "{\\stylesheet{\\s0 Normal;}}\\paperw11906\\paperh16838\\margl1417"
                            "{\\header \\pard\\f3\\cf2 Záhlaví\\par}";
    RtfModel::set(document.get(), RtfModel::DocumentRtf, page);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Text "));
    QTextCharFormat marked;
    // The bookmark has no character of its own and hangs on the "B", to be written just before it.
    RtfModel::set(marked, RtfModel::KeptBefore, QByteArray("{\\*\\bkmkstart here}"));
    cursor.insertText(QStringLiteral("B"), marked);
    QTextCharFormat noted;
    noted.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    // Marks the "1" as the number of a note, so the file gets \chftn, the automatic number, in its
    // place. The note itself follows as the element kept after that character.
    RtfModel::set(noted, RtfModel::NoteMark, true);
    RtfModel::set(noted, RtfModel::KeptAfter,
                  QByteArray("{\\footnote \\pard\\plain{\\super\\chftn} Pozn\\'e1mka.}"));
    cursor.insertText(QStringLiteral("1"), noted);
    QTextCharFormat blue;
    // This colour is already in the file's table, so the text must use \cf2 and add no second
    // blue.
    blue.setForeground(QColor(0, 0, 255));
    cursor.insertText(QStringLiteral(" modrý"), blue);
    QTextCharFormat green;
    green.setForeground(QColor(0, 128, 0));
    // A font and a colour the file lacks. They take the next free numbers: Georgia is \f5, after
    // the Courier New added as \f4, and the green is \cf3.
    green.setFontFamilies({QStringLiteral("Georgia")});
    cursor.insertText(QStringLiteral(" zelený"), green);
    const QByteArray rtf = writeRtf(document.get());
    // The file's fonts and colours keep their numbers, so that its kept RTF
    // still means what it meant; Nivra's own come after them.
    QVERIFY2(rtf.startsWith(
                 "{\\rtf1\\ansi\\ansicpg1250\\deff3\\uc1{\\fonttbl{\\f0\\froman Times New Roman;}"
                 "{\\f3\\fswiss\\fcharset0 Arial;}{\\f4\\fnil\\fcharset238 Courier New;}"
                 "{\\f5\\fnil\\fcharset238 Georgia;}}\r\n"
                 "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}"),
             rtf.constData());
    // The kept page settings go unchanged between the generator group and \viewkind4, ahead of the
    // text.
    QVERIFY(rtf.contains("{\\*\\generator Nivra;}" + page + "\\viewkind4"));
    QVERIFY(rtf.contains("Text {\\*\\bkmkstart here}B"));
    QVERIFY2(rtf.contains("\\super \\chftn {\\footnote \\pard\\plain{\\super\\chftn} Pozn\\'e1mka.}"),
             rtf.constData());
    // Superscript has to be switched off after the note's mark, or the blue text would be raised
    // as well.
    QVERIFY(rtf.contains("\\cf2\\nosupersub  modr"));
    QVERIFY(rtf.contains("\\f5\\cf3  zelen"));
}

// Typing next to a kept element does not copy it; deleting its character
// deletes it; a copy of the character carries a copy.
void KeepingTest::keptElementGoesWithItsCharacter()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("ab"));
    QTextCharFormat marked;
    RtfModel::set(marked, RtfModel::KeptBefore, QByteArray("{\\*\\bkmkstart here}"));
    cursor.insertText(QStringLiteral("X"), marked);
    cursor.insertText(QStringLiteral("cd"), QTextCharFormat());
    // Typing right after the marked character continues its format.
    QTextCursor typing(document.get());
    // Position 3 is right behind the "X" of "abX". Typed text takes over the format before it, so
    // "yz" carries the bookmark property too.
    typing.setPosition(3);
    typing.insertText(QStringLiteral("yz"));
    QCOMPARE(document->toPlainText(), QStringLiteral("abXyzcd"));
    QByteArray rtf = writeRtf(document.get());
    // The property now covers "Xyz", yet the bookmark is written once, before the first character
    // that has it.
    QCOMPARE(rtf.count("bkmkstart"), 1);
    QVERIFY(rtf.contains("ab{\\*\\bkmkstart here}Xyzcd"));

    // Copied within the document, it goes along.
    QTextCursor copy(document.get());
    // Positions 2 to 3 select just the "X".
    copy.setPosition(2);
    copy.setPosition(3, QTextCursor::KeepAnchor);
    const QTextDocumentFragment fragment = copy.selection();
    QTextCursor paste(document.get());
    paste.movePosition(QTextCursor::End);
    // The plain space keeps the pasted character apart from the text before it. The document is
    // then "abXyzcd X".
    paste.insertText(QStringLiteral(" "), QTextCharFormat());
    paste.insertFragment(fragment);
    rtf = writeRtf(document.get());
    QCOMPARE(rtf.count("{\\*\\bkmkstart here}X"), 2);

    // Deleting the characters deletes the elements.
    QTextCursor cut(document.get());
    cut.movePosition(QTextCursor::End);
    // Removes the pasted "X" at the very end, so one marked run is left.
    cut.deletePreviousChar();
    // Positions 2 to 5 cover "Xyz", every character that still has the property, which leaves
    // "abcd ".
    cut.setPosition(2);
    cut.setPosition(5, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    QCOMPARE(document->toPlainText(), QStringLiteral("abcd "));
    QVERIFY(!writeRtf(document.get()).contains("bkmkstart"));
}

void KeepingTest::copyAndPasteWithinNivraCarryKeptRtf()
{
    RichTextBox1 box;
    QTextCursor cursor(box.document());
    cursor.insertText(QStringLiteral("ab"));
    QTextCharFormat marked;
    RtfModel::set(marked, RtfModel::KeptBefore, QByteArray("{\\*\\bkmkstart here}"));
    cursor.insertText(QStringLiteral("X"), marked);
    cursor.insertText(QStringLiteral("cd"), QTextCharFormat());
    // Selects "bXc" out of "abXcd", so the marked character is inside the selection with plain
    // text on both sides.
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    box.cut();
    QCOMPARE(box.toPlainText(), QStringLiteral("ad"));
    // Cutting must take the bookmark out of the document; it lives on in the clipboard alone.
    QVERIFY(!writeRtf(box.document()).contains("bkmkstart"));
    // The cursor belongs to the document and was moved along by the cut, so it can be used again
    // here.
    cursor.movePosition(QTextCursor::End);
    box.setTextCursor(cursor);
    box.paste();
    // A second paste from the same cut: the clipboard has to give the kept element again, and each
    // "X" must be written with its own bookmark.
    box.paste();
    QCOMPARE(box.toPlainText(), QStringLiteral("adbXcbXc"));
    const QByteArray rtf = writeRtf(box.document());
    QVERIFY2(rtf.count("{\\*\\bkmkstart here}X") == 2, rtf.constData());
}

void KeepingTest::editingKeepsEachBreakWithItsParagraph_data()
{
    QTest::addColumn<int>("at");       // where the cursor stands
    QTest::addColumn<int>("to");       // the end of the selection, -1 for none
    QTest::addColumn<QString>("keys"); // "enter", "backspace", "delete", "enter undo"
    QTest::addColumn<QStringList>("paragraphs");
    // What FormatDescription::starts() says of the paragraph "b": it begins a page and a section
    // with the words \sbknone. Positions in the tested text: "a" ends at 1, "b" runs from 2 to 3,
    // and "c" starts at 4.
    const QString starts = QStringLiteral(" new page new section \"\\sbknone \"");
    QTest::addRow("Enter at the end of the paragraph starts nothing new")
        << 3 << -1 << "enter" << QStringList{"a", "b" + starts, "", "c"};
    QTest::addRow("Enter at its start leaves the break before the empty paragraph")
        << 2 << -1 << "enter" << QStringList{"a", starts, "b", "c"};
    // Undo must bring back the text together with the breaks, so the result equals the document
    // before Enter.
    QTest::addRow("Enter is undone with its break")
        << 3 << -1 << "enter undo" << QStringList{"a", "b" + starts, "c"};
    // The joined paragraph "ab" has no description behind it, so both breaks have gone.
    QTest::addRow("Backspace at its start joins it to the paragraph before, sections and all")
        << 2 << -1 << "backspace" << QStringList{"ab", "c"};
    QTest::addRow("Delete at the end of the paragraph before does the same")
        << 1 << -1 << "delete" << QStringList{"ab", "c"};
    // Positions 2 to 4 take in the "b" and the paragraph end after it, so the paragraph disappears
    // as a whole.
    QTest::addRow("deleting the whole paragraph merges the sections")
        << 2 << 4 << "delete" << QStringList{"a", "c"};
}

// A page break and a section start belong to the paragraph they start: a
// paragraph split from it by Enter takes neither, and deleting the paragraph
// or joining it to the one before removes them with it.
void KeepingTest::editingKeepsEachBreakWithItsParagraph()
{
    QFETCH(int, at);
    QFETCH(int, to);
    QFETCH(QString, keys);
    QFETCH(QStringList, paragraphs);
    RichTextBox1 box;
    // The section starts without a new page (\sbknone) and \page follows it, so the one paragraph
    // "b" carries both kinds of break.
    QVERIFY(RtfReader().read(QByteArray("{\\rtf1 a\\par\\sect\\sbknone\\page b\\par c}"), box.document()));
    QTextCursor cursor(box.document());
    cursor.setPosition(at);
    if (to >= 0)
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    // The keys go to the box, so it must have the cursor and selection that were prepared on the
    // document.
    box.setTextCursor(cursor);
    // The test compares the beginning of the word, because "enter undo" also starts with Enter;
    // the undo follows below.
    if (keys.startsWith(QLatin1String("enter")))
        QTest::keyClick(&box, Qt::Key_Return);
    else if (keys == QLatin1String("backspace"))
        QTest::keyClick(&box, Qt::Key_Backspace);
    else
        QTest::keyClick(&box, Qt::Key_Delete);
    if (keys.endsWith(QLatin1String("undo")))
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    // Text and description are joined for each paragraph, so one comparison covers both the
    // wording and the place of the breaks.
    QStringList have;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        have << block.text() + FormatDescription::starts(block.blockFormat());
    QCOMPARE(have, paragraphs);
    // The save writes the breaks the paragraphs start, and no others.
    const auto saved = readRtf(writeRtf(box.document()));
    // A failed read gives a null document, and the loop below would then use it.
    QVERIFY(saved);
    QStringList again;
    for (QTextBlock block = saved->begin(); block.isValid(); block = block.next())
        again << block.text() + FormatDescription::starts(block.blockFormat());
    QCOMPARE(again, paragraphs);
}

void KeepingTest::libreOfficeReadsTheStructuresNivraWrites()
{
    if (libreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    auto document = structuredDocument();
    const QString path = dir.filePath(QStringLiteral("nivra.rtf"));
    // The file has to be on disk because LibreOffice runs as its own process.
    QVERIFY(writeAll(path, writeRtf(document.get())));
    const LibreOfficeReading reading = readWithLibreOffice(path, dir.path());
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    // 2 + 3 + 3 cells of the outer table, 2 of the nested one.
    QCOMPARE(reading.cells, 10);
    // Two numbered items and one bullet.
    QCOMPARE(reading.listItems, 3);
    QCOMPARE(reading.links, 1);
    QCOMPARE(reading.pictures.size(), 2);
    // The pictures come in the order of the text, the pasted one of 40 by 30 pixels first. They
    // are compared as pixels, since the exported bytes may be encoded differently from those in
    // the RTF.
    QCOMPARE(QImage::fromData(reading.pictures.at(0)).convertToFormat(QImage::Format_RGB32),
             testImage(40, 30));
    QCOMPARE(QImage::fromData(reading.pictures.at(1)).convertToFormat(QImage::Format_RGB32),
             testImage(16, 16));
}

// A note as word processors write it, its mark in a raised character style;
// " konec" typed after the mark in the text area. LibreOffice reads the one
// note and the typed word as text of the paragraph.
void KeepingTest::libreOfficeReadsTextTypedAfterANoteAsText()
{
    if (libreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("note.rtf"));
    // The raised style stands in a group around the mark, so in the file it ends before any
    // following text. In the text area, though, typing goes on in the format of the character
    // before it.
    QVERIFY(writeAll(original, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}"
                               "{\\stylesheet{\\s0 Normal;}{\\*\\cs15\\super footnote reference;}}"
                               "\\pard\\plain Text{\\cs15\\super\\chftn}"
                               "{\\footnote\\pard\\plain{\\cs15\\super\\chftn} Poznamka}}"));
    RichTextBox1 box;
    QVERIFY(box.LoadFile(original));
    // After loading, the cursor must go to the end, directly behind the note's mark, because that
    // is where typed text picks up the mark's format.
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, QStringLiteral(" konec"));
    const QString saved = dir.filePath(QStringLiteral("saved.rtf"));
    QVERIFY(box.SaveFile(saved));
    const LibreOfficeReading reading = readWithLibreOffice(saved, dir.path());
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    // More than one would mean that the typed text had become part of a mark, or that the note had
    // been written twice.
    QCOMPARE(reading.footnotes, 1);
    QString error;
    QString text = textWithLibreOffice(saved, dir.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A byte order mark does not count as white space, so trimmed() below would leave it in place
    // and the comparison would fail.
    text.remove(QChar(0xFEFF));
    // The "1" is the number LibreOffice shows for the note; the typed word follows it as ordinary
    // text.
    QCOMPARE(text.trimmed(), QStringLiteral("Text1 konec"));
}

// ---------------------------------------------------------------- parts

void KeepingTest::picturesDecodeOrShowPlaceholders_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QSize>("twips");
    const QImage image = testImage(30, 20);
    const QByteArray png = encoded(image, "PNG").toHex();
    // The goal size wins over the 30 by 20 pixels, which alone would give 450 by 300 twips.
    QTest::addRow("png at its goal size")
        << "{\\pict\\pngblip\\picw30\\pich20\\picwgoal900\\pichgoal600 " + png + "}"
        << int(RtfPicture::Kind::Png) << true << QSize(900, 600);
    // The scales are percentages of the goal: 900 * 50 / 100 = 450 and 600 * 200 / 100 = 1200.
    QTest::addRow("png scaled") << "{\\pict\\pngblip\\picwgoal900\\pichgoal600\\picscalex50\\picscaley200\r\n"
                                       + png + "}"
                                << int(RtfPicture::Kind::Png) << true << QSize(450, 1200);
    // The \blipuid group holds hex digits too, and they must not be taken for picture data.
    // Without any size words the pixels count: 30 * 15 = 450 and 20 * 15 = 300.
    QTest::addRow("png without a size: its pixels")
        << "{\\pict{\\*\\blipuid 0123456789abcdef}\\pngblip " + png + "}" << int(RtfPicture::Kind::Png)
        << true << QSize(450, 300);
    // The extra digit is half a byte and must not spoil the picture before it.
    QTest::addRow("png with an odd number of hex digits")
        << "{\\pict\\pngblip " + png + "a}" << int(RtfPicture::Kind::Png) << true << QSize(450, 300);
    // \bin gives the number of raw bytes that follow, which is half the number of hex digits. Raw
    // bytes may happen to be braces, so the parser has to go by the length.
    QTest::addRow("png as \\bin") << "{\\pict\\pngblip\\bin" + QByteArray::number(png.size() / 2) + " "
                                         + QByteArray::fromHex(png) + "}"
                                  << int(RtfPicture::Kind::Png) << true << QSize(450, 300);
    QTest::addRow("jpeg") << "{\\pict\\jpegblip " + encoded(image, "JPEG").toHex() + "}"
                          << int(RtfPicture::Kind::Jpeg) << true << QSize(450, 300);
    QByteArray dib = encoded(image, "BMP").mid(14); // a bitmap without its file header
    // Without a goal size the size comes from \picw30\pich20 at 15 twips a pixel.
    QTest::addRow("device-independent bitmap") << "{\\pict\\dibitmap0\\picw30\\pich20 " + dib.toHex() + "}"
                                               << int(RtfPicture::Kind::Bitmap) << true << QSize(450, 300);
    // A metafile is recognised but not drawn, so decoded is false; its goal size still decides how
    // large the placeholder is.
    QTest::addRow("emf: placeholder of its size")
        << QByteArray("{\\pict\\emfblip\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 0100000002}")
        << int(RtfPicture::Kind::Emf) << false << QSize(1440, 720);
    // For this metafile \picw and \pich count hundredths of a millimetre: 2540 are one inch or
    // 1440 twips, and 5080 are two inches or 2880.
    QTest::addRow("wmf in hundredths of a millimetre")
        << QByteArray("{\\pict\\wmetafile8\\picw2540\\pich5080 0100}") << int(RtfPicture::Kind::Wmf) << false
        << QSize(1440, 2880);
    // Here the 10 by 10 are taken as pixels, which gives 150 twips a side.
    QTest::addRow("mac picture") << QByteArray("{\\pict\\macpict\\picw10\\pich10 00ff}")
                                 << int(RtfPicture::Kind::MacPict) << false << QSize(150, 150);
    // Begins like a JPEG and goes on with 1500 equal bytes, so the kind is recognised while
    // decoding fails. The size still comes from the 64 pixels: 64 * 15 = 960.
    QTest::addRow("jpeg of random bytes")
        << "{\\pict\\jpegblip\\picw64\\pich64 ffd8ff" + QByteArray(3000, '7') + "}"
        << int(RtfPicture::Kind::Jpeg) << false << QSize(960, 960);
    // A PNG header that claims 100,000 by 100,000 pixels (a decompression
    // bomb) is not decoded.
    QByteArray bomb = PngHeader::claimingSize(encoded(testImage(2, 2), "PNG"), 100000, 100000);
    QBuffer bombBuffer(&bomb);
    // Makes sure that the changed header really claims this size; otherwise the row below could
    // pass without testing the limit.
    QCOMPARE(QImageReader(&bombBuffer).size(), QSize(100000, 100000));
    // 100,000 pixels would be 1,500,000 twips; the size is held at 31680 twips, or 22 inches.
    QTest::addRow("png claiming 100000 x 100000 pixels")
        << "{\\pict\\pngblip\\picw100000\\pich100000 " + bomb.toHex() + "}" << int(RtfPicture::Kind::Png)
        << false << QSize(31680, 31680);
    // The kind and size are still known, so even an empty picture has a placeholder of 300 twips a
    // side.
    QTest::addRow("no data") << QByteArray("{\\pict\\pngblip\\picwgoal300\\pichgoal300}")
                             << int(RtfPicture::Kind::Png) << false << QSize(300, 300);
    // The zeros alone make up kMaxDataBytes bytes, so together with the picture in front the data
    // is over the limit. The PNG at the start must not be shown although it is complete.
    QTest::addRow("hex beyond the limit") << "{\\pict\\pngblip\\picwgoal300\\pichgoal300 " + png
                                                 + QByteArray(RtfPicture::kMaxDataBytes * 2, '0') + "}"
                                          << int(RtfPicture::Kind::Png) << false << QSize(300, 300);
}

void KeepingTest::picturesDecodeOrShowPlaceholders()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, kind);
    QFETCH(bool, decoded);
    QFETCH(QSize, twips);
    const RtfPicture picture = RtfPicture::parse(rtf);
    QCOMPARE(int(picture.kind()), kind);
    QCOMPARE(picture.twipsSize(), twips);
    bool wasDecoded = false;
    const QImage image = picture.image(&wasDecoded);
    QCOMPARE(wasDecoded, decoded);
    // A placeholder is a real image as well, so there is something to show in either case.
    QVERIFY(!image.isNull());
    // JPEG is left out because its compression changes the pixels.
    if (decoded && kind != int(RtfPicture::Kind::Jpeg))
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), testImage(30, 20));
    // 1440 by 720 twips give 96 by 48 pixels. A side of 31680 twips would be 2112 pixels and is
    // cut to 1024.
    if (!decoded) // the placeholder has the shown size, within bounds
        QCOMPARE(image.size(),
                 QSize(std::min(twips.width() / 15, 1024), std::min(twips.height() / 15, 1024)));
}

void KeepingTest::listTablesGiveMarkers_data()
{
    QTest::addColumn<QByteArray>("paragraphs"); // "ls.ilvl" per paragraph, "-" for none
    QTest::addColumn<QStringList>("markers");
    QTest::addRow("numbers go on") << QByteArray("1.0 1.0 1.0") << QStringList{"1.", "2.", "3."};
    QTest::addRow("through plain paragraphs") << QByteArray("1.0 - 1.0") << QStringList{"1.", "", "2."};
    // The second "1.0" ends the run of letters, so the next item one level down starts again at
    // "a)".
    QTest::addRow("levels restart under a higher item")
        << QByteArray("1.0 1.1 1.1 1.0 1.1") << QStringList{"1.", "a)", "b)", "2.", "a)"};
    // Items at the third level with no item above them still count from one.
    QTest::addRow("roman third level") << QByteArray("1.2 1.2") << QStringList{"i.", "ii."};
    QTest::addRow("symbol bullet") << QByteArray("2.0 2.0") << QStringList{"\u2022", "\u2022"};
    // The byte \'a7 means a small square in Wingdings, so the level's font has to be taken into
    // account.
    QTest::addRow("wingdings bullet at level two") << QByteArray("2.1") << QStringList{"\u25AA"};
    QTest::addRow("an override starts at five") << QByteArray("3.0 3.0") << QStringList{"5.", "6."};
    // Overrides 1 and 3 point to the same list but keep separate counts, so the third paragraph
    // goes on with "2.".
    QTest::addRow("two overrides number apart") << QByteArray("1.0 3.0 1.0") << QStringList{"1.", "5.", "2."};
}

void KeepingTest::listTablesGiveMarkers()
{
    QFETCH(QByteArray, paragraphs);
    QFETCH(QStringList, markers);
    // As Word writes them: a numbered list (decimal, "a)", roman) and a bullet
    // list in the Symbol and Wingdings fonts.
    const QByteArray listTable =
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00."
        ";}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);"
        "}"
        "{\\levelnumbers\\'01;}\\fi-360\\li1440}{\\listlevel\\levelnfc2{\\leveltext\\leveltemplateid3\\'02\\'"
        "02.;}"
        "{\\levelnumbers\\'01;}}{\\listname ;}\\listid100}"
        "{\\list\\listtemplateid2\\listhybrid{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 "
        "?;}{\\levelnumbers;}"
        "\\f3}{\\listlevel\\levelnfc23{\\leveltext\\'01\\'a7;}{\\levelnumbers;}\\f10}\\listid200}}";
    // Numbers 1 and 2 use their lists unchanged. Number 3 is the first list again, with a new
    // start of 5 for its first level.
    const QByteArray overrides =
        "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid200\\listoverridecount0\\ls2}"
        "{\\listoverride\\listid100\\listoverridecount1{\\lfolevel\\listoverridestartat"
        "\\levelstartat5}\\ls3}}";
    RtfLists lists;
    lists.readListTable(listTable);
    lists.readOverrideTable(overrides);
    // Number 3 is the last one defined, and number 4 must be reported as unknown.
    QVERIFY(lists.knows(3));
    QVERIFY(!lists.knows(4));
    QTextDocument document;
    QTextCursor cursor(&document);
    // One word for each paragraph: "1.0 - 1.0" makes three paragraphs, of which the middle one
    // stays outside the lists.
    const QList<QByteArray> items = paragraphs.split(' ');
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("item"));
        if (items.at(i) != "-")
            lists.addParagraph(cursor, items.at(i).split('.').at(0).toInt(),
                               items.at(i).split('.').at(1).toInt(), 720, -360);
    }
    QStringList have;
    // A paragraph without a list gives an empty marker, so the expected list has an entry for
    // every paragraph.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        have << RtfListLevels::marker(block);
    QCOMPARE(have, markers);
    // The written list keeps the shown markers.
    const auto back = std::make_unique<QTextDocument>();
    const QByteArray rtf = writeRtf(&document);
    // Bullets are left out here: they are written as Unicode escapes and would not be found as
    // plain characters.
    for (const QString &marker : markers)
        if (!marker.isEmpty() && marker.at(0).unicode() < 0x80)
            QVERIFY2(rtf.contains("{\\listtext " + marker.toLatin1() + "\\tab}"), rtf.constData());
}

void KeepingTest::oldNumberingGivesMarkers()
{
    RtfLists lists;
    QTextDocument document;
    QTextCursor cursor(&document);
    // \pntxta is the text after the number and \pntxtb the text before it, so this one reads "1."
    // and the letters below read "(a)".
    const QByteArray decimal = "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}";
    const QByteArray letters = "{\\*\\pn\\pnlvlbody\\pnlcltr\\pnstart1{\\pntxtb (}{\\pntxta )}}";
    const QByteArray bullet = "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb \\'b7}}";
    // The definitions repeat in each paragraph, and equal neighbours count on. The sixth paragraph
    // has the first definition again but comes after letters and a plain paragraph, so it starts
    // over at "1.".
    const QList<QByteArray> pns = {decimal, decimal, letters, letters, QByteArray(), decimal, bullet};
    for (qsizetype i = 0; i < pns.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("item"));
        if (!pns.at(i).isEmpty())
            lists.addOldStyle(cursor, pns.at(i), 360, -360);
    }
    QStringList have;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        have << RtfListLevels::marker(block);
    // The parentheses around the list are needed, because the macro would take its commas as
    // separators between arguments.
    QCOMPARE(have, (QStringList{"1.", "2.", "(a)", "(b)", "", "1.", "\u2022"}));
}

void KeepingTest::tablesAreBuiltFromRowsAndCells()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("before"));
    RtfTables tables(&cursor);
    // Stands in for the reader: it enters the table depth, begins a new paragraph unless enter()
    // says that the current one is still fresh, and inserts the words.
    auto text = [&](int depth, const QString &words) {
        const bool fresh = tables.enter(depth);
        if (!fresh)
            cursor.insertBlock();
        cursor.insertText(words);
    };
    // Row 1: a cell merged across two, then one; row 2: three cells, the last
    // holding a nested table of one row; row 3: its last cell merged with the
    // one above.
    tables.startRow(false);
    // Row words come right after the start of the row. Cell words and merges apply to the next
    // cellEdge(), which closes that cell's definition, so their order matters.
    tables.rowWord("\\trgaph108");
    tables.cellMerge(RtfTables::Merge::First);
    tables.cellEdge(1440);
    tables.cellMerge(RtfTables::Merge::Next);
    tables.cellEdge(2880);
    tables.cellWord("\\clbrdrt\\brdrs");
    tables.cellMerge(RtfTables::Merge::VerticalFirst);
    tables.cellEdge(4320);
    text(1, QStringLiteral("wide"));
    // Ended twice, because the cell merged away still has its own, empty, cell end in the file.
    tables.endCell(1);
    tables.endCell(1);
    text(1, QStringLiteral("tall"));
    tables.endCell(1);
    tables.endRow(1);
    // The second row brings its own definition. Its last cell goes on with the merge begun by
    // "tall" and gets no text.
    tables.startRow(false);
    tables.cellEdge(1440);
    tables.cellEdge(2880);
    tables.cellMerge(RtfTables::Merge::VerticalNext);
    tables.cellEdge(4320);
    text(1, QStringLiteral("a"));
    tables.endCell(1);
    text(1, QStringLiteral("b"));
    // Depth 2 opens the nested table inside the cell that already holds "b".
    text(2, QStringLiteral("x"));
    tables.endCell(2);
    text(2, QStringLiteral("y"));
    tables.endCell(2);
    // The nested row is defined after its cells have been filled, as in a file. The edges 700 and
    // 1400 belong to the inner table and must leave the outer row alone.
    tables.startRow(true);
    tables.cellEdge(700);
    tables.cellEdge(1400);
    tables.endRow(2);
    // First the cell with "b" and the nested table ends, then the empty cell under "tall", and
    // after them the outer row.
    tables.endCell(1);
    tables.endCell(1);
    tables.endRow(1);
    // Depth 0 leaves the table, and finish() closes the work before the document is examined.
    text(0, QStringLiteral("after"));
    tables.finish();

    // A table is a frame, and the root frame lists its direct children, so the nested table does
    // not show up here. The check for an empty list guards the at(0).
    QTextTable *table = document.rootFrame()->childFrames().isEmpty()
                            ? nullptr
                            : qobject_cast<QTextTable *>(document.rootFrame()->childFrames().at(0));
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(table->cellAt(0, 2).rowSpan(), 2);
    QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("wide"));
    QCOMPARE(table->cellAt(0, 2).firstCursorPosition().block().text(), QStringLiteral("tall"));
    QCOMPARE(table->cellAt(1, 0).firstCursorPosition().block().text(), QStringLiteral("a"));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 3);
    // The second column reaches from 1440 to 2880 twips: 1440 / 15 = 96 pixels.
    QCOMPARE(widths.at(1).rawValue(), 96.0);
    // The merged cell remembers its right edge in twips, as the file had it, next to the pixel
    // widths of the table.
    QCOMPARE(RtfModel::get(table->cellAt(0, 2).format(), RtfModel::CellRight), 4320);
    QCOMPARE(RtfModel::get(table->cellAt(0, 2).format(), RtfModel::CellRtf), QByteArray("\\clbrdrt\\brdrs"));
    // The words of a row are stored with its first cell.
    QCOMPARE(RtfModel::get(table->cellAt(0, 0).format(), RtfModel::RowRtf), QByteArray("\\trgaph108"));
    // The nested table in the middle cell of the second row, after its "b".
    const QList<QTextFrame *> inner = table->childFrames();
    QCOMPARE(inner.size(), 1);
    auto *nested = qobject_cast<QTextTable *>(inner.at(0));
    QVERIFY(nested);
    QCOMPARE(nested->rows(), 1);
    QCOMPARE(nested->columns(), 2);
    QCOMPARE(nested->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("y"));
    // Asks the outer table which of its cells contains the nested table's first position; 1 is the
    // middle column.
    QCOMPARE(table->cellAt(nested->firstPosition()).column(), 1);
    // The text before and after stays outside.
    QCOMPARE(document.begin().text(), QStringLiteral("before"));
    QCOMPARE(document.lastBlock().text(), QStringLiteral("after"));
    QVERIFY(!QTextCursor(document.lastBlock()).currentTable());
}

// ---------------------------------------------------------------- reader

void KeepingTest::readsPicturesAsTheFileHasThem()
{
    const QImage image = testImage(30, 20);
    const QByteArray png = encoded(image, "PNG").toHex();
    // 900 by 600 twips, twice the pixel size, so it must be shown 60 by 40 pixels large.
    const QByteArray plain = "{\\pict\\pngblip\\picw30\\pich20\\picwgoal900\\pichgoal600 " + png + "}";
    // One picture in two forms, as word processors write it. The goal of 450 by 300 twips is
    // exactly its 30 by 20 pixels.
    const QByteArray word = "{\\*\\shppict{\\pict\\pngblip\\picwgoal450\\pichgoal300 " + png
                            + "}}{\\nonshppict{\\pict\\wmetafile8\\picw10\\pich10 0100}}";
    const QByteArray emf = "{\\pict\\emfblip\\picwgoal1440\\pichgoal720 01000000}";
    const auto document = readRtf("{\\rtf1 a" + plain + "b" + word + "c" + emf + "d}");
    QVERIFY(document);
    // Each picture is one object replacement character in the text. The pair of forms must not
    // give two.
    QCOMPARE(document->toPlainText(), QStringLiteral("a\uFFFCb\uFFFCc\uFFFCd"));
    const QList<QTextImageFormat> found = pictures(document.get());
    QCOMPARE(found.size(), 3);
    // Each keeps its RTF, Word's two forms of one picture together.
    QCOMPARE(RtfModel::get(found.at(0), RtfModel::PictureRtf), plain);
    QCOMPARE(RtfModel::get(found.at(1), RtfModel::PictureRtf), word);
    QCOMPARE(RtfModel::get(found.at(2), RtfModel::PictureRtf), emf);
    // Shown at their size, the PNGs as they are, the metafile as a placeholder.
    QCOMPARE(found.at(0).width(), 60.0);
    QCOMPARE(found.at(1).height(), 20.0);
    QCOMPARE(found.at(2).width(), 96.0);
    // The name in the picture's format leads to the image that the reader has stored in the
    // document.
    const auto shown = [&](int i) {
        return document->resource(QTextDocument::ImageResource, QUrl(found.at(i).name())).value<QImage>();
    };
    QCOMPARE(shown(0).convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(shown(1).convertToFormat(QImage::Format_RGB32), image);
    // 1440 by 720 twips divided by 15. The size is that of the placeholder, since the metafile has
    // no pixels to compare.
    QCOMPARE(shown(2).size(), QSize(96, 48));
    // Written back as they came.
    const QByteArray rtf = writeRtf(document.get());
    // The letters around the groups show that the order is kept and that nothing has slipped in
    // between.
    QVERIFY(rtf.contains("a" + plain + "b" + word + "c" + emf + "d"));
}

void KeepingTest::readsLinksFieldsAndObjects()
{
    const QByteArray link =
        "{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/x\"}}{\\fldrslt{\\ul odkaz}}}";
    // The word \flddirty and the odd spaces around PAGE are there to see whether the instruction
    // is kept to the byte.
    const QByteArray page = "{\\field\\flddirty{\\*\\fldinst  PAGE }{\\fldrslt 7}}";
    // Has an instruction but no \fldrslt group, so it leaves no character that could carry it.
    const QByteArray toc = "{\\field{\\*\\fldinst TOC \\\\o}}";
    const QByteArray object = "{\\object\\objemb{\\*\\objclass Excel}{\\*\\objdata 0102}{\\result tabulka}}";
    const auto document = readRtf("{\\rtf1 a " + link + " b " + page + " c" + toc + " d " + object + " e}");
    QVERIFY(document);
    QCOMPARE(document->toPlainText(), QStringLiteral("a odkaz b 7 c d tabulka e"));
    const QTextCharFormat linkFormat = formatAt(document.get(), QStringLiteral("odkaz"));
    QVERIFY(linkFormat.isAnchor());
    QCOMPARE(linkFormat.anchorHref(), QStringLiteral("https://example.org/x"));
    // The instruction runs from after \field to the result, which is ordinary text of the document
    // and not repeated in the property.
    QCOMPARE(RtfModel::get(formatAt(document.get(), QStringLiteral("7")), RtfModel::FieldInstruction),
             QByteArray("\\flddirty{\\*\\fldinst  PAGE }"));
    // Likewise the object's data is kept without its \result, whose text can be edited in the
    // document.
    QCOMPARE(RtfModel::get(formatAt(document.get(), QStringLiteral("tabulka")), RtfModel::ObjectRtf),
             QByteArray("\\objemb{\\*\\objclass Excel}{\\*\\objdata 0102}"));
    // A field without a result has nothing to show: it is named as lost.
    QCOMPARE(RtfModel::get(document.get(), RtfModel::LostParts),
             QStringList{QStringLiteral("pole bez výsledku")});
    const QByteArray rtf = writeRtf(document.get());
    // Checked up to the start of the result only, as the link's text is written with formats of
    // Nivra's own.
    QVERIFY2(rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"https://example.org/x\"}}{\\fldrslt "),
             rtf.constData());
    QVERIFY(rtf.contains("{\\field\\flddirty{\\*\\fldinst  PAGE }{\\fldrslt 7}}"));
    QVERIFY(rtf.contains("{\\object\\objemb{\\*\\objclass Excel}{\\*\\objdata 0102}{\\result tabulka}}"));
}

void KeepingTest::readsKeptRtfWhereItStands()
{
    const QByteArray info = "{\\info{\\title N\\'e1zev}{\\author A}}";
    const QByteArray styles = "{\\stylesheet{\\s0 Normal;}{\\s1\\f1 Nadpis;}}";
    // Uses \f1, so it keeps its look after a save on condition that Arial is still font number 1.
    const QByteArray header = "{\\header \\pard\\f1 Z\\'e1hlav\\'ed\\par}";
    const QByteArray note = "{\\footnote \\pard\\plain{\\super\\chftn} Pozn\\'e1mka.}";
    const QByteArray mark = "{\\*\\bkmkstart tady}";
    const QByteArray comment = "{\\*\\atnid JN}{\\*\\annotation koment\\'e1\\'f8}";
    const QByteArray unknown = "{\\*\\nivrazkouska 1}";
    const auto document = readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1\\fcharset238 Arial;}}" + styles
                                  + info + "\\paperw11906\\paperh16838\\margl1417 " + header + "\\pard Text"
                                  + note + " a " + mark + "b" + comment + unknown + ".\\par}");
    QVERIFY(document);
    QCOMPARE(document->toPlainText(), QStringLiteral("Text a b."));
    const QByteArray kept = RtfModel::get(document.get(), RtfModel::DocumentRtf);
    // The kept parts are joined in the order of the file. The font table is not among them, as the
    // writer makes that itself.
    QCOMPARE(kept, styles + info + "\\paperw11906\\paperh16838\\margl1417 " + header);
    // The search ignores case, so a plain "t" would hit the capital at the start of "Text". "t a"
    // reaches the last letter, on which the note hangs.
    QCOMPARE(RtfModel::get(formatAt(document.get(), QStringLiteral("t a")), RtfModel::KeptAfter), note);
    QCOMPARE(RtfModel::get(formatAt(document.get(), QStringLiteral("b")), RtfModel::KeptBefore), mark);
    // Two groups in a row hang on the same character and are kept as one piece, in their order.
    QCOMPARE(RtfModel::get(formatAt(document.get(), QStringLiteral(".")), RtfModel::KeptBefore),
             comment + unknown);
    // Written back where they were, their fonts under their numbers.
    const QByteArray rtf = writeRtf(document.get());
    QVERIFY2(rtf.contains("{\\f1\\fcharset238 Arial;}"), rtf.constData());
    QVERIFY(rtf.contains("{\\*\\generator Nivra;}" + kept));
    QVERIFY(rtf.contains("Text" + note));
    // The "b" between the groups shows that each stands on its own side of the letter, as in the
    // file.
    QVERIFY(rtf.contains(mark + "b" + comment + unknown + "."));
}

void KeepingTest::readsParagraphFormats()
{
    const auto document = readRtf(
        "{\\rtf1 \\pard\\li720\\ri360\\fi-180\\sb120\\sa240\\sl360\\slmult1\\tqr\\tx1440\\tx2880 one\\par"
        "\\pard\\sl-300\\slmult0 two\\par\\pard three\\par}");
    QVERIFY(document);
    // The same values as in the writer's table, the other way round: 720 / 15 = 48 pixels, 360 of
    // 240 parts are 150 percent.
    const QTextBlockFormat one = document->findBlockByNumber(0).blockFormat();
    QCOMPARE(one.leftMargin(), 48.0);
    QCOMPARE(one.rightMargin(), 24.0);
    QCOMPARE(one.textIndent(), -12.0);
    QCOMPARE(one.topMargin(), 8.0);
    QCOMPARE(one.bottomMargin(), 16.0);
    QCOMPARE(one.lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    QCOMPARE(one.lineHeight(), 150.0);
    QCOMPARE(one.tabPositions().size(), 2);
    // \tqr applies to the next \tx only, so the first stop is a right tab, while the second at
    // 2880 twips, or 192 pixels, follows without a kind.
    QCOMPARE(one.tabPositions().at(0).type, QTextOption::RightTab);
    QCOMPARE(one.tabPositions().at(1).position, 192.0);
    const QTextBlockFormat two = document->findBlockByNumber(1).blockFormat();
    QCOMPARE(two.lineHeightType(), int(QTextBlockFormat::FixedHeight));
    // \sl-300 without \slmult is an exact height: 300 / 15 = 20 pixels.
    QCOMPARE(two.lineHeight(), 20.0);
    // \pard has to clear what the paragraphs before had set.
    QCOMPARE(document->findBlockByNumber(2).blockFormat().leftMargin(), 0.0);
    QVERIFY(writeRtf(document.get())
                .contains("\\pard\\li720\\ri360\\fi-180\\sb120\\sa240\\sl360\\slmult1\\tqr"
                          "\\tx1440\\tx2880"));
}

void KeepingTest::readsListsAsTheFileNumbersThem_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // The shortest table that still numbers: without \levelstartat the levels are expected to
    // start at one.
    const QByteArray table = "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}"
                             "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}}\\listid7}}"
                             "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}";
    // The file brings the markers as text and as a list. Showing both would give "1." twice in
    // front of an item.
    QTest::addRow("markers given as text give way to the list's")
        << "{\\rtf1" + table + "{\\listtext 1.\\tab}\\pard\\ls1 a\\par{\\listtext 2.\\tab}\\pard\\ls1 b\\par}"
        << QStringLiteral("1.\ta\n2.\tb");
    // Going down to the second level and back: the first level must remember its count and go on
    // with "2.".
    QTest::addRow("markers without \\listtext")
        << "{\\rtf1" + table
               + "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1\\ilvl1 c\\par\\pard\\ls1 d}"
        << QStringLiteral("1.\ta\na)\tb\nb)\tc\n2.\td");
    // The groups appear without the list table around them. They must still define the list and
    // must not leak their name into the text.
    QTest::addRow("list groups outside the table hidden, and read") << QByteArray(
        "{\\rtf1{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}}"
        "{\\listname Odr\\'e1\\'9eky;}\\listid3}{\\listoverride\\listid3\\ls2}\\pard\\ls2 x\\par}")
                                                                    << QStringLiteral("\u2022\tx");
    // Both paragraphs say \pnstart1, yet the second is "2.", because an equal definition goes on
    // counting.
    QTest::addRow("old numbering with \\pntext")
        << QByteArray("{\\rtf1{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}a\\par"
                      "{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}b\\par}")
        << QStringLiteral("1.\ta\n2.\tb");
    // One paragraph or more on each of seven levels. The third level starts at 2 and so shows
    // "B)"; kind 255 has no marker at all, which leaves a bare "g"; kind 22 comes out as the plain
    // number "1.".
    QTest::addRow("every numbering kind of a list table") << QByteArray(
        "{\\rtf1{\\*\\listtable{\\list"
        "{\\listlevel\\levelnfc1{\\leveltext\\'02\\'00.;}}{\\listlevel\\levelnfc2{\\leveltext\\'02\\'01.;}}"
        "{\\listlevel\\levelnfc3\\levelstartat2{\\leveltext\\'02\\'02);}}"
        "{\\listlevel\\levelnfc4{\\leveltext\\'03(\\'03);}}{\\listlevel\\levelnfc23{\\leveltext\\'01\\'b7;}}"
        "{\\listlevel\\levelnfc255{\\leveltext\\'00;}}{\\listlevel\\levelnfc22{\\leveltext\\'02\\'06.;}}"
        "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
        "\\pard\\ls1 a\\par\\pard\\ls1\\ilvl1 b\\par\\pard\\ls1\\ilvl1 c\\par\\pard\\ls1\\ilvl2 d\\par"
        "\\pard\\ls1\\ilvl3 e\\par\\pard\\ls1\\ilvl4 f\\par\\pard\\ls1\\ilvl5 g\\par\\pard\\ls1\\ilvl6 "
        "h\\par}") << QStringLiteral("I.\ta\ni.\tb\nii.\tc\nB)\td\n(a)\te\n\u2022\tf\ng\n1.\th");
    // Written back as lists of Nivra's own, so each kind goes through the
    // writer's levels too.
    QTest::addRow("every kind of the old numbering")
        << QByteArray("{\\rtf1{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart3{\\pntxta .}}a\\par"
                      "{\\*\\pn\\pnlvlbody\\pnlcrm\\pnstart4{\\pntxta .}}b\\par"
                      "{\\*\\pn\\pnlvlbody\\pnucltr\\pnstart2{\\pntxtb (}{\\pntxta )}}c\\par"
                      "{\\*\\pn\\pnlvlbody\\pnlcltr{\\pntxta )}}d\\par"
                      "{\\*\\pn\\pnlvlbody\\pndec\\pnstart9{\\pntxta .}}e\\par"
                      "{\\*\\pn\\pnlvlblt{\\pntxtb \\'a7}}f\\par}")
        << QStringLiteral("III.\ta\niv.\tb\n(B)\tc\na)\td\n9.\te\n\u25AA\tf");
    // No list 9 is defined, so the marker given as text is the only one there is, and it must stay
    // in the text.
    QTest::addRow("an unknown list keeps its text")
        << QByteArray("{\\rtf1{\\listtext -\\tab}\\pard\\ls9 a\\par}") << QStringLiteral("-\ta");
}

void KeepingTest::readsListsAsTheFileNumbersThem()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const auto document = readRtf(rtf);
    QVERIFY(document);
    // The text is taken with its markers, each followed by a tab, so a wrong number or kind shows
    // up as a different string.
    QCOMPARE(DocumentText::text(document.get()), text);
    // The same once Nivra has written it.
    const auto again = readRtf(writeRtf(document.get()));
    QVERIFY(again);
    QCOMPARE(DocumentText::text(again.get()), text);
}

void KeepingTest::readsTablesIntoCells()
{
    // Two rows of two cells with a vertical merge in the second column. The first row has a cell
    // of two paragraphs, the second a nested table whose cells come before their definition.
    const QByteArray rtf = "{\\rtf1 before\\par"
                           "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx1440\\clvmgf\\cellx4320"
                           "\\pard\\intbl a\\cell b\\par b2\\cell\\row"
                           "\\trowd\\trgaph108\\cellx1440\\clvmrg\\cellx4320"
                           "\\pard\\intbl c\\par\\pard\\intbl\\itap2 x\\nestcell y\\nestcell"
                           "{\\*\\nesttableprops\\trowd\\cellx700\\cellx1400\\nestrow}{\\nonesttables\\par}"
                           "\\pard\\intbl\\cell\\cell\\row"
                           "\\pard after\\par}";
    const auto document = readRtf(rtf);
    QVERIFY(document);
    // Cells are parted by tabs and paragraphs by line ends. The nested "x" and "y" stand on a line
    // of their own between "c" and the end of the row.
    QCOMPARE(DocumentText::text(document.get()), QStringLiteral("before\na\tb\nb2\nc\nx\ty\n\t\nafter"));
    auto *table = qobject_cast<QTextTable *>(document->rootFrame()->childFrames().value(0));
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->cellAt(0, 1).rowSpan(), 2);
    // The second column reaches from 1440 to 4320 twips: 2880 / 15 = 192 pixels.
    QCOMPARE(table->format().columnWidthConstraints().at(1).rawValue(), 192.0);
    QCOMPARE(RtfModel::get(table->cellAt(0, 0).format(), RtfModel::CellRtf), QByteArray("\\clbrdrt\\brdrs"));
    // Written back as rows with their words, read back to the same cells.
    const QByteArray written = writeRtf(document.get());
    QVERIFY2(written.contains("\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx1440\\clvmgf\\cellx4320"),
             written.constData());
    const auto again = readRtf(written);
    QVERIFY(again);
    // Compared as text, since a second reading cannot be expected to share formats or objects with
    // the first document.
    QCOMPARE(DocumentText::text(again.get()), DocumentText::text(document.get()));
}

void KeepingTest::namesWhatItCannotKeep_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("lost");
    // The expected strings are the names under which the reader lists what it has dropped.
    QTest::addRow("hidden text") << QByteArray("{\\rtf1 a{\\v skryt\\'e9}b}") << QStringList{"skrytý text"};
    // A page break is kept as a property of a paragraph outside tables; inside a cell it is
    // reported instead.
    QTest::addRow("a page break in a table cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx900\\intbl a\\page b\\cell\\row}")
        << QStringList{"konce stránek"};
    QTest::addRow("a section break in a table cell")
        << QByteArray("{\\rtf1 \\trowd\\cellx900\\intbl a\\sect b\\cell\\row}")
        << QStringList{"konce oddílů"};
    // Several formats that must not be reported surround one that must, so a reader that reports
    // too much fails as well.
    QTest::addRow("capitals, languages and borders are kept, hidden text is not")
        << QByteArray("{\\rtf1 {\\caps a}{\\lang1029\\kerning1 b}\\brdrb\\brdrs c{\\v d}}")
        << QStringList{"skrytý text"};
    // \v0 switches hidden text off and hides nothing, so it must not be reported. The page and
    // section breaks stand outside tables here and are kept.
    QTest::addRow("all kept") << QByteArray(
        "{\\rtf1{\\info{\\title t}}a{\\*\\bkmkstart x}b{\\footnote n}\\v0 c\\page d\\sect\\sbknone e}")
                              << QStringList();
}

void KeepingTest::namesWhatItCannotKeep()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, lost);
    const auto document = readRtf(rtf);
    QVERIFY(document);
    QCOMPARE(RtfModel::get(document.get(), RtfModel::LostParts), lost);
    // Nivra's own file of it holds nothing it cannot keep.
    const auto again = readRtf(writeRtf(document.get()));
    QVERIFY(again);
    QVERIFY(RtfModel::get(again.get(), RtfModel::LostParts).isEmpty());
}

// ---------------------------------------------------------------- round trips

void KeepingTest::nivraOutputRoundTripsUnchanged_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("structures by LibreOffice") << QStringLiteral(NIVRA_TEST_DATA_DIR "/structures.rtf");
    // Adds a row for each RTF file in the fixtures folder; where it finds none, the file above is
    // the only row.
    for (const QString &file : QDir(RtfFixtures::folder()).entryList({QStringLiteral("*.rtf")}, QDir::Files))
        QTest::newRow(qPrintable(file)) << RtfFixtures::folder() + QLatin1Char('/') + file;
}

// Once Nivra has written a file, reading and writing it again gives the same
// bytes.
void KeepingTest::nivraOutputRoundTripsUnchanged()
{
    QFETCH(QString, path);
    // Some files with the ending .rtf may hold something else. A null document means that the
    // reader did not accept the content.
    const auto first = readRtf(readAll(path));
    if (!first)
        QSKIP("not RTF");
    // The original is not compared with this first writing, which may order or spell things
    // differently. From here on the bytes must stay the same.
    const QByteArray once = writeRtf(first.get());
    const auto second = readRtf(once);
    QVERIFY(second);
    const QByteArray twice = writeRtf(second.get());
    if (once != twice) {
        qsizetype at = 0;
        // Finds the first byte that differs. If one text is the beginning of the other, the loop
        // stops at the shorter one's end.
        while (at < once.size() && at < twice.size() && once[at] == twice[at])
            ++at;
        // Shows up to 200 bytes from each side, starting 80 before the difference; the maximum
        // keeps the start from going below zero when the difference comes early.
        QFAIL(qPrintable(QStringLiteral("differs at %1:\n%2\n%3")
                             .arg(at)
                             .arg(QString::fromLatin1(once.mid(std::max<qsizetype>(0, at - 80), 200)),
                                  QString::fromLatin1(twice.mid(std::max<qsizetype>(0, at - 80), 200)))));
    }
}

void KeepingTest::libreOfficeReadsTheResaveAsTheOriginal_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("structures by LibreOffice") << QStringLiteral(NIVRA_TEST_DATA_DIR "/structures.rtf");
    QTest::addRow("lists of several numbers and a Symbol bullet")
        << QStringLiteral(NIVRA_TEST_DATA_DIR "/word_lists.rtf");
    QTest::addRow("borders, capitals, spacing, languages and shading")
        << QStringLiteral(NIVRA_TEST_DATA_DIR "/word_formats.rtf");
    // Files by other programs with pictures, tables, lists, links and notes.
    // Left out: pandoc-list_legacy (LibreOffice makes no list of its old
    // numbering, Nivra does) and pandoc-table_simple (four cells on one
    // \cellx edge: LibreOffice shows one wide cell, Nivra four).
    for (const char *name : {"rtfjs-sample", "striprtf-Example_text", "rtfjs-simplepng", "rtfjs-simplepict",
                             "rtfpipe-List", "striprtf-simple_table", "pandoc-footnote", "striprtf-hyperlink",
                             "tika-testRTF_parInsideHyperlink", "lo74-from-odt-czech-formatting",
                             "rtfparserkit-testNegativeUnicode", "abiword305-from-html-czech-formatting",
                             "pandoc217-from-md-czech", "striprtf-ansicpg1250", "tika-testRTF"})
        QTest::newRow(name) << RtfFixtures::path(QString::fromLatin1(name));
}

// Open, save, and LibreOffice finds the same pictures (the same bytes), table
// cells, list items, links, notes and header and footer paragraphs.
void KeepingTest::libreOfficeReadsTheResaveAsTheOriginal()
{
    QFETCH(QString, path);
    // Stays alive to the end of the test, because its temporary folder holds the saved copy and
    // the exports.
    const NivraResave resave(path);
    if (!resave.skip.isEmpty())
        QSKIP(qPrintable(resave.skip));
    // Asked after skip, since a skipped file has no copy either and would be reported as a
    // failure.
    QVERIFY2(!resave.resaved.isEmpty(), qPrintable(resave.error));
    // Both readings use one work folder and therefore one LibreOffice profile, while each
    // conversion writes to a numbered folder of its own.
    LibreOfficeReading original = readWithLibreOffice(path, resave.dir.path());
    LibreOfficeReading again = readWithLibreOffice(resave.resaved, resave.dir.path());
    // A page break is lost, as the save names it; the page it started is not
    // compared.
    if (RtfModel::get(resave.document.get(), RtfModel::LostParts).contains(u"konce stránek")) {
        original.formats.removeAll(QStringLiteral("page-break-before: always"));
        again.formats.removeAll(QStringLiteral("page-break-before: always"));
    }
    // sameAs() would be false for a failed reading too; checking the error first gives the real
    // cause as the message.
    QVERIFY2(original.error.isEmpty(), qPrintable(original.error));
    // The summaries show sizes and counts of both files, which usually points to the structure
    // that differs. An error in the second reading stands at the end of its summary.
    QVERIFY2(again.sameAs(original), qPrintable(original.summary() + QStringLiteral("\n") + again.summary()));
}

void KeepingTest::libreOfficeSeesTheBreaksOfTheOriginalInTheResave_data()
{
    QTest::addColumn<QString>("path"); // a file, or empty for the RTF given
    QTest::addColumn<QByteArray>("rtf");
    // Breaks in the middle of a text, at the start and at the end of a paragraph, and two in a
    // row, which leave an empty page between them.
    QTest::addRow("page breaks where paragraphs meet")
        << QString() << QByteArray("{\\rtf1 a\\page b\\par\\page c\\par d\\page\\par e\\page\\page f\\par}");
    QTest::addRow("page breaks before the text and at its end")
        << QString() << QByteArray("{\\rtf1 \\page a\\par b\\page}");
    // The first and the last break have no text on one of their sides.
    QTest::addRow("page breaks before and after a table")
        << QString()
        << QByteArray(
               "{\\rtf1 a\\page\\trowd\\cellx900\\cellx1800\\intbl x\\cell y\\cell\\row\\pard\\page b\\par}");
    // Four section breaks between five sections with different kinds of start. The one after "d"
    // comes without a \par, so the section break itself must end the paragraph.
    QTest::addRow("sections of their own columns and breaks")
        << QString()
        << QByteArray(
               "{\\rtf1\\sectd\\cols2 a\\par\\sect\\sectd\\sbknone\\cols3 b\\par\\sect\\sectd\\sbkpage c\\par"
               "\\sect\\sectd\\sbknone\\cols2 d\\sect\\sectd\\sbkodd e\\par}");
    QTest::addRow("sections by LibreOffice")
        << QStringLiteral(NIVRA_TEST_DATA_DIR "/sections.rtf") << QByteArray();
    // Word's page breaks, AbiWord's section.
    for (const char *name : {"rtfjs-sample", "abiword305-from-html-czech-formatting"})
        QTest::newRow(name) << RtfFixtures::path(QString::fromLatin1(name)) << QByteArray();
}

// Open, save, and LibreOffice starts the same paragraphs on a new page and
// finds the same sections.
void KeepingTest::libreOfficeSeesTheBreaksOfTheOriginalInTheResave()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, rtf);
    if (libreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    // RTF given in the row is written to a file first, so that from here on both kinds of row go
    // by path.
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("original.rtf"));
        QVERIFY(writeAll(path, rtf));
    } else if (!QFile::exists(path)) {
        QSKIP("the folder of RTF fixtures is absent");
    }
    auto document = newDocument();
    QString error;
    QVERIFY2(RtfFile::load(path, document.get(), &error), qPrintable(error));
    const QStringList lost = RtfModel::get(document.get(), RtfModel::LostParts);
    // A break reported as lost would have to be missing from the copy, so this is checked before
    // LibreOffice is started at all.
    QVERIFY2(!lost.contains(QStringLiteral("konce stránek"))
                 && !lost.contains(QStringLiteral("konce oddílů")),
             qPrintable(lost.join(QLatin1Char(','))));
    const QString resaved = dir.filePath(QStringLiteral("resaved.rtf"));
    QVERIFY2(RtfFile::save(resaved, document.get(), &error), qPrintable(error));
    const LibreOfficeReading original = readWithLibreOffice(path, dir.path());
    const LibreOfficeReading again = readWithLibreOffice(resaved, dir.path());
    QVERIFY2(original.error.isEmpty(), qPrintable(original.error));
    // Guards the comparison: a file in which LibreOffice finds neither a page break nor a section
    // would pass without testing anything.
    QVERIFY2(original.pageBreaks + original.sections > 0, qPrintable(original.summary()));
    QVERIFY2(again.sameAs(original), qPrintable(original.summary() + QStringLiteral("\n") + again.summary()));
}

void KeepingTest::libreOfficeShowsTheResavesListMarkersAsTheOriginals_data()
{
    QTest::addColumn<QString>("path");
    // "1.", "1.1.", "1.2." and a Symbol bullet from the file's own list table.
    QTest::addRow("lists of several numbers and a Symbol bullet")
        << QStringLiteral(NIVRA_TEST_DATA_DIR "/word_lists.rtf");
    QTest::addRow("borders, capitals, spacing, languages and shading")
        << QStringLiteral(NIVRA_TEST_DATA_DIR "/word_formats.rtf");
    for (const char *name : {"rtfpipe-List", "lo74-from-odt-czech-formatting"})
        QTest::newRow(name) << RtfFixtures::path(QString::fromLatin1(name));
}

// Open, save, and LibreOffice shows every list item with the marker it shows
// in the original: the file's list definitions are written back as they were.
void KeepingTest::libreOfficeShowsTheResavesListMarkersAsTheOriginals()
{
    QFETCH(QString, path);
    const NivraResave resave(path);
    if (!resave.skip.isEmpty())
        QSKIP(qPrintable(resave.skip));
    // An empty path means that loading or saving failed, and error then says which.
    QVERIFY2(!resave.resaved.isEmpty(), qPrintable(resave.error));
    QString error;
    const QString original = textWithLibreOffice(path, resave.dir.path(), &error);
    // Must be checked before the next call: a conversion sets the error when it fails but does not
    // clear it when it succeeds.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString again = textWithLibreOffice(resave.resaved, resave.dir.path(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Two empty texts would be equal, so the original must have some.
    QVERIFY(!original.isEmpty());
    // The plain text holds the markers as characters, so this comparison covers both the numbers
    // and the wording of the items.
    QCOMPARE(again, original);
}

// Creates the application object that the text box and the clipboard need, and then runs the
// slots. The include after it brings in the code that moc makes for a Q_OBJECT class defined in a
// .cpp file.
QTEST_MAIN(KeepingTest)
#include "tst_keeping.moc"

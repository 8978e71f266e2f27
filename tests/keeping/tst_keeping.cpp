#include "libre_office_reading.h"

#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_picture.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/widgets/rich_text_box1.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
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

std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(RichTextBox1::designFont());
    return document;
}

QByteArray writeRtf(const QTextDocument *document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RtfWriter writer;
    if (!writer.write(&buffer, document))
        return {};
    return buffer.data();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QImage testImage(int width, int height)
{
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
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 96),
                                      QTextLength(QTextLength::FixedLength, 192),
                                      QTextLength(QTextLength::FixedLength, 96)});
    QTextTable *table = cursor.insertTable(3, 3, format);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            table->cellAt(row, column)
                .firstCursorPosition()
                .insertText(QStringLiteral("r%1c%2").arg(row).arg(column));
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 2, 2, 1);
    QTextCursor inner = table->cellAt(2, 0).lastCursorPosition();
    inner.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("nested"));
    return table;
}

void insertList(QTextCursor &cursor, QTextListFormat::Style style, const QStringList &items)
{
    cursor.insertBlock(QTextBlockFormat());
    QTextListFormat format;
    format.setStyle(style);
    cursor.createList(format);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(items.at(i));
    }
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
    cursor.movePosition(QTextCursor::End);
    insertList(cursor, QTextListFormat::ListDecimal, {QStringLiteral("jedna"), QStringLiteral("dvě")});
    insertList(cursor, QTextListFormat::ListDisc, {QStringLiteral("tečka")});
    cursor.insertText(QStringLiteral("odkaz: "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/a?b=c"));
    cursor.insertText(QStringLiteral("příklad"), link);
    cursor.insertText(QStringLiteral(" a obrázek "), QTextCharFormat());
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted.png")),
                          testImage(40, 30));
    QTextImageFormat pasted;
    pasted.setName(QStringLiteral("pasted.png"));
    pasted.setWidth(40);
    pasted.setHeight(30);
    cursor.insertImage(pasted);
    QTextImageFormat kept;
    kept.setName(QStringLiteral("kept.png"));
    kept.setProperty(RtfModel::PictureRtf, RtfPicture::rtfFor(testImage(16, 16), QSize(240, 240)));
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("kept.png")), testImage(16, 16));
    cursor.insertImage(kept);
    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    cursor.insertBlock(indented);
    cursor.insertText(QStringLiteral("odsazený"));
    return document;
}

} // namespace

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
    void libreOfficeReadsTheStructuresNivraWrites();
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
    QVERIFY2(rtf.contains("\\trowd\\trgaph108\\trleft0\\cellx4320\\cellx5760\r\n"), rtf.constData());
    QVERIFY(rtf.contains("\\cellx1440\\cellx4320\\clvmgf\\cellx5760"));
    QVERIFY(rtf.contains("\\cellx1440\\cellx4320\\clvmrg\\cellx5760"));
    QVERIFY(rtf.contains("\\pard\\intbl r0c0 r0c1\\cell"));
    // The nested table: its paragraphs at the second level, its row ended by
    // its own definition.
    QVERIFY(rtf.contains("\\pard\\intbl\\itap2 \\nestcell"));
    QVERIFY(rtf.contains("nested\\nestcell\r\n{\\*\\nesttableprops \\trowd"));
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
    QTest::addColumn<QByteArray>("levelText");
    QTest::addColumn<QByteArray>("secondMarker");
    QTest::addRow("decimal") << int(QTextListFormat::ListDecimal) << QString() << QStringLiteral(".") << 1
                             << QByteArray(
                                    "\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0"
                                    "\\levelstartat1\\levelspace0\\levelindent0{\\leveltext\\'02\\'00.;}"
                                    "{\\levelnumbers\\'01;}")
                             << QByteArray("{\\listtext 2.\\tab}");
    QTest::addRow("letters in brackets from c")
        << int(QTextListFormat::ListLowerAlpha) << QStringLiteral("(") << QStringLiteral(")") << 3
        << QByteArray("\\levelnfc4\\levelnfcn4\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat3\\levelspace0"
                      "\\levelindent0{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}")
        << QByteArray("{\\listtext (d)\\tab}");
    QTest::addRow("upper roman") << int(QTextListFormat::ListUpperRoman) << QString() << QStringLiteral(".")
                                 << 4 << QByteArray("\\levelnfc1\\levelnfcn1")
                                 << QByteArray("{\\listtext V.\\tab}");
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
    format.setNumberSuffix(suffix);
    format.setProperty(RtfModel::ListStart, start);
    cursor.createList(format);
    cursor.insertText(QStringLiteral("first"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("second"));
    const QByteArray rtf = writeRtf(document.get());
    QVERIFY2(rtf.contains("{\\*\\listtable{\\list\\listtemplateid1{\\listlevel" + levelText),
             rtf.constData());
    QVERIFY(rtf.contains("{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"));
    QVERIFY(rtf.contains("\\pard\\ls1\\li720\\fi-360 "));
    QVERIFY2(rtf.contains(secondMarker + "second\\par"), rtf.constData());
}

void KeepingTest::writesPicturesAsTheirOwnRtf()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    const QByteArray own =
        "{\\*\\shppict{\\pict\\emfblip\\picw100\\pich50\\picwgoal1500\\pichgoal750 0102ab}}"
        "{\\nonshppict{\\pict\\wmetafile8\\picw100\\pich50 0304}}";
    QTextImageFormat kept;
    kept.setName(QStringLiteral("nivra-picture:1"));
    kept.setProperty(RtfModel::PictureRtf, own);
    cursor.insertImage(kept);
    cursor.insertText(QStringLiteral(" mezi "));
    const QImage image = testImage(20, 10);
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("web.png")), image);
    QTextImageFormat pasted;
    pasted.setName(QStringLiteral("web.png"));
    pasted.setWidth(40);
    pasted.setHeight(20);
    cursor.insertImage(pasted);
    // A copy of the kept picture is a second picture with the same RTF.
    cursor.insertImage(kept);
    const QByteArray rtf = writeRtf(document.get());
    QCOMPARE(rtf.count(own), 2);
    // The pasted picture as a PNG of its pixels, at its shown size.
    const qsizetype at = rtf.indexOf("{\\pict\\pngblip\\picw20\\pich10\\picwgoal600\\pichgoal300\r\n");
    QVERIFY2(at >= 0, rtf.constData());
    const qsizetype end = rtf.indexOf('}', at);
    const RtfPicture picture = RtfPicture::parse(QByteArrayView(rtf).sliced(at, end + 1 - at));
    QCOMPARE(picture.kind(), RtfPicture::Kind::Png);
    bool decoded = false;
    QCOMPARE(picture.image(&decoded).convertToFormat(QImage::Format_RGB32), image);
    QVERIFY(decoded);
}

void KeepingTest::writesLinksAndFieldsAsFields()
{
    auto document = newDocument();
    QTextCursor cursor(document.get());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/\\{x}"));
    link.setFontWeight(QFont::Normal);
    cursor.insertText(QStringLiteral("web"), link);
    QTextCharFormat bold = link;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral(" tučně"), bold);
    cursor.insertText(QStringLiteral(" mezi "), QTextCharFormat());
    QTextCharFormat page;
    page.setProperty(RtfModel::FieldInstruction, QByteArray("{\\*\\fldinst { PAGE }}"));
    page.setProperty(RtfModel::FieldId, 7);
    cursor.insertText(QStringLiteral("3"), page);
    QTextCharFormat date = page;
    date.setProperty(RtfModel::FieldInstruction, QByteArray("\\flddirty{\\*\\fldinst DATE}"));
    date.setProperty(RtfModel::FieldId, 8);
    cursor.insertText(QStringLiteral("24.12."), date);
    const QByteArray rtf = writeRtf(document.get());
    // One field for the link, its result in two formats.
    QVERIFY2(
        rtf.contains("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\\\\\\{x\\}\"}{\\fldrslt \\f0 web"
                     "\\b  tu\\u269\\'e8n\\u283\\'ec}}\\f0\\b  mezi "),
        rtf.constData());
    QVERIFY(rtf.contains("{\\field{\\*\\fldinst { PAGE }}{\\fldrslt 3}}{\\field\\flddirty{\\*\\fldinst DATE}"
                         "{\\fldrslt 24.12.}}"));
}

void KeepingTest::writesParagraphFormats_data()
{
    QTest::addColumn<QTextBlockFormat>("format");
    QTest::addColumn<QByteArray>("words");
    auto format = [](auto setup) {
        QTextBlockFormat f;
        setup(f);
        return f;
    };
    QTest::addRow("indents") << format([](QTextBlockFormat &f) {
        f.setLeftMargin(48);
        f.setRightMargin(24);
        f.setTextIndent(-12);
    }) << QByteArray("\\pard\\li720\\ri360\\fi-180 ");
    QTest::addRow("space before and after") << format([](QTextBlockFormat &f) {
        f.setTopMargin(8);
        f.setBottomMargin(16);
    }) << QByteArray("\\pard\\sb120\\sa240 ");
    QTest::addRow("one and a half lines")
        << format([](QTextBlockFormat &f) { f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); })
        << QByteArray("\\pard\\sl360\\slmult1 ");
    QTest::addRow("exact line height")
        << format([](QTextBlockFormat &f) { f.setLineHeight(20, QTextBlockFormat::FixedHeight); })
        << QByteArray("\\pard\\sl-300\\slmult0 ");
    QTest::addRow("at least line height")
        << format([](QTextBlockFormat &f) { f.setLineHeight(16, QTextBlockFormat::MinimumHeight); })
        << QByteArray("\\pard\\sl240\\slmult0 ");
    QTest::addRow("tab stops") << format([](QTextBlockFormat &f) {
        f.setTabPositions({QTextOption::Tab(48, QTextOption::LeftTab),
                           QTextOption::Tab(96, QTextOption::RightTab),
                           QTextOption::Tab(144, QTextOption::CenterTab),
                           QTextOption::Tab(192, QTextOption::DelimiterTab)});
    }) << QByteArray("\\pard\\tx720\\tqr\\tx1440\\tqc\\tx2160\\tqdec\\tx2880 ");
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
    RtfModel::setDocumentProperty(
        document.get(), RtfModel::FileFonts,
        QStringList{QStringLiteral("0\nTimes New Roman\n{\\f0\\froman Times New Roman;}"),
                    QStringLiteral("3\nArial\n{\\f3\\fswiss\\fcharset0 Arial;}")});
    RtfModel::setDocumentProperty(document.get(), RtfModel::FileDefaultFont, 3);
    RtfModel::setDocumentProperty(document.get(), RtfModel::FileColors,
                                  QVariantList{QColor(), QColor(255, 0, 0), QColor(0, 0, 255)});
    const QByteArray page = "{\\stylesheet{\\s0 Normal;}}\\paperw11906\\paperh16838\\margl1417"
                            "{\\header \\pard\\f3\\cf2 Záhlaví\\par}";
    RtfModel::setDocumentProperty(document.get(), RtfModel::DocumentRtf, page);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("Text "));
    QTextCharFormat marked;
    marked.setProperty(RtfModel::KeptBefore, QByteArray("{\\*\\bkmkstart here}"));
    cursor.insertText(QStringLiteral("B"), marked);
    QTextCharFormat noted;
    noted.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    noted.setProperty(RtfModel::NoteMark, true);
    noted.setProperty(RtfModel::KeptAfter,
                      QByteArray("{\\footnote \\pard\\plain{\\super\\chftn} Pozn\\'e1mka.}"));
    cursor.insertText(QStringLiteral("1"), noted);
    QTextCharFormat blue;
    blue.setForeground(QColor(0, 0, 255));
    cursor.insertText(QStringLiteral(" modrý"), blue);
    QTextCharFormat green;
    green.setForeground(QColor(0, 128, 0));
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
    QVERIFY(rtf.contains("{\\*\\generator Nivra;}" + page + "\\viewkind4"));
    QVERIFY(rtf.contains("Text {\\*\\bkmkstart here}B"));
    QVERIFY2(rtf.contains("\\super \\chftn {\\footnote \\pard\\plain{\\super\\chftn} Pozn\\'e1mka.}"),
             rtf.constData());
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
    marked.setProperty(RtfModel::KeptBefore, QByteArray("{\\*\\bkmkstart here}"));
    cursor.insertText(QStringLiteral("X"), marked);
    cursor.insertText(QStringLiteral("cd"), QTextCharFormat());
    // Typing right after the marked character continues its format.
    QTextCursor typing(document.get());
    typing.setPosition(3);
    typing.insertText(QStringLiteral("yz"));
    QCOMPARE(document->toPlainText(), QStringLiteral("abXyzcd"));
    QByteArray rtf = writeRtf(document.get());
    QCOMPARE(rtf.count("bkmkstart"), 1);
    QVERIFY(rtf.contains("ab{\\*\\bkmkstart here}Xyzcd"));

    // Copied within the document, it goes along.
    QTextCursor copy(document.get());
    copy.setPosition(2);
    copy.setPosition(3, QTextCursor::KeepAnchor);
    const QTextDocumentFragment fragment = copy.selection();
    QTextCursor paste(document.get());
    paste.movePosition(QTextCursor::End);
    paste.insertText(QStringLiteral(" "), QTextCharFormat());
    paste.insertFragment(fragment);
    rtf = writeRtf(document.get());
    QCOMPARE(rtf.count("{\\*\\bkmkstart here}X"), 2);

    // Deleting the characters deletes the elements.
    QTextCursor cut(document.get());
    cut.movePosition(QTextCursor::End);
    cut.deletePreviousChar();
    cut.setPosition(2);
    cut.setPosition(5, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    QCOMPARE(document->toPlainText(), QStringLiteral("abcd "));
    QVERIFY(!writeRtf(document.get()).contains("bkmkstart"));
}

void KeepingTest::libreOfficeReadsTheStructuresNivraWrites()
{
    if (libreOfficeProgram().isEmpty())
        QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    auto document = structuredDocument();
    const QString path = dir.filePath(QStringLiteral("nivra.rtf"));
    QVERIFY(writeFile(path, writeRtf(document.get())));
    const LibreOfficeReading reading = readWithLibreOffice(path, dir.path());
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    // 2 + 3 + 3 cells of the outer table, 2 of the nested one.
    QCOMPARE(reading.cells, 10);
    QCOMPARE(reading.listItems, 3);
    QCOMPARE(reading.links, 1);
    QCOMPARE(reading.pictures.size(), 2);
    QCOMPARE(QImage::fromData(reading.pictures.at(0)).convertToFormat(QImage::Format_RGB32),
             testImage(40, 30));
    QCOMPARE(QImage::fromData(reading.pictures.at(1)).convertToFormat(QImage::Format_RGB32),
             testImage(16, 16));
}

QTEST_MAIN(KeepingTest)
#include "tst_keeping.moc"

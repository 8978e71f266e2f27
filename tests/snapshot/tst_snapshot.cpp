/*
 * Checks DocumentSnapshot by comparing RTF: a document is written directly, then a state taken
 * from it is built into a second document and written too, and the bytes must match. Most of the
 * work lies in the second and later takings, which must take in the edits made since the one
 * before. For that the document needs its layout first, then the snapshot, then a first take(),
 * then the edits. The same steps run on a document made here and on RTF files from disk, with
 * chosen edits and with random ones.
 */
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/storage/document_snapshot.h"
#include "platform/widgets/rich_text_box1.h"
#include "support/rtf_fixtures.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Gives the document as RTF bytes, the form in which the tests compare two documents. A failed
// write gives a marker that is not RTF, so it cannot equal a document that was written properly.
QByteArray rtfOf(const QTextDocument *document)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    RtfWriter writer;
    if (!writer.write(&buffer, document))
        return QByteArray("<not written>");
    // QBuffer writes straight into the byte array, so nothing has to be flushed before it is
    // returned.
    return bytes;
}

// A document of Nivra's own making: paragraphs in runs of several colours
// and sizes, a heading, a list of three items and a picture.
void makeOwn(QTextDocument *document)
{
    QTextCursor cursor(document);
    QTextCharFormat heading;
    heading.setFontPointSize(34);
    cursor.insertText(QStringLiteral("Kapitola první"), heading);
    for (int p = 0; p < 6; ++p) {
        cursor.insertBlock();
        for (int r = 0; r < 3; ++r) {
            QTextCharFormat run;
            // Each of the 18 runs gets a format of its own, with colour parts within 0 to 255. For
            // p = 2 and r = 1 it is QColor(80, 192, 30) at 13 points.
            run.setForeground(QColor(40 * p, 192, 30 * r));
            run.setFontPointSize(12 + r);
            cursor.insertText(QStringLiteral("Příliš žluťoučký kůň %1.%2 ").arg(p).arg(r), run);
        }
    }
    cursor.insertBlock();
    QTextList *list = cursor.createList(QTextListFormat::ListDecimal);
    cursor.insertText(QStringLiteral("jedna"));
    // A new paragraph takes over the block format of the one before, and with it the place in the
    // list.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("dvě"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("tři"));
    QTextBlockFormat plain;
    cursor.insertBlock(plain);
    // Makes sure that the paragraph with the picture stands outside the list, which keeps its
    // three items.
    list->remove(cursor.block());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("obrazek")), image);
    QTextImageFormat picture;
    // The format carries just this name; the pixels are found through the resource stored under
    // the same URL, so the two must agree.
    picture.setName(QStringLiteral("obrazek"));
    cursor.insertText(QStringLiteral("Obrázek: "));
    cursor.insertImage(picture);
    cursor.insertText(QStringLiteral(" konec."));
}

// The RTF files read: the project's own and, when present, those by other programs.
QStringList rtfFiles()
{
    QStringList files;
    // The macro has to be a string literal holding folders separated by colons.
    QStringList folders = QStringLiteral(NIVRA_OWN_RTF_DIRS).split(QLatin1Char(':'));
    if (RtfFixtures::present())
        folders << RtfFixtures::folder();
    for (const QString &folder : folders) {
        // entryList gives bare names, sorted by name by default, so the random edits meet the
        // files in the same order on each run.
        for (const QString &name : QDir(folder).entryList({QStringLiteral("*.rtf")}, QDir::Files))
            files << QDir(folder).filePath(name);
    }
    return files;
}

// Gives a cursor halfway into the middle paragraph. The length of a block counts its paragraph
// mark, hence the minus one, and an empty paragraph gives its start. The document of makeOwn has
// 11 blocks, so block 5 is picked; its text is 75 characters long, which puts the cursor at offset
// 37, inside the second run.
QTextCursor inMiddle(QTextDocument *document)
{
    const QTextBlock block = document->findBlockByNumber(document->blockCount() / 2);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + (block.length() - 1) / 2);
    return cursor;
}

using Edit = std::function<void(QTextDocument *, DocumentSnapshot *)>;

} // namespace

// The state a snapshot takes, built into a document again, is written as the
// document itself is written at that moment, after every kind of change the
// text area makes.
class SnapshotTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takenStateIsWrittenAsTheDocument_data();
    void takenStateIsWrittenAsTheDocument();
    void takenStateIsWrittenAsTheDocumentAfterManyEdits();
    void takenStateStaysAsItWasTaken();
    void documentWithATableIsNotTaken();
};

void SnapshotTest::takenStateIsWrittenAsTheDocument_data()
{
    // A row must be wrapped in Edit, since Qt Test compares the type of the value with that of the
    // column and a bare lambda has a type of its own.
    QTest::addColumn<Edit>("edit");
    QTest::addRow("no change") << Edit([](QTextDocument *, DocumentSnapshot *) {});
    QTest::addRow("letters typed in the middle") << Edit([](QTextDocument *document, DocumentSnapshot *) {
        inMiddle(document).insertText(QStringLiteral("ďábelské"));
    });
    QTest::addRow("a new paragraph in the middle")
        << Edit([](QTextDocument *document, DocumentSnapshot *) { inMiddle(document).insertBlock(); });
    QTest::addRow("two paragraphs joined") << Edit([](QTextDocument *document, DocumentSnapshot *) {
        QTextCursor cursor(document->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        // At the end of a paragraph the next character is the paragraph mark, and deleting it
        // joins the two. A document of one paragraph stays as it is.
        cursor.deleteChar();
    });
    QTest::addRow("text deleted across paragraphs") << Edit([](QTextDocument *document, DocumentSnapshot *) {
        QTextCursor cursor(document);
        // The last valid position is characterCount() - 1, as the count includes the final
        // paragraph mark; an empty document gives 0. The middle may lie before this position,
        // which is fine for a selection.
        cursor.setPosition(std::min(3, document->characterCount() - 1));
        cursor.setPosition(inMiddle(document).position(), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    });
    QTest::addRow("a colour over paragraphs") << Edit([](QTextDocument *document, DocumentSnapshot *) {
        QTextCursor cursor(document);
        cursor.setPosition(inMiddle(document).position(), QTextCursor::KeepAnchor);
        QTextCharFormat colour;
        colour.setForeground(QColor(200, 100, 50));
        // Merging sets the colour alone, so runs of different sizes stay separate runs.
        cursor.mergeCharFormat(colour);
    });
    QTest::addRow("a paragraph centred") << Edit([](QTextDocument *document, DocumentSnapshot *) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        inMiddle(document).mergeBlockFormat(centred);
    });
    QTest::addRow("the first paragraph mark's format")
        << Edit([](QTextDocument *document, DocumentSnapshot *) {
               QTextCharFormat size;
               size.setFontPointSize(34);
               // The format of a paragraph mark is kept apart from that of the letters, so here
               // neither the text nor a run changes.
               QTextCursor(document).mergeBlockCharFormat(size);
           });
    QTest::addRow("typing undone") << Edit([](QTextDocument *document, DocumentSnapshot *) {
        QTextCursor cursor = inMiddle(document);
        cursor.insertText(QStringLiteral("zpět"));
        cursor.insertBlock();
        // This changes the document without going through a cursor, so the snapshot has to follow
        // the document itself.
        document->undo();
    });
    QTest::addRow("paragraphs made a list") << Edit([](QTextDocument *document, DocumentSnapshot *) {
        QTextCursor cursor(document->firstBlock());
        QTextList *list = cursor.createList(QTextListFormat::ListDisc);
        // The paragraphs between the first and the last are not added, so in a longer document the
        // items are not neighbours.
        list->add(document->lastBlock());
    });
    // As the text area's change handler gives the insertion point its colour:
    // Qt reports no place for a change made then.
    QTest::addRow("a change made while the document reports another") << Edit(
        [](QTextDocument *document, DocumentSnapshot *) {
            bool once = true;
            const QMetaObject::Connection connection =
                QObject::connect(document, &QTextDocument::contentsChange, document, [document, &once] {
                    // The merge below emits contentsChange again. The flag is cleared before it,
                    // so the handler acts once and does not call itself without end.
                    if (!std::exchange(once, false))
                        return;
                    QTextCursor cursor(document);
                    cursor.setPosition(std::min(2, document->characterCount() - 1), QTextCursor::KeepAnchor);
                    QTextCharFormat colour;
                    colour.setForeground(QColor(1, 2, 3));
                    cursor.mergeCharFormat(colour);
                });
            // The letter goes into the last paragraph while the handler colours the first two
            // characters, so in a longer document the reported place does not cover the nested
            // change.
            QTextCursor(document->lastBlock()).insertText(QStringLiteral("x"));
            // The handler refers to the local flag, so it must be gone before this function
            // returns.
            QObject::disconnect(connection);
        });
    // The cleared document numbers its formats anew.
    QTest::addRow("cleared and written in new formats")
        << Edit([](QTextDocument *document, DocumentSnapshot *) {
               document->setPlainText(QStringLiteral("nový text"));
               QTextCursor cursor(document);
               for (int i = 0; i < 8; ++i) {
                   QTextCharFormat format;
                   // The parts stay in range: the last run, i = 7, gets QColor(210, 0, 45) at 16
                   // points. A format remembered by its number from before the clearing would show
                   // up here as a wrong colour or size.
                   format.setForeground(QColor(i * 30, 0, 255 - i * 30));
                   format.setFontPointSize(9 + i);
                   cursor.insertText(QStringLiteral("běh %1 ").arg(i), format);
               }
           });
    QTest::addRow("copied ahead, then typed over")
        << Edit([](QTextDocument *document, DocumentSnapshot *snapshot) {
               // A failure here leaves just this lambda; the calling test runs on, though it is
               // already marked as failed.
               QVERIFY(!snapshot->copyAhead(10000));
               QTextCursor cursor = inMiddle(document);
               // Typing over the selection replaces two characters by one after the copying ahead,
               // so take() must not hand out what was copied there before.
               cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, 2);
               cursor.insertText(QStringLiteral("ó"));
           });
}

void SnapshotTest::takenStateIsWrittenAsTheDocument()
{
    QFETCH(Edit, edit);
    const QStringList files = rtfFiles();
    QVERIFY(!files.isEmpty());
    int taken = 0;
    // The empty name stands for the document of makeOwn; it is also what a failure message then
    // shows.
    for (const QString &file : QStringList{QString()} + files) {
        QTextDocument document;
        document.setDefaultFont(RichTextBox1::designFont());
        if (file.isEmpty()) {
            makeOwn(&document);
        } else {
            // Some of the files by other programs are broken on purpose.
            QString error;
            if (!RtfFile::load(file, &document, &error))
                continue;
        }
        // The text area's document has a layout; Qt reports changes with their place only then.
        document.documentLayout();
        // Declared after the document it points to, the snapshot is destroyed before it.
        DocumentSnapshot snapshot(&document);
        // A document that cannot be copied, such as one with a table, is passed over and not
        // counted.
        if (!snapshot.copyable())
            continue;
        // Taken once before the change, so that the change is followed.
        if (!snapshot.take())
            continue;
        edit(&document, &snapshot);
        const std::shared_ptr<const DocumentSnapshot::State> state = snapshot.take();
        QVERIFY2(state, qPrintable(file));
        const std::unique_ptr<QTextDocument> built = DocumentSnapshot::build(*state);
        // Compared inside QVERIFY2 so that a failure names the file.
        QVERIFY2(rtfOf(built.get()) == rtfOf(&document), qPrintable(file));
        QCOMPARE(built->toPlainText(), document.toPlainText());
        ++taken;
    }
    // The document of makeOwn counts once at most, so at least one RTF file must have gone the
    // whole way.
    QVERIFY(taken > 1);
}

// Edits of every kind at random places, several in one edit block now and
// then, taken every few edits: each taking is written as the document.
void SnapshotTest::takenStateIsWrittenAsTheDocumentAfterManyEdits()
{
    // The fixed seed repeats the same edits on each run. One generator serves all the documents,
    // so adding a file changes the edits made to those after it.
    QRandomGenerator random(2026);
    int takings = 0;
    for (const QString &file : QStringList{QString()} + rtfFiles()) {
        QTextDocument document;
        document.setDefaultFont(RichTextBox1::designFont());
        if (file.isEmpty())
            makeOwn(&document);
        else if (QString error; !RtfFile::load(file, &document, &error))
            continue;
        document.documentLayout();
        DocumentSnapshot snapshot(&document);
        if (!snapshot.take())
            continue;
        // bounded() stays below its argument, so this gives 0 to characterCount() - 1, all valid
        // positions. The count is read at each call because the edits change it.
        auto place = [&] { return int(random.bounded(document.characterCount())); };
        for (int step = 0; step < 120; ++step) {
            QTextCursor cursor(&document);
            cursor.setPosition(place());
            // About one step in four makes three edits in one edit block. Qt holds back its change
            // report until the block ends, so the snapshot hears of them together.
            const bool together = random.bounded(4) == 0;
            if (together)
                cursor.beginEditBlock();
            for (int edit = together ? 3 : 1; edit > 0; --edit) {
                // Draws 2 and 3 share a branch, which makes edits on a selection twice as likely
                // as each other kind. Within an edit block the cursor carries on, so a selection
                // left by one edit is what the next one works on.
                switch (random.bounded(7)) {
                case 0:
                    cursor.insertText(QStringLiteral("ž"));
                    break;
                case 1:
                    cursor.insertBlock();
                    break;
                case 2:
                case 3: {
                    // Selects up to 59 characters forward, but not past the end: with 100
                    // characters, the cursor at 70 and a draw of 59, the end is min(99, 129) = 99.
                    const int to =
                        std::min(document.characterCount() - 1, cursor.position() + int(random.bounded(60)));
                    cursor.setPosition(to, QTextCursor::KeepAnchor);
                    if (random.bounded(2) == 0) {
                        cursor.removeSelectedText();
                    } else {
                        QTextCharFormat format;
                        // The mask keeps the 24 bits of red, green and blue.
                        format.setForeground(QColor::fromRgb(random.generate() & 0xffffff));
                        format.setFontPointSize(8 + random.bounded(30));
                        cursor.mergeCharFormat(format);
                    }
                    break;
                }
                case 4: {
                    QTextBlockFormat format;
                    format.setLeftMargin(random.bounded(50));
                    cursor.mergeBlockFormat(format);
                    break;
                }
                case 5:
                    // Undo and redo take back or repeat finished steps, so inside an open edit
                    // block these draws do nothing.
                    if (!together)
                        document.undo();
                    break;
                default:
                    if (!together)
                        document.redo();
                    break;
                }
            }
            if (together)
                cursor.endEditBlock();
            // Takes after steps 0, 7, 14 and so on up to 119, which makes 18 takings for each
            // document, with the edits of seven steps gathered between two of them.
            if (step % 7 == 0 || step == 119) {
                const std::shared_ptr<const DocumentSnapshot::State> state = snapshot.take();
                QVERIFY2(state, qPrintable(file));
                // The built document is a temporary that lives until the whole comparison is done,
                // so the bare pointer stays valid.
                QVERIFY2(rtfOf(DocumentSnapshot::build(*state).get()) == rtfOf(&document),
                         qPrintable(QStringLiteral("%1, step %2").arg(file).arg(step)));
                ++takings;
            }
        }
    }
    // Five documents give 90 takings and six give 108, so at least six must have been followed to
    // the end.
    QVERIFY(takings > 100);
}

// A state once taken is not touched by the changes that follow.
void SnapshotTest::takenStateStaysAsItWasTaken()
{
    QTextDocument document;
    makeOwn(&document);
    document.documentLayout();
    DocumentSnapshot snapshot(&document);
    const std::shared_ptr<const DocumentSnapshot::State> state = snapshot.take();
    QVERIFY(state);
    // Written before any edit, so these bytes describe the same moment as the state.
    const QByteArray before = rtfOf(&document);
    inMiddle(&document).insertText(QStringLiteral("později"));
    QTextCursor(&document).insertBlock();
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    QTextCharFormat colour;
    colour.setForeground(Qt::blue);
    all.mergeCharFormat(colour);
    // Shows that the edits did change the document; without this the last comparison could pass
    // even if the state followed the document.
    QVERIFY(rtfOf(&document) != before);
    QCOMPARE(rtfOf(DocumentSnapshot::build(*state).get()), before);
}

void SnapshotTest::documentWithATableIsNotTaken()
{
    QTextDocument document;
    makeOwn(&document);
    document.documentLayout();
    DocumentSnapshot snapshot(&document);
    // The first taking succeeds, so the refusal below must come from noticing the table inserted
    // later, not from a check made once at the start.
    QVERIFY(snapshot.take());
    QTextCursor(&document).insertTable(2, 2);
    QVERIFY(!snapshot.copyable());
    QVERIFY(!snapshot.take());
}

QTEST_MAIN(SnapshotTest)
#include "tst_snapshot.moc"

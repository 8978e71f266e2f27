#include "commands/document_commands.h"
#include "main_window/form1.h"
#include "platform/rtf/rtf_file.h"
#include "platform/storage/document_places.h"
#include "platform/storage/state_folder.h"
#include "platform/widgets/rich_text_box1.h"
#include "state/module1.h"
#include "support/fresh_program.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

// A document of numbered lines, long enough to scroll through many screens.
bool writeLines(const QString &path, int count, const QString &word = QStringLiteral("řádek"))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2").arg(word).arg(i);
    QTextDocument document;
    document.setPlainText(lines.join(u'\n'));
    QString error;
    return RtfFile::save(path, &document, &error);
}

// The text area's place: the insertion point and how far it is scrolled.
struct Seen {
    int cursor = -1;
    int scroll = -1;
    friend bool operator==(const Seen &, const Seen &) = default;
};

char *toString(const Seen &seen)
{
    return QTest::toString(QStringLiteral("cursor %1, scroll %2").arg(seen.cursor).arg(seen.scroll));
}

} // namespace

// Coming back: a document opened again, with F3 or at the next start, shows
// the insertion point and the scroll position it was left with; the places
// are kept per document in the state folder.
class ComingBackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void reopenedDocumentComesBackToItsPlace_data();
    void reopenedDocumentComesBackToItsPlace();
    void placesAreKeptPerDocument();
    void documentNeverOpenedStartsAtItsBeginning();
    void shorterFileOpensAtItsEnd();
    void savedDocumentIsRememberedWhereItWasSaved();
    void keepsAtMostTwoHundredDocumentsOldestForgottenFirst();
    void sameFileByAnotherPathIsOneDocument();
    void unreadablePlacesFileHoldsNoPlacesAndIsWrittenAnew();

private:
    void showWindow();
    void startAgain();
    void openWithF3(const QString &name);
    void goToLine(int line);
    Seen seen() const;
    QString placesFile() const { return QDir(StateFolder::path()).filePath(QStringLiteral("places.json")); }

    std::unique_ptr<FreshProgram> m_program;
    std::unique_ptr<Form1> m_form;
};

void ComingBackTest::init()
{
    m_program = std::make_unique<FreshProgram>();
    QVERIFY(m_program->isValid());
    QFile::remove(placesFile());
    showWindow();
}

void ComingBackTest::cleanup()
{
    m_form.reset();
    m_program.reset();
}

void ComingBackTest::showWindow()
{
    m_form = std::make_unique<Form1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->richTextBox1()->setFocus();
}

// The next start of the program: a fresh state record and a new main window.
void ComingBackTest::startAgain()
{
    m_form.reset();
    Module1::state() = EditorState{};
    ProgramEnd::reset();
    m_program->end.loopStops = 0;
    showWindow();
}

void ComingBackTest::openWithF3(const QString &name)
{
    m_program->person.script << QStringLiteral("file:$") + name;
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F3);
    QCOMPARE(Module1::state().DocTitle, name);
    QCOMPARE(m_program->person.script, QStringList());
}

// The insertion point to the start of a line, by the keyboard, with the
// view following it; a little further down the view is scrolled by hand.
void ComingBackTest::goToLine(int line)
{
    RichTextBox1 *text = m_form->richTextBox1();
    QTest::keyClick(text, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 1; i < line; ++i)
        QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Right);
    QTest::keyClick(text, Qt::Key_Right);
    QScrollBar *bar = text->verticalScrollBar();
    bar->setValue(bar->value() + 37);
}

Seen ComingBackTest::seen() const
{
    const RichTextBox1 *text = m_form->richTextBox1();
    return {text->textCursor().position(), text->verticalScrollBar()->value()};
}

void ComingBackTest::reopenedDocumentComesBackToItsPlace_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addRow("F2, answered Ne, then F3") << QStringLiteral("F2");
    QTest::addRow("F3 to another document, then F3") << QStringLiteral("F3");
    QTest::addRow("F8, then the next start opens it") << QStringLiteral("F8");
    QTest::addRow("window closed, then the next start opens it") << QStringLiteral("close");
}

void ComingBackTest::reopenedDocumentComesBackToItsPlace()
{
    QFETCH(QString, leave);
    QVERIFY(writeLines(m_program->path(QStringLiteral("román.rtf")), 400));
    QVERIFY(writeLines(m_program->path(QStringLiteral("jiný.rtf")), 400, QStringLiteral("jiný")));
    openWithF3(QStringLiteral("román.rtf"));
    goToLine(250);
    const Seen left = seen();
    QVERIFY(left.scroll > 1000);
    QVERIFY(left.cursor > 2000);

    if (leave == QLatin1String("F2")) {
        m_program->person.script << QStringLiteral("no");
        QTest::keyClick(m_form->richTextBox1(), Qt::Key_F2);
        QCOMPARE(m_form->richTextBox1()->Text(), QString());
        // Where the emptied document counts as changed, F3 asks about it first.
        if (Module1::state().Modified)
            m_program->person.script << QStringLiteral("no");
    } else if (leave == QLatin1String("F3")) {
        openWithF3(QStringLiteral("jiný.rtf"));
    } else if (leave == QLatin1String("F8")) {
        QTest::keyClick(m_form->richTextBox1(), Qt::Key_F8);
        QCOMPARE(m_program->end.loopStops, 1);
        startAgain();
    } else {
        QVERIFY(m_form->close());
        startAgain();
    }
    // Whatever shows now starts at its beginning.
    QCOMPARE(seen(), (Seen{0, 0}));

    if (leave == QLatin1String("F8") || leave == QLatin1String("close"))
        QVERIFY(m_form->commands().openFile(m_program->path(QStringLiteral("román.rtf"))));
    else
        openWithF3(QStringLiteral("román.rtf"));
    QCOMPARE(seen(), left);
    QVERIFY(m_form->richTextBox1()->textCursor().block().text().startsWith(QStringLiteral("řádek 250")));
    QCOMPARE(Module1::state().Modified, false);
}

void ComingBackTest::placesAreKeptPerDocument()
{
    QVERIFY(writeLines(m_program->path(QStringLiteral("a.rtf")), 300, QStringLiteral("a")));
    QVERIFY(writeLines(m_program->path(QStringLiteral("b.rtf")), 300, QStringLiteral("b")));
    openWithF3(QStringLiteral("a.rtf"));
    goToLine(120);
    const Seen inA = seen();
    openWithF3(QStringLiteral("b.rtf"));
    QCOMPARE(seen(), (Seen{0, 0}));
    goToLine(40);
    const Seen inB = seen();
    QVERIFY(inB != inA);
    openWithF3(QStringLiteral("a.rtf"));
    QCOMPARE(seen(), inA);
    openWithF3(QStringLiteral("b.rtf"));
    QCOMPARE(seen(), inB);
}

void ComingBackTest::documentNeverOpenedStartsAtItsBeginning()
{
    QVERIFY(writeLines(m_program->path(QStringLiteral("nový.rtf")), 300));
    // Another document's place is not taken for it.
    DocumentPlaces(placesFile()).remember(m_program->path(QStringLiteral("jiný.rtf")), ViewPlace{900, 800});
    openWithF3(QStringLiteral("nový.rtf"));
    QCOMPARE(seen(), (Seen{0, 0}));
}

// Another program shortened the file since: the insertion point goes to the
// end of what is left and the view shows it.
void ComingBackTest::shorterFileOpensAtItsEnd()
{
    const QString path = m_program->path(QStringLiteral("kratší.rtf"));
    QVERIFY(writeLines(path, 3));
    DocumentPlaces(placesFile()).remember(path, ViewPlace{5000, 4000});
    openWithF3(QStringLiteral("kratší.rtf"));
    RichTextBox1 *text = m_form->richTextBox1();
    QCOMPARE(text->textCursor().position(), text->document()->characterCount() - 1);
    QCOMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
    QCOMPARE(text->Text(), QStringLiteral("řádek 1\nřádek 2\nřádek 3"));
}

// Saving remembers the place too: a program killed after the save comes back
// there, not to where the document was last opened.
void ComingBackTest::savedDocumentIsRememberedWhereItWasSaved()
{
    QVERIFY(writeLines(m_program->path(QStringLiteral("uložený.rtf")), 300));
    openWithF3(QStringLiteral("uložený.rtf"));
    goToLine(200);
    QTest::keyClicks(m_form->richTextBox1(), QStringLiteral("X"));
    QTest::keyClick(m_form->richTextBox1(), Qt::Key_F5);
    QCOMPARE(Module1::state().Modified, false);
    const Seen saved = seen();
    // Killed: nothing more runs; the next start opens the file.
    startAgain();
    QVERIFY(m_form->commands().openFile(m_program->path(QStringLiteral("uložený.rtf"))));
    QCOMPARE(seen(), saved);
    QVERIFY(m_form->richTextBox1()->textCursor().block().text().startsWith(QStringLiteral("řáXdek 200")));
}

void ComingBackTest::keepsAtMostTwoHundredDocumentsOldestForgottenFirst()
{
    DocumentPlaces places(placesFile());
    auto document = [this](int i) { return m_program->path(QStringLiteral("d%1.rtf").arg(i)); };
    for (int i = 1; i <= DocumentPlaces::kMostDocuments; ++i)
        places.remember(document(i), ViewPlace{i, i});
    // The first document, opened again, becomes the most recent one.
    places.remember(document(1), ViewPlace{1000, 10});
    places.remember(document(201), ViewPlace{201, 201});
    QCOMPARE(places.find(document(2)), std::nullopt);
    QCOMPARE(places.find(document(1)), std::optional<ViewPlace>(ViewPlace{1000, 10}));
    QCOMPARE(places.find(document(3)), std::optional<ViewPlace>(ViewPlace{3, 3}));
    QCOMPARE(places.find(document(201)), std::optional<ViewPlace>(ViewPlace{201, 201}));
    // A small file: one short line of each document.
    QVERIFY(QFileInfo(placesFile()).size() < 200 * (document(1).size() + 60));
}

void ComingBackTest::sameFileByAnotherPathIsOneDocument()
{
    const QString path = m_program->path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeLines(path, 10));
    QVERIFY(QDir().mkdir(m_program->path(QStringLiteral("složka"))));
    QVERIFY(QFile::link(path, m_program->path(QStringLiteral("odkaz.rtf"))));
    DocumentPlaces places(placesFile());
    places.remember(m_program->path(QStringLiteral("odkaz.rtf")), ViewPlace{7, 0});
    QCOMPARE(places.find(path), std::optional<ViewPlace>(ViewPlace{7, 0}));
    places.remember(m_program->path(QStringLiteral("složka/../dopis.rtf")), ViewPlace{9, 0});
    QCOMPARE(places.find(m_program->path(QStringLiteral("odkaz.rtf"))),
             std::optional<ViewPlace>(ViewPlace{9, 0}));
    QCOMPARE(TestFiles::readAll(placesFile()).count("dopis.rtf"), 1);
}

void ComingBackTest::unreadablePlacesFileHoldsNoPlacesAndIsWrittenAnew()
{
    const QString path = m_program->path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeLines(path, 50));
    QVERIFY(TestFiles::writeAll(placesFile(), "{\"path\": [nonsense\n\x01\x02"));
    openWithF3(QStringLiteral("dopis.rtf"));
    QCOMPARE(seen(), (Seen{0, 0}));
    goToLine(30);
    const Seen left = seen();
    openWithF3(QStringLiteral("dopis.rtf"));
    QCOMPARE(seen(), left);
    QVERIFY(DocumentPlaces(placesFile()).find(path).has_value());
}

QTEST_MAIN(ComingBackTest)
#include "tst_coming_back.moc"

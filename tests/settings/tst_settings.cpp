/*
 * Checks how the editor's settings travel between set.ini and the state behind Module1::state(),
 * and how PrivateProfile reads and writes keys in such a file. The Module1 tests put exact bytes
 * on disk where a file is wanted, load with Nacti_Nastaveni(), and then compare the state, or
 * change it, store with Ulozit_Nastaveni() and compare the bytes of the file. The state is shared
 * by the whole process, so init() makes a fresh program before each row, and tests that load twice
 * reset the state in between. The PrivateProfile tests skip the state and pass the path of the
 * file themselves.
 */
#include "platform/storage/private_profile.h"
#include "platform/system/settings_location.h"
#include "state/module1.h"
#include "support/fresh_program.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

#include <unistd.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

// A byte array with NULs, which the QByteArray constructor would end at.
template <qsizetype N> QByteArray bytes(const char (&text)[N])
{
    // N counts the zero that ends a string literal, so N - 1 is the length of the text with its
    // inner NULs: "ab\0cd" has N = 6 and gives 5 bytes.
    return QByteArray(text, N - 1);
}

// A float written with as many digits as tell every float apart, so that a
// comparison is exact and a failure shows both values.
QString exact(float value)
{
    // QString::number() ignores the default locale, so the texts compare alike in the test that
    // switches to Czech. For example, 0.1f becomes 0.100000001.
    return QString::number(double(value), 'g', 9);
}

// The text in UTF-16 with its byte order mark, as Windows programs write it.
QByteArray utf16(const QByteArray &utf8, bool littleEndian)
{
    // The encoder writes no byte order mark unless a flag asks for it, so the two bytes are put in
    // front by hand. The letter A in little-endian order comes out as FF FE 41 00.
    QStringEncoder encode(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return QByteArray(littleEndian ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encode(QString::fromUtf8(utf8)));
}

// Lines of other keys, each of its own name, as a damaged file may hold.
QByteArray manyOtherKeys(int count)
{
    // The names run from k0 to k(count - 1). Rows that add a k1 or k7 of their own therefore make
    // a second key of the same name.
    QByteArray lines;
    for (int i = 0; i < count; ++i)
        lines += "k" + QByteArray::number(i) + "=v\n";
    return lines;
}

// The seven keys as a store writes them for the state of storeState().
const QByteArray kStoredKeys = "R=1\nG=2\nB=3\nLight=40\nText=14\nNadpis=28\nShow=1\n";

// Each value differs from the default the tests expect (0, 192, 0, 30, 12, 34, off), so a key that
// was not written shows up. The numbers have to stay in step with kStoredKeys; the other fields,
// such as IniPath, keep what loading gave them.
void storeState()
{
    EditorState &s = Module1::state();
    s.ColorR = 1;
    s.ColorG = 2;
    s.ColorB = 3;
    s.LightPercent = 40;
    s.TextSize = 14;
    s.HeadingSize = 28;
    s.LightOn = true;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// test of the same name, which then runs once for each row.
class SettingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test and before each row of a table, so no row sees the
    // set.ini of the one before.
    void init();

    void missingFileGivesDefaultState();
    void readingTakesValuesFromFile_data();
    void readingTakesValuesFromFile();
    void storingChangesOnlyTheSevenKeys_data();
    void storingChangesOnlyTheSevenKeys();
    void storingFromNothingWritesSevenKeysInOrder();
    void headingModeIsNeverStored();
    void storedFileReadsBackToSameValues_data();
    void storedFileReadsBackToSameValues();
    void unwritablePlaceCreatesNothingAndProgramGoesOn_data();
    void unwritablePlaceCreatesNothingAndProgramGoesOn();
    void storeReplacesFileInsteadOfWritingIntoIt();

    void getStringReturnsValueAsProfileFunctionsDo_data();
    void getStringReturnsValueAsProfileFunctionsDo();
    void writeStringRefusesTextThatBreaksLines_data();
    void writeStringRefusesTextThatBreaksLines();
    void storingKeysAtOnceEqualsStoringThemOneByOne_data();
    void storingKeysAtOnceEqualsStoringThemOneByOne();
    void twoProgramsStoringAtOnceKeepEachOthersLines();
    void utf16FileThatWouldNotComeBackIsLeftAlone();

private:
    // Asks the current FreshProgram for the path, so the result changes with each init() and must
    // not be kept from one row to the next.
    QString iniPath() const { return m_program->path(QStringLiteral("set.ini")); }

    std::unique_ptr<FreshProgram> m_program;
};

void SettingsTest::init()
{
    // The new FreshProgram is complete before the assignment destroys the previous one, so the old
    // destructor runs after the new constructor.
    m_program = std::make_unique<FreshProgram>();
    // A failure here makes Qt Test leave out the test itself, so the rows below need no check of
    // their own for a usable folder.
    QVERIFY(m_program->isValid());
}

void SettingsTest::missingFileGivesDefaultState()
{
    Module1::Nacti_Nastaveni();

    const EditorState &s = Module1::state();
    QCOMPARE(s.IniPath, iniPath());
    QCOMPARE(int(s.ColorR), 0);
    QCOMPARE(int(s.ColorG), 192);
    QCOMPARE(int(s.ColorB), 0);
    QCOMPARE(exact(s.TextSize), exact(12.0f));
    QCOMPARE(exact(s.HeadingSize), exact(34.0f));
    QCOMPARE(exact(s.LightPercent), exact(30.0f));
    QCOMPARE(s.LightOn, false);
    QCOMPARE(s.HeadingMode, false);
    QCOMPARE(s.Modified, false);
    QVERIFY(s.DocPath.isEmpty());
    QVERIFY(s.DocTitle.isEmpty());
    // Loading alone must not create the file; the defaults reach the disk with the first store.
    QVERIFY(!QFile::exists(iniPath()));
}

void SettingsTest::readingTakesValuesFromFile_data()
{
    // The values of a row must follow the order of these columns and have exactly their types,
    // which is why the sizes are written with an f.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::addColumn<float>("text");
    QTest::addColumn<float>("heading");
    QTest::addColumn<float>("light");
    QTest::addColumn<bool>("show");

    const QByteArray longValue = "2." + QByteArray(97, '0'); // 99 characters
    const QByteArray longLine = "Note=" + QByteArray(10000, 'x') + '\n';

    QTest::addRow("file of the program")
        << QByteArray("[nivra]\nR=10\nG=20\nB=30\nLight=40\nText=14\nNadpis=28\nShow=1\n") << 10 << 20 << 30
        << 14.0f << 28.0f << 40.0f << true;
    QTest::addRow("empty file") << QByteArray("") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("only other sections")
        << QByteArray("[other]\nR=10\nShow=1\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    // Keys above the first section line belong to no section, even though [nivra] follows.
    QTest::addRow("keys before any section")
        << QByteArray("R=10\nShow=1\n[nivra]\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    // G=7 is taken and R=10 is not: the search for a key ends with its section.
    QTest::addRow("same key in another section")
        << QByteArray("[nivra]\nG=7\n[other]\nR=10\n") << 0 << 7 << 0 << 12.0f << 34.0f << 30.0f << false;

    // Show is off only for exactly 0 once blanks and quotation marks are gone.
    QTest::addRow("Show 1") << QByteArray("[nivra]\nShow=1\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f
                            << true;
    QTest::addRow("Show yes") << QByteArray("[nivra]\nShow=yes\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f
                              << true;
    QTest::addRow("Show empty") << QByteArray("[nivra]\nShow=\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f
                                << true;
    QTest::addRow("Show 00") << QByteArray("[nivra]\nShow=00\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f
                             << true;
    // The value is compared as text, not as a number, so 0.0 and 00 count as on.
    QTest::addRow("Show 0.0") << QByteArray("[nivra]\nShow=0.0\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f
                              << true;
    QTest::addRow("Show 0") << QByteArray("[nivra]\nShow=0\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f
                            << false;
    QTest::addRow("Show 0 between blanks")
        << QByteArray("[nivra]\nShow = \t 0 \t\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("Show 0 in quotes")
        << QByteArray("[nivra]\nShow=\"0\"\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    // Blanks are stripped outside the quotation marks but kept inside them. The value here is a 0
    // between two blanks, which is not exactly 0, so the light is on.
    QTest::addRow("Show blanks inside quotes")
        << QByteArray("[nivra]\nShow=' 0 '\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << true;
    // Without an equals sign the key counts as missing and the default, off, applies. "Show="
    // above does have a value, an empty one, which is not 0 and so means on.
    QTest::addRow("Show key without equals sign")
        << QByteArray("[nivra]\nShow\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;

    // Colour parts: rounded half to even, kept within 0 to 255.
    QTest::addRow("R 127.5 rounds up to even")
        << QByteArray("[nivra]\nR=127.5\n") << 128 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("R 126.5 rounds down to even")
        << QByteArray("[nivra]\nR=126.5\n") << 126 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("halves of G and B")
        << QByteArray("[nivra]\nG=12.5\nB=13.5\n") << 0 << 12 << 14 << 12.0f << 34.0f << 30.0f << false;
    // 255.5 lies outside the range as well: half to even makes it 256, and the limit brings it
    // back to 255.
    QTest::addRow("colour parts out of range") << QByteArray("[nivra]\nR=300\nG=-5\nB=255.5\n") << 255 << 0
                                               << 255 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("huge and negative half") << QByteArray("[nivra]\nR=1e30\nG=-0.5\nB=1e-30\n") << 255 << 0
                                            << 0 << 12.0f << 34.0f << 30.0f << false;
    // Floats near 12.5 lie about 0.000001 apart, so 12.50000001 becomes exactly 12.5 and rounds to
    // the even 12. Rounded as a double it would give 13.
    QTest::addRow("single precision before rounding")
        << QByteArray("[nivra]\nR=12.50000001\n") << 12 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;

    // Values that are no number give the key's default.
    QTest::addRow("words") << QByteArray("[nivra]\nR=red\nG=lots\nText=big\nNadpis=x\nLight=some\n") << 0
                           << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("empty numbers") << QByteArray("[nivra]\nR=\nG=\nText=\nLight=\n") << 0 << 192 << 0 << 12.0f
                                   << 34.0f << 30.0f << false;
    // The whole value has to be a number; the 12 at the start of "12px" is not taken.
    QTest::addRow("number followed by text")
        << QByteArray("[nivra]\nG=12px\nText=14pt\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    // Many number parsers accept these words. Here they give the default instead of being held to
    // a limit: Light=infinity yields 30, not 100.
    QTest::addRow("NaN and infinities")
        << QByteArray("[nivra]\nG=nan\nB=inf\nText=NaN\nNadpis=-inf\nLight=infinity\n") << 0 << 192 << 0
        << 12.0f << 34.0f << 30.0f << false;
    // 1e400 does not fit a double and counts as no number, so G falls back to 192. In contrast,
    // 1e30 above is a valid number and is held to 255.
    QTest::addRow("beyond double range")
        << QByteArray("[nivra]\nG=1e400\nText=1e999\n") << 0 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    // With its comma taken as a point, 1,234.5 would read 1.234.5, which is no number. Commas are
    // not skipped as separators of thousands.
    QTest::addRow("comma and point together") << QByteArray("[nivra]\nText=1,234.5\nLight=1.5,5\n") << 0
                                              << 192 << 0 << 12.0f << 34.0f << 30.0f << false;

    // Sizes: decimal comma like a point, kept within range.
    QTest::addRow("decimal comma") << QByteArray("[nivra]\nText=12,5\nNadpis=40,25\nLight=33,5\nR=127,5\n")
                                   << 128 << 192 << 0 << 12.5f << 40.25f << 33.5f << false;
    QTest::addRow("fractional sizes") << QByteArray("[nivra]\nText=10.25\nNadpis=36.75\nLight=12.5\n") << 0
                                      << 192 << 0 << 10.25f << 36.75f << 12.5f << false;
    QTest::addRow("exponent and sign") << QByteArray("[nivra]\nText=1.4e1\nNadpis=+40\nLight=.5\n") << 0
                                       << 192 << 0 << 14.0f << 40.0f << 0.5f << false;
    // The upper limits are 1638 for both sizes and 100 for the light, so 1639 is already cut back.
    // The next row shows the lower limits, 1 and 0.
    QTest::addRow("sizes too large") << QByteArray("[nivra]\nText=5000\nNadpis=1639\nLight=150\n") << 0 << 192
                                     << 0 << 1638.0f << 1638.0f << 100.0f << false;
    QTest::addRow("sizes too small") << QByteArray("[nivra]\nText=0\nNadpis=-12\nLight=-3\n") << 0 << 192 << 0
                                     << 1.0f << 1.0f << 0.0f << false;

    // Layout of the file.
    QTest::addRow("names in any letter case")
        << QByteArray("[NiVrA]\nr=5\nTEXT=20\nshow=1\n") << 5 << 192 << 0 << 20.0f << 34.0f << 30.0f << true;
    QTest::addRow("blanks around names and values")
        << QByteArray("  [ nivra ]  \n  R  =  5  \n\tText\t=\t20\t\n") << 5 << 192 << 0 << 20.0f << 34.0f
        << 30.0f << false;
    QTest::addRow("quoted values") << QByteArray("[nivra]\nR=\"5\"\nText= '20' \n") << 5 << 192 << 0 << 20.0f
                                   << 34.0f << 30.0f << false;
    QTest::addRow("comments") << QByteArray("; set.ini\n[nivra]\n;R=50\n; Text=20\nR=60\n") << 60 << 192 << 0
                              << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("first of two equal keys")
        << QByteArray("[nivra]\nR=5\nR=6\n") << 5 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("CRLF line ends") << QByteArray("[nivra]\r\nR=5\r\nText=20\r\nShow=0\r\n") << 5 << 192 << 0
                                    << 20.0f << 34.0f << 30.0f << false;
    QTest::addRow("no line break at the end")
        << QByteArray("[nivra]\nR=5\nShow=0") << 5 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    // If the mark were taken as part of the first line, that line would not start with a bracket
    // and the section would be missed.
    QTest::addRow("UTF-8 byte order mark")
        << QByteArray("\xEF\xBB\xBF[nivra]\r\nR=5\r\n") << 5 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
    // The value is cut to 99 characters before it is read as a number. That drops "junk" and
    // leaves 2; without the cut the text would be no number and Text would be 12.
    QTest::addRow("value of 99 characters and more")
        << QByteArray("[nivra]\nText=" + longValue + "junk\nNadpis=" + longValue + "\n") << 0 << 192 << 0
        << 2.0f << 2.0f << 30.0f << false;
    // The 5 is the hundredth digit and falls away, so 99 zeros remain and Light is 0, neither 5
    // nor the default 30.
    QTest::addRow("100 digits cut to 99") << QByteArray("[nivra]\nLight=" + QByteArray(99, '0') + "5\n") << 0
                                          << 192 << 0 << 12.0f << 34.0f << 0.0f << false;
    QTest::addRow("10,000-character lines") << QByteArray(
        "[nivra]\n" + longLine + "R=5\nText=2." + QByteArray(10000, '0') + "\n" + longLine + "Show=1\n")
                                            << 5 << 192 << 0 << 2.0f << 34.0f << 30.0f << true;
    // A NUL ends the value but not the line or the file: R is 5, Text is empty and gives 12, Show
    // is 0, and G=7 is found after a line of NULs. G=99 is part of the Junk line. The blank in "\0
    // 20" matters to C++ too, since \020 would be a single octal escape.
    QTest::addRow("NUL bytes") << bytes(
        "[nivra]\nR=5\0 99\nJunk=\0G=99\n\0\0\0\nG=7\nText=\0 20\nShow=0\0x\n")
                               << 5 << 7 << 0 << 12.0f << 34.0f << 30.0f << false;
    QTest::addRow("UTF-16, little-endian")
        << utf16("; Nastavení\r\n[nivra]\r\nR=5\r\nText=20\r\nShow=1\r\n", true) << 5 << 192 << 0 << 20.0f
        << 34.0f << 30.0f << true;
    QTest::addRow("UTF-16, big-endian")
        << utf16("[nivra]\nG=7\nLight=45\n", false) << 0 << 7 << 0 << 12.0f << 34.0f << 45.0f << false;
    QTest::addRow("thousands of other keys before the program's")
        << "[nivra]\n" + manyOtherKeys(5000) + "R=5\nk1=x\nShow=1\n"
        << 5 << 192 << 0 << 12.0f << 34.0f << 30.0f << true;
    // The first key wins whatever its letter case, also when thousands of keys come before it: r=5
    // hides R=6.
    QTest::addRow("thousands of other keys, then the same key again")
        << "[nivra]\n" + manyOtherKeys(3000) + "r=5\nR=6\n"
        << 5 << 192 << 0 << 12.0f << 34.0f << 30.0f << false;
}

void SettingsTest::readingTakesValuesFromFile()
{
    QFETCH(QByteArray, file);
    QVERIFY(writeAll(iniPath(), file));

    Module1::Nacti_Nastaveni();

    const EditorState &s = Module1::state();
    QTEST(int(s.ColorR), "r");
    QTEST(int(s.ColorG), "g");
    QTEST(int(s.ColorB), "b");
    // The floats are fetched by hand instead of through QTEST, so that they can be compared as
    // text by exact().
    QFETCH(float, text);
    QFETCH(float, heading);
    QFETCH(float, light);
    QCOMPARE(exact(s.TextSize), exact(text));
    QCOMPARE(exact(s.HeadingSize), exact(heading));
    QCOMPARE(exact(s.LightPercent), exact(light));
    QTEST(s.LightOn, "show");
    // Loading must not tidy up the file, even where values were replaced by defaults or held to a
    // limit.
    QCOMPARE(readAll(iniPath()), file);
}

void SettingsTest::storingChangesOnlyTheSevenKeys_data()
{
    // Tells a missing file from an empty one. In the row with false, "before" is not used.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    const QByteArray longLine = "Note=" + QByteArray(10000, 'x') + '\n';

    QTest::addRow("no file") << false << QByteArray() << "[nivra]\n" + kStoredKeys;
    QTest::addRow("empty file") << true << QByteArray("") << "[nivra]\n" + kStoredKeys;
    QTest::addRow("keys replaced in place, the rest kept")
        << true
        << QByteArray("; Settings of Nivra\n[other]\nR=200\nkey = value ; note\n\n[nivra]\nShow=0\n"
                      "; colour\nR=9\n  Text = 11  \nExtra=keep me\n\n[last]\nx=1")
        << QByteArray("; Settings of Nivra\n[other]\nR=200\nkey = value ; note\n\n[nivra]\nShow=1\n"
                      "; colour\nR=1\nText=14\nExtra=keep me\nG=2\nB=3\nLight=40\nNadpis=28\n\n[last]\nx=1");
    // A missing section is added at the end of the file, with the seven keys in their usual order.
    QTest::addRow("section missing") << true << QByteArray("[other]\na=1\n")
                                     << "[other]\na=1\n[nivra]\n" + kStoredKeys;
    // The last line first gets the line break it lacks; otherwise the section would be glued to it
    // as "a=1[nivra]".
    QTest::addRow("section missing, no line break at the end")
        << true << QByteArray("[other]\na=1") << "[other]\na=1\n[nivra]\n" + kStoredKeys;
    QTest::addRow("only the section line") << true << QByteArray("[nivra]") << "[nivra]\n" + kStoredKeys;
    // New keys go after the last entry of the section, not at its end, so the comment that
    // introduces the next section stays next to it.
    QTest::addRow("comment at the end of the section")
        << true << QByteArray("[nivra]\nR=9\n; next: window\n\n[window]\nw=1\n")
        << "[nivra]\n" + kStoredKeys + "; next: window\n\n[window]\nw=1\n";
    // Names already in the file keep their spelling; the keys that are added use the program's.
    QTest::addRow("names in another letter case")
        << true << QByteArray("[NIVRA]\nr=9\nSHOW=0\n")
        << QByteArray("[NIVRA]\nr=1\nSHOW=1\nG=2\nB=3\nLight=40\nText=14\nNadpis=28\n");
    // Replaced and added lines take the line ends of the file, so the result does not mix LF with
    // CRLF.
    QTest::addRow("CRLF line ends")
        << true << QByteArray("[nivra]\r\nR=9\r\n\r\n[x]\r\ny=2\r\n")
        << QByteArray("[nivra]\r\nR=1\r\nG=2\r\nB=3\r\nLight=40\r\nText=14\r\nNadpis=28\r\nShow=1\r\n\r\n"
                      "[x]\r\ny=2\r\n");
    QTest::addRow("CRLF line ends, section missing")
        << true << QByteArray("[x]\r\ny=2")
        << QByteArray("[x]\r\ny=2\r\n[nivra]\r\nR=1\r\nG=2\r\nB=3\r\nLight=40\r\nText=14\r\nNadpis=28\r\n"
                      "Show=1\r\n");
    QTest::addRow("UTF-8 byte order mark")
        << true << QByteArray("\xEF\xBB\xBF[nivra]\nR=9\n") << "\xEF\xBB\xBF[nivra]\n" + kStoredKeys;
    // The second long line is the last entry of the section, so the six new keys follow it, while
    // R is replaced between the two.
    QTest::addRow("10,000-character lines")
        << true << QByteArray("[nivra]\n" + longLine + "R=9\n" + longLine)
        << QByteArray("[nivra]\n" + longLine + "R=1\n" + longLine
                      + "G=2\nB=3\nLight=40\nText=14\nNadpis=28\nShow=1\n");
    // The R=5 behind the NUL belongs to the Junk line and is left alone. The line R=9 is replaced
    // up to its line break, with its tail, and the line of NULs is no entry, so the new keys go
    // before it.
    QTest::addRow("NUL bytes") << true << bytes("[nivra]\nJunk=a\0R=5\nR=9\0tail\n\0\0\n[x]\0\n")
                               << bytes("[nivra]\nJunk=a\0R=5\nR=1\nG=2\nB=3\nLight=40\nText=14\nNadpis=28\n"
                                        "Show=1\n\0\0\n[x]\0\n");
    // Storing uses the same section as reading, the first one. G is added there although the
    // second section has a G, which stays as it was.
    QTest::addRow("first of two sections") << true << QByteArray("[nivra]\nR=9\n[other]\n[nivra]\nG=9\n")
                                           << "[nivra]\n" + kStoredKeys + "[other]\n[nivra]\nG=9\n";
    QTest::addRow("keys before any section")
        << true << QByteArray("R=9\n[nivra]\n") << "R=9\n[nivra]\n" + kStoredKeys;
    // Reading treats a bare Show as missing, but storing replaces that line instead of adding a
    // second Show below it.
    QTest::addRow("key without equals sign")
        << true << QByteArray("[nivra]\nShow\nR=9\n")
        << QByteArray("[nivra]\nShow=1\nR=1\nG=2\nB=3\nLight=40\nText=14\nNadpis=28\n");
    // The Czech letters lie outside ASCII, so a slip in the conversion to text and back would
    // change the bytes.
    const QByteArray windows = "; Nastavení\r\n[jiné]\r\nx=ř\r\n[nivra]\r\nR=9\r\n\r\n[okno]\r\nw=1\r\n";
    const QByteArray windowsAfter =
        "; Nastavení\r\n[jiné]\r\nx=ř\r\n[nivra]\r\nR=1\r\nG=2\r\nB=3\r\nLight=40\r\n"
        "Text=14\r\nNadpis=28\r\nShow=1\r\n\r\n[okno]\r\nw=1\r\n";
    QTest::addRow("UTF-16, little-endian: written back in UTF-16")
        << true << utf16(windows, true) << utf16(windowsAfter, true);
    QTest::addRow("UTF-16, big-endian: written back in UTF-16")
        << true << utf16(windows, false) << utf16(windowsAfter, false);
    // Longer than the pieces a UTF-16 file is written in: a line of Czech
    // letters without a break, and many short lines.
    const QByteArray longCzech = "Note=" + QString(700000, QChar(0x0159)).toUtf8() + "\n";
    // 700,000 letters of two bytes each make the 1.4 MB. The line stands both before and after
    // R=9, so the changed part lies between two long stretches that have to come out the same.
    QTest::addRow("UTF-16 with a line of 1.4 MB")
        << true << utf16(longCzech + "[nivra]\nR=9\n" + longCzech, true)
        << utf16(longCzech + "[nivra]\nR=1\n" + longCzech
                     + "G=2\nB=3\nLight=40\nText=14\nNadpis=28\nShow=1\n",
                 true);
    QTest::addRow("UTF-16 of 3 MB of short lines")
        << true << utf16(manyOtherKeys(300000) + "[nivra]\nR=9\n", false)
        << utf16(manyOtherKeys(300000) + "[nivra]\n" + kStoredKeys, false);
    // k7=x is the last entry although a k7 came before, so the new keys go after it and before the
    // blank line.
    QTest::addRow("thousands of other keys: new keys after the last")
        << true << "[nivra]\n" + manyOtherKeys(5000) + "R=9\nk7=x\n\n[x]\n"
        << "[nivra]\n" + manyOtherKeys(5000)
               + "R=1\nk7=x\nG=2\nB=3\nLight=40\nText=14\nNadpis=28\nShow=1\n\n[x]\n";
}

void SettingsTest::storingChangesOnlyTheSevenKeys()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    if (exists)
        QVERIFY(writeAll(iniPath(), before));

    // Loading comes first, as in the program; storeState() then overwrites the seven values, so
    // what the row put in the file cannot leak into the result.
    Module1::Nacti_Nastaveni();
    storeState();
    Module1::Ulozit_Nastaveni();

    QCOMPARE(readAll(iniPath()), after);
    // Hidden entries are listed too, so a temporary or lock file left behind by the store would
    // fail the test.
    QCOMPARE(QDir(m_program->dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("set.ini")});
}

// A UTF-16 file with a lone surrogate or an odd byte would change in a
// round through the program's text: its values are read, the file is never
// rewritten.
void SettingsTest::utf16FileThatWouldNotComeBackIsLeftAlone()
{
    // In little-endian order 00 D8 is the unit D800, the first half of a surrogate pair without
    // its second, and 0A is half a unit. The length is given because the first byte is a NUL,
    // where the constructor would otherwise stop.
    const QByteArray broken = utf16("[nivra]\nR=5\n", true) + QByteArray("\x00\xD8\x0A", 3);
    QVERIFY(writeAll(iniPath(), broken));
    Module1::Nacti_Nastaveni();
    QCOMPARE(int(Module1::state().ColorR), 5);
    // Sets R to 1, so that a rewrite would be visible against the 5 in the file.
    storeState();
    Module1::Ulozit_Nastaveni();
    QCOMPARE(readAll(iniPath()), broken);
}

void SettingsTest::storingFromNothingWritesSevenKeysInOrder()
{
    Module1::Nacti_Nastaveni();
    Module1::Ulozit_Nastaveni();

    // Nothing is changed between loading and storing, so these are the defaults. Whole sizes are
    // written without a decimal point.
    QCOMPARE(readAll(iniPath()),
             QByteArray("[nivra]\nR=0\nG=192\nB=0\nLight=30\nText=12\nNadpis=34\nShow=0\n"));
}

void SettingsTest::headingModeIsNeverStored()
{
    Module1::Nacti_Nastaveni();
    storeState();
    // The mode is on while storing, yet the file has to equal the one written with it off.
    Module1::state().HeadingMode = true;
    Module1::Ulozit_Nastaveni();
    QCOMPARE(readAll(iniPath()), "[nivra]\n" + kStoredKeys);

    // Clears what the first load and storeState() left, so the values checked below can come only
    // from the second load.
    Module1::state() = EditorState{};
    Module1::Nacti_Nastaveni();
    QCOMPARE(Module1::state().HeadingMode, false);
    // With heading mode off the active size is the text size, 14, and not the heading size, 28.
    QCOMPARE(exact(Module1::state().activeSize()), exact(14.0f));
}

void SettingsTest::storedFileReadsBackToSameValues_data()
{
    QTest::addColumn<float>("text");
    QTest::addColumn<float>("heading");
    QTest::addColumn<float>("light");
    // Holds the three lines as they stand in the file, Light, Text, Nadpis, which is not the order
    // of the float columns.
    QTest::addColumn<QByteArray>("sizeLines");

    QTest::addRow("whole numbers") << 12.0f << 34.0f << 30.0f << QByteArray("Light=30\nText=12\nNadpis=34\n");
    // 33.3f is really about 33.2999992, yet 33.3 is expected in the file: the fewest digits that
    // read back to the same float.
    QTest::addRow("fractional") << 12.5f << 10.25f << 33.3f
                                << QByteArray("Light=33.3\nText=12.5\nNadpis=10.25\n");
    QTest::addRow("limits") << 1.0f << 1638.0f << 0.0f << QByteArray("Light=0\nText=1\nNadpis=1638\n");
    QTest::addRow("seven digits") << 1637.999f << 99.99999f << 0.1f
                                  << QByteArray("Light=0.1\nText=1637.999\nNadpis=99.99999\n");
    // These floats need eight digits. 1.0000001f is the next float after 1, so one digit less
    // would read back as 1.
    QTest::addRow("more than seven digits")
        << 12.345678f << 1.0000001f << 0.33333334f
        << QByteArray("Light=0.33333334\nText=12.345678\nNadpis=1.0000001\n");
}

void SettingsTest::storedFileReadsBackToSameValues()
{
    QFETCH(float, text);
    QFETCH(float, heading);
    QFETCH(float, light);
    QFETCH(QByteArray, sizeLines);

    // The numbers are written alike under a locale with a decimal comma.
    const QLocale previous;
    // The default locale belongs to the whole process, and a failing check returns from the test
    // at once. That is why no check stands between this line and the one that puts the old locale
    // back.
    QLocale::setDefault(QLocale(QLocale::Czech));
    Module1::Nacti_Nastaveni();
    EditorState &s = Module1::state();
    s.TextSize = text;
    s.HeadingSize = heading;
    s.LightPercent = light;
    Module1::Ulozit_Nastaveni();
    const QByteArray stored = readAll(iniPath());
    QLocale::setDefault(previous);

    QCOMPARE(stored, "[nivra]\nR=0\nG=192\nB=0\n" + sizeLines + "Show=0\n");
    // Without the reset, a load that read nothing could pass on the values still in the state.
    Module1::state() = EditorState{};
    Module1::Nacti_Nastaveni();
    QCOMPARE(exact(Module1::state().TextSize), exact(text));
    QCOMPARE(exact(Module1::state().HeadingSize), exact(heading));
    QCOMPARE(exact(Module1::state().LightPercent), exact(light));
}

void SettingsTest::unwritablePlaceCreatesNothingAndProgramGoesOn_data()
{
    QTest::addColumn<QString>("folder");
    // Nobody can create a folder under /proc, not even root, so this row also holds where tests
    // run with full rights. The other two names are placed in the test's own folder.
    QTest::addRow("folder under /proc") << QStringLiteral("/proc/nivra-none");
    QTest::addRow("missing folder") << QStringLiteral("missing");
    QTest::addRow("file in place of the folder") << QStringLiteral("plain-file");
}

void SettingsTest::unwritablePlaceCreatesNothingAndProgramGoesOn()
{
    QFETCH(QString, folder);
    const QString path = folder.startsWith(QLatin1Char('/')) ? folder : m_program->path(folder);
    if (folder == QLatin1String("plain-file"))
        QVERIFY(writeAll(path, "[nivra]\nR=5\n"));
    // True for the plain-file row alone. It is noted before the store, so that the checks below
    // can tell whether the store changed what is at the path.
    const bool wasFile = QFileInfo(path).isFile();
    // Keep set.ini in the program's folder even so (by default the user's
    // configuration folder would take it).
    SettingsLocation::setWritableCheckForTesting([](const QString &) { return true; });
    // Clears the check again however the test ends, also when a QVERIFY returns early; otherwise
    // later rows and tests would go on with it.
    auto restore = qScopeGuard([] { SettingsLocation::setWritableCheckForTesting({}); });
    Module1::setProgramFolder(path);

    Module1::Nacti_Nastaveni();
    QCOMPARE(Module1::state().IniPath, path + QStringLiteral("/set.ini"));
    storeState();
    Module1::Ulozit_Nastaveni();
    // Asks PrivateProfile directly, since the call above gives the test no result to look at. The
    // failure has to come back as false.
    QVERIFY(!PrivateProfile::writeString(QStringLiteral("nivra"), QStringLiteral("R"), QStringLiteral("1"),
                                         Module1::state().IniPath));

    QVERIFY(!QFileInfo::exists(Module1::state().IniPath));
    QCOMPARE(QFileInfo(path).isFile(), wasFile);
    if (wasFile)
        QCOMPARE(readAll(path), QByteArray("[nivra]\nR=5\n"));
    else
        QVERIFY(!QFileInfo::exists(path));
    // The next start reads the defaults.
    Module1::state() = EditorState{};
    Module1::Nacti_Nastaveni();
    QCOMPARE(int(Module1::state().ColorG), 192);
    QCOMPARE(exact(Module1::state().TextSize), exact(12.0f));
}

void SettingsTest::storeReplacesFileInsteadOfWritingIntoIt()
{
    // A second name for the old file still shows the old contents once the new
    // file has taken the place of set.ini: nothing was written into the old one.
    const QByteArray old = "; mine\n[nivra]\nR=9\n";
    QVERIFY(writeAll(iniPath(), old));
    const QString link = m_program->path(QStringLiteral("linked.ini"));
    // A hard link gives the same file a second name. Writing into the file would change what both
    // names show, while putting a new file in its place changes set.ini alone.
    QCOMPARE(::link(QFile::encodeName(iniPath()).constData(), QFile::encodeName(link).constData()), 0);

    QVERIFY(PrivateProfile::writeString(QStringLiteral("nivra"), QStringLiteral("R"), QStringLiteral("1"),
                                        iniPath()));

    QCOMPARE(readAll(iniPath()), QByteArray("; mine\n[nivra]\nR=1\n"));
    QCOMPARE(readAll(link), old);
    // The two names are all that may remain: the new file must not leave a temporary one beside
    // them.
    QCOMPARE(QDir(m_program->dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("linked.ini"), QStringLiteral("set.ini")}));
}

void SettingsTest::getStringReturnsValueAsProfileFunctionsDo_data()
{
    // The line is placed in the section [Sec] by the test. The buffer size counts a closing zero,
    // as the Windows function does, so at most bufferSize - 1 characters come back.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("bufferSize");
    QTest::addColumn<QString>("expected");

    const QString def = QStringLiteral("default");
    const QByteArray a150(150, 'a');

    QTest::addRow("plain") << QByteArray("Key=value") << 100 << QStringLiteral("value");
    // The blanks outside the quotation marks go first, then the marks, and the blanks inside stay.
    QTest::addRow("double quotes") << QByteArray("Key= \" a b \" ") << 100 << QStringLiteral(" a b ");
    QTest::addRow("single quotes") << QByteArray("Key='a b'") << 100 << QStringLiteral("a b");
    QTest::addRow("only one pair removed") << QByteArray("Key=\"\"x\"\"") << 100 << QStringLiteral("\"x\"");
    QTest::addRow("unmatched quotes kept") << QByteArray("Key=\"x'") << 100 << QStringLiteral("\"x'");
    // One mark cannot be both the opening and the closing one, so a value of a single character is
    // left as it is.
    QTest::addRow("lone quote kept") << QByteArray("Key=\"") << 100 << QStringLiteral("\"");
    QTest::addRow("empty quotes") << QByteArray("Key=\"\"") << 100 << QString();
    QTest::addRow("quotes inside kept") << QByteArray("Key=a \"b\"") << 100 << QStringLiteral("a \"b\"");
    QTest::addRow("equals sign in value") << QByteArray("Key=a=b") << 100 << QStringLiteral("a=b");
    QTest::addRow("150 characters") << "Key=" + a150 << 100 << QString::fromLatin1(a150.left(99));
    // The marks go before the cut. Cut first, the value would keep its opening mark and lose the
    // closing one.
    QTest::addRow("150 quoted characters")
        << "Key=\"" + a150 + "\"" << 100 << QString::fromLatin1(a150.left(99));
    QTest::addRow("small buffer") << QByteArray("Key=value") << 4 << QStringLiteral("val");
    QTest::addRow("buffer of one") << QByteArray("Key=value") << 1 << QString();
    QTest::addRow("no buffer") << QByteArray("Key=value") << 0 << QString();
    // The emoji takes two UTF-16 units. A buffer of 4 has room for three, a, b and half of the
    // emoji, and the half is dropped, which leaves two.
    QTest::addRow("surrogate pair not split")
        << QByteArray("Key=ab\xF0\x9F\x98\x80") << 4 << QStringLiteral("ab");
    QTest::addRow("UTF-8 text") << QByteArray("Key=Zavřít") << 100 << QStringLiteral("Zavřít");
    QTest::addRow("NUL cuts the value") << bytes("Key=ab\0cd") << 100 << QStringLiteral("ab");
    QTest::addRow("missing key") << QByteArray("Other=value") << 100 << def;
    // No equals sign means the default, while an equals sign with nothing after it, as in the next
    // row, means an empty text.
    QTest::addRow("key without value") << QByteArray("Key") << 100 << def;
    QTest::addRow("empty value") << QByteArray("Key=") << 100 << QString();
    // The default passes through the same cut as a value from the file: three characters of
    // "default".
    QTest::addRow("default cut by buffer") << QByteArray("") << 4 << QStringLiteral("def");
}

void SettingsTest::getStringReturnsValueAsProfileFunctionsDo()
{
    QFETCH(QByteArray, line);
    QFETCH(int, bufferSize);
    QFETCH(QString, expected);
    // [Next] holds the same key, so a search that ran past the end of [Sec] would return "next"
    // instead of the default. Asking for "sec" and "KEY" also checks that letter case does not
    // matter.
    QVERIFY(writeAll(iniPath(), "[Sec]\n" + line + "\n[Next]\nKey=next\n"));

    const QString value = PrivateProfile::getString(QStringLiteral("sec"), QStringLiteral("KEY"),
                                                    QStringLiteral("default"), bufferSize, iniPath());

    QCOMPARE(value, expected);
}

void SettingsTest::writeStringRefusesTextThatBreaksLines_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Written as it stands, this value would end its line and add a section and a key of its own
    // to the file.
    QTest::addRow("line break in value")
        << QStringLiteral("nivra") << QStringLiteral("R") << QStringLiteral("1\n[evil]\nx=1");
    QTest::addRow("carriage return in value")
        << QStringLiteral("nivra") << QStringLiteral("R") << QStringLiteral("1\rx=1");
    // The length 3 keeps the text behind the NUL. As the reading tests show, a NUL ends a value,
    // so this one would come back as 1.
    QTest::addRow("NUL in value") << QStringLiteral("nivra") << QStringLiteral("R")
                                  << QString::fromLatin1("1\0x", 3);
    // The line would be R=2=1, which reads back as key R with the value 2=1.
    QTest::addRow("equals sign in key")
        << QStringLiteral("nivra") << QStringLiteral("R=2") << QStringLiteral("1");
    QTest::addRow("line break in key")
        << QStringLiteral("nivra") << QStringLiteral("R\nG") << QStringLiteral("1");
    QTest::addRow("empty key") << QStringLiteral("nivra") << QString() << QStringLiteral("1");
    QTest::addRow("bracket in section")
        << QStringLiteral("ni]vra") << QStringLiteral("R") << QStringLiteral("1");
    QTest::addRow("empty section") << QString() << QStringLiteral("R") << QStringLiteral("1");
}

void SettingsTest::writeStringRefusesTextThatBreaksLines()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray old = "[nivra]\nR=9\n";
    QVERIFY(writeAll(iniPath(), old));

    QVERIFY(!PrivateProfile::writeString(section, key, value, iniPath()));

    // A refusal must come before anything is written, so the old bytes remain.
    QCOMPARE(readAll(iniPath()), old);
}

void SettingsTest::storingKeysAtOnceEqualsStoringThemOneByOne_data()
{
    QTest::addColumn<QByteArray>("old");
    // A null array stands for a file that does not exist. QByteArray("") would be empty but not
    // null, and the test would create an empty file for it.
    QTest::addRow("no file") << QByteArray();
    QTest::addRow("other section without final line break") << QByteArray("[x]\ny=1");
    QTest::addRow("section is the last line without line break") << QByteArray("; c\n[nivra]");
    QTest::addRow("keys replaced in place, others added after the last entry")
        << QByteArray("[nivra]\nG=1\n; note\nb = 7\n\n; end\n[other]\nR=5\n");
    QTest::addRow("CR LF file") << QByteArray("[nivra]\r\nShow=0\r\nText=9\r\n");
    QTest::addRow("section twice, first one counts") << QByteArray("[NIVRA]\nR=1\n[nivra]\nG=2\n");
    QTest::addRow("last entry without line break") << QByteArray("[nivra]\nR=1");
    QTest::addRow("byte order mark and NUL") << bytes("\xEF\xBB\xBF[nivra]\nR=1\0junk\n");
}

// One replacement of the file for several keys leaves exactly what storing
// them one after another leaves.
void SettingsTest::storingKeysAtOnceEqualsStoringThemOneByOne()
{
    QFETCH(QByteArray, old);
    // The last entry names R again in another letter case. Stored in order, R is first 10 and then
    // 11, so the joint store has to let the later entry win as well.
    const PrivateProfile::Entries entries = {{QStringLiteral("R"), QStringLiteral("10")},
                                             {QStringLiteral("G"), QStringLiteral("20")},
                                             {QStringLiteral("B"), QStringLiteral("30")},
                                             {QStringLiteral("Show"), QStringLiteral("1")},
                                             {QStringLiteral("r"), QStringLiteral("11")}};
    const QString oneByOne = m_program->path(QStringLiteral("one-by-one.ini"));
    if (!old.isNull()) {
        QVERIFY(writeAll(iniPath(), old));
        QVERIFY(writeAll(oneByOne, old));
    }
    for (const auto &[key, value] : entries)
        QVERIFY(PrivateProfile::writeString(QStringLiteral("nivra"), key, value, oneByOne));

    QVERIFY(PrivateProfile::writeStrings(QStringLiteral("nivra"), entries, iniPath()));

    QCOMPARE(readAll(iniPath()), readAll(oneByOne));
    // Equal files could both be wrong, so the value that has to win is checked by itself.
    QCOMPARE(
        PrivateProfile::getString(QStringLiteral("nivra"), QStringLiteral("R"), QString(), 100, iniPath()),
        QStringLiteral("11"));
}

// Two programs store different keys into one set.ini at the same time, over
// and over; every key either of them stored is there at the end.
void SettingsTest::twoProgramsStoringAtOnceKeepEachOthersLines()
{
    const QByteArray old = "; the user's own line\n[nivra]\nR=1\n";
    QVERIFY(writeAll(iniPath(), old));
    // Many rounds make it likely that the two threads overlap. With a single store each, one could
    // finish before the other began.
    constexpr int kRounds = 60;
    auto storeRounds = [this](const QString &section) {
        for (int i = 0; i < kRounds; ++i) {
            // A store replaces the whole file. If both threads started from the same old contents,
            // the later replacement would drop the key of the earlier one. The result is not
            // looked at here; a store that failed shows up below as "lost".
            PrivateProfile::writeStrings(section, {{QStringLiteral("k%1").arg(i), QString::number(i)}},
                                         iniPath());
        }
    };
    // Two threads play the two programs. The lambda uses this test object, and destroying a thread
    // that was not joined ends the process, so no check that could return early may stand before
    // both joins.
    std::thread first(storeRounds, QStringLiteral("first"));
    std::thread second(storeRounds, QStringLiteral("second"));
    first.join();
    second.join();

    const QByteArray stored = readAll(iniPath());
    // The user's own line and the section above must still be the first bytes of the file,
    // unchanged after 120 stores.
    QVERIFY2(stored.startsWith(old), stored.constData());
    for (const QString &section : {QStringLiteral("first"), QStringLiteral("second")}) {
        for (int i = 0; i < kRounds; ++i) {
            // "lost" cannot equal a number, so a missing key fails the test and the message shows
            // it as lost.
            QCOMPARE(PrivateProfile::getString(section, QStringLiteral("k%1").arg(i), QStringLiteral("lost"),
                                               100, iniPath()),
                     QString::number(i));
        }
    }
}

// Makes a main() with a QCoreApplication, so the tests run without a display. The .moc file is
// included because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"

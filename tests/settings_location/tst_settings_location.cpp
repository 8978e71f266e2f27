/*
 * Checks where SettingsLocation::iniPath puts set.ini for a given program folder, and that Module1
 * loads and stores the editor's settings at that place. The answer turns on whether the folder can
 * be written and whether it already holds a set.ini. Tests either replace the writable check or
 * use paths that fail the real one. That check, Module1's state and the configuration folder
 * outlive a single test, so they are reset around or inside the tests.
 */
#include "platform/system/settings_location.h"
#include "state/module1.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Where set.ini is kept: next to the program for portable use, in the user's
// configuration folder for an installed program.
class SettingsLocationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs initTestCase() once, then init() and cleanup() around each test function and
    // around each row of a data-driven one.
    void initTestCase();
    void init();
    void cleanup();
    void iniPathFollowsFolderAndExistingFile_data();
    void iniPathFollowsFolderAndExistingFile();
    void folderThatCannotBeWrittenUsesConfigFolder();
    void configFolderIsCreatedWhenMissing();
    void installedProgramStoresAndReadsSettingsInConfigFolder();
    void portableSetIniInReadOnlyFolderIsReadAtStart();
    void setIniThatIsAFolderCountsAsUnwritable();

private:
    QString configFolder() const;
};

void SettingsLocationTest::initTestCase()
{
    // Test mode moves the standard paths away from the user's own. It must come first, because
    // init() and cleanup() delete the whole configuration folder.
    QStandardPaths::setTestModeEnabled(true);
}

void SettingsLocationTest::init()
{
    QDir(configFolder()).removeRecursively();
}

void SettingsLocationTest::cleanup()
{
    // The replaced check stays in force after a test ends, and one of them refers to local
    // variables of its test, so it must be dropped here.
    SettingsLocation::setWritableCheckForTesting({});
    QDir(configFolder()).removeRecursively();
}

QString SettingsLocationTest::configFolder() const
{
    // This only works out the path and creates nothing, so tests can ask whether the folder
    // exists.
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

void SettingsLocationTest::iniPathFollowsFolderAndExistingFile_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("iniThere");
    QTest::addColumn<bool>("portable");
    QTest::addRow("writable folder without set.ini") << true << false << true;
    QTest::addRow("writable folder with set.ini") << true << true << true;
    // An existing set.ini wins even where it cannot be written; just the last row leads to the
    // configuration folder.
    QTest::addRow("read-only folder with set.ini") << false << true << true;
    QTest::addRow("read-only folder without set.ini") << false << false << false;
}

void SettingsLocationTest::iniPathFollowsFolderAndExistingFile()
{
    QFETCH(bool, writable);
    QFETCH(bool, iniThere);
    QFETCH(bool, portable);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    if (iniThere) {
        // The file object ends with this block, which flushes and closes it before iniPath looks
        // at the folder.
        QFile ini(program.filePath(QStringLiteral("set.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[nivra]\nText=14\n");
    }
    QStringList asked;
    SettingsLocation::setWritableCheckForTesting([&](const QString &folder) {
        asked << folder;
        return writable;
    });

    const QString path = SettingsLocation::iniPath(program.path());
    if (portable) {
        QCOMPARE(path, program.filePath(QStringLiteral("set.ini")));
        QVERIFY(!QFileInfo::exists(configFolder()));
    } else {
        // The check is asked exactly once, and about the program folder itself.
        QCOMPARE(asked, QStringList{program.path()});
        QCOMPARE(path, QDir(configFolder()).filePath(QStringLiteral("set.ini")));
        QVERIFY(!path.startsWith(program.path()));
    }
}

void SettingsLocationTest::folderThatCannotBeWrittenUsesConfigFolder()
{
    // The real check, on a folder that nobody can write.
    const QString path = SettingsLocation::iniPath(QStringLiteral("/proc/nivra-nonexistent"));
    QCOMPARE(path, QDir(configFolder()).filePath(QStringLiteral("set.ini")));
}

void SettingsLocationTest::configFolderIsCreatedWhenMissing()
{
    SettingsLocation::setWritableCheckForTesting([](const QString &) { return false; });
    QTemporaryDir program;
    QVERIFY(!QFileInfo::exists(configFolder()));
    const QString path = SettingsLocation::iniPath(program.path());
    QVERIFY(QFileInfo(configFolder()).isDir());
    // A store there now works.
    QFile ini(path);
    // Opening a QFile for writing creates the file but not its parent folder, so this fails unless
    // iniPath has made the folder.
    QVERIFY(ini.open(QIODevice::WriteOnly));
}

void SettingsLocationTest::installedProgramStoresAndReadsSettingsInConfigFolder()
{
    Module1::state() = EditorState{};
    Module1::setProgramFolder(QStringLiteral("/proc/nivra-nonexistent"));
    Module1::Nacti_Nastaveni();
    EditorState &s = Module1::state();
    s.ColorR = 200;
    s.TextSize = 20;
    s.LightOn = true;
    Module1::Ulozit_Nastaveni();

    QFile ini(QDir(configFolder()).filePath(QStringLiteral("set.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray stored = ini.readAll();
    QVERIFY2(stored.startsWith("[nivra]\n"), stored.constData());
    // The line breaks around the keys keep R=200 from matching a longer key or a value such as
    // 2000.
    QVERIFY2(stored.contains("\nR=200\n") && stored.contains("\nText=20\n") && stored.contains("\nShow=1"),
             stored.constData());

    // The next start reads them back from there.
    Module1::state() = EditorState{};
    // The program folder is not given again, so the reload relies on it outlasting the reset of
    // state().
    Module1::Nacti_Nastaveni();
    QCOMPARE(Module1::state().ColorR, 200);
    QCOMPARE(Module1::state().TextSize, 20.0f);
    QVERIFY(Module1::state().LightOn);
}

void SettingsLocationTest::portableSetIniInReadOnlyFolderIsReadAtStart()
{
    QTemporaryDir program;
    QFile ini(program.filePath(QStringLiteral("set.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[nivra]\nText=15\n");
    // Closing writes out the buffered text, which Nacti_Nastaveni could otherwise miss.
    ini.close();
    SettingsLocation::setWritableCheckForTesting([](const QString &) { return false; });
    Module1::state() = EditorState{};
    Module1::setProgramFolder(program.path());
    Module1::Nacti_Nastaveni();
    QCOMPARE(Module1::state().TextSize, 15.0f);
    QVERIFY(!QFileInfo::exists(configFolder()));
}

// A folder named set.ini beside the program holds no settings: they go into
// the configuration folder, where the next start finds them.
void SettingsLocationTest::setIniThatIsAFolderCountsAsUnwritable()
{
    QTemporaryDir program;
    // The real check is in force and the temporary folder is writable, so it is this entry that
    // turns the path away.
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("set.ini")));
    Module1::state() = EditorState{};
    Module1::setProgramFolder(program.path());
    Module1::Nacti_Nastaveni();
    QCOMPARE(Module1::state().IniPath, QDir(configFolder()).filePath(QStringLiteral("set.ini")));
    Module1::state().TextSize = 17;
    Module1::Ulozit_Nastaveni();

    Module1::state() = EditorState{};
    Module1::Nacti_Nastaveni();
    QCOMPARE(Module1::state().TextSize, 17.0f);
    QVERIFY(QFileInfo(program.filePath(QStringLiteral("set.ini"))).isDir());
}

QTEST_MAIN(SettingsLocationTest)
#include "tst_settings_location.moc"

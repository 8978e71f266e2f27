#include "platform/rtf/rtf_file.h"
#include "platform/storage/safe_file.h"
#include "platform/storage/state_folder.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

struct stat statOf(const QString &path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Writes the bytes, then fails (a full disk, a killed write) when failAfter
// is set.
SafeFile::ContentWriter writing(QByteArray bytes, bool failAfter = false)
{
    return [bytes, failAfter](QIODevice *device, QString *why) {
        if (device->write(bytes) != bytes.size())
            return false;
        if (failAfter)
            *why = QStringLiteral("Na disku není místo.");
        return !failAfter;
    };
}

} // namespace

// Reading and replacing the user's files: nothing but regular files are
// touched, and a replacement keeps the old file whole until the new one is
// complete, with the old mode and owner.
class StorageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void otherThanRegularFilesAreNeitherReplacedNorRead_data();
    void otherThanRegularFilesAreNeitherReplacedNorRead();
    void replacementKeepsExactModeAndOwner_data();
    void replacementKeepsExactModeAndOwner();
    void fileWithoutOwnerWriteIsRefused_data();
    void fileWithoutOwnerWriteIsRefused();
    void newFileTakesTheUsualMode();
    void symbolicLinkStaysAndItsTargetIsReplaced();
    void failedReplacementLeavesOldFileAndNoTemporaryFile();
    void writeInPlace_data();
    void writeInPlace();
    void writeInPlaceWithoutStateFolderTouchesNothing();
    void stampTellsAChangedFileApart();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList entries() const
    {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QStringList stateEntries() const
    {
        return QDir(StateFolder::path()).entryList(QDir::Files | QDir::Hidden);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void StorageTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void StorageTest::cleanup()
{
    SafeFile::setWriteInPlaceForTesting(false);
}

void StorageTest::otherThanRegularFilesAreNeitherReplacedNorRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("FIFO") << QStringLiteral("fifo");
    QTest::addRow("symbolic link to a FIFO") << QStringLiteral("link to fifo");
    QTest::addRow("symbolic link to /dev/null") << QStringLiteral("link to null");
    QTest::addRow("socket") << QStringLiteral("socket");
}

// A FIFO stays a FIFO (nothing written into it, no reader left waiting), the
// device stays a device, and both fail with the Czech reason.
void StorageTest::otherThanRegularFilesAreNeitherReplacedNorRead()
{
    QFETCH(QString, kind);
    const QString fifo = path(QStringLiteral("fifo"));
    QString target = fifo;
    int socketFd = -1;
    if (kind == QLatin1String("socket")) {
        target = path(QStringLiteral("socket"));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(target).constData(), sizeof address.sun_path);
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    }
    QString named = target;
    if (kind.startsWith(QLatin1String("link"))) {
        named = path(QStringLiteral("link.rtf"));
        target = kind == QLatin1String("link to null") ? QStringLiteral("/dev/null") : fifo;
        QVERIFY(QFile::link(target, named));
    }
    const struct stat before = statOf(target);

    QString error;
    QVERIFY(!SafeFile::replace(named, writing("{\\rtf1 x}"), &error));
    QCOMPARE(error, QStringLiteral("Není to obyčejný soubor."));
    QByteArray bytes;
    error.clear();
    QVERIFY(!SafeFile::read(named, &bytes, &error));
    QCOMPARE(error, QStringLiteral("Není to obyčejný soubor."));
    QTextDocument document;
    QVERIFY(!RtfFile::load(named, &document, &error));

    const struct stat after = statOf(target);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QVERIFY(!S_ISREG(after.st_mode));
    if (named != target)
        QVERIFY(QFileInfo(named).isSymLink());
    // Nothing but the objects of the row is left in the folder.
    for (const QString &name : entries())
        QVERIFY2(!name.contains(QLatin1String("nivra")), qPrintable(name));
    if (socketFd >= 0)
        ::close(socketFd);
}

void StorageTest::replacementKeepsExactModeAndOwner_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addRow("0644") << 0644 << false;
    QTest::addRow("0600") << 0600 << false;
    QTest::addRow("0200, write only") << 0200 << false;
    QTest::addRow("0755") << 0755 << false;
    QTest::addRow("0666, beyond the umask") << 0666 << false;
    QTest::addRow("set-group-id 02664") << 02664 << false;
    QTest::addRow("another owner and group, 0640") << 0640 << true;
}

void StorageTest::replacementKeepsExactModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    const QString file = path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeAll(file, "old"));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    if (otherOwner && ::chown(QFile::encodeName(file).constData(), 4321, 4322) != 0)
        QSKIP("this process may not give a file away");
    const struct stat before = statOf(file);

    QString error;
    QVERIFY2(SafeFile::replace(file, writing("new"), &error), qPrintable(error));

    QCOMPARE(readAll(file), QByteArray("new"));
    const struct stat after = statOf(file);
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_mode & 07777, before.st_mode & 07777);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(entries(), QStringList{QStringLiteral("dopis.rtf")});
}

void StorageTest::fileWithoutOwnerWriteIsRefused_data()
{
    QTest::addColumn<int>("mode");
    QTest::addRow("0444") << 0444;
    QTest::addRow("0000") << 0000;
    QTest::addRow("0466, others may write") << 0466;
}

// Refused for root too, who could write it anyway.
void StorageTest::fileWithoutOwnerWriteIsRefused()
{
    QFETCH(int, mode);
    const QString file = path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeAll(file, "old"));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);

    QString error;
    QVERIFY(!SafeFile::replace(file, writing("new"), &error));
    QCOMPARE(error, QStringLiteral("soubor je jen pro čtení"));
    SafeFile::setWriteInPlaceForTesting(true);
    QVERIFY(!SafeFile::replace(file, writing("new"), &error));

    QCOMPARE(readAll(file), QByteArray("old"));
    QCOMPARE(int(statOf(file).st_mode & 07777), mode);
    QCOMPARE(entries(), QStringList{QStringLiteral("dopis.rtf")});
}

void StorageTest::newFileTakesTheUsualMode()
{
    const mode_t mask = ::umask(022);
    const QString file = path(QStringLiteral("novy.rtf"));
    QString error;
    const bool stored = SafeFile::replace(file, writing("new"), &error);
    ::umask(mask);
    QVERIFY2(stored, qPrintable(error));
    QCOMPARE(int(statOf(file).st_mode & 07777), 0644);
    QCOMPARE(readAll(file), QByteArray("new"));
}

void StorageTest::symbolicLinkStaysAndItsTargetIsReplaced()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
    const QString target = path(QStringLiteral("real/dopis.rtf"));
    QVERIFY(writeAll(target, "old"));
    const QString link = path(QStringLiteral("dopis.rtf"));
    QVERIFY(QFile::link(QStringLiteral("real/dopis.rtf"), link));

    QString error;
    QVERIFY2(SafeFile::replace(link, writing("new"), &error), qPrintable(error));

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("dopis.rtf")});
}

void StorageTest::failedReplacementLeavesOldFileAndNoTemporaryFile()
{
    const QString file = path(QStringLiteral("dopis.rtf"));
    const QByteArray old(40000, 'o');
    QVERIFY(writeAll(file, old));
    QString error;
    QVERIFY(!SafeFile::replace(file, writing(QByteArray(64000, 'n'), true), &error));
    QCOMPARE(error, QStringLiteral("Na disku není místo."));
    QCOMPARE(readAll(file), old);
    QCOMPARE(entries(), QStringList{QStringLiteral("dopis.rtf")});
}

void StorageTest::writeInPlace_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addRow("write succeeds") << false;
    QTest::addRow("write fails part-way") << true;
}

// A folder that takes no temporary file: the file is written where it is,
// its old bytes kept in the state folder meanwhile and put back on failure.
void StorageTest::writeInPlace()
{
    QFETCH(bool, fails);
    SafeFile::setWriteInPlaceForTesting(true);
    const QString file = path(QStringLiteral("dopis.rtf"));
    const QByteArray old(40000, 'o');
    QVERIFY(writeAll(file, old));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const struct stat before = statOf(file);
    QStringList backupsSeen;
    SafeFile::ContentWriter inner = writing(QByteArray(64000, 'n'), fails);
    auto watching = [&](QIODevice *device, QString *why) {
        backupsSeen = stateEntries();
        return inner(device, why);
    };

    QString error;
    QCOMPARE(SafeFile::replace(file, watching, &error), !fails);

    QCOMPARE(backupsSeen.size(), 1);
    QCOMPARE(readAll(QDir(StateFolder::path()).filePath(backupsSeen.value(0))).size(), 0); // gone now
    QVERIFY(stateEntries().isEmpty());
    const struct stat after = statOf(file);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (fails) {
        QCOMPARE(readAll(file), old);
        QCOMPARE(error, QStringLiteral("Na disku není místo. Původní obsah souboru byl obnoven."));
    } else {
        QCOMPARE(readAll(file), QByteArray(64000, 'n'));
    }
}

// Without a place for the backup the file is not put at risk.
void StorageTest::writeInPlaceWithoutStateFolderTouchesNothing()
{
    SafeFile::setWriteInPlaceForTesting(true);
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/proc/nivra-nonexistent");
    const QString file = path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeAll(file, "old"));
    QString error;
    const bool stored = SafeFile::replace(file, writing("new"), &error);
    qputenv("XDG_STATE_HOME", state);
    QVERIFY(!stored);
    QVERIFY2(error.contains(u"beze změny"), qPrintable(error));
    QCOMPARE(readAll(file), QByteArray("old"));
}

void StorageTest::stampTellsAChangedFileApart()
{
    const QString file = path(QStringLiteral("dopis.rtf"));
    QVERIFY(!SafeFile::stamp(file).exists);
    QVERIFY(writeAll(file, "abc"));
    const SafeFile::Stamp first = SafeFile::stamp(file);
    QVERIFY(first.exists);
    QCOMPARE(SafeFile::stamp(file), first);
    // Same size, other time.
    QFile touched(file);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    QVERIFY(
        touched.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime));
    touched.close();
    QVERIFY(!(SafeFile::stamp(file) == first));
}

QTEST_GUILESS_MAIN(StorageTest)
#include "tst_storage.moc"

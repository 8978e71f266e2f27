/*
 * Drives the storage code (SafeFile, DocumentProbe, RtfFile, RecoveryStore) on real files and
 * checks the outcome from outside, with lstat, folder listings and the Czech error texts. Test
 * rows work in a temporary folder made by init(), while backups and recovery copies go to the
 * state folder, which rows share. Writers passed to SafeFile::replace double as probes: they fail,
 * throw, or list the folder while a write is under way. The executable also plays a second role:
 * started with --killed-writer it becomes the child process that one test kills in mid-write, so
 * main() chooses the role before Qt Test sees the arguments.
 */
#include "platform/rtf/rtf_file.h"
#include "platform/storage/document_probe.h"
#include "platform/storage/recovery_store.h"
#include "platform/storage/safe_file.h"
#include "platform/storage/state_folder.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QtTest>

#include <memory>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

// Uses lstat, so a symbolic link is described itself and not what it points to; callers that want
// the target pass the target's path. The result of the call is not checked, so the path has to
// exist.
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
    // Captures by value because the closure outlives this call. With failAfter all the bytes are
    // handed to the device first, so the failure comes when the new content is already written; a
    // short write fails without a reason in why.
    return [bytes, failAfter](QIODevice *device, QString *why) {
        if (device->write(bytes) != bytes.size())
            return false;
        if (failAfter)
            *why = QStringLiteral("Na disku není místo.");
        return !failAfter;
    };
}

// The hidden temporary files of the program among names.
QStringList temporaries(const QStringList &names)
{
    // Goes by the name alone: a leading dot and ".nivra-" somewhere after it.
    // ".dopis.rtf.nivra-ABC123" is found, "dopis.rtf" is not.
    QStringList found;
    for (const QString &name : names)
        if (name.startsWith(u'.') && name.contains(QLatin1String(".nivra-")))
            found << name;
    return found;
}

// Bytes this process has read through the system so far.
qint64 bytesRead()
{
    // The rchar counter covers read calls even when the cache serves them, so it shows what was
    // asked for and not what the disk did. Reading this very file counts too, so callers must
    // allow some slack. -1 means that the system gives no count.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// A file name of exactly bytes bytes in UTF-8, ending in ".rtf"; wide uses
// two-byte letters.
QString nameOfBytes(int bytes, bool wide)
{
    QString name;
    // Four bytes go to ".rtf". With wide, 255 leaves 251: the loop adds 125 letters of two bytes
    // and stops at 1, which becomes one "a", so 250 + 1 + 4 = 255. For 254 it ends at 0 and no "a"
    // is added. bytes must be at least 4.
    int left = bytes - 4;
    if (wide) {
        for (; left >= 2 + (left % 2); left -= 2)
            name += QChar(0x017E); // ž
    }
    name += QString(left, u'a');
    return name + QStringLiteral(".rtf");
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

    // A slot ending in _data fills the table for the slot of the same name, which Qt Test then
    // runs once per row, with init() before and cleanup() after.
    void otherThanRegularFilesAreNeitherReplacedNorRead_data();
    void otherThanRegularFilesAreNeitherReplacedNorRead();
    void replacementKeepsExactModeAndOwner_data();
    void replacementKeepsExactModeAndOwner();
    void fileWithoutOwnerWriteIsRefused_data();
    void fileWithoutOwnerWriteIsRefused();
    void newFileTakesTheUsualMode();
    void symbolicLinkStaysAndItsTargetIsReplaced();
    void failedReplacementLeavesOldFileAndNoTemporaryFile();
    // Counts all files in the state folder, so it has to stay declared before
    // killedWriteLeavesNothingAfterTheNextStart, whose recovery row leaves look-alike files there;
    // Qt Test runs slots in the order of declaration.
    void writeInPlace_data();
    void writeInPlace();
    void writeInPlaceWithoutStateFolderTouchesNothing();
    void stampTellsAChangedFileApart();
    void writerThatThrowsLeavesNoTemporaryFile();
    void killedWriteLeavesNothingAfterTheNextStart_data();
    void killedWriteLeavesNothingAfterTheNextStart();
    void fullDiskIsReportedWithItsCzechReason();
    void fullTmpfsIsReportedWithItsCzechReason();
    void systemReasonsAreCzech_data();
    void systemReasonsAreCzech();
    void longNamesAreStoredWithAShorterTemporaryName_data();
    void longNamesAreStoredWithAShorterTemporaryName();
    void hugeOrForeignFileIsRefusedAfterItsFirstBytes_data();
    void hugeOrForeignFileIsRefusedAfterItsFirstBytes();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Hidden shows the temporary files, whose names begin with a dot, and System shows FIFOs,
    // sockets and broken links; without these flags a leftover would go unnoticed.
    QStringList entries() const
    {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Lists files and not subfolders. The path is asked for at each call, so it follows the
    // environment of that moment.
    QStringList stateEntries() const
    {
        return QDir(StateFolder::path()).entryList(QDir::Files | QDir::Hidden);
    }

    // Owns the folder of the current row; letting go of it deletes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void StorageTest::init()
{
    // Assigning drops the folder of the previous row, so files cannot leak from one row to the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void StorageTest::cleanup()
{
    // Both settings live in SafeFile for the whole process. They are put back here and not at the
    // end of the tests because a failed QVERIFY returns from its slot at once, while cleanup()
    // still runs.
    SafeFile::setWriteInPlaceForTesting(false);
    SafeFile::setRoomForTesting(-1);
}

void StorageTest::otherThanRegularFilesAreNeitherReplacedNorRead_data()
{
    // The test makes the object by this word: "socket" binds a socket, the others make a FIFO, and
    // a word starting with "link" also puts a symbolic link in front.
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
    // target is the object that must survive, named is the path given to the code under test; they
    // differ in the link rows.
    QString target = fifo;
    int socketFd = -1;
    if (kind == QLatin1String("socket")) {
        target = path(QStringLiteral("socket"));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(target).constData(), sizeof address.sun_path);
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding is what creates the socket's entry in the folder; nobody needs to listen on it.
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
    // Taken of the target, since lstat on the link would describe the link.
    const struct stat before = statOf(target);

    QString error;
    // An ordinary open of a FIFO for writing waits until a reader comes, so code that opened first
    // and looked at the kind later could hang here instead of failing.
    QVERIFY(!SafeFile::replace(named, writing("{\\rtf1 x}"), &error));
    QCOMPARE(error, QStringLiteral("Není to obyčejný soubor."));
    QByteArray bytes;
    error.clear();
    QVERIFY(!SafeFile::read(named, &bytes, &error));
    QCOMPARE(error, QStringLiteral("Není to obyčejný soubor."));
    QTextDocument document;
    QVERIFY(!RtfFile::load(named, &document, &error));

    const struct stat after = statOf(target);
    // A rename over the path would leave another inode there, so an equal inode and mode show that
    // the object itself is still in place.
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

// Modes are octal and set with chmod. The last row also gives the file to another user and group,
// which usually takes root.
void StorageTest::replacementKeepsExactModeAndOwner_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addRow("0644") << 0644 << false;
    QTest::addRow("0600") << 0600 << false;
    QTest::addRow("0200, write only") << 0200 << false;
    QTest::addRow("0755") << 0755 << false;
    // Creating a file drops the bits in the umask (0666 under 022 gives 0644) while chmod does
    // not, so this mode survives only if it is set explicitly on the new file.
    QTest::addRow("0666, beyond the umask") << 0666 << false;
    QTest::addRow("set-group-id 02664") << 02664 << false;
    QTest::addRow("another owner and group, 0640") << 0640 << true;
}

// Replaces a file by the normal way, through a temporary file, and compares what lstat says before
// and after.
void StorageTest::replacementKeepsExactModeAndOwner()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    const QString file = path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeAll(file, "old"));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(mode)), 0);
    if (otherOwner && ::chown(QFile::encodeName(file).constData(), 4321, 4322) != 0)
        QSKIP("this process may not give a file away");
    // Read after both chmod and chown, so any change that chown makes to the mode bits is already
    // part of what is expected.
    const struct stat before = statOf(file);

    QString error;
    QVERIFY2(SafeFile::replace(file, writing("new"), &error), qPrintable(error));

    QCOMPARE(readAll(file), QByteArray("new"));
    const struct stat after = statOf(file);
    // The old file still exists while its successor is created, so a different inode proves that a
    // new file took the name and the old one was not overwritten.
    QVERIFY(after.st_ino != before.st_ino);
    // 07777 keeps the permission bits together with set-user-id, set-group-id and sticky; a mask
    // of 0777 would miss the 02000 in the 02664 row.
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
    // The owner's digit 4 lacks the write bit, the 6 of group and others has it. The owner's digit
    // decides, so this is refused.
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
    // The same refusal must hold on the other path, where the file would be overwritten in place.
    // cleanup() turns the setting off again.
    SafeFile::setWriteInPlaceForTesting(true);
    QVERIFY(!SafeFile::replace(file, writing("new"), &error));

    QCOMPARE(readAll(file), QByteArray("old"));
    QCOMPARE(int(statOf(file).st_mode & 07777), mode);
    QCOMPARE(entries(), QStringList{QStringLiteral("dopis.rtf")});
}

void StorageTest::newFileTakesTheUsualMode()
{
    // The umask is fixed so that the expected mode does not depend on who runs the test: 0666
    // without 022 is 0644. It belongs to the whole process, so it is put back before the first
    // check that could leave the slot.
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
    // The link's text is relative and so counts from the folder of the link, not from the working
    // directory of the process.
    QVERIFY(QFile::link(QStringLiteral("real/dopis.rtf"), link));

    QString error;
    QVERIFY2(SafeFile::replace(link, writing("new"), &error), qPrintable(error));

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("new"));
    // Looks beside the target, not beside the link, and finds neither a leftover temporary file
    // nor a second document.
    QCOMPARE(QDir(path(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("dopis.rtf")});
}

// The writer hands over all 64000 bytes and then reports failure, so the new content is complete
// when it has to be thrown away.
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
    QTest::addColumn<QString>("name");
    QTest::addRow("write succeeds") << false << "dopis.rtf";
    QTest::addRow("write fails part-way") << true << "dopis.rtf";
    // 255 bytes is the usual limit for one name on Linux, so a backup named by simply adding to
    // the document's name would not fit. The row fails on purpose, so that this backup is also
    // needed.
    QTest::addRow("name of 255 bytes: the backup's name fits") << true << nameOfBytes(255, false);
}

// A folder that takes no temporary file: the file is written where it is,
// its old bytes kept in the state folder meanwhile and put back on failure.
void StorageTest::writeInPlace()
{
    QFETCH(bool, fails);
    QFETCH(QString, name);
    SafeFile::setWriteInPlaceForTesting(true);
    const QString file = path(name);
    const QByteArray old(40000, 'o');
    QVERIFY(writeAll(file, old));
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const struct stat before = statOf(file);
    QStringList backupsSeen;
    SafeFile::ContentWriter inner = writing(QByteArray(64000, 'n'), fails);
    // Runs inside replace(), before the first new byte goes to the device, so the list shows that
    // the backup already exists when the file is first put at risk.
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
    // The opposite of replacementKeepsExactModeAndOwner: here the inode must stay the same,
    // because the file is overwritten and not exchanged.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    if (fails) {
        // The old content is shorter (40000 bytes against 64000), so a restore that did not cut
        // the file to its old length would be caught here.
        QCOMPARE(readAll(file), old);
        // The writer's own reason comes first, then the note that the original content was
        // restored.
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
    // No folder can be made under /proc, so the state folder is out of reach for this one save.
    // The variable is put back before the checks, since a failed check would leave the slot and
    // spoil later tests.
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

// A stamp can be taken of a missing file, too: it has exists unset. Two stamps of an untouched
// file compare equal.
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
    // The time is moved back by 100 seconds and not left to a second write, which could fall
    // within the same tick of the file system's clock. The size stays 3 bytes, so the time has to
    // tell the stamps apart.
    QVERIFY(
        touched.setFileTime(QDateTime::currentDateTime().addSecs(-100), QFileDevice::FileModificationTime));
    touched.close();
    QVERIFY(!(SafeFile::stamp(file) == first));
}

// Out of memory in the middle of writing the document: the exception goes
// on to the caller, the old file stays and the temporary file goes.
void StorageTest::writerThatThrowsLeavesNoTemporaryFile()
{
    const QString file = path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeAll(file, "old"));
    // The return type is spelled out because the body has no return statement and would otherwise
    // count as void, which does not fit a writer that returns bool. Some bytes go out first so
    // that there is something to clean up.
    auto throwing = [](QIODevice *device, QString *) -> bool {
        device->write(QByteArray(10000, 'n'));
        throw std::bad_alloc();
    };
    QString error;
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, SafeFile::replace(file, throwing, &error));
    QCOMPARE(readAll(file), QByteArray("old"));
    QCOMPARE(entries(), QStringList{QStringLiteral("dopis.rtf")});
}

void StorageTest::killedWriteLeavesNothingAfterTheNextStart_data()
{
    QTest::addColumn<QString>("what");   // "save" of a document or "recovery" copy
    QTest::addColumn<QString>("name");   // the document's name
    QTest::addColumn<QString>("thenDo"); // "save", "open" or "start" (the recovery store's)
    QTest::addRow("killed save, the next save") << "save"
                                                << "dopis.rtf"
                                                << "save";
    QTest::addRow("killed save, the next opening") << "save"
                                                   << "dopis.rtf"
                                                   << "open";
    // The temporary name has to be shortened for such a document, so the cleaning must arrive at
    // the same shortened name to recognise what was left.
    QTest::addRow("killed save of a 255-byte name, the next save")
        << "save" << nameOfBytes(255, true) << "save";
    // The name is empty because a recovery copy is not tied to a document here; the child ignores
    // its path argument for this row.
    QTest::addRow("killed recovery write, the next start") << "recovery"
                                                           << ""
                                                           << "start";
}

// A child process writes a large file and is killed midway (kill -9): its
// temporary file stays behind. The next save or opening of the document,
// or the next start's look at the state folder, removes it, and nothing
// else: not another program's look-alike names, not the temporary file of a
// save that still runs.
void StorageTest::killedWriteLeavesNothingAfterTheNextStart()
{
    QFETCH(QString, what);
    QFETCH(QString, name);
    QFETCH(QString, thenDo);
    // A save leaves its temporary file beside the document, a recovery write in the state folder.
    const QString folder = what == QLatin1String("save") ? m_dir->path() : StateFolder::path();
    QVERIFY(!folder.isEmpty());
    const QString document = QDir(m_dir->path()).filePath(name);
    QString error;
    if (what == QLatin1String("save"))
        QVERIFY2(SafeFile::replace(document, writing("{\\rtf1 old}"), &error), qPrintable(error));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same executable; the three arguments and the program's name make the argc of 4
    // that main() looks for.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--killed-writer"), what, document});
    QVERIFY(child.waitForStarted());
    // The child reports after its first megabyte and then needs at least ten seconds more, so the
    // kill lands in the middle of the write. SIGKILL cannot be caught, so no cleaning code of the
    // child runs.
    QVERIFY2(child.waitForReadyRead(20000), "the child never began to write");
    QCOMPARE(child.readLine().trimmed(), QByteArray("writing"));
    ::kill(pid_t(child.processId()), SIGKILL);
    // Waits until the child is really gone, for its open files and the locks on them last until
    // then.
    QVERIFY(child.waitForFinished(20000));
    const QStringList left = temporaries(QDir(folder).entryList(QDir::Files | QDir::Hidden));
    QCOMPARE(left.size(), 1);
    QVERIFY(QFileInfo(QDir(folder).filePath(left.first())).size() >= 1024 * 1024);

    // Names like the program's own that are not its left files, and a
    // temporary file whose save still runs (its lock held here).
    const QString killed = left.first();
    // ".dopis.rtf.nivra-k3XbQ9" without its last six characters gives ".dopis.rtf.nivra-", the
    // part that the temporary files of one document share.
    const QString stem = killed.chopped(6); // before the random tail
    // Each name breaks one part of the pattern: a tail of five characters, a tail with "!", no
    // leading dot, another program's word.
    QStringList foreign{
        stem + QStringLiteral("ABC12"), killed.chopped(1) + QStringLiteral("!"), killed.mid(1),
        QString(stem).replace(QLatin1String(".nivra-"), QLatin1String(".other-")) + QStringLiteral("ABC123")};
    // The four bytes of ".bak" must still fit into 255; the length is taken in bytes, since
    // letters such as ž take two.
    if (QFile::encodeName(killed).size() + 4 <= 255)
        foreign << killed + QStringLiteral(".bak");
    if (what == QLatin1String("save"))
        foreign << QStringLiteral(".jiny.rtf.nivra-ABC123"); // another document's
    for (const QString &look : std::as_const(foreign))
        QVERIFY(writeAll(QDir(folder).filePath(look), "not ours"));
    // Its name is a perfectly good one with a tail of six, so the lock is the one thing that tells
    // it from a file left by a killed write.
    const QString running = QDir(folder).filePath(stem + QStringLiteral("RUN123"));
    QVERIFY(writeAll(running, "still written"));
    const int runningFd = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(runningFd >= 0);
    // A flock lock belongs to the open file, not to the process, so it also holds off a separate
    // open made by the code under test in this same process. LOCK_NB fails at once instead of
    // waiting.
    QCOMPARE(::flock(runningFd, LOCK_EX | LOCK_NB), 0);

    if (thenDo == QLatin1String("save")) {
        QVERIFY2(SafeFile::replace(document, writing("{\\rtf1 new}"), &error), qPrintable(error));
        QCOMPARE(readAll(document), QByteArray("{\\rtf1 new}"));
    } else if (thenDo == QLatin1String("open")) {
        QTextDocument opened;
        QVERIFY2(RtfFile::load(document, &opened, &error), qPrintable(error));
        QCOMPARE(opened.toPlainText(), QStringLiteral("old"));
    } else {
        RecoveryStore store;
        QVERIFY(store.active());
        // This is the look at the state folder that a start of the program takes; the returned
        // copies do not matter here.
        store.takeLeftCopies();
    }

    QStringList expected = foreign;
    expected << QFileInfo(running).fileName();
    QStringList remaining = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // Takes out the document itself; the empty name of the recovery row matches nothing. Files
    // ending in ".lock" are left out next because they are not temporary files of a write.
    remaining.removeAll(name);
    remaining.erase(std::remove_if(remaining.begin(), remaining.end(),
                                   [](const QString &n) { return n.endsWith(QLatin1String(".lock")); }),
                    remaining.end());
    expected.sort();
    remaining.sort();
    // One comparison covers both directions: the killed write's file is gone, and the look-alikes
    // and the locked file are all still there.
    QCOMPARE(remaining, expected);
    ::close(runningFd);
}

// The disk fills up while the document is written: the reason is the
// system's code in Czech words, the old file stays and no temporary file.
void StorageTest::fullDiskIsReportedWithItsCzechReason()
{
    const QString file = path(QStringLiteral("dopis.rtf"));
    QVERIFY(writeAll(file, "{\\rtf1 old}"));
    QTextDocument document;
    document.setPlainText(QString(20000, u'x'));
    // The document's 20000 characters need more than these 4096 bytes, so the room runs out during
    // the save.
    SafeFile::setRoomForTesting(4096);
    QString error;
    QVERIFY(!RtfFile::save(file, &document, &error));
    QCOMPARE(error, QStringLiteral("Zápis do souboru selhal: Na disku není místo."));
    QCOMPARE(readAll(file), QByteArray("{\\rtf1 old}"));
    QCOMPARE(entries(), QStringList{QStringLiteral("dopis.rtf")});
}

// The same on a real file system that fills up, where this process may mount one.
void StorageTest::fullTmpfsIsReportedWithItsCzechReason()
{
    const QString mountPoint = path(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(mountPoint));
    // Mounting needs a privilege that ordinary users lack, hence the skip. 64k is 65536 bytes,
    // well below the 200000 characters saved later.
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("this process may not mount a file system");
    // Runs on every way out of the slot, a failed check included, so the file system is unmounted
    // before the test folder is deleted.
    auto unmount = qScopeGuard([&] { ::umount(QFile::encodeName(mountPoint).constData()); });
    const QString file = mountPoint + QStringLiteral("/dopis.rtf");
    QVERIFY(writeAll(file, "{\\rtf1 old}"));
    QTextDocument document;
    document.setPlainText(QString(200000, u'x'));
    QString error;
    QVERIFY(!RtfFile::save(file, &document, &error));
    QCOMPARE(error, QStringLiteral("Zápis do souboru selhal: Na disku není místo."));
    QCOMPARE(readAll(file), QByteArray("{\\rtf1 old}"));
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("dopis.rtf")});
}

// The rows reach different errors of the system: a name of 300 bytes is over the usual limit of
// 255, "plain.txt/" uses a file as a folder, and "missing" does not exist.
void StorageTest::systemReasonsAreCzech_data()
{
    QTest::addColumn<QString>("operation"); // "save" or "read"
    QTest::addColumn<QString>("name");      // in the test folder; "plain.txt" is a file
    QTest::addColumn<QString>("reason");
    QTest::addRow("save, a name longer than the folder takes")
        << "save" << nameOfBytes(300, false) << "Jméno souboru je příliš dlouhé.";
    QTest::addRow("save, a file where a folder should be") << "save"
                                                           << "plain.txt/dopis.rtf"
                                                           << "Část cesty není složka.";
    QTest::addRow("save, a missing folder") << "save"
                                            << "missing/dopis.rtf"
                                            << "Soubor nebo složka neexistuje.";
    QTest::addRow("read, a missing file") << "read"
                                          << "missing.rtf"
                                          << "Soubor nebo složka neexistuje.";
    QTest::addRow("read, a name longer than the folder takes")
        << "read" << nameOfBytes(300, true) << "Jméno souboru je příliš dlouhé.";
}

// Reasons the system gives reach the user in Czech, whatever the locale.
void StorageTest::systemReasonsAreCzech()
{
    QFETCH(QString, operation);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(writeAll(path(QStringLiteral("plain.txt")), "words"));
    QString error;
    if (operation == QLatin1String("save")) {
        QVERIFY(!SafeFile::replace(path(name), writing("{\\rtf1 x}"), &error));
    } else {
        QByteArray bytes;
        QVERIFY(!SafeFile::read(path(name), &bytes, &error));
    }
    // SafeFile gives the bare reason; the words about the failed write that the full-disk tests
    // expect in front appear when saving through RtfFile.
    QCOMPARE(error, reason);
}

void StorageTest::longNamesAreStoredWithAShorterTemporaryName_data()
{
    QTest::addColumn<QString>("name");
    // 241 is the longest name that needs no cutting: a dot, 241 bytes, the seven of ".nivra-" and
    // a tail of six make 255. 242 is the first that is one too long, and 255 the longest name the
    // folder takes.
    for (int bytes : {241, 242, 250, 255})
        QTest::addRow("%d bytes", bytes) << nameOfBytes(bytes, false);
    // With 241 bytes of room, 120 letters fill 240 and the next byte would be half a letter, so a
    // cut made by bytes alone would break the name.
    QTest::addRow("255 bytes of two-byte letters") << nameOfBytes(255, true);
    QTest::addRow("254 bytes of two-byte letters") << nameOfBytes(254, true);
}

// A name the folder takes is stored, whatever its length; the temporary file
// beside it is hidden, fits the folder and is cut between letters.
void StorageTest::longNamesAreStoredWithAShorterTemporaryName()
{
    QFETCH(QString, name);
    const QString file = path(name);
    QVERIFY(writeAll(file, "old"));
    QStringList seen;
    // The temporary file exists only while the writer runs, so its name has to be collected from
    // in here.
    auto watching = [&](QIODevice *device, QString *why) {
        seen = temporaries(entries());
        return writing("new")(device, why);
    };
    QString error;
    QVERIFY2(SafeFile::replace(file, watching, &error), qPrintable(error));
    QCOMPARE(readAll(file), QByteArray("new"));
    QCOMPARE(entries(), QStringList{name});
    QCOMPARE(seen.size(), 1);
    const QByteArray temporary = QFile::encodeName(seen.first());
    QVERIFY(temporary.size() <= 255);
    // Half a letter does not survive decoding to text and back, and it shows up as the replacement
    // character, which the next check looks for.
    QCOMPARE(QString::fromUtf8(temporary).toUtf8(), temporary);
    QVERIFY(!QString::fromUtf8(temporary).contains(QChar::ReplacementCharacter));
}

void StorageTest::hugeOrForeignFileIsRefusedAfterItsFirstBytes_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qint64>("size");    // the rest is a hole that costs no disk
    QTest::addColumn<QString>("reason"); // empty: may be opened
    // 64 bits wide because 3 * gb is 3221225472, more than an int holds.
    const qint64 gb = qint64(1) << 30;
    QTest::addRow("RTF of 3 GB") << QByteArray("{\\rtf1\\ansi ") << 3 * gb
                                 << "Soubor je větší než 2 GB; tak velký dokument Nivra neotevře.";
    // One byte over the limit; the last row, of exactly 2 GB, must still be accepted. The two rows
    // pin the border from both sides.
    QTest::addRow("RTF of just over 2 GB") << QByteArray("{\\rtf1 ") << 2 * gb + 1
                                           << "Soubor je větší než 2 GB; tak velký dokument Nivra neotevře.";
    // Well under the size limit, so the first bytes alone must lead to the refusal.
    QTest::addRow("a zip archive of 1 GB") << QByteArray("PK\x03\x04") << gb << "Soubor není dokument RTF.";
    QTest::addRow("small text, not RTF")
        << QByteArray("just words") << qint64(10) << "Soubor není dokument RTF.";
    QTest::addRow("empty file") << QByteArray() << qint64(0) << "Soubor není dokument RTF.";
    // A space, a line end and a tab before the opening brace do not make the file foreign.
    QTest::addRow("blanks, then RTF") << QByteArray(" \r\n\t{\\rtf1 a}") << qint64(14) << "";
    QTest::addRow("RTF of 2 GB exactly") << QByteArray("{\\rtf1 ") << 2 * gb << "";
}

// A file too large for a document, or one whose first bytes are no RTF, is
// refused after those bytes: the system's count of bytes read hardly grows.
void StorageTest::hugeOrForeignFileIsRefusedAfterItsFirstBytes()
{
    QFETCH(QByteArray, start);
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    const QString file = path(QStringLiteral("dokument.rtf"));
    QVERIFY(writeAll(file, start));
    // Growing the file past its written bytes leaves a hole that reads as zeros, so even 3 GB need
    // hardly any disk.
    QVERIFY(QFile::resize(file, size));
    // Taken after the file is prepared, so that the difference covers the probe and little else.
    const qint64 before = bytesRead();
    QString error;
    QCOMPARE(DocumentProbe::mayOpen(file, &error), reason.isEmpty());
    QCOMPARE(error, reason);
    // Without the system's counter this check is passed over. The allowance of one megabyte covers
    // the reading of the counter itself and is still tiny beside files of 1 GB and more.
    if (before >= 0)
        QVERIFY2(bytesRead() - before < 1024 * 1024, qPrintable(QString::number(bytesRead() - before)));
}

namespace {

// The child of killedWriteLeavesNothingAfterTheNextStart: writes a large
// file, a chunk of a megabyte at a time, says so after the first and goes on
// slowly until it is killed.
int killedWriter(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // main() has made sure that argc is 4, so both arguments exist.
    const QString what = QString::fromLocal8Bit(argv[2]);
    const QString document = QString::fromLocal8Bit(argv[3]);
    auto slowly = [](QIODevice *device, QString *) {
        const QByteArray chunk(1024 * 1024, 'x');
        // 200 rounds with a pause of 50 ms last at least ten seconds, which leaves time for the
        // kill, yet the child ends by itself if the test that started it is gone.
        for (int i = 0; i < 200; ++i) {
            if (device->write(chunk) != chunk.size())
                return false;
            if (i == 0) {
                std::printf("writing\n");
                // Output to a pipe is held back in a buffer; without the flush the parent would
                // not see the line and would give up waiting.
                std::fflush(stdout);
            }
            QThread::msleep(50);
        }
        return true;
    };
    QString error;
    if (what == QLatin1String("save"))
        SafeFile::replace(document, slowly, &error);
    else
        RecoveryStore().write(slowly, {}, &error);
    return 3; // not killed
}

} // namespace

int main(int argc, char *argv[])
{
    // Decided before Qt Test reads the arguments, as it would refuse an option it does not know.
    // The count is tested first, so argv[1] is there to compare.
    if (argc == 4 && qstrcmp(argv[1], "--killed-writer") == 0)
        return killedWriter(argc, argv);
    QCoreApplication app(argc, argv);
    StorageTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_storage.moc"

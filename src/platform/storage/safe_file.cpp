#include "platform/storage/safe_file.h"

#include "platform/storage/state_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

bool g_inPlaceForTesting = false;

const QString kNotRegular = QStringLiteral("Není to obyčejný soubor.");
const QString kReadOnly = QStringLiteral("soubor je jen pro čtení");

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a path names after following every symbolic link, also one whose
// target does not exist yet.
QString finalTarget(const QString &path)
{
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40 && info.isSymLink(); ++hops)
        info = QFileInfo(info.symLinkTarget());
    return info.absoluteFilePath();
}

// Closes a descriptor once.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor() { close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool close()
    {
        if (m_fd < 0)
            return true;
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        return ok;
    }

private:
    int m_fd;
};

// Runs writeContent on the open descriptor and flushes what it wrote to disk.
bool fill(int fd, const ContentWriter &writeContent, QString *error)
{
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    QString why;
    if (!writeContent(&file, &why)) {
        *error = why.isEmpty() ? file.errorString() : why;
        return false;
    }
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    if (::fsync(fd) != 0) {
        *error = systemReason(errno);
        return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fsync(fd) == 0;
}

void syncFolder(const QByteArray &folder)
{
    const Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
}

// A copy of bytes in the state folder under a name of its own; empty when
// the state folder cannot take it.
QString keepBackup(const QString &target, const QByteArray &bytes)
{
    const QString folder = StateFolder::path();
    if (folder.isEmpty())
        return QString();
    const QByteArray pattern = QFile::encodeName(
        QDir(folder).filePath(QStringLiteral("backup-%1-XXXXXX").arg(QFileInfo(target).fileName())));
    QByteArray name = pattern;
    const Descriptor fd(::mkstemp(name.data()));
    if (fd.get() < 0)
        return QString();
    if (!writeAll(fd.get(), bytes)) {
        ::unlink(name.constData());
        return QString();
    }
    syncFolder(QFile::encodeName(folder));
    return QFile::decodeName(name);
}

// The file is written where it is, for a folder that takes no temporary file.
bool writeInPlace(const QByteArray &target, const ContentWriter &writeContent, QString *error)
{
    QByteArray old;
    if (!read(QFile::decodeName(target), &old, error))
        return false;
    const QString backup = keepBackup(QFile::decodeName(target), old);
    if (backup.isEmpty()) {
        *error = QStringLiteral("Složka nepřijme dočasný soubor a původní obsah nelze zazálohovat, "
                                "proto soubor zůstal beze změny.");
        return false;
    }
    Descriptor fd(::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        *error = systemReason(errno);
        QFile::remove(backup);
        return false;
    }
    QString why;
    if (::ftruncate(fd.get(), 0) == 0 && fill(fd.get(), writeContent, &why) && fd.close()) {
        QFile::remove(backup);
        return true;
    }
    if (why.isEmpty())
        why = systemReason(errno);
    // The old bytes go back.
    const bool restored = fd.get() >= 0 && ::ftruncate(fd.get(), 0) == 0
                          && ::lseek(fd.get(), 0, SEEK_SET) == 0 && writeAll(fd.get(), old);
    if (restored) {
        QFile::remove(backup);
        *error = why + QStringLiteral(" Původní obsah souboru byl obnoven.");
    } else {
        *error = why
                 + QStringLiteral(" Původní obsah souboru se nepodařilo vrátit; jeho kopie je v „%1“.")
                       .arg(QDir::toNativeSeparators(backup));
    }
    return false;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool replace(const QString &path, const ContentWriter &writeContent, QString *error)
{
    const QString targetPath = finalTarget(path);
    const QByteArray target = QFile::encodeName(targetPath);
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists) {
        if (S_ISDIR(old.st_mode)) {
            *error = QStringLiteral("Pod tímto jménem už je složka.");
            return false;
        }
        if (!S_ISREG(old.st_mode)) {
            *error = kNotRegular;
            return false;
        }
        if (!(old.st_mode & S_IWUSR)) {
            *error = kReadOnly;
            return false;
        }
    } else if (errno != ENOENT) {
        *error = systemReason(errno);
        return false;
    }

    const QFileInfo targetInfo(targetPath);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    QByteArray temporary = QFile::encodeName(
        targetInfo.absoluteDir().filePath(QStringLiteral(".%1.nivra-XXXXXX").arg(targetInfo.fileName())));
    Descriptor fd(g_inPlaceForTesting ? -1 : ::mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0) {
        const int why = g_inPlaceForTesting ? EACCES : errno;
        // A folder that takes no new file, holding a file that may be written.
        if (exists && (why == EACCES || why == EPERM) && ::access(target.constData(), W_OK) == 0)
            return writeInPlace(target, writeContent, error);
        *error = systemReason(why);
        return false;
    }

    auto abandon = [&](const QString &why) {
        fd.close();
        ::unlink(temporary.constData());
        *error = why;
        return false;
    };
    // Owner first: changing it may clear the set-id bits, which the mode then restores.
    if (exists && ::fchown(fd.get(), old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd.get(), uid_t(-1), old.st_gid);
    const mode_t mode = exists ? (old.st_mode & 07777) : newFileMode();
    if (::fchmod(fd.get(), mode) != 0)
        return abandon(systemReason(errno));
    QString why;
    if (!fill(fd.get(), writeContent, &why))
        return abandon(why);
    if (!fd.close())
        return abandon(systemReason(errno));
    if (::rename(temporary.constData(), target.constData()) != 0)
        return abandon(systemReason(errno));
    syncFolder(folder);
    return true;
}

bool read(const QString &path, QByteArray *bytes, QString *error)
{
    // Looked at before it is opened (a socket cannot be), then opened without
    // waiting, so that a FIFO without a writer cannot hold the program, and
    // looked at again: only a regular file is read.
    auto refused = [error](const struct stat &info) {
        if (S_ISDIR(info.st_mode))
            *error = QStringLiteral("Je to složka, ne soubor.");
        else if (!S_ISREG(info.st_mode))
            *error = kNotRegular;
        else
            return false;
        return true;
    };
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && refused(info))
        return false;
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        *error = systemReason(errno);
        return false;
    }
    if (::fstat(fd.get(), &info) != 0) {
        *error = systemReason(errno);
        return false;
    }
    if (refused(info))
        return false;
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

Stamp stamp(const QString &path)
{
    Stamp result;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return result;
    result.exists = true;
    result.size = info.st_size;
    result.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return result;
}

void setWriteInPlaceForTesting(bool inPlace)
{
    g_inPlaceForTesting = inPlace;
}

} // namespace SafeFile

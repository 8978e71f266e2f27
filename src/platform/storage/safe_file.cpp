#include "platform/storage/safe_file.h"

#include "platform/storage/error_reason.h"
#include "platform/storage/state_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

bool g_inPlaceForTesting = false;
qint64 g_roomForTesting = -1;

const QString kNotRegular = QStringLiteral("Není to obyčejný soubor.");
const QString kReadOnly = QStringLiteral("soubor je jen pro čtení");

QString systemReason(int error)
{
    return ErrorReason::ofErrno(error);
}

QString writeFailed(int error)
{
    return QStringLiteral("Zápis do souboru selhal: %1").arg(ErrorReason::ofErrno(error));
}

// The temporary file of a replacement is the hidden ".NAME.nivra-" followed
// by six random letters and digits; the random tail is mkstemp's.
const QByteArray kTemporaryMark = QByteArrayLiteral(".nivra-");
constexpr qsizetype kRandomTail = 6;

// The longest file name the folder takes, 255 bytes where it does not say.
qsizetype nameMax(const QByteArray &folder)
{
    const long max = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return max > 0 ? qsizetype(max) : 255;
}

// prefix + name + suffix, with the name cut at the start of a character where
// the whole would be longer than the folder takes.
QByteArray fittingName(const QByteArray &prefix, const QByteArray &name, const QByteArray &suffix,
                       qsizetype max)
{
    qsizetype room = max - prefix.size() - suffix.size();
    if (name.size() <= room)
        return prefix + name + suffix;
    room = std::max<qsizetype>(room, 1);
    while (room > 1 && (static_cast<unsigned char>(name.at(room)) & 0xC0) == 0x80)
        --room;
    return prefix + name.left(room) + suffix;
}

// What every temporary file of the file named name in folder begins with.
QByteArray temporaryStem(const QByteArray &folder, const QByteArray &name)
{
    return fittingName(QByteArrayLiteral("."), name, kTemporaryMark + QByteArray(kRandomTail, 'X'),
                       nameMax(folder))
        .chopped(kRandomTail);
}

bool isRandomTail(QByteArrayView tail)
{
    if (tail.size() != kRandomTail)
        return false;
    return std::all_of(tail.begin(), tail.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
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
    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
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

// Writes straight into a descriptor and keeps the errno of a failed write,
// so that the reason the user reads comes from the system's code.
class DescriptorDevice : public QIODevice {
public:
    explicit DescriptorDevice(int fd)
        : m_fd(fd)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    int systemError() const { return m_errno; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        qint64 done = 0;
        while (done < length) {
            qint64 chunk = length - done;
            if (g_roomForTesting >= 0) {
                chunk = std::min(chunk, g_roomForTesting - m_written);
                if (chunk <= 0)
                    return fail(ENOSPC);
            }
            const ssize_t n = ::write(m_fd, data + done, size_t(chunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return fail(n < 0 ? errno : EIO);
            done += n;
            m_written += n;
        }
        return done;
    }

private:
    qint64 fail(int error)
    {
        m_errno = error;
        setErrorString(ErrorReason::ofErrno(error));
        return -1;
    }

    int m_fd;
    int m_errno = 0;
    qint64 m_written = 0;
};

// Runs writeContent on the open descriptor and flushes what it wrote to disk.
bool fill(int fd, const ContentWriter &writeContent, QString *error)
{
    DescriptorDevice device(fd);
    QString why;
    const bool written = writeContent(&device, &why);
    if (device.systemError() != 0) {
        *error = writeFailed(device.systemError());
        return false;
    }
    if (!written) {
        *error = why.isEmpty() ? QStringLiteral("Zápis do souboru se nezdařil.") : why;
        return false;
    }
    if (::fsync(fd) != 0) {
        *error = writeFailed(errno);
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
    const QByteArray folderName = QFile::encodeName(folder);
    QByteArray name =
        folderName + '/'
        + fittingName(QByteArrayLiteral("backup-"), QFile::encodeName(QFileInfo(target).fileName()),
                      QByteArrayLiteral("-XXXXXX"), nameMax(folderName));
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

// Removes one temporary file that no running Nivra writes any more: its writer
// holds a lock on it for as long as it lives, so only one killed midway
// leaves it free.
void removeIfLeft(const QByteArray &path)
{
    // Only a regular file is opened at all: opening a device may act on it.
    struct stat seen {};
    if (::lstat(path.constData(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return;
    int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        fd = ::open(path.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const Descriptor file(fd);
    struct stat opened {};
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    // Still the same file under that name.
    struct stat named {};
    if (::lstat(path.constData(), &named) != 0 || named.st_ino != opened.st_ino
        || named.st_dev != opened.st_dev)
        return;
    ::unlink(path.constData());
}

// Removes the left temporary files in folder whose names the test accepts.
template <typename Test> void removeLeftIn(const QByteArray &folder, const Test &isTemporary)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    QList<QByteArray> left;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        if (isTemporary(name))
            left.append(folder + '/' + name.toByteArray());
    }
    ::closedir(dir);
    for (const QByteArray &path : std::as_const(left))
        removeIfLeft(path);
}

// Removes the file unless kept, so that no failure, exception included,
// leaves a temporary file behind.
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile()
    {
        fd.close();
        if (!name.isEmpty())
            ::unlink(name.constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // Makes a new file from the pattern and locks it against removal as a
    // left one; false, with errno, when the folder takes none.
    bool create(const QByteArray &pattern)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QByteArray made = pattern;
            const int newFd = ::mkostemp(made.data(), O_CLOEXEC);
            if (newFd < 0)
                return false;
            // Taken as a left one between its making and its lock: another.
            // A file system without such locks (ENOLCK and the like) gets
            // its file unlocked; its left ones are then never removed.
            const bool taken = ::flock(newFd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            struct stat info {};
            if (!taken && ::fstat(newFd, &info) == 0 && info.st_nlink > 0) {
                fd.reset(newFd);
                name = made;
                return true;
            }
            ::close(newFd);
            // One being taken goes with the one who takes it.
            if (!taken)
                ::unlink(made.constData());
        }
        errno = EAGAIN;
        return false;
    }
    void keep() { name.clear(); }

    Descriptor fd;
    QByteArray name;
};

} // namespace

void removeLeftTemporaries(const QString &path)
{
    const QFileInfo target(finalTarget(path));
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray stem = temporaryStem(folder, QFile::encodeName(target.fileName()));
    removeLeftIn(folder, [&stem](QByteArrayView name) {
        return name.size() == stem.size() + kRandomTail && name.startsWith(stem)
               && isRandomTail(name.sliced(stem.size()));
    });
}

void removeLeftTemporariesIn(const QString &folder)
{
    removeLeftIn(QFile::encodeName(QFileInfo(folder).absoluteFilePath()), [](QByteArrayView name) {
        const qsizetype mark = name.size() - kRandomTail - kTemporaryMark.size();
        return mark > 1 && name.front() == '.' && name.sliced(mark).startsWith(kTemporaryMark)
               && isRandomTail(name.sliced(mark + kTemporaryMark.size()));
    });
}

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

    // What an earlier save killed midway left goes first.
    removeLeftTemporaries(targetPath);
    const QFileInfo targetInfo(targetPath);
    const QByteArray folder = QFile::encodeName(targetInfo.absolutePath());
    TemporaryFile temporary;
    const bool created =
        !g_inPlaceForTesting
        && temporary.create(folder + '/' + temporaryStem(folder, QFile::encodeName(targetInfo.fileName()))
                            + QByteArray(kRandomTail, 'X'));
    if (!created) {
        const int why = g_inPlaceForTesting ? EACCES : errno;
        // A folder that takes no new file, holding a file that may be written.
        if (exists && (why == EACCES || why == EPERM) && ::access(target.constData(), W_OK) == 0)
            return writeInPlace(target, writeContent, error);
        *error = systemReason(why);
        return false;
    }

    const int fd = temporary.fd.get();
    // Owner first: changing it may clear the set-id bits, which the mode then restores.
    if (exists && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, uid_t(-1), old.st_gid);
    const mode_t mode = exists ? (old.st_mode & 07777) : newFileMode();
    if (::fchmod(fd, mode) != 0) {
        *error = systemReason(errno);
        return false;
    }
    if (!fill(fd, writeContent, error))
        return false;
    if (!temporary.fd.close()) {
        *error = writeFailed(errno);
        return false;
    }
    if (::rename(temporary.name.constData(), target.constData()) != 0) {
        *error = systemReason(errno);
        return false;
    }
    temporary.keep();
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
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
        *error = systemReason(errno);
        return false;
    }
    if (refused(info))
        return false;
    QByteArray content;
    // The size only as a hint: a sparse file may claim far more than it holds.
    content.reserve(qsizetype(std::min<off_t>(info.st_size, off_t(1) << 28)));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = systemReason(errno);
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, n);
    }
    *bytes = std::move(content);
    // A document that is opened loses what a killed save of it left.
    removeLeftTemporaries(path);
    return true;
}

QByteArray readOwnFile(const QString &path)
{
    QByteArray bytes;
    QString error;
    if (path.isEmpty() || !QFileInfo::exists(path) || !read(path, &bytes, &error))
        return {};
    return bytes;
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

void setRoomForTesting(qint64 bytes)
{
    g_roomForTesting = bytes;
}

} // namespace SafeFile

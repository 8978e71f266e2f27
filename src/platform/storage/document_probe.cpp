#include "platform/storage/document_probe.h"

#include <QByteArray>
#include <QFile>

#include <cctype>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DocumentProbe {

namespace {

const QByteArray kStart = QByteArrayLiteral("{\\rtf");

// The first bytes of the file after leading blanks, at most kStart's length;
// read in small pieces, so that a file of blanks is never held whole. None
// when the reading fails; the reading of the whole file then says why.
std::optional<QByteArray> startAfterBlanks(int fd)
{
    QByteArray start;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return start;
        for (ssize_t i = 0; i < n; ++i) {
            if (start.isEmpty() && std::isspace(static_cast<unsigned char>(buffer[i])))
                continue;
            start.append(buffer[i]);
            if (start.size() == kStart.size())
                return start;
        }
    }
}

} // namespace

bool mayOpen(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return true;
    if (info.st_size > kLargestFile) {
        *error = QStringLiteral("Soubor je větší než 2 GB; tak velký dokument Nivra neotevře.");
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return true;
    const std::optional<QByteArray> start = startAfterBlanks(fd);
    ::close(fd);
    if (start && *start != kStart) {
        *error = QStringLiteral("Soubor není dokument RTF.");
        return false;
    }
    return true;
}

} // namespace DocumentProbe

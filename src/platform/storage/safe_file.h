#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Reading and replacing the user's files so that nothing already on disk is
// harmed. Only regular files are read or replaced: a device, a FIFO or a
// socket, directly or behind a symbolic link, is refused and left untouched.
// A file is replaced by writing a temporary file beside it, flushing it to
// disk, giving it the old file's exact mode (and owner and group where the
// process may set them) and renaming it over the old one; the folder is then
// flushed too, so that a power cut cannot bring back the old file or an empty
// one. A symbolic link is followed to the file it points at. A file whose
// owner has no write permission is refused, for root as well.
//
// Where the folder takes no temporary file but the file itself may be
// written, it is written in place; its old bytes are first copied into the
// state folder and put back when the write fails. Renaming makes a new file,
// so another hard link to the old file keeps the old content.
//
// The temporary file is ".NAME.nivra-" and six random letters and digits,
// with NAME cut short where the whole would be too long for the folder. Its
// writer holds a lock on it; one that a killed save left (no lock) is removed
// at the next save or reading of that file.
//
// Errors are short Czech reasons for the user, without the file's name,
// decided from the system's error codes.
// Used by RtfFile and by the initialization-file code.
namespace SafeFile {

// Fills the device it is given; reports failure with false and a reason.
using ContentWriter = std::function<bool(QIODevice *device, QString *error)>;

// Replaces (or creates) the file at path with what writeContent writes.
bool replace(const QString &path, const ContentWriter &writeContent, QString *error);

// Reads the whole regular file at path into bytes.
bool read(const QString &path, QByteArray *bytes, QString *error);

// The bytes of one of the program's own small files (a word list, a list of
// places): nothing when there is no path, no file or it cannot be read.
QByteArray readOwnFile(const QString &path);

// What a file looked like: its size and modification time. Two stamps differ
// when another program changed the file in between.
struct Stamp {
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    friend bool operator==(const Stamp &, const Stamp &) = default;
};
// The stamp of the file at path (following symbolic links).
Stamp stamp(const QString &path);

// Removes the temporary files that saves of the file at path, killed
// midway, left beside it; never one that a running save still writes.
void removeLeftTemporaries(const QString &path);
// The same for every file in a folder of the program's own (the state folder).
void removeLeftTemporariesIn(const QString &folder);

// Tests: takes the in-place write as if the folder took no temporary file.
void setWriteInPlaceForTesting(bool inPlace);
// Tests: every write takes only this many bytes, then fails as a full disk
// does (ENOSPC); -1 for no limit.
void setRoomForTesting(qint64 bytes);

} // namespace SafeFile

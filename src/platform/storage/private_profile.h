#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

// Reading and storing keys of an initialization file (section lines in square
// brackets, key=value lines under them), the layout of set.ini. Section and key
// names match without regard to case; every line the call does not change stays
// as it was, byte for byte. Used by the settings routines of Module1.
namespace PrivateProfile {

class ProfileFile;

// A file read and split into its lines once, for reading several keys.
class Profile {
public:
    // A missing file, or one that cannot be read, gives an empty profile.
    explicit Profile(const QString &file);
    ~Profile();
    // As getString below, from the lines read.
    QString getString(const QString &section, const QString &key, const QString &defaultValue,
                      int bufferSize) const;

private:
    std::shared_ptr<const ProfileFile> m_file;
};

// The value of key in section of file, or defaultValue where the file, the
// section or the key is missing. Blanks around the value are dropped and one
// pair of enclosing quotation marks removed; at most bufferSize - 1 characters
// are returned, cut at the first NUL.
QString getString(const QString &section, const QString &key, const QString &defaultValue, int bufferSize,
                  const QString &file);

// Stores key=value in section of file: replaces the key's line in place, or
// adds it at the end of the section; creates a missing file or section. The
// file is replaced atomically. Returns false when it cannot be stored, and
// for names or a value that would break the line layout (line breaks, NUL).
bool writeString(const QString &section, const QString &key, const QString &value, const QString &file);

// Stores several key=value pairs in section of file in one replacement of the
// file, as the same writeString calls one after another would leave it. A
// second program storing into the same file at the same time waits for this
// one (a lock file beside it), so that neither loses the other's lines.
// Refuses all of them when one would break the line layout.
using Entries = QList<std::pair<QString, QString>>;
bool writeStrings(const QString &section, const Entries &entries, const QString &file);

} // namespace PrivateProfile

#pragma once

#include <QString>

// Reading and storing keys of an initialization file (section lines in square
// brackets, key=value lines under them), the layout of set.ini. Section and key
// names match without regard to case; every line the call does not change stays
// as it was, byte for byte. Used by the settings routines of Module1.
namespace PrivateProfile {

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

} // namespace PrivateProfile

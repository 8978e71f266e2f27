#pragma once

#include "platform/storage/safe_file.h"

#include <QString>

class QIODevice;
class QTextDocument;

// Opens and stores RTF files for the text area. Both go through SafeFile, so
// that only regular files are read or replaced and storing never harms the
// file already there: the document goes into a temporary file in the same
// folder, flushed to disk and renamed over the old one with its exact mode,
// following a symbolic link to its target. Where the folder takes no
// temporary file (some network shares) the file is written in place, with its
// old bytes kept in the state folder and put back when the write fails. A failure
// gives the bare reason ("Soubor neexistuje.", the system's or the reader's
// text), without the path: the caller names the file once in its own message.
class RtfFile {
public:
    // Reads the file into document (which should be empty).
    static bool load(const QString &path, QTextDocument *document, QString *error);
    // Stores document as RTF under path.
    static bool save(const QString &path, const QTextDocument *document, QString *error);

    // Writes through writeContent, which fills the device it is given and
    // reports failure with false and a reason; the safe replacement as above.
    using ContentWriter = SafeFile::ContentWriter;
    static bool saveWith(const QString &path, const ContentWriter &writeContent, QString *error);
};

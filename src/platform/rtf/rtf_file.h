#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QTextDocument;

// Opens and stores RTF files for the text area. Storing does not destroy the
// file already there: the document goes into a temporary file in the same
// folder, which is flushed to disk and then renamed over the old one, keeping
// its permissions and following a symbolic link to its target. Only where the
// folder takes no temporary file (some network shares) is the file written
// directly, and a failure part-way can then leave it incomplete. A failure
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
    using ContentWriter = std::function<bool(QIODevice *device, QString *error)>;
    static bool saveWith(const QString &path, const ContentWriter &writeContent, QString *error);
};

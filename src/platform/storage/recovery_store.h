#pragma once

#include "platform/storage/safe_file.h"

#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// The recovery copies in the state folder. Every running Nivra owns one copy,
// copy-<id>.rtf with its companion copy-<id>.json (the document's DocPath and
// DocTitle, UTF-8, and the size and time its file had when it was last opened
// or saved), and holds copy-<id>.lock for as long as it runs, so that
// no other Nivra takes its copy. A copy whose lock no running Nivra holds was
// left by one that did not end properly; the one copy last turned down is
// kept aside as discarded.rtf and discarded.json. Used by Recovery.
class RecoveryStore {
public:
    // A copy left by an earlier Nivra, locked by this one while it decides.
    struct LeftCopy {
        QString id;
        QString rtfPath;
        QString docPath;
        QString docTitle;
        qint64 fileSize = -1; // the document's file when last opened or saved; -1 unknown
        qint64 fileModifiedNs = 0;
        std::shared_ptr<QLockFile> lock;
    };

    // Opens the state folder and takes this Nivra's lock; without a usable
    // folder the store stays inactive and every call does nothing.
    RecoveryStore();
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    bool active() const { return !m_folder.isEmpty(); }
    QString folder() const { return m_folder; }
    // This Nivra's copy, whether or not it exists now.
    QString copyPath() const;

    // What the companion file holds.
    struct Companion {
        QString docPath;
        QString docTitle;
        qint64 fileSize = -1;
        qint64 fileModifiedNs = 0;
    };
    // Replaces this Nivra's copy (atomically) with what writeContent writes,
    // and its companion file.
    bool write(const SafeFile::ContentWriter &writeContent, const Companion &companion, QString *error);
    // Deletes this Nivra's copy.
    void remove();

    // The copies whose owner no longer runs, oldest first, each now locked by
    // this Nivra so that no other one offers it too.
    QList<LeftCopy> takeLeftCopies();
    // Moves a left copy aside as the discarded one, replacing an older one.
    void discard(LeftCopy &copy);
    // Where the discarded copy is kept.
    QString discardedPath() const;
    // Deletes a left copy whose text is safe elsewhere.
    void forget(LeftCopy &copy);

private:
    QString filePath(const QString &id, const QString &suffix) const;

    QString m_folder;
    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
};

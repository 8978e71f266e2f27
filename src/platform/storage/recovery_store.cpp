/*
 * Keeps one recovery copy per process in the state folder and collects those that ended processes
 * left there. The constructor takes a lock file, and only then is the folder recorded, which is
 * what makes the store active. Writing and removing touch the process's own files. Left copies are
 * handed out with their locks held, and discarding or forgetting one releases its lock after its
 * files are dealt with.
 */
#include "platform/storage/recovery_store.h"

#include "platform/storage/state_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

#include <algorithm>
#include <cstdio>

namespace {

// Both the file names and the search for left copies use this prefix. The discarded name must not
// begin with it, or a copy turned down would be offered again.
const QString kPrefix = QStringLiteral("copy-");
const QString kDiscarded = QStringLiteral("discarded");

// A lock that only the end of its owner's process makes stale, never its age:
// a Nivra may run for days.
std::unique_ptr<QLockFile> makeLock(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

} // namespace

RecoveryStore::RecoveryStore()
{
    const QString folder = StateFolder::path();
    if (folder.isEmpty())
        return;
    // Process 4711 starting at millisecond 1700000000000 gets "4711-1700000000000"; the time keeps
    // a reused process number from meeting older files.
    m_id = QStringLiteral("%1-%2")
               .arg(QCoreApplication::applicationPid())
               .arg(QDateTime::currentMSecsSinceEpoch());
    m_lock = makeLock(QDir(folder).filePath(kPrefix + m_id + QStringLiteral(".lock")));
    if (!m_lock->tryLock(0)) {
        m_lock.reset();
        return;
    }
    // Set last, because active() tests this field: a failed lock leaves it empty.
    m_folder = folder;
}

// Defined here, where QLockFile is complete. Destroying the lock releases it but deletes no copy,
// so one not removed beforehand counts as left.
RecoveryStore::~RecoveryStore() = default;

QString RecoveryStore::filePath(const QString &id, const QString &suffix) const
{
    return QDir(m_folder).filePath(id + suffix);
}

QString RecoveryStore::copyPath() const
{
    return active() ? filePath(kPrefix + m_id, QStringLiteral(".rtf")) : QString();
}

bool RecoveryStore::write(const SafeFile::ContentWriter &writeContent, const Companion &values,
                          QString *error)
{
    if (!active())
        return false;
    // The text goes first: if the companion then fails, the result is false although the new copy
    // is already in place.
    if (!SafeFile::replace(copyPath(), writeContent, error))
        return false;
    QJsonObject companion;
    companion.insert(QStringLiteral("DocPath"), values.docPath);
    companion.insert(QStringLiteral("DocTitle"), values.docTitle);
    // A negative size means unknown; without the keys, reading back keeps the default of -1.
    if (values.fileSize >= 0) {
        // As text: a JSON number would not keep nanoseconds exactly.
        companion.insert(QStringLiteral("FileSize"), QString::number(values.fileSize));
        companion.insert(QStringLiteral("FileModifiedNs"), QString::number(values.fileModifiedNs));
    }
    const QByteArray bytes = QJsonDocument(companion).toJson();
    return SafeFile::replace(
        filePath(kPrefix + m_id, QStringLiteral(".json")),
        [&bytes](QIODevice *device, QString *) { return device->write(bytes) == bytes.size(); }, error);
}

void RecoveryStore::remove()
{
    if (!active())
        return;
    QFile::remove(copyPath());
    QFile::remove(filePath(kPrefix + m_id, QStringLiteral(".json")));
}

QList<RecoveryStore::LeftCopy> RecoveryStore::takeLeftCopies()
{
    QList<LeftCopy> copies;
    if (!active())
        return copies;
    // Temporary files of copies whose writing was killed midway.
    SafeFile::removeLeftTemporariesIn(m_folder);
    const QDir dir(m_folder);
    // Sorting by time puts the newest first, so the reversal gives oldest first.
    const QFileInfoList files =
        dir.entryInfoList({kPrefix + QStringLiteral("*.rtf"), kPrefix + QStringLiteral("*.lock")},
                          QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        // Only the last suffix goes: "copy-12-345.rtf" gives "copy-12-345". This id therefore
        // includes the prefix, unlike m_id.
        const QString id = file.completeBaseName();
        if (id == kPrefix + m_id)
            continue;
        const bool isCopy = file.suffix() == QLatin1String("rtf");
        const bool hasCopy = QFileInfo::exists(filePath(id, QStringLiteral(".rtf")));
        if (!isCopy && hasCopy)
            continue; // seen with its copy
        std::shared_ptr<QLockFile> lock = makeLock(filePath(id, QStringLiteral(".lock")));
        if (!lock->tryLock(0))
            continue; // its Nivra still runs
        // Taking the lock replaced the stale file with our own, so unlocking also deletes it.
        if (!isCopy) {
            // A lock left by a Nivra that ended with nothing to recover.
            lock->unlock();
            continue;
        }
        LeftCopy copy;
        copy.id = id;
        copy.rtfPath = file.filePath();
        copy.lock = std::move(lock);
        QFile companion(filePath(id, QStringLiteral(".json")));
        // A missing or malformed companion still leaves the copy on offer, with empty document
        // fields.
        if (companion.open(QIODevice::ReadOnly)) {
            const QJsonObject values = QJsonDocument::fromJson(companion.readAll()).object();
            copy.docPath = values.value(QStringLiteral("DocPath")).toString();
            copy.docTitle = values.value(QStringLiteral("DocTitle")).toString();
            bool sized = false;
            const qint64 size = values.value(QStringLiteral("FileSize")).toString().toLongLong(&sized);
            if (sized) {
                copy.fileSize = size;
                copy.fileModifiedNs = values.value(QStringLiteral("FileModifiedNs")).toString().toLongLong();
            }
        }
        copies.append(copy);
    }
    return copies;
}

QString RecoveryStore::discardedPath() const
{
    return filePath(kDiscarded, QStringLiteral(".rtf"));
}

void RecoveryStore::discard(LeftCopy &copy)
{
    const QString rtf = discardedPath();
    const QString json = filePath(kDiscarded, QStringLiteral(".json"));
    // Removed first, so that a copy without a companion is not paired with the previous one's.
    QFile::remove(json);
    ::rename(QFile::encodeName(copy.rtfPath).constData(), QFile::encodeName(rtf).constData());
    const QString companion = filePath(copy.id, QStringLiteral(".json"));
    if (QFileInfo::exists(companion))
        ::rename(QFile::encodeName(companion).constData(), QFile::encodeName(json).constData());
    // Unlocked explicitly, since other copies of the struct may share the lock, and only after the
    // files have moved.
    if (copy.lock)
        copy.lock->unlock();
    copy.lock.reset();
}

void RecoveryStore::forget(LeftCopy &copy)
{
    QFile::remove(copy.rtfPath);
    QFile::remove(filePath(copy.id, QStringLiteral(".json")));
    if (copy.lock)
        copy.lock->unlock();
    copy.lock.reset();
}

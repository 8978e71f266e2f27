/*
 * Keeps the last view position of each document in a JSON array, oldest entry first. Both find and
 * remember read the file anew and name the document through key, so different routes to one file
 * meet in one entry. remember puts its document at the end of the array and cuts from the front,
 * so the order of the array is the only record of age.
 */
#include "platform/storage/document_places.h"

#include "platform/storage/safe_file.h"
#include "platform/storage/state_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kPath = QStringLiteral("path");
const QString kCursor = QStringLiteral("cursor");
const QString kTop = QStringLiteral("top");
const QString kShift = QStringLiteral("shift");

// One name for a document however it was reached.
QString key(const QString &documentPath)
{
    const QFileInfo info(documentPath);
    const QString canonical = info.canonicalFilePath();
    // A file that does not exist has no canonical path; its cleaned absolute path is used, so
    // "/a/b/../c.rtf" becomes "/a/c.rtf".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The kept entries, oldest first; anything but a list of entries counts as none.
QJsonArray readEntries(const QString &file)
{
    const QJsonDocument json = QJsonDocument::fromJson(SafeFile::readOwnFile(file));
    return json.isArray() ? json.array() : QJsonArray();
}

int position(const QJsonObject &entry, const QString &name)
{
    // A missing or non-numeric value reads as 0, and a negative one is raised to 0.
    return std::max(0, entry.value(name).toInt());
}

} // namespace

DocumentPlaces::DocumentPlaces(QString file)
    : m_file(std::move(file))
{
}

QString DocumentPlaces::defaultFile()
{
    const QString folder = StateFolder::path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("places.json"));
}

std::optional<ViewPlace> DocumentPlaces::find(const QString &documentPath) const
{
    const QString wanted = key(documentPath);
    const QJsonArray entries = readEntries(m_file);
    // Searched from the end, so that the newest entry wins if the file holds a path twice.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QJsonObject entry = entries.at(i).toObject();
        // The shift is read without position() because it may be negative.
        if (entry.value(kPath).toString() == wanted)
            return ViewPlace{position(entry, kCursor), position(entry, kTop), entry.value(kShift).toInt()};
    }
    return std::nullopt;
}

void DocumentPlaces::remember(const QString &documentPath, const ViewPlace &place)
{
    if (m_file.isEmpty() || documentPath.isEmpty())
        return;
    const QString path = key(documentPath);
    QJsonArray kept;
    for (const QJsonValue &value : readEntries(m_file)) {
        const QJsonObject entry = value.toObject();
        // Drops the document's older entry and also items without a path, such as array values
        // that are no objects.
        if (!entry.value(kPath).toString().isEmpty() && entry.value(kPath).toString() != path)
            kept.append(entry);
    }
    kept.append(
        QJsonObject{{kPath, path}, {kCursor, place.cursor}, {kTop, place.top}, {kShift, place.shift}});
    // With 200 other documents kept, the new one makes 201 and the first entry goes.
    while (kept.size() > kMostDocuments)
        kept.removeFirst();
    const QByteArray bytes = QJsonDocument(kept).toJson(QJsonDocument::Compact);
    QString error;
    SafeFile::replace(
        m_file, [&bytes](QIODevice *device, QString *) { return device->write(bytes) == bytes.size(); },
        &error);
}

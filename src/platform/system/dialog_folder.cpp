/*
 * Chooses a dialog's start folder by trying candidates in order, with the home folder as the last
 * resort. The last chosen folder is kept as a line of UTF-8 text in the state folder; it is read
 * again for each start that needs it, so nothing is cached here.
 */
#include "platform/system/dialog_folder.h"

#include "platform/storage/safe_file.h"
#include "platform/storage/state_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>

namespace DialogFolder {

namespace {

QString keptFile()
{
    const QString folder = StateFolder::path();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("last-folder"));
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString lastFolder()
{
    return QString::fromUtf8(SafeFile::readOwnFile(keptFile())).trimmed();
}

} // namespace

QString documents()
{
    const QString home = QDir::homePath();
    // Without the desktop's own setting, Qt names ~/Documents.
    const QString desktops = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    for (const QString &folder : {desktops, QDir(home).filePath(QStringLiteral("Dokumenty"))}) {
        // A documents setting that points at the home folder itself counts as none, so ~/Dokumenty
        // still gets its turn.
        if (isFolder(folder) && QDir(folder) != QDir(home))
            return QDir(folder).absolutePath();
    }
    return home;
}

QString start(const QString &documentPath)
{
    if (!documentPath.isEmpty()) {
        const QString folder = QFileInfo(documentPath).absolutePath();
        if (isFolder(folder))
            return folder;
    }
    const QString last = lastFolder();
    // The kept folder may have been removed since, and a relative path would depend on the working
    // directory.
    if (isFolder(last) && QDir::isAbsolutePath(last))
        return last;
    return documents();
}

void remember(const QString &chosenFile)
{
    const QString file = keptFile();
    if (file.isEmpty() || chosenFile.isEmpty())
        return;
    const QByteArray bytes = QFileInfo(chosenFile).absolutePath().toUtf8() + '\n';
    // Filled but not reported: without the kept folder, a later dialog just starts elsewhere.
    QString error;
    SafeFile::replace(
        file, [&bytes](QIODevice *device, QString *) { return device->write(bytes) == bytes.size(); },
        &error);
}

} // namespace DialogFolder

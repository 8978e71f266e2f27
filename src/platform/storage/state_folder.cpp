#include "platform/storage/state_folder.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace StateFolder {

namespace {

QString wantedFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute path counts, as for the other XDG folders.
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return QDir(state).filePath(QStringLiteral("nivra"));
    return QDir::home().filePath(QStringLiteral(".local/state/nivra"));
}

bool usable(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The access check sees what the file system allows (a read-only mount too).
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

} // namespace

QString path()
{
    static bool warned = false;
    const QString folder = wantedFolder();
    if (usable(folder))
        return folder;
    if (!warned) {
        warned = true;
        std::fprintf(stderr,
                     "nivra: the state folder %s cannot be written; modified documents get no recovery "
                     "copy.\n",
                     qPrintable(QDir::toNativeSeparators(folder)));
    }
    return QString();
}

} // namespace StateFolder

#include "platform/system/settings_location.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace SettingsLocation {

namespace {

const QString kFileName = QStringLiteral("set.ini");
std::function<bool(const QString &)> g_writableCheck;

bool folderIsWritable(const QString &folder)
{
    if (g_writableCheck)
        return g_writableCheck(folder);
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace

QString iniPath(const QString &programFolder)
{
    // Portable use: a set.ini next to the program always wins, so that a copied
    // folder keeps its settings. A folder of that name holds no settings: the
    // place counts as unwritable.
    const QString portable = QDir(programFolder).filePath(kFileName);
    const QFileInfo portableInfo(portable);
    if (!portableInfo.isDir() && (portableInfo.exists() || folderIsWritable(programFolder)))
        return portable;

    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.isEmpty())
        return portable;
    // The folder must exist before the first store; if it cannot be made the
    // store fails like any other and the program goes on with its defaults.
    QDir().mkpath(config);
    return QDir(config).filePath(kFileName);
}

void setWritableCheckForTesting(std::function<bool(const QString &)> check)
{
    g_writableCheck = std::move(check);
}

} // namespace SettingsLocation

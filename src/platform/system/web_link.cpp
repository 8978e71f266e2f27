/*
 * Chooses the help link and opens addresses, through g_opener when one is set and through the
 * desktop otherwise.
 */
#include "platform/system/web_link.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace WebLink {

namespace {
std::function<void(const QUrl &)> g_opener;
} // namespace

Link helpLink(const QString &webAddress, const QString &programFolder)
{
    const QUrl web(webAddress);
    // An address without its scheme parses as a path with no host, so it falls through to the
    // README link too.
    if (!webAddress.isEmpty() && web.isValid() && !web.host().isEmpty())
        return {web.host(), web};
    // cleanPath folds any .. in the joined path as text, without looking at the disk.
    const QString readme = QDir::cleanPath(programFolder + u'/' + QStringLiteral(NIVRA_DOC_FROM_PROGRAM)
                                           + QStringLiteral("/README.md"));
    return {QStringLiteral("Dokumentace (README.md)"), QUrl::fromLocalFile(readme)};
}

Link helpLink()
{
    return helpLink(QString::fromUtf8(NIVRA_WEB_ADDRESS), QCoreApplication::applicationDirPath());
}

void openWebAddress(const QUrl &address)
{
    if (g_opener) {
        g_opener(address);
        return;
    }
    QDesktopServices::openUrl(address);
}

void setOpenerForTesting(std::function<void(const QUrl &)> opener)
{
    g_opener = std::move(opener);
}

} // namespace WebLink

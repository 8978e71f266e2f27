#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Opening a web address with the desktop's default handler (the user's web
// browser). The help window's link uses it.
namespace WebLink {

// What the help window's link shows and opens.
struct Link {
    QString text;
    QUrl address;
};
// The makers' web page when the build names one (the link shows its host);
// otherwise the program's documentation, README.md in the documentation
// folder of the installation that holds programFolder.
Link helpLink(const QString &webAddress, const QString &programFolder);
// The program's own: the web address of the build, the running program's folder.
Link helpLink();

// Hands the full address to the desktop; whether a browser came up is not
// examined.
void openWebAddress(const QUrl &address);

// Lets a test receive the addresses instead of the desktop; an empty function
// restores the desktop.
void setOpenerForTesting(std::function<void(const QUrl &)> opener);

} // namespace WebLink

#include "platform/system/web_link.h"

#include <QDesktopServices>
#include <QUrl>

namespace WebLink {

namespace {
std::function<void(const QUrl &)> g_opener;
} // namespace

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

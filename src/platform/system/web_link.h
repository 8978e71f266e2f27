#pragma once

#include <functional>

class QUrl;

// Opening a web address with the desktop's default handler (the user's web
// browser). The help window's link uses it.
namespace WebLink {

// Hands the full address to the desktop; whether a browser came up is not
// examined.
void openWebAddress(const QUrl &address);

// Lets a test receive the addresses instead of the desktop; an empty function
// restores the desktop.
void setOpenerForTesting(std::function<void(const QUrl &)> opener);

} // namespace WebLink

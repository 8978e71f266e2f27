#include "platform/window_move.h"

#include <QWidget>
#include <QWindow>

namespace {
std::function<void(QWidget *)> g_moveHandler;
} // namespace

void Presun_Okna(QWidget *window)
{
    if (!window)
        return;
    if (g_moveHandler) {
        g_moveHandler(window);
        return;
    }
    // The window system may refuse (some platforms cannot move windows on
    // request); then the window simply stays where it is.
    if (QWindow *handle = window->windowHandle())
        handle->startSystemMove();
}

void setWindowMoveHandlerForTesting(std::function<void(QWidget *)> handler)
{
    g_moveHandler = std::move(handler);
}

#include "platform/system/window_move.h"

#include <QWidget>
#include <QWindow>

namespace WindowMove {

namespace {
Handler &handler()
{
    static Handler h;
    return h;
}
} // namespace

void Presun_Okna(QWidget *window)
{
    if (!window)
        return;
    QWidget *topLevel = window->window();
    if (handler()) {
        handler()(topLevel);
        return;
    }
    // The window system takes over the pointer for the move (on X11 and on
    // Wayland alike) and gives it back when the button is released.
    if (QWindow *handle = topLevel->windowHandle())
        handle->startSystemMove();
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace WindowMove

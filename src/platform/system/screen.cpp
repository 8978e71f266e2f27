/*
 * Gives the rectangle of a widget's screen; a null widget gets the primary screen, and without one
 * 800 by 600 stands in.
 */
#include "platform/system/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace Screen {

QRect geometry(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

QSize size(const QWidget *widget)
{
    return geometry(widget).size();
}

} // namespace Screen

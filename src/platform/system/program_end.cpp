#include "platform/system/program_end.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace ProgramEnd {

namespace {
bool g_ended = false;
std::function<void()> g_stopper;
} // namespace

void endNow()
{
    if (g_ended)
        return;
    g_ended = true;
    // Hiding runs no close handling of the program's windows and ends the
    // event loop of a modal window that is open. A dialog shown inside a
    // window (the menu, a question under Wayland) is hidden itself first:
    // hiding the window around it would leave its loop running.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        if (qobject_cast<QDialog *>(widget) && !widget->isWindow() && widget->isVisible())
            widget->hide();
    }
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible())
            window->hide();
    }
    if (g_stopper)
        g_stopper();
    else
        QCoreApplication::exit(0);
}

bool hasEnded()
{
    return g_ended;
}

void setLoopStopper(std::function<void()> stopper)
{
    g_stopper = std::move(stopper);
}

void reset()
{
    g_ended = false;
}

} // namespace ProgramEnd

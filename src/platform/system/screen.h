#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The screen that a window starts on.
namespace Screen {

// Size of the screen the widget is on (the primary screen before it is shown),
// in logical pixels.
QSize size(const QWidget *widget);
// Where that screen lies on the desktop, in logical pixels.
QRect geometry(const QWidget *widget);

} // namespace Screen

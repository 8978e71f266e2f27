#pragma once

#include <QSize>

class QWidget;

// The screen that a window starts on.
namespace Screen {

// Size of the screen the widget is on (the primary screen before it is shown),
// in logical pixels.
QSize size(const QWidget *widget);

} // namespace Screen

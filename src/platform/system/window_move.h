#pragma once

#include <functional>

class QWidget;

// Moving a window that has no title bar: the menu and help windows call
// Presun_Okna while the user drags their title strip, and the window system
// then moves the window with the mouse as if the strip were a title bar.
namespace WindowMove {

// Lets the user drag the window by its title strip until the button is released.
void Presun_Okna(QWidget *window);

// Tests answer in place of the window system: while a handler is set,
// Presun_Okna hands it the window instead of starting a system move. An empty
// handler restores the system move.
using Handler = std::function<void(QWidget *window)>;
void setHandler(Handler handler);

} // namespace WindowMove

#pragma once

#include <functional>

class QWidget;

// Moving a borderless window by its own title strip: the window system takes
// over and moves the window with the mouse until the button is released. Used
// by the menu and help windows on a drag of their title strips.

// Moves the window with the mouse while the left button stays down.
void Presun_Okna(QWidget *window);

// Lets a test see the move requests instead of the window system; an empty
// function restores the real move.
void setWindowMoveHandlerForTesting(std::function<void(QWidget *)> handler);

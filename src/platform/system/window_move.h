#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <functional>

class QMouseEvent;
class QWidget;

// Moving a window that has no title bar: the menu and help windows give their
// title strip a TitleStrip, and a drag of the strip with the left button alone
// moves the window as if the strip were a title bar.
namespace WindowMove {

// Hands the move of the window to the window system for the press that is
// held (on X11 and on Wayland alike the window system then follows the mouse
// until the button is released). Returns false where the window system
// offers no move, as a bare X server without a window manager, and for a
// window shown inside another one.
bool Presun_Okna(QWidget *window);

// Where a window with that frame lies once it is put inside the screen area:
// the smallest shift that brings it in, its top left corner inside when it
// is larger than the area.
QPoint insideScreen(const QRect &frame, const QRect &screen);
// Puts the window back inside the screen it is on (the screen under its
// middle, else the one Qt last placed it on); one shown inside another
// window, back inside that. Nothing happens to a window of its own on
// Wayland, where windows do not place themselves.
void keepOnScreen(QWidget *window);

// The title strip of a window. Each press of the left button alone on the
// strip allows one move: the first mouse move of that press calls
// Presun_Okna, and the later moves of the same press do nothing more, also
// when the window system took the release and the strip still believes the
// button held. Where Presun_Okna offers no move, the strip moves the window
// with the pointer itself until the button is released. After a move the
// window is put back inside its screen.
class TitleStrip : public QObject {
    Q_OBJECT
public:
    // Watches the strip's mouse and the window's moves; a child of the strip.
    TitleStrip(QWidget *strip, QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Idle, Pressed, SystemMove, HandMove };
    bool stripEvent(QEvent *event);
    void followPointer(const QPoint &global);

    QWidget *m_strip;
    QWidget *m_window;
    State m_state = State::Idle;
    QPoint m_pressGlobal;
    QPoint m_windowAtPress;
    // The window system reports no end of its move: the window is put back
    // inside its screen once it has stopped moving for a moment.
    QTimer m_settled;
};

// Tests answer in place of the window system: while a handler is set,
// Presun_Okna hands it the window and returns its answer (true: the window
// system moves the window; false: it offers no move) instead of starting a
// system move. An empty handler restores the system move.
using Handler = std::function<bool(QWidget *window)>;
void setHandler(Handler handler);

} // namespace WindowMove

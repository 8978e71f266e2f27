#include "platform/system/window_move.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace WindowMove {

namespace {

// How long a window moved by the window system has to stay still before it
// is put back inside its screen.
constexpr int kSettleMs = 250;

Handler &handler()
{
    static Handler h;
    return h;
}

int inside(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

bool Presun_Okna(QWidget *window)
{
    // A window shown inside another (the menu inside the main window) is
    // moved by the program itself.
    if (!window || !window->isWindow())
        return false;
    QWidget *topLevel = window->window();
    if (handler())
        return handler()(topLevel);
    // The window system takes over the pointer for the move and gives it back
    // when the button is released; the call returns at once.
    QWindow *handle = topLevel->windowHandle();
    return handle && handle->startSystemMove();
}

QPoint insideScreen(const QRect &frame, const QRect &screen)
{
    return QPoint(inside(frame.x(), frame.width(), screen.x(), screen.width()),
                  inside(frame.y(), frame.height(), screen.y(), screen.height()));
}

void keepOnScreen(QWidget *window)
{
    if (!window)
        return;
    // One shown inside another window stays inside that.
    if (!window->isWindow()) {
        if (const QWidget *around = window->parentWidget())
            window->move(insideScreen(window->geometry(), around->rect()));
        return;
    }
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    const QRect frame = window->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QPoint place = insideScreen(frame, screen->geometry());
    if (place != frame.topLeft())
        window->move(window->pos() + (place - frame.topLeft()));
}

TitleStrip::TitleStrip(QWidget *strip, QWidget *window)
    : QObject(strip)
    , m_strip(strip)
    , m_window(window)
{
    m_settled.setSingleShot(true);
    m_settled.setInterval(kSettleMs);
    connect(&m_settled, &QTimer::timeout, this, [this] { keepOnScreen(m_window); });
    strip->installEventFilter(this);
    window->installEventFilter(this);
}

bool TitleStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Move && m_state == State::SystemMove)
        m_settled.start();
    if (watched == m_strip)
        return stripEvent(event);
    return false;
}

bool TitleStrip::stripEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A new press ends whatever the last one began.
        m_settled.stop();
        const bool leftAlone = mouse->button() == Qt::LeftButton && mouse->buttons() == Qt::LeftButton;
        m_state = leftAlone ? State::Pressed : State::Idle;
        m_pressGlobal = mouse->globalPosition().toPoint();
        m_windowAtPress = m_window->pos();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_state == State::HandMove) {
            followPointer(mouse->globalPosition().toPoint());
            return true;
        }
        if (m_state != State::Pressed || mouse->buttons() != Qt::LeftButton)
            return false;
        if (Presun_Okna(m_window)) {
            m_state = State::SystemMove;
        } else {
            m_state = State::HandMove;
            followPointer(mouse->globalPosition().toPoint());
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const bool byHand = m_state == State::HandMove;
        if (byHand)
            followPointer(mouse->globalPosition().toPoint());
        if (m_state != State::SystemMove)
            m_state = State::Idle;
        return byHand;
    }
    default:
        return false;
    }
}

void TitleStrip::followPointer(const QPoint &global)
{
    m_window->move(m_windowAtPress + (global - m_pressGlobal));
    keepOnScreen(m_window);
}

void setHandler(Handler h)
{
    handler() = std::move(h);
}

} // namespace WindowMove

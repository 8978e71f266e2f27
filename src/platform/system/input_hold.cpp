/*
 * Sees the application's events before their receivers do, the filter being on the application
 * object for this object's lifetime, asks m_isOutside about input events and drops those it names
 * by returning true.
 */
#include "platform/system/input_hold.h"

#include <QCoreApplication>
#include <QEvent>

InputHold::InputHold(Receiver isOutside, std::function<void()> pressedOutside)
    : m_isOutside(std::move(isOutside))
    , m_pressedOutside(std::move(pressedOutside))
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputHold::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        if (!m_isOutside(watched))
            return false;
        // Runs before the press is dropped; with an empty function the press is just dropped.
        if (m_pressedOutside)
            m_pressedOutside();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return m_isOutside(watched);
    // Painting, timers and the like pass, so the held windows keep drawing.
    default:
        return false;
    }
}

#pragma once

#include <QObject>

#include <functional>

// Holds back, for as long as it lives, every input of the user (keys, the
// mouse and its wheel, touch, drops) meant for what isOutside names, as a
// modal window does for the windows below it; a press of a mouse button
// there runs pressedOutside first. The help window and the dialogs run
// inside the main window use it.
class InputHold : public QObject {
public:
    using Receiver = std::function<bool(QObject *receiver)>;

    InputHold(Receiver isOutside, std::function<void()> pressedOutside);
    ~InputHold() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Receiver m_isOutside;
    std::function<void()> m_pressedOutside;
};

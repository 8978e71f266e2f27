#pragma once

#include "platform/widgets/click_label.h"

// A small label that sizes itself to each status text it shows and keeps its
// right edge at the right edge of its parent, so that a long status text never
// runs off the screen. The main window's status label is one.
class StatusLabel : public ClickLabel {
    Q_OBJECT
public:
    // Starts with startText, at the place its owner then gives it.
    StatusLabel(const QString &startText, QWidget *parent);

    // Shows a status text, sized to it and at the parent's right edge.
    void showStatus(const QString &text);
    // Every later text is a status text: QLabel's setText would leave the size
    // and the place as they were.
    void setText(const QString &) = delete;

    // Puts the right edge back at the parent's right edge.
    void anchorRight();
};

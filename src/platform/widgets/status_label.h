#pragma once

#include "platform/widgets/click_label.h"

// A small label that sizes itself to its text and keeps its right edge at the
// right edge of its parent whenever its text changes, so that a long status
// text never runs off the screen. The main window's status label is one.
class StatusLabel : public ClickLabel {
    Q_OBJECT
public:
    explicit StatusLabel(QWidget *parent);

    void setText(const QString &text);

    // Puts the right edge back at the parent's right edge.
    void anchorRight();
};

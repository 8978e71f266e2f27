/*
 * Sets each new text, then resizes the label and moves it sideways, keeping its y.
 */
#include "platform/widgets/status_label.h"

StatusLabel::StatusLabel(const QString &startText, QWidget *parent)
    : ClickLabel(startText, parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void StatusLabel::showStatus(const QString &text)
{
    QLabel::setText(text);
    anchorRight();
}

void StatusLabel::anchorRight()
{
    // Resized first, as x needs the new width: parent 800, label 120 gives 680.
    adjustSize();
    if (parentWidget())
        move(parentWidget()->width() - width(), y());
}

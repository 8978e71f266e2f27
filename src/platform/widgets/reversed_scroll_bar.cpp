/*
 * Keeps QScrollBar's value as the distance below the top: for a bar from 255 down to 0, level 200
 * is value 55.
 */
#include "platform/widgets/reversed_scroll_bar.h"

ReversedScrollBar::ReversedScrollBar(int top, int bottom, QWidget *parent)
    : QScrollBar(Qt::Vertical, parent)
    , m_top(top)
    , m_bottom(bottom)
{
    setRange(0, top - bottom);
    connect(this, &QScrollBar::valueChanged, this, [this](int) { Q_EMIT levelChanged(level()); });
}

int ReversedScrollBar::level() const
{
    return m_top - value();
}

void ReversedScrollBar::setLevel(int level)
{
    // std::clamp needs m_bottom to be no greater than m_top.
    setValue(m_top - std::clamp(level, m_bottom, m_top));
}

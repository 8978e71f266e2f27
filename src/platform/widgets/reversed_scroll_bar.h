#pragma once

#include <QScrollBar>

// A vertical scroll bar whose largest value sits at the top, so that moving
// the thumb up makes the value larger; the menu window's colour bars are such
// bars. level() is the value the user sees; QScrollBar's own value() counts
// from the top and is not meant for callers.
class ReversedScrollBar : public QScrollBar {
    Q_OBJECT
public:
    // A bar from top (its largest value, at the top) down to bottom.
    ReversedScrollBar(int top, int bottom, QWidget *parent = nullptr);

    int level() const;
    // Moves the thumb to the level, kept within the bar's range; emits
    // levelChanged only when the level really changes.
    void setLevel(int level);

Q_SIGNALS:
    void levelChanged(int level);

private:
    int m_top;
    int m_bottom;
};

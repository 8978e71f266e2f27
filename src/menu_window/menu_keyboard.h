#pragma once

#include <QList>
#include <QObject>

#include <functional>

class ClickLabel;
class QLabel;
class QWidget;

// The menu window's entries by keyboard. The function key printed at the end
// of an entry's text ("> Nový            (F2)") runs that entry from anywhere
// in the menu, as a click on it does. The entries take the focus with Tab,
// in their order after the given control; the arrow keys move between them,
// and Enter or Space runs the one that has the focus. The entry with the
// focus is highlighted as the mouse highlights it. Works over whatever
// entries the window lists, in that order.
class MenuKeyboard : public QObject {
    Q_OBJECT
public:
    // Highlights one entry, or none.
    using Highlight = std::function<void(QLabel *entry)>;

    MenuKeyboard(const QList<ClickLabel *> &entries, QWidget *tabAfter, Highlight highlight,
                 QObject *parent = nullptr);

    // Runs the entry whose printed key this is; true when there is one.
    bool runPrintedKey(int key);
    // The function key printed at the end of an entry's text, 0 when none.
    static int printedKey(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int indexOf(QObject *entry) const;
    void run(ClickLabel *entry);

    // The entries, and the same as objects, to know them by while they are
    // being destroyed; an entry that goes is taken out of both.
    QList<ClickLabel *> m_entries;
    QList<QObject *> m_objects;
    Highlight m_highlight;
};

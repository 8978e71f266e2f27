#pragma once

#include <QMenu>
#include <QStringList>

#include <functional>

// The menu of a right click on a misspelt word, in the menu window's look
// of a text terminal: green Courier on black, the entry under the mouse
// bright. It offers up to six suggestions ("(žádné návrhy)" when there are
// none), "Přidat do slovníku" and "Ignorovat". Used by SpellMarks.
class SpellMenu : public QMenu {
    Q_OBJECT
public:
    struct Choice {
        enum Kind { None, Suggestion, AddToDictionary, Ignore } kind = None;
        QString suggestion;
    };

    SpellMenu(const QStringList &suggestions, QWidget *parent);

    // Shows the menu at the screen position until the user chooses or
    // closes it.
    Choice choose(const QPoint &globalPos);

    // Tests: answers in place of the person, given the shown menu.
    static void setChooserForTesting(std::function<QAction *(SpellMenu *)> chooser);

private:
    QAction *m_add = nullptr;
    QAction *m_ignore = nullptr;
};

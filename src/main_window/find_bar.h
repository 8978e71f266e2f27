#pragma once

#include <QString>
#include <QWidget>

class ClickLabel;
class FindReplace;
class QLabel;
class QLineEdit;
class QTextEdit;

// The one-line find bar over the top of the text area, in the menu window's
// terminal style, green on black. Typing searches as it goes from where the
// insertion point stood; Enter finds the next match, Shift+Enter the previous
// one, Esc closes the bar and leaves the match selected. Ctrl+H adds the
// replace field: Enter there replaces the match and finds the next one,
// Ctrl+Enter replaces all of them in one undo step. The matches in view are
// highlighted; the insertion point's own match is the selection.
class FindBar : public QWidget {
    Q_OBJECT
public:
    FindBar(QTextEdit *edit, QWidget *parent);

    // Opens the bar (with the replace field when replacing) and puts the
    // keyboard focus into its find field; the selected text, when short and on
    // one line, becomes what is searched.
    void open(bool replacing);
    // Closes the bar; the text area takes the focus with the match selected.
    void close();

    // Finds the next or previous match from the current one.
    void findNext();
    void findPrevious();
    // Replaces the selected match and finds the next one.
    void replaceOne();
    // Replaces every match in one undo step and shows how many.
    void replaceAll();
    // Switches between the search that ignores case and accents and the exact one.
    void toggleExact();

    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QLabel *statusLabel() const { return m_status; }
    bool replacing() const;
    FindReplace &search() const { return *m_search; }

    // The background of the other matches in view, readable on the dark ground.
    static QColor matchBackground() { return QColor(120, 100, 0); }
    static QColor matchText() { return QColor(255, 255, 255); }

Q_SIGNALS:
    // The bar was shown or hidden, or its height changed.
    void shownChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupLook();
    void search(bool backward, bool fromStart);
    void showMatches();
    void showStatus(const QString &text);
    void showExact();

    QTextEdit *m_edit;
    FindReplace *m_search;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QLabel *m_replaceLabel = nullptr;
    ClickLabel *m_exact = nullptr;
    ClickLabel *m_replaceOne = nullptr;
    ClickLabel *m_replaceAll = nullptr;
    QLabel *m_status = nullptr;
    int m_anchor = 0; // where typing searches from
};

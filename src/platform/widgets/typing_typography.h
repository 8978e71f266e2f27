#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QTextEdit;

// Czech typography as the user types: a space after a one-letter
// preposition or conjunction (k s v z o u a i, capitals too) becomes a
// no-break space, so that the word never ends a line; " and ' become the
// Czech quotes „ “ and ‚ ‘ by their place (’ as an apostrophe after a
// letter); " - " becomes " – " with a no-break space before the dash; and
// "..." becomes "…". Each change is an undo step of its own right after the
// key, so one Ctrl+Z gives back exactly what was typed. Only typed keys are
// looked at: pasted text stays as it is. RichTextBox1 owns it and calls
// afterKey once the key has been handled.
class TypingTypography : public QObject {
    Q_OBJECT
public:
    explicit TypingTypography(QTextEdit *edit);

    // Whether the rules apply; asked at each key (the main window answers
    // from the settings). Off until a check is given.
    void setEnabledCheck(std::function<bool()> enabled) { m_enabled = std::move(enabled); }
    bool isEnabled() const { return m_enabled && m_enabled(); }

    // Applies the rule for the text the key has just typed, if any.
    void afterKey(const QKeyEvent *event);

private:
    // Replaces the text between the two positions by one undo step of its own.
    void replace(int from, int to, const QString &with);

    QTextEdit *m_edit;
    std::function<bool()> m_enabled;
};

/*
 * Two lists kept in step, index for index, carry the work: the constructor fills them and chains
 * the entries in tab order, and the event filter looks each watched object up in them. Focus
 * events become calls of the highlight callback, and keys become a move of the focus or a click
 * signal. Function keys do not come through the filter: the owner passes them to runPrintedKey().
 */
#include "menu_window/menu_keyboard.h"

#include "platform/widgets/click_label.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QWidget>

MenuKeyboard::MenuKeyboard(const QList<ClickLabel *> &entries, QWidget *tabAfter, Highlight highlight,
                           QObject *parent)
    : QObject(parent)
    , m_highlight(std::move(highlight))
{
    QWidget *previous = tabAfter;
    for (ClickLabel *entry : entries) {
        m_entries.append(entry);
        m_objects.append(entry);
        // By the time destroyed() is emitted the ClickLabel part is gone, so the entry is found by
        // its QObject pointer and the same index is taken out of both lists.
        connect(entry, &QObject::destroyed, this, [this](QObject *gone) {
            const qsizetype at = m_objects.indexOf(gone);
            m_objects.removeAt(at);
            m_entries.removeAt(at);
        });
        entry->setFocusPolicy(Qt::TabFocus);
        entry->installEventFilter(this);
        if (previous)
            QWidget::setTabOrder(previous, entry);
        previous = entry;
    }
}

int MenuKeyboard::printedKey(const QString &text)
{
    static const QRegularExpression printed(QStringLiteral("\\(F([1-9][0-9]?)\\)\\s*$"));
    const QRegularExpressionMatch match = printed.match(text);
    if (!match.hasMatch())
        return 0;
    const int number = match.captured(1).toInt();
    // Qt numbers F1 to F35 without a gap: "(F2)" gives Qt::Key_F1 + 1, which is Qt::Key_F2, while
    // "(F36)" counts as no key.
    return number <= 35 ? Qt::Key_F1 + number - 1 : 0;
}

bool MenuKeyboard::runPrintedKey(int key)
{
    for (ClickLabel *entry : m_entries) {
        if (printedKey(entry->text()) == key) {
            // The loop ends with the click, whose slots may change the list; of two entries with
            // the same key the first runs.
            run(entry);
            return true;
        }
    }
    return false;
}

int MenuKeyboard::indexOf(QObject *entry) const
{
    return int(m_objects.indexOf(entry));
}

void MenuKeyboard::run(ClickLabel *entry)
{
    Q_EMIT entry->clicked();
}

bool MenuKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    const int at = indexOf(watched);
    if (at < 0)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        m_highlight(m_entries.at(at));
        return false;
    case QEvent::FocusOut: {
        // Focus gone to another control, not to another window: nothing stays
        // lit for it. (An entry being destroyed is no ClickLabel any more.)
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const QWidget *widget = static_cast<QWidget *>(watched);
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && indexOf(widget->window()->focusWidget()) < 0)
            m_highlight(nullptr);
        return false;
    }
    case QEvent::KeyPress: {
        ClickLabel *entry = m_entries.at(at);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift and the keypad flag are let through, so the keypad's Enter works too.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        int step = 0;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            run(entry);
            return true;
        default:
            return false;
        }
        // The arrows go round: past the last entry to the first.
        const int count = int(m_entries.size());
        for (int i = 1; i < count; ++i) {
            // The remainder of a negative number is negative in C++, hence the added count: from
            // entry 0 of 5, one step up gives (-1 + 5) % 5 = 4. Hidden and disabled entries are
            // passed over, and with no other entry to go to the focus stays.
            ClickLabel *next = m_entries.at(((at + step * i) % count + count) % count);
            if (next->isVisible() && next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }
    default:
        return false;
    }
}

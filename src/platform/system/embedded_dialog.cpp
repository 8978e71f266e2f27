#include "platform/system/embedded_dialog.h"

#include "platform/system/input_hold.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace EmbeddedDialog {

namespace {

std::optional<bool> &testChoice()
{
    static std::optional<bool> choice;
    return choice;
}

// The dialogs embedded now, the one shown last at the end.
std::vector<QPointer<QDialog>> &shown()
{
    static std::vector<QPointer<QDialog>> dialogs;
    return dialogs;
}

bool within(const QWidget *widget, const QDialog *dialog)
{
    return widget == dialog || dialog->isAncestorOf(widget);
}

// Whether widget belongs to a dialog embedded after dialog: one that the
// dialog itself opened (a question over the menu), which takes the input.
bool withinLater(const QWidget *widget, const QDialog *dialog)
{
    const auto &dialogs = shown();
    auto it = std::find(dialogs.begin(), dialogs.end(), dialog);
    if (it == dialogs.end())
        return false;
    return std::any_of(it + 1, dialogs.end(),
                       [widget](const QPointer<QDialog> &later) { return later && within(widget, later); });
}

// The dialog's first control that takes the keyboard: the one it chose, else
// the first in its focus chain, else the dialog itself.
void focusInside(QDialog *dialog)
{
    QWidget *chosen = dialog->focusWidget();
    if (chosen && chosen != dialog && dialog->isAncestorOf(chosen) && chosen->isVisible()) {
        chosen->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (dialog->isAncestorOf(w) && w->isVisible() && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    dialog->setFocus(Qt::OtherFocusReason);
}

void centre(QDialog *dialog, const QWidget *window)
{
    dialog->move((window->width() - dialog->width()) / 2, (window->height() - dialog->height()) / 2);
}

} // namespace

bool wanted()
{
    if (testChoice())
        return *testChoice();
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void setWantedForTesting(std::optional<bool> wanted)
{
    testChoice() = wanted;
}

Embedding::Embedding(QDialog *dialog, std::function<void()> pressedOutside)
    : m_dialog(dialog)
    , m_owner(dialog->parentWidget())
    , m_flags(dialog->windowFlags())
{
    QWidget *window = m_owner ? m_owner->window() : nullptr;
    if (!wanted() || !window || window != QApplication::activeWindow())
        return;
    m_window = window;
    m_focusBefore = QApplication::focusWidget();
    // The colours it has as a window, whatever the main window's are.
    QPalette colours = dialog->palette();
    colours.setResolveMask(~QPalette::ResolveMask(0));
    dialog->setParent(window, Qt::Widget);
    dialog->setPalette(colours);
    dialog->setAutoFillBackground(true);
    dialog->resize(dialog->size().expandedTo(dialog->sizeHint()).boundedTo(window->size()));
    centre(dialog, window);
    dialog->raise();
    shown().emplace_back(dialog);
    // Input for the rest of the window is held back; a press there gave its
    // widget the focus before it was held back, so the focus comes back.
    if (!pressedOutside) {
        pressedOutside = [dialog] {
            if (QWidget *inside = dialog->focusWidget())
                inside->setFocus(Qt::OtherFocusReason);
        };
    }
    m_hold = std::make_unique<InputHold>(
        [window, dialog](QObject *receiver) {
            auto *widget = qobject_cast<QWidget *>(receiver);
            return widget && widget->window() == window && !within(widget, dialog)
                   && !withinLater(widget, dialog);
        },
        std::move(pressedOutside));
    // Once shown: a message box has fitted itself to its text by then.
    QTimer::singleShot(0, dialog, [dialog, window] {
        centre(dialog, window);
        focusInside(dialog);
    });
}

Embedding::~Embedding()
{
    if (!m_window)
        return;
    m_hold.reset();
    auto &dialogs = shown();
    dialogs.erase(std::remove_if(dialogs.begin(), dialogs.end(),
                                 [this](const QPointer<QDialog> &d) { return !d || d == m_dialog; }),
                  dialogs.end());
    m_dialog->hide();
    // Back to being the owner's dialog, a window of its own when shown again.
    m_dialog->setParent(m_owner, m_flags);
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

int exec(QDialog *dialog)
{
    Embedding inside(dialog);
    return dialog->exec();
}

} // namespace EmbeddedDialog

#include "platform/system/embedded_dialog.h"

#include "platform/system/input_hold.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace EmbeddedDialog {

namespace {

std::optional<bool> &testChoice()
{
    static std::optional<bool> choice;
    return choice;
}

// The dialog's first control that takes the keyboard: the one it chose, else
// the first in its focus chain.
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

int exec(QDialog *dialog)
{
    QWidget *owner = dialog->parentWidget();
    QWidget *window = owner ? owner->window() : nullptr;
    if (!wanted() || !window || window != QApplication::activeWindow())
        return dialog->exec();

    QPointer<QWidget> before = QApplication::focusWidget();
    // A child of the window takes the window's colours unless it has its own.
    QPalette colours = QApplication::palette(dialog);
    colours.setResolveMask(~QPalette::ResolveMask(0));
    dialog->setParent(window, Qt::Widget);
    dialog->setPalette(colours);
    dialog->setAutoFillBackground(true);
    dialog->resize(dialog->size().expandedTo(dialog->sizeHint()).boundedTo(window->size()));
    centre(dialog, window);
    dialog->raise();
    // Input for the rest of the window is held back; a press there gave its
    // widget the focus before it was held back, so the focus comes back.
    InputHold hold(
        [window, dialog](QObject *receiver) {
            auto *widget = qobject_cast<QWidget *>(receiver);
            return widget && widget->window() == window && widget != dialog && !dialog->isAncestorOf(widget);
        },
        [dialog] {
            if (QWidget *inside = dialog->focusWidget())
                inside->setFocus(Qt::OtherFocusReason);
        });
    // Once shown: a message box has fitted itself to its text by then.
    QTimer::singleShot(0, dialog, [dialog, window] {
        centre(dialog, window);
        focusInside(dialog);
    });
    const int result = dialog->exec();
    dialog->hide();
    if (before)
        before->setFocus(Qt::OtherFocusReason);
    return result;
}

} // namespace EmbeddedDialog

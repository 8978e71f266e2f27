#pragma once

#include <QPointer>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>

class InputHold;
class QDialog;
class QWidget;

// Runs the program's own windows over the main window (the menu, the help)
// and its message boxes and file dialogs inside the main window instead of in
// windows of their own where the window system would leave the keyboard
// nowhere for a while after such a window closes: Weston lets a closed window
// fade out for about a second before it gives the keyboard back, and keys
// typed meanwhile are lost. Inside the main window the keyboard never leaves
// it. The dialog is centred in the window, keeps the colours it has as a
// window, and holds back every input meant for the rest of the window (but
// for dialogs embedded over it later) while it is shown; afterwards the
// focus goes back where it was. Only a dialog whose owner's window is the
// active one is embedded. Used by Dialogs, the menu and the help.
namespace EmbeddedDialog {

// Whether dialogs are embedded: under Wayland, unless a test decides.
bool wanted();
void setWantedForTesting(std::optional<bool> wanted);

// For as long as it lives, the dialog is a part of its owner's window, where
// that is wanted; elsewhere it changes nothing. The dialog is shown by its
// user (exec, show) after this is made and must outlive it.
class Embedding {
public:
    // A press on the rest of the window runs pressedOutside; without one it
    // gives the focus back to the dialog.
    explicit Embedding(QDialog *dialog, std::function<void()> pressedOutside = {});
    ~Embedding();
    Embedding(const Embedding &) = delete;
    Embedding &operator=(const Embedding &) = delete;

    // Whether the dialog is inside the window.
    bool embedded() const { return m_window != nullptr; }

private:
    QDialog *m_dialog;
    QWidget *m_window = nullptr;
    QPointer<QWidget> m_owner;
    Qt::WindowFlags m_flags;
    QPointer<QWidget> m_focusBefore;
    std::unique_ptr<InputHold> m_hold;
};

// QDialog::exec, embedded in the owner's window where that is wanted.
int exec(QDialog *dialog);

} // namespace EmbeddedDialog

#pragma once

#include <optional>

class QDialog;

// Runs the program's message boxes and file dialogs inside the main window
// instead of in windows of their own where the window system would leave the
// keyboard nowhere for a while after such a window closes: Weston lets a
// closed window fade out for about a second before it gives the keyboard
// back, and keys typed meanwhile are lost. Inside the main window the
// keyboard never leaves it. The dialog is centred in the window, drawn in
// the application's colours, and holds back every input meant for the rest
// of the window while it runs; afterwards the focus goes back where it was.
// Only a dialog whose owner's window is the active one is embedded (one over
// the menu window still gets a window of its own). Used by Dialogs.
namespace EmbeddedDialog {

// Whether dialogs are embedded: under Wayland, unless a test decides.
bool wanted();
void setWantedForTesting(std::optional<bool> wanted);

// QDialog::exec, embedded in the owner's window where that is wanted.
int exec(QDialog *dialog);

} // namespace EmbeddedDialog

#pragma once

#include <QString>

#include <functional>

class CommonDialog1;
class RichTextBox1;
class StatusLabel;

// The document commands of Module1: new, open, save, save as and quit. They
// move the document between the main window's text area and RTF files, keep
// DocPath, DocTitle and Modified up to date and show each outcome in the
// status label. A cancelled dialog ends a command with nothing changed; a file
// that cannot be stored or loaded is reported to the user in a message box.
// They are run by the main window's keys and the menu window's entries.
namespace Module1 {

// Gives the commands the main window's text area, status label and file
// dialog; the main window does this when it is built.
void attach(RichTextBox1 *text, StatusLabel *status, CommonDialog1 *dialog);

// Starts an empty document, offering to save the current one first.
void Novy();
// Opens an RTF file in place of the document, offering to save a modified one first.
void Otevrit();
// Stores the document under its file name; asks for a name if it has none yet.
void Ulozit();
// Asks for a file name and stores the document under it.
void Ulozit_Jako();
// Offers to save a modified document, stores the settings and ends the program.
void Ukoncit();
// The main window is being closed by the window system, not by F8: offers to
// save a modified document as quitting does, without storing the settings.
// True when the window may close.
bool mayCloseWindow();

// What stores the document under a path, by default the text area's SaveFile;
// on failure it returns false and says why. Tests put a failing store here.
using DocumentStore = std::function<bool(RichTextBox1 *text, const QString &path, QString *error)>;
void setDocumentStore(DocumentStore store);

// The answer to the last question of Novy, Otevrit or Ukoncit (Yes, No or Cancel).
int lastAnswer();

} // namespace Module1

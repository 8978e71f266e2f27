#pragma once

#include <QString>

// The folder that the open and save dialogs start in: the open document's
// folder, else the folder a file was last chosen from (kept in the state
// folder, so also from an earlier run), else the user's documents folder.
// The document commands ask for it before each dialog; the file dialog
// component remembers each choice.
namespace DialogFolder {

// The folder for a dialog while the document at documentPath (empty for a
// new document) is open; always a folder that exists.
QString start(const QString &documentPath);
// Keeps the folder of a chosen file for the next dialog without a document.
void remember(const QString &chosenFile);
// The user's documents folder: the desktop's (XDG_DOCUMENTS_DIR), else
// ~/Dokumenty, whichever exists; else the home folder.
QString documents();

} // namespace DialogFolder

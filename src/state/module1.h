#pragma once

#include "state/editor_state.h"

#include <QString>

// Module1 holds the program's state record and the settings routines. The
// document commands (commands/document_commands.h) work on the same record.
namespace Module1 {

// The one state record of the program.
EditorState &state();

// The folder whose set.ini holds the settings. The program sets it from where
// its executable lies; tests give a temporary folder.
void setProgramFolder(const QString &folder);
QString programFolder();

// Reads the seven settings of set.ini into the state (defaults where missing).
void Nacti_Nastaveni();
// Stores the seven settings from the state into set.ini.
void Ulozit_Nastaveni();

// A size (points or lighting percent) in the form set.ini keeps it: "30", "12.5".
QString storedSizeText(float size);

} // namespace Module1

#pragma once

#include <QString>

// The user's state folder of the program, $XDG_STATE_HOME/nivra or
// ~/.local/state/nivra: the recovery copies of modified documents and the
// backup of a file while it is written in place live there. Used by the
// recovery store and by RtfFile.
namespace StateFolder {

// The folder, created (private to the user) when missing; empty when it
// cannot be made or written. The first time that happens the program says so
// once on standard error and goes on without it.
QString path();

} // namespace StateFolder

#pragma once

#include <functional>

#include <QString>

// Where set.ini lives. A Nivra that runs from a folder of its own (a build, a
// copied folder, a USB stick) keeps set.ini next to the program; an installed
// Nivra, whose folder the user cannot write, keeps it in the user's
// configuration folder instead (~/.config/nivra/set.ini). The file has the same
// layout in both places. Used by the settings routines of Module1.
namespace SettingsLocation {

// The full path of set.ini for a program in programFolder: that folder when a
// set.ini is already there or the folder can be written; otherwise (and when
// the set.ini there is a folder) the user's configuration folder, which is
// created when missing.
QString iniPath(const QString &programFolder);

// Lets a test decide which folders count as writable (the tests run as root,
// who can write everywhere); an empty function restores the real check.
void setWritableCheckForTesting(std::function<bool(const QString &folder)> check);

} // namespace SettingsLocation

#pragma once

#include <QString>
#include <QStringList>

// Where the spelling dictionaries are: the system's hunspell and myspell
// folders (those of the data folders the desktop names, so also
// ~/.local/share/hunspell), and which language the user writes in: the
// locale's, Czech when the locale names no language. Used by SpellChecker.
namespace DictionarySearch {

struct Dictionary {
    QString language; // "cs_CZ"
    QString affPath;  // empty when no dictionary of the language is installed
    QString dicPath;
    bool found() const { return !affPath.isEmpty(); }
};

// The language the locale asks for, "cs_CZ" under the C or POSIX locale.
QString wantedLanguage();
// The folders searched, in order.
QStringList folders();
// The first dictionary of exactly that language name, else one of the same
// language in another country ("cs" for "cs_CZ"); never one of another language.
Dictionary find(const QString &language);

// Tests: only these folders are searched; an empty list restores the system's.
void setFoldersForTesting(const QStringList &folders);

} // namespace DictionarySearch

/*
 * Looks for a pair of Hunspell files, .aff and .dic, by language name in a list of folders. find
 * walks that list twice, first for the exact name and then for the same language with another
 * country, and inFolder decides for each candidate whether both files are there. A folder list set
 * for tests replaces the system's in later calls.
 */
#include "platform/spell/dictionary_search.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace DictionarySearch {

namespace {

// The list has no lock and find may run on a loading thread, so it has to be set before loading
// starts.
QStringList &testFolders()
{
    static QStringList folders;
    return folders;
}

Dictionary inFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    const QString aff = dir.filePath(name + QStringLiteral(".aff"));
    const QString dic = dir.filePath(name + QStringLiteral(".dic"));
    if (QFileInfo(aff).isFile() && QFileInfo(dic).isFile())
        return {name, aff, dic};
    return {};
}

} // namespace

QString wantedLanguage()
{
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QStringLiteral("cs_CZ");
    return locale.name();
}

QStringList folders()
{
    if (!testFolders().isEmpty())
        return testFolders();
    QStringList out;
    QStringList data = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // Added at the end, so the folders the desktop names are searched before it.
    if (!data.contains(QStringLiteral("/usr/share")))
        data << QStringLiteral("/usr/share");
    for (const QString &base : data) {
        for (const char *sub : {"hunspell", "myspell", "myspell/dicts"}) {
            const QString folder = QDir(base).filePath(QString::fromLatin1(sub));
            if (!out.contains(folder))
                out << folder;
        }
    }
    return out;
}

Dictionary find(const QString &language)
{
    const QStringList searched = folders();
    for (const QString &folder : searched) {
        if (const Dictionary exact = inFolder(folder, language); exact.found())
            return exact;
    }
    // The same language spoken in another country.
    const QString prefix = language.section(u'_', 0, 0) + u'_';
    for (const QString &folder : searched) {
        // The prefix keeps its underscore: "de_CH" gives "de_", which matches de_AT.aff but not
        // den_XX.aff. Sorting by name makes the choice within a folder repeatable.
        const QStringList affs =
            QDir(folder).entryList({prefix + QStringLiteral("*.aff")}, QDir::Files, QDir::Name);
        for (const QString &aff : affs) {
            if (const Dictionary other = inFolder(folder, QFileInfo(aff).completeBaseName()); other.found())
                return other;
        }
    }
    // The language name is kept for the caller, while the empty paths make found() false.
    return {language, {}, {}};
}

void setFoldersForTesting(const QStringList &folders)
{
    testFolders() = folders;
}

} // namespace DictionarySearch

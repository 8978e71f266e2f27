#pragma once

#include "platform/spell/dictionary_search.h"
#include "state/module1.h"
#include "support/scripted_person.h"

#include <QString>
#include <QTemporaryDir>

// A fresh program for one test function: the state record as at start-up
// before the settings are read, a temporary folder as the program's folder
// (set.ini goes there) and as the only place of spelling dictionaries, the
// watch on the program's end and the scripted person. A suite makes one in init() and drops it in cleanup(),
// after the windows that use it.
//
// In the person's file replies and in test rows, "$name" stands for a file in
// the temporary folder and "$bad" for a place where nobody can make a file.
class FreshProgram {
public:
    FreshProgram()
    {
        Module1::state() = EditorState{};
        Module1::setProgramFolder(dir.path());
        // No spelling dictionary unless a test gives one: the program does
        // not read the system's on every start of a test.
        DictionarySearch::setFoldersForTesting({dir.path()});
    }
    ~FreshProgram() { DictionarySearch::setFoldersForTesting({}); }
    FreshProgram(const FreshProgram &) = delete;
    FreshProgram &operator=(const FreshProgram &) = delete;

    // A folder nobody can create files in, not even root.
    static QString unwritable() { return QStringLiteral("/proc/nivra-nonexistent/x.rtf"); }

    bool isValid() const { return dir.isValid(); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // "$bad" and "$name" as above; any other text stays as it is.
    QString expand(const QString &text) const
    {
        if (text == QLatin1String("$bad"))
            return unwritable();
        if (text.startsWith(u'$'))
            return path(text.mid(1));
        return text;
    }

    QTemporaryDir dir;
    ProgramEndWatch end;
    ScriptedPerson person{[this](const QString &name) { return expand(name); }};
};

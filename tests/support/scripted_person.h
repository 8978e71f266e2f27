#pragma once

#include "platform/system/dialogs.h"
#include "platform/system/program_end.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The person in front of the program, for tests: answers every question,
// error box and file dialog from a script and remembers what was shown.
// Replies: "yes", "no", "cancel", "ok" (an error box), and "file:<name>" for a
// file dialog, the name passed through fileName. A dialog shown with no reply
// left is counted in unexpected and answered Cancel.
class ScriptedPerson {
public:
    explicit ScriptedPerson(std::function<QString(const QString &)> fileName)
        : m_fileName(std::move(fileName))
    {
        Dialogs::setTestAnswerer([this](const Dialogs::Request &request) { return answer(request); });
    }
    ~ScriptedPerson() { Dialogs::setTestAnswerer({}); }
    ScriptedPerson(const ScriptedPerson &) = delete;
    ScriptedPerson &operator=(const ScriptedPerson &) = delete;

    QStringList script;            // the next replies
    QList<Dialogs::Request> asked; // everything shown, in order
    int unexpected = 0;
    std::function<void(const Dialogs::Request &)> watch; // called as each dialog is shown

private:
    Dialogs::Reply answer(const Dialogs::Request &request)
    {
        asked << request;
        if (watch)
            watch(request);
        Dialogs::Reply reply;
        if (script.isEmpty()) {
            ++unexpected;
            return reply;
        }
        const QString next = script.takeFirst();
        if (next == QLatin1String("yes"))
            reply.answer = Dialogs::Yes;
        else if (next == QLatin1String("no"))
            reply.answer = Dialogs::No;
        else if (next.startsWith(QLatin1String("file:")))
            reply.fileName = m_fileName(next.mid(5));
        return reply;
    }

    std::function<QString(const QString &)> m_fileName;
};

// Ending the program without ending the test: counts the requests to stop the
// event loop and clears the ended state before and after.
class ProgramEndWatch {
public:
    ProgramEndWatch()
    {
        ProgramEnd::reset();
        ProgramEnd::setLoopStopper([this] { ++loopStops; });
    }
    ~ProgramEndWatch()
    {
        ProgramEnd::setLoopStopper({});
        ProgramEnd::reset();
    }
    ProgramEndWatch(const ProgramEndWatch &) = delete;
    ProgramEndWatch &operator=(const ProgramEndWatch &) = delete;

    int loopStops = 0;
};

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// The program's modal questions and file choices: the message boxes with Czech
// buttons, the error box, and the open and save dialogs that CommonDialog1
// shows. Every one of them goes through one private function, so that a test
// can install an answerer that replies in place of a person.
class Dialogs {
public:
    // The answer to a question.
    enum Answer { Cancel, Yes, No };
    enum class Buttons { YesNoCancel, YesNo };
    enum class Kind { Question, Error, OpenFile, SaveFile };

    // Decides whether a name chosen in a save dialog is taken; may complete the
    // name. Returning false keeps the dialog open. The widget is the dialog.
    using NameCheck = std::function<bool(QWidget *dialog, QString &fileName, int filterIndex)>;

    struct Request {
        Kind kind = Kind::Question;
        QString title; // the program's title where the caller gives none
        QString text;
        Buttons buttons = Buttons::YesNoCancel;
        Answer defaultAnswer = Yes; // questions: the button Enter presses, Yes or No
        QString startFolder;        // file dialogs: the folder the dialog starts in
        QString startName;          // file dialogs: the name the dialog starts with
        QStringList nameFilters;    // file dialogs: "Name (*.ext)" choices
        NameCheck check;            // save dialogs only
    };
    struct Reply {
        Answer answer = Cancel;
        QString fileName; // file dialogs: the chosen file; empty when cancelled
        int filterIndex = 0;
    };
    using Answerer = std::function<Reply(const Request &)>;

    // Tests reply through this instead of showing anything; an empty function
    // brings the real dialogs back.
    static void setTestAnswerer(Answerer answerer);

    // A question with the question icon; returns Yes, No or Cancel. The
    // default answer's button (Ano unless No is given) is what Enter presses;
    // Esc and the close button answer Cancel where there is a Cancel button
    // and do nothing otherwise.
    static Answer question(QWidget *parent, const QString &text, const QString &title = QString(),
                           Buttons buttons = Buttons::YesNoCancel, Answer defaultAnswer = Yes);
    // A failure the user has to know about, with the error icon.
    static void error(QWidget *parent, const QString &text);
    // An open or save dialog; an empty fileName in the reply means cancelled.
    static Reply chooseFile(QWidget *parent, Request request);

    static QString programTitle() { return QStringLiteral("Nivra!"); }

private:
    static Reply ask(QWidget *parent, const Request &request);
    static Reply showMessageBox(QWidget *parent, const Request &request);
    static Reply showFileDialog(QWidget *parent, const Request &request);
};

#pragma once

#include "platform/storage/document_places.h"
#include "platform/storage/safe_file.h"
#include "platform/system/dialogs.h"

#include <QPointer>
#include <QString>

#include <functional>

class CommonDialog1;
class QWidget;
class RichTextBox1;

// The document commands: new, open, save, save as and quit. They move the
// document between a text area and RTF files, keep DocPath, DocTitle and
// Modified of Module1::state() up to date and show each outcome through the
// status output. A cancelled dialog ends a command with nothing changed; a
// file that cannot be stored or loaded is reported to the user in an error box
// that names the file and the reason. The main window builds one instance with
// its text area, status label and file dialog; its keys and the menu window's
// entries run it.
class DocumentCommands {
public:
    // Shows the outcome of a command (the main window's status label).
    using StatusOutput = std::function<void(const QString &text)>;
    // Stores the document of the text area under a path; on failure returns
    // false and gives the bare reason, without the path.
    using DocumentStore = std::function<bool(RichTextBox1 *text, const QString &path, QString *error)>;

    // Without a store, the text area's own SaveFile stores the document. The
    // text area and the dialog must outlive the commands.
    DocumentCommands(RichTextBox1 *text, StatusOutput status, CommonDialog1 *dialog,
                     DocumentStore store = {});

    // Starts an empty document, offering to save the current one first.
    void Novy();
    // Opens an RTF file in place of the document, offering to save a modified one first.
    void Otevrit();
    // Opens the file at path in place of the document, as Otevrit does once
    // the file is chosen: the status, or an error box that names the file.
    // A document opened before comes back to its last place. True once opened.
    bool openFile(const QString &path);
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

    // The answer to the last question of Novy, Otevrit or Ukoncit (Yes, No or Cancel).
    Dialogs::Answer lastAnswer() const { return m_answer; }

    // Called whenever the document's text is safe or given up on purpose: it
    // was stored, F2 or F3 replaced it after the user's answer, or the program
    // ends through F8 or the close question. The recovery copy goes then.
    void setDocumentSafeHandler(std::function<void()> handler) { m_documentSafe = std::move(handler); }

    // Keeps the place the user is at in the document's file for the next
    // opening, as saving and closing do; also when the program is ended from outside.
    void rememberPlace();

private:
    QWidget *window() const;
    void setStatus(const QString &text);
    void prepareDialog();
    bool store(bool askName);
    bool offerSave(const QString &text, const QString &title = QString());
    void emptyDocument();
    void documentSafe();
    bool mayReplaceFile(const QString &path);
    bool mayLoseParts(const QString &path);
    void rememberFile(const QString &path);

    QPointer<RichTextBox1> m_text;
    StatusOutput m_status;
    QPointer<CommonDialog1> m_dialog;
    DocumentStore m_store;
    Dialogs::Answer m_answer = Dialogs::Cancel;
    std::function<void()> m_documentSafe;
    DocumentPlaces m_places;
};

#include "commands/document_commands.h"

#include "platform/storage/safe_file.h"
#include "platform/system/common_dialog1.h"
#include "platform/system/dialog_folder.h"
#include "platform/system/dialogs.h"
#include "platform/system/program_end.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/text_view_place.h"
#include "state/module1.h"
#include "state/status_texts.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFilter = QStringLiteral("RichTextFile|*.rtf|Vše|*.*");
const QString kQuitQuestion = QStringLiteral("Chcete před ukončením programu dokument uložit?");

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The error box's text for a file that could not be stored: the file, then
// the reason where the folder shows it plainly, else the store's own.
QString saveFailure(const QString &path, const QString &detail)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString reason;
    if (!folder.isDir())
        reason = QStringLiteral("Složka „%1“ neexistuje.").arg(shownPath(folder.filePath()));
    else if (file.isDir())
        reason = QStringLiteral("Pod tímto jménem už je složka.");
    else if (file.exists() && !(file.permissions() & QFileDevice::WriteOwner))
        reason = QStringLiteral("soubor je jen pro čtení");
    // A writable file in a folder that takes no new file is written in place:
    // then the store's own reason says what became of it.
    else if (file.exists() ? !file.isWritable() : !folder.isWritable())
        reason = QStringLiteral("Chybí oprávnění k zápisu.");
    else if (!detail.isEmpty())
        reason = detail;
    else
        reason = QStringLiteral("Zápis se nezdařil.");
    return QStringLiteral("Soubor „%1“ se nepodařilo uložit.\n%2\nDokument zůstal neuložený.")
        .arg(shownPath(path), reason);
}

// The same for a file that could not be opened.
QString loadFailure(const QString &path, const QString &detail)
{
    const QFileInfo file(path);
    QString reason;
    if (!file.exists())
        reason = QStringLiteral("Soubor neexistuje.");
    else if (file.isDir())
        reason = QStringLiteral("Je to složka, ne soubor.");
    else if (!file.isReadable())
        reason = QStringLiteral("Chybí oprávnění ke čtení.");
    else if (!detail.isEmpty())
        reason = detail;
    else
        reason = QStringLiteral("Soubor se nedá přečíst nebo to není soubor RTF.");
    return QStringLiteral("Soubor „%1“ se nepodařilo otevřít.\n%2").arg(shownPath(path), reason);
}

// The text area's own way of storing its document.
bool saveThroughTextArea(RichTextBox1 *text, const QString &path, QString *error)
{
    if (text->SaveFile(path))
        return true;
    *error = text->errorString();
    return false;
}

} // namespace

DocumentCommands::DocumentCommands(RichTextBox1 *text, StatusOutput status, CommonDialog1 *dialog,
                                   DocumentStore store)
    : m_text(text)
    , m_status(std::move(status))
    , m_dialog(dialog)
    , m_store(store ? std::move(store) : DocumentStore(saveThroughTextArea))
    , m_places(DocumentPlaces::defaultFile())
{
}

QWidget *DocumentCommands::window() const
{
    return m_text ? m_text->window() : nullptr;
}

void DocumentCommands::setStatus(const QString &text)
{
    if (m_status)
        m_status(text);
}

void DocumentCommands::prepareDialog()
{
    m_dialog->setCancelError(true);
    m_dialog->setFilter(kFilter);
    m_dialog->setInitDir(DialogFolder::start(Module1::state().DocPath));
}

// Stores the document, asking for a name first when askName is set or there
// is no name yet. True only once the file is stored.
bool DocumentCommands::store(bool askName)
{
    if (!m_text || !m_dialog)
        return false;
    EditorState &s = Module1::state();
    // The chosen name becomes the document's only once the file is stored,
    // so that a failed save as leaves later saves going to the old file.
    QString path = s.DocPath;
    QString title = s.DocTitle;
    if (askName || path.isEmpty()) {
        prepareDialog();
        if (!m_dialog->ShowSave())
            return false;
        path = m_dialog->FileName();
        title = m_dialog->FileTitle();
    } else if (!mayReplaceFile(path)) {
        return false;
    }
    if (!mayLoseParts(path))
        return false;
    QString why;
    if (!m_store(m_text, path, &why)) {
        Dialogs::error(window(), saveFailure(path, why));
        return false;
    }
    s.DocPath = path;
    s.DocTitle = title;
    // What could not be kept is gone from the file now; later saves need not ask.
    m_text->forgetLostParts();
    rememberFile(s.DocPath);
    rememberPlace();
    setStatus(StatusText::ulozenoJako(s.DocTitle));
    s.Modified = false;
    documentSafe();
    return true;
}

// Another program (a second Nivra, a sync client, another editor) may have
// changed the file since this one last read or wrote it: the user decides
// whether to overwrite that. A file that has vanished is simply written.
bool DocumentCommands::mayReplaceFile(const QString &path)
{
    const KnownFile &known = Module1::state().DocFile;
    if (path != known.path)
        return true;
    const SafeFile::Stamp now = SafeFile::stamp(path);
    if (!now.exists || (now.size == known.size && now.modifiedNs == known.modifiedNs))
        return true;
    return Dialogs::question(window(),
                             QStringLiteral("Soubor „%1“ mezitím změnil jiný program. Přepsat ho?")
                                 .arg(Module1::state().DocTitle),
                             QString(), Dialogs::Buttons::YesNo)
           == Dialogs::Yes;
}

// A file that held parts the document could not keep loses them when it is
// stored over: the user decides, once per save, whether to go on; Enter
// keeps the file.
bool DocumentCommands::mayLoseParts(const QString &path)
{
    if (path != Module1::state().DocFile.path)
        return true;
    const QStringList parts = m_text->lostParts();
    if (parts.isEmpty())
        return true;
    QStringList quoted;
    for (const QString &part : parts)
        quoted << QStringLiteral("„%1“").arg(part);
    return Dialogs::question(window(),
                             QStringLiteral("Dokument obsahuje části, které Nivra neumí uložit (%1). "
                                            "Při uložení se ztratí. Uložit přesto?")
                                 .arg(quoted.join(QStringLiteral(", "))),
                             QString(), Dialogs::Buttons::YesNo, Dialogs::No)
           == Dialogs::Yes;
}

void DocumentCommands::rememberFile(const QString &path)
{
    const SafeFile::Stamp now = SafeFile::stamp(path);
    Module1::state().DocFile = {path, now.size, now.modifiedNs};
}

// The document's file keeps the place the user leaves it at (saving, closing,
// replacing it), for the next time it is opened.
void DocumentCommands::rememberPlace()
{
    const QString &path = Module1::state().DocPath;
    if (m_text && !path.isEmpty())
        m_places.remember(path, TextViewPlace::of(m_text));
}

void DocumentCommands::documentSafe()
{
    if (m_documentSafe)
        m_documentSafe();
}

// Asks whether to save a modified document first: Yes stores it, No goes on
// without, Cancel stops. True when the caller may go on.
bool DocumentCommands::offerSave(const QString &text, const QString &title)
{
    m_answer = Dialogs::question(window(), text, title);
    if (m_answer == Dialogs::Yes)
        return store(false);
    return m_answer == Dialogs::No;
}

// Empties the document and forgets its file; the new empty document has
// nothing to save.
void DocumentCommands::emptyDocument()
{
    rememberPlace();
    EditorState &s = Module1::state();
    s.DocPath.clear();
    s.DocTitle.clear();
    m_text->replaceText(QString());
    s.Modified = false;
}

void DocumentCommands::Ulozit()
{
    store(false);
}

void DocumentCommands::Ulozit_Jako()
{
    store(true);
}

void DocumentCommands::Otevrit()
{
    if (!m_text || !m_dialog)
        return;
    EditorState &s = Module1::state();
    // A modified document is not replaced without asking.
    if (s.Modified
        && !offerSave(QStringLiteral("Přejete si před otevřením jiného souboru tento uložit?"),
                      QStringLiteral("Otevřít soubor")))
        return;
    prepareDialog();
    if (!m_dialog->ShowOpen())
        return;
    openFile(m_dialog->FileName());
}

bool DocumentCommands::openFile(const QString &path)
{
    if (!m_text)
        return false;
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    rememberPlace();
    if (!m_text->LoadFile(fullPath)) {
        Dialogs::error(window(), loadFailure(fullPath, m_text->errorString()));
        return false;
    }
    EditorState &s = Module1::state();
    s.DocPath = fullPath;
    s.DocTitle = QFileInfo(fullPath).fileName();
    rememberFile(fullPath);
    // A document never opened before starts at its beginning.
    TextViewPlace::restore(m_text, m_places.find(fullPath));
    setStatus(StatusText::otevreno(s.DocTitle));
    s.Modified = false;
    documentSafe();
    return true;
}

void DocumentCommands::Novy()
{
    if (!m_text)
        return;
    m_answer =
        Dialogs::question(window(), QStringLiteral("Přejete si před vytvořením nového souboru tento uložit?"),
                          QStringLiteral("Nový soubor"));
    if (m_answer == Dialogs::Yes) {
        // The document goes only once it is safely stored.
        if (!store(false))
            return;
        emptyDocument();
        setStatus(StatusText::novyPredchoziUlozen());
        documentSafe();
    } else if (m_answer == Dialogs::No) {
        emptyDocument();
        setStatus(StatusText::novyPredchoziNeulozen());
        documentSafe();
    } else {
        setStatus(StatusText::stornovano());
    }
}

void DocumentCommands::Ukoncit()
{
    // Without a stored document the program goes on, as after Cancel.
    if (Module1::state().Modified && !offerSave(kQuitQuestion))
        return;
    rememberPlace();
    Module1::Ulozit_Nastaveni();
    documentSafe();
    ProgramEnd::endNow();
}

bool DocumentCommands::mayCloseWindow()
{
    if (Module1::state().Modified && !offerSave(kQuitQuestion))
        return false;
    rememberPlace();
    documentSafe();
    return true;
}

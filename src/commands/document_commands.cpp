#include "commands/document_commands.h"

#include "platform/system/common_dialog1.h"
#include "platform/system/dialogs.h"
#include "platform/system/program_end.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace Module1 {

namespace {

QPointer<RichTextBox1> g_text;
QPointer<StatusLabel> g_status;
QPointer<CommonDialog1> g_dialog;
int g_answer = Dialogs::Cancel;
DocumentStore g_store;

const QString kFilter = QStringLiteral("RichTextFile|*.rtf|Vše|*.*");

QWidget *window()
{
    return g_text ? g_text->window() : nullptr;
}

void setStatus(const QString &text)
{
    if (g_status)
        g_status->setText(text);
}

void prepareDialog()
{
    g_dialog->setCancelError(true);
    g_dialog->setFilter(kFilter);
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The error box's text for a file that could not be stored: the file, then
// the reason where the folder shows it plainly, else the text area's own.
QString saveFailure(const QString &path, const QString &detail)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    QString reason;
    if (!folder.isDir())
        reason = QStringLiteral("Složka „%1“ neexistuje.").arg(shownPath(folder.filePath()));
    else if (file.isDir())
        reason = QStringLiteral("Pod tímto jménem už je složka.");
    else if (!folder.isWritable() || (file.exists() && !file.isWritable()))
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

// Stores the document, asking for a name first when askName is set or there
// is no name yet. True only once the file is stored.
bool store(bool askName)
{
    if (!g_text || !g_dialog)
        return false;
    EditorState &s = state();
    if (askName || s.DocPath.isEmpty()) {
        prepareDialog();
        if (!g_dialog->ShowSave())
            return false;
        s.DocPath = g_dialog->FileName();
        s.DocTitle = g_dialog->FileTitle();
    }
    QString why;
    const bool stored = g_store ? g_store(g_text, s.DocPath, &why) : g_text->SaveFile(s.DocPath);
    if (!stored) {
        if (!g_store)
            why = g_text->errorString();
        Dialogs::error(window(), saveFailure(s.DocPath, why));
        return false;
    }
    setStatus(StatusText::ulozenoJako(s.DocTitle));
    s.Modified = false;
    return true;
}

// Asks whether to save a modified document first: Yes stores it, No goes on
// without, Cancel stops. True when the caller may go on.
bool offerSave(const QString &text, const QString &title = QString())
{
    g_answer = Dialogs::question(window(), text, title);
    if (g_answer == Dialogs::Yes)
        return store(false);
    return g_answer == Dialogs::No;
}

const QString kQuitQuestion = QStringLiteral("Chcete před ukončením programu dokument uložit?");

// Empties the document and forgets its file.
void emptyDocument()
{
    EditorState &s = state();
    s.DocPath.clear();
    s.DocTitle.clear();
    g_text->setText(QString());
}

} // namespace

void attach(RichTextBox1 *text, StatusLabel *status, CommonDialog1 *dialog)
{
    g_text = text;
    g_status = status;
    g_dialog = dialog;
}

void setDocumentStore(DocumentStore store)
{
    g_store = std::move(store);
}

int lastAnswer()
{
    return g_answer;
}

void Ulozit()
{
    store(false);
}

void Ulozit_Jako()
{
    store(true);
}

void Otevrit()
{
    if (!g_text || !g_dialog)
        return;
    EditorState &s = state();
    // A modified document is not replaced without asking.
    if (s.Modified
        && !offerSave(QStringLiteral("Přejete si před otevřením jiného souboru tento uložit?"),
                      QStringLiteral("Otevřít soubor")))
        return;
    prepareDialog();
    if (!g_dialog->ShowOpen())
        return;
    const QString path = g_dialog->FileName();
    const QString title = g_dialog->FileTitle();
    if (!g_text->LoadFile(path)) {
        Dialogs::error(window(), loadFailure(path, g_text->errorString()));
        return;
    }
    s.DocPath = path;
    s.DocTitle = title;
    setStatus(StatusText::otevreno(s.DocTitle));
    s.Modified = false;
}

void Novy()
{
    if (!g_text)
        return;
    g_answer =
        Dialogs::question(window(), QStringLiteral("Přejete si před vytvořením nového souboru tento uložit?"),
                          QStringLiteral("Nový soubor"));
    if (g_answer == Dialogs::Yes) {
        // The document goes only once it is safely stored.
        if (!store(false))
            return;
        emptyDocument();
        setStatus(StatusText::novyPredchoziUlozen());
    } else if (g_answer == Dialogs::No) {
        emptyDocument();
        setStatus(StatusText::novyPredchoziNeulozen());
    } else {
        setStatus(StatusText::stornovano());
    }
}

void Ukoncit()
{
    EditorState &s = state();
    // Without a stored document the program goes on, as after Cancel.
    if (s.Modified && !offerSave(kQuitQuestion))
        return;
    Ulozit_Nastaveni();
    ProgramEnd::endNow();
}

bool mayCloseWindow()
{
    return !state().Modified || offerSave(kQuitQuestion);
}

} // namespace Module1

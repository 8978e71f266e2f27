#include "commands/recovery.h"

#include "platform/rtf/rtf_writer.h"
#include "platform/storage/document_probe.h"
#include "platform/storage/recovery_store.h"
#include "platform/system/dialogs.h"
#include "platform/system/termination_signals.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "state/module1.h"
#include "state/status_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTextDocument>

#include <cstdio>

namespace {

int g_pauseMs = 2000;
int g_longestMs = 60000;
// A write that takes longer than this would be felt as a stutter of the typing.
constexpr qint64 kStutterMs = 50;

} // namespace

Recovery::Recovery(RichTextBox1 *text, StatusLabel *status, QObject *parent)
    : QObject(parent)
    , m_text(text)
    , m_status(status)
{
    m_pause.setSingleShot(true);
    m_longest.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &Recovery::onPause);
    connect(&m_longest, &QTimer::timeout, this, &Recovery::onLongest);
    connect(text, &RichTextBox1::Change, this, &Recovery::documentChanged);
    connect(text, &RichTextBox1::FormatChange, this, &Recovery::documentChanged);
}

Recovery::~Recovery() = default;

void Recovery::setIntervalsForTesting(int pauseMs, int longestMs)
{
    g_pauseMs = pauseMs;
    g_longestMs = longestMs;
}

// The store opens the state folder and takes its lock on first use, after
// the window is up, so that the start of the program waits for neither.
RecoveryStore &Recovery::store() const
{
    if (!m_store)
        m_store = std::make_unique<RecoveryStore>();
    return *m_store;
}

QString Recovery::copyPath() const
{
    return store().copyPath();
}

void Recovery::documentChanged()
{
    if (!store().active())
        return;
    m_pause.start(g_pauseMs);
    if (!m_longest.isActive())
        m_longest.start(g_longestMs);
}

void Recovery::onPause()
{
    writeNow();
}

// Typing has gone on without a pause: a copy now, unless writing it would
// make the typing stutter; then the next pause brings it. The time is
// foreseen from the document's size and the pace of the last write.
void Recovery::onLongest()
{
    const double millions = double(m_text ? m_text->document()->characterCount() : 0) / 1e6;
    if (m_msPerMillionChars * millions <= double(kStutterMs))
        writeNow();
}

// The document's name, and its file as last opened or saved, for the copy.
RecoveryStore::Companion Recovery::companion() const
{
    const EditorState &s = Module1::state();
    RecoveryStore::Companion values{s.DocPath, s.DocTitle};
    if (!s.DocPath.isEmpty() && s.DocFile.path == s.DocPath) {
        values.fileSize = s.DocFile.size;
        values.fileModifiedNs = s.DocFile.modifiedNs;
    }
    return values;
}

void Recovery::writeNow()
{
    m_pause.stop();
    m_longest.stop();
    const EditorState &s = Module1::state();
    if (!store().active() || !s.Modified || !m_text)
        return;
    QElapsedTimer clock;
    clock.start();
    const QTextDocument *document = m_text->document();
    QString error;
    const bool written = m_store->write(
        [document](QIODevice *device, QString *why) {
            RtfWriter writer;
            if (writer.write(device, document))
                return true;
            *why = writer.errorString();
            return false;
        },
        companion(), &error);
    m_lastWriteMs = clock.elapsed();
    const double millions = double(document->characterCount()) / 1e6;
    if (written && millions >= 0.01)
        m_msPerMillionChars = double(m_lastWriteMs) / millions;
    if (!written)
        std::fprintf(stderr, "nivra: the recovery copy cannot be written: %s\n", qPrintable(error));
}

void Recovery::discard()
{
    m_pause.stop();
    m_longest.stop();
    if (m_store)
        m_store->remove();
}

void Recovery::keepCopyWhenEndedFromOutside()
{
    TerminationSignals::install([this](int) { writeNow(); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { writeNow(); });
}

// A left copy that cannot be read is put aside as the discarded one, so that
// it is not offered again, and the user learns that its text is not back.
void Recovery::putAsideUnreadable(RecoveryStore::LeftCopy &copy, const QString &title, const QString &why)
{
    m_store->discard(copy);
    Dialogs::error(m_text ? m_text->window() : nullptr,
                   QStringLiteral("Záložní kopii nelze přečíst: neuložený text dokumentu „%1“ z minulého "
                                  "spuštění Nivry se nepodařilo obnovit. %2\nKopie je odložena jako „%3“.")
                       .arg(title, why, QDir::toNativeSeparators(m_store->discardedPath())));
}

void Recovery::offerLeftCopies()
{
    QList<RecoveryStore::LeftCopy> copies = store().takeLeftCopies();
    for (qsizetype i = 0; i < copies.size(); ++i) {
        RecoveryStore::LeftCopy &copy = copies[i];
        const QString title = copy.docTitle.isEmpty() ? QStringLiteral("bez názvu") : copy.docTitle;
        // An empty or garbled copy shows itself in its first bytes.
        QString why;
        if (!DocumentProbe::mayOpen(copy.rtfPath, &why)) {
            putAsideUnreadable(copy, title, why);
            continue;
        }
        const Dialogs::Answer answer = Dialogs::question(
            m_text ? m_text->window() : nullptr,
            QStringLiteral("Nivra nebyla minule řádně ukončena. Obnovit neuložený text dokumentu „%1“?")
                .arg(title),
            QString(), Dialogs::Buttons::YesNo);
        if (answer != Dialogs::Yes) {
            m_store->discard(copy);
            continue;
        }
        if (!m_text)
            return;
        if (!m_text->LoadFile(copy.rtfPath)) {
            putAsideUnreadable(copy, title, m_text->errorString());
            continue;
        }
        EditorState &s = Module1::state();
        s.DocPath = copy.docPath;
        s.DocTitle = copy.docTitle;
        // F5 then asks before overwriting a file changed since the crash.
        s.DocFile =
            copy.fileSize >= 0 ? KnownFile{copy.docPath, copy.fileSize, copy.fileModifiedNs} : KnownFile{};
        s.Modified = true;
        if (m_status)
            m_status->showStatus(StatusText::upraveno());
        // The text is in this Nivra's own copy before the old one goes; the
        // copies not yet offered stay for the next start.
        writeNow();
        if (QFileInfo::exists(copyPath()))
            m_store->forget(copy);
        return;
    }
}

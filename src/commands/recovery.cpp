#include "commands/recovery.h"

#include "platform/rtf/rtf_writer.h"
#include "platform/storage/document_probe.h"
#include "platform/storage/document_snapshot.h"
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
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

int g_pauseMs = 2000;
int g_longestMs = 60000;
// A write that takes longer than this would be felt as a stutter of the typing.
constexpr qint64 kStutterMs = 50;
// How long one idle moment may copy paragraphs ahead for the snapshot, and
// how many changed paragraphs are left for the snapshot itself.
constexpr int kAheadMs = 4;
constexpr int kLeftForSnapshot = 64;
std::function<void()> g_beforeWriting;

// The copy's content: the document as Nivra's RTF.
SafeFile::ContentWriter rtfOf(const QTextDocument *document)
{
    return [document](QIODevice *device, QString *why) {
        RtfWriter writer;
        if (writer.write(device, document))
            return true;
        *why = writer.errorString();
        return false;
    };
}

void reportFailure(const QString &error)
{
    std::fprintf(stderr, "nivra: the recovery copy cannot be written: %s\n", qPrintable(error));
}

} // namespace

Recovery::Recovery(RichTextBox1 *text, StatusLabel *status, QObject *parent)
    : QObject(parent)
    , m_text(text)
    , m_status(status)
{
    m_pause.setSingleShot(true);
    m_longest.setSingleShot(true);
    m_ahead.setSingleShot(true);
    connect(&m_pause, &QTimer::timeout, this, &Recovery::onPause);
    connect(&m_longest, &QTimer::timeout, this, &Recovery::onLongest);
    connect(&m_ahead, &QTimer::timeout, this, &Recovery::copyAhead);
    connect(text, &RichTextBox1::Change, this, &Recovery::documentChanged);
    connect(text, &RichTextBox1::FormatChange, this, &Recovery::documentChanged);
}

Recovery::~Recovery()
{
    finishWriting();
}

void Recovery::setIntervalsForTesting(int pauseMs, int longestMs)
{
    g_pauseMs = pauseMs;
    g_longestMs = longestMs;
}

void Recovery::setBeforeWritingForTesting(std::function<void()> hook)
{
    g_beforeWriting = std::move(hook);
}

// The snapshot follows the text area's document, a new one for each loaded file.
DocumentSnapshot *Recovery::snapshot()
{
    QTextDocument *document = m_text ? m_text->document() : nullptr;
    if (!m_snapshot || m_snapshot->document() != document) {
        delete m_snapshot;
        m_snapshot = document ? new DocumentSnapshot(document, this) : nullptr;
    }
    return m_snapshot;
}

// In the idle moments after a change, a little at a time, so that the
// snapshot of a long document that was loaded or changed all over needs to
// copy only what changed since. A document opened and not changed needs none.
void Recovery::copyAhead()
{
    if (!Module1::state().Modified)
        return;
    QElapsedTimer clock;
    clock.start();
    DocumentSnapshot *copies = snapshot();
    if (copies && copies->copyable() && copies->copyAhead(kAheadMs))
        m_ahead.start(0);
    notePause(clock.nsecsElapsed() / 1000);
}

void Recovery::notePause(qint64 us)
{
    m_longestPauseUs = std::max(m_longestPauseUs, us);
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
    DocumentSnapshot *copies = snapshot();
    if (copies && copies->pendingParagraphs() > kLeftForSnapshot && !m_ahead.isActive())
        m_ahead.start(0);
}

void Recovery::onPause()
{
    copySoon();
}

// Typing has gone on without a pause: a copy now, unless taking it would
// make the typing stutter; then the next pause brings it. The time is
// foreseen from what is to be copied and the pace of the last copy.
void Recovery::onLongest()
{
    DocumentSnapshot *copies = snapshot();
    if (!copies)
        return;
    const bool bySnapshot = copies->copyable();
    const double millions =
        double(bySnapshot ? copies->pendingCharacters() : copies->document()->characterCount()) / 1e6;
    const double pace = bySnapshot ? m_snapshotMsPerMillionChars : m_msPerMillionChars;
    if (pace * millions <= double(kStutterMs))
        copySoon();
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
    finishWriting();
    m_again = false;
    const EditorState &s = Module1::state();
    if (!store().active() || !s.Modified || !m_text)
        return;
    writeHere();
}

void Recovery::copySoon()
{
    m_pause.stop();
    m_longest.stop();
    const EditorState &s = Module1::state();
    if (!store().active() || !s.Modified || !m_text)
        return;
    if (m_thread) {
        m_again = true;
        return;
    }
    QElapsedTimer clock;
    clock.start();
    DocumentSnapshot *copies = snapshot();
    const qint64 copied = copies->pendingCharacters();
    std::shared_ptr<const DocumentSnapshot::State> state = copies->take();
    if (!state) {
        writeHere();
        return;
    }
    // The thread writes what was taken; its answer is read once it has ended.
    const RecoveryStore::Companion values = companion();
    RecoveryStore *target = m_store.get();
    m_written = false;
    m_error.clear();
    m_thread = QThread::create([this, state, values, target] {
        if (g_beforeWriting)
            g_beforeWriting();
        const std::unique_ptr<QTextDocument> document = DocumentSnapshot::build(*state);
        QString error;
        m_written = target->write(rtfOf(document.get()), values, &error);
        m_error = error;
    });
    const quint64 serial = ++m_serial;
    connect(m_thread, &QThread::finished, this, [this, serial] {
        if (m_thread && m_serial == serial)
            onWritten();
    });
    m_thread->start(QThread::LowPriority);
    m_lastPauseUs = clock.nsecsElapsed() / 1000;
    notePause(m_lastPauseUs);
    if (copied >= 10000)
        m_snapshotMsPerMillionChars = double(m_lastPauseUs) / 1000.0 / (double(copied) / 1e6);
}

void Recovery::onWritten()
{
    finishWriting();
    if (m_again) {
        m_again = false;
        copySoon();
    }
}

void Recovery::finishWriting()
{
    if (!m_thread)
        return;
    QElapsedTimer clock;
    clock.start();
    m_thread->wait();
    notePause(clock.nsecsElapsed() / 1000);
    delete m_thread;
    m_thread = nullptr;
    if (!m_written)
        reportFailure(m_error);
}

// On the spot, from the document itself.
void Recovery::writeHere()
{
    QElapsedTimer clock;
    clock.start();
    const QTextDocument *document = m_text->document();
    QString error;
    const bool written = store().write(rtfOf(document), companion(), &error);
    m_lastPauseUs = clock.nsecsElapsed() / 1000;
    notePause(m_lastPauseUs);
    const double millions = double(document->characterCount()) / 1e6;
    if (written && millions >= 0.01)
        m_msPerMillionChars = double(m_lastPauseUs) / 1000.0 / millions;
    if (!written)
        reportFailure(error);
}

void Recovery::discard()
{
    m_pause.stop();
    m_longest.stop();
    finishWriting();
    m_again = false;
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

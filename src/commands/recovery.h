#pragma once

#include "platform/storage/recovery_store.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class DocumentSnapshot;
class QThread;
class RichTextBox1;
class StatusLabel;

// The recovery copy of a modified document, so that a crash, a kill or a
// power cut loses no text. While the document is modified, its copy (Nivra's
// own RTF) is written 2 seconds after the last change, and at least every 60
// seconds while typing goes on without a pause. The timers' copies are taken
// as a snapshot in a few milliseconds and written by a thread of their own,
// never more than one at a time, so that even a long novel is copied while
// typing goes on; a document the snapshot cannot take (tables, frames) is
// written on the spot, and when that takes longer than a key press may, only
// in the pauses.
// The copy goes when the document is stored or replaced and when the program
// ends properly; on SIGTERM, SIGHUP, SIGINT and when the desktop session ends
// it is written at once and kept. At the next start a copy whose Nivra no
// longer runs is offered back. The main window owns one Recovery; the
// document commands tell it when the document is safe.
class Recovery : public QObject {
    Q_OBJECT
public:
    Recovery(RichTextBox1 *text, StatusLabel *status, QObject *parent = nullptr);
    ~Recovery() override;

    // The text or a format changed: a copy is due after the pause.
    void documentChanged();
    // Writes the copy now when the document is modified, after the copy
    // being written, if any.
    void writeNow();
    // The document is stored, replaced or given up on purpose: its copy goes.
    void discard();
    // Ended from outside (shutdown, logout, a closed terminal: SIGTERM, SIGHUP,
    // SIGINT) or asked by the session manager to save: the copy is written at
    // once and kept for the next start, and the program or the session goes
    // on ending. The program sets this up once at start-up.
    void keepCopyWhenEndedFromOutside();
    // At start-up, once the main window is up: offers each copy left by a
    // Nivra that did not end properly, one after another, until one is taken.
    void offerLeftCopies();

    // This Nivra's copy (empty without a usable state folder), and how long
    // the program waited for its last copy (the snapshot, or the whole write).
    QString copyPath() const;
    qint64 lastPauseUs() const { return m_lastPauseUs; }
    // The longest time the copies held the program up since it was last
    // forgotten: taking them, copying ahead, waiting for one being written.
    qint64 longestPauseUs() const { return m_longestPauseUs; }
    void forgetLongestPause() { m_longestPauseUs = 0; }
    // Whether a copy is being written by its thread now.
    bool writing() const { return m_thread != nullptr; }

    // Tests: shorter intervals than the 2 and 60 seconds.
    static void setIntervalsForTesting(int pauseMs, int longestMs);
    // Tests: runs in the writing thread before each copy is written.
    static void setBeforeWritingForTesting(std::function<void()> hook);

private:
    void onPause();
    void onLongest();
    // A copy by the writing thread, or on the spot for a document the
    // snapshot cannot take; after the one being written, if any.
    void copySoon();
    void onWritten();
    // Waits for the copy being written, if any.
    void finishWriting();
    void writeHere();
    void copyAhead();
    void notePause(qint64 us);
    DocumentSnapshot *snapshot();
    RecoveryStore &store() const;
    void putAsideUnreadable(RecoveryStore::LeftCopy &copy, const QString &title, const QString &why);
    RecoveryStore::Companion companion() const;

    RichTextBox1 *m_text;
    StatusLabel *m_status;
    mutable std::unique_ptr<RecoveryStore> m_store;
    QTimer m_pause;   // restarted by every change
    QTimer m_longest; // runs from the first change after a write
    QTimer m_ahead;   // copies paragraphs for the snapshot in idle moments
    qint64 m_lastPauseUs = 0;
    qint64 m_longestPauseUs = 0;
    // The pace of writing on the spot and of taking the snapshot, from the
    // last one of a document large enough to tell; before that a careful guess.
    double m_msPerMillionChars = 40;
    double m_snapshotMsPerMillionChars = 10;
    DocumentSnapshot *m_snapshot = nullptr;
    // The copy being written and what it said; another one due after it.
    QThread *m_thread = nullptr;
    quint64 m_serial = 0;
    bool m_written = false;
    QString m_error;
    bool m_again = false;
};

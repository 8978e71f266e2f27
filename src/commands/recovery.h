#pragma once

#include "platform/storage/recovery_store.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class RichTextBox1;
class StatusLabel;

// The recovery copy of a modified document, so that a crash, a kill or a
// power cut loses no text. While the document is modified, its copy (Nivra's
// own RTF) is written 2 seconds after the last change, and at least every 60
// seconds while typing goes on without a pause; a document whose copy takes
// longer than a key press may (a long novel) is written only in the pauses.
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
    // Writes the copy now when the document is modified.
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
    // its last write took.
    QString copyPath() const;
    qint64 lastWriteMs() const { return m_lastWriteMs; }

    // Tests: shorter intervals than the 2 and 60 seconds.
    static void setIntervalsForTesting(int pauseMs, int longestMs);

private:
    void onPause();
    void onLongest();
    RecoveryStore &store() const;
    void putAsideUnreadable(RecoveryStore::LeftCopy &copy, const QString &title, const QString &why);
    RecoveryStore::Companion companion() const;

    RichTextBox1 *m_text;
    StatusLabel *m_status;
    mutable std::unique_ptr<RecoveryStore> m_store;
    QTimer m_pause;   // restarted by every change
    QTimer m_longest; // runs from the first change after a write
    qint64 m_lastWriteMs = 0;
    // The pace of writing, from the last write of a document large enough to
    // tell; before that a careful guess.
    double m_msPerMillionChars = 40;
};

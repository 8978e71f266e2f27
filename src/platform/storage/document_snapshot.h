#pragma once

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTextFrameFormat>

#include <memory>
#include <vector>

class QTextDocument;

// A copy of a document taken in a moment and written by another thread
// while the text goes on changing: the recovery copy of a long novel is
// taken on the GUI thread in a few milliseconds and written elsewhere.
//
// The snapshot keeps a copy of every paragraph (its text, its runs with their
// formats, its list) and follows the document's changes, so that taking it
// copies only the paragraphs changed since they were last copied; copyAhead
// copies the others in the idle moments before. What it takes never changes
// afterwards, so a copy holds one state of the document and never a mix.
// Documents with tables, frames or embedded objects are not copied this way
// (copyable() is false): their copy is written from the document itself.
// Used by Recovery.
class DocumentSnapshot : public QObject {
    Q_OBJECT
public:
    struct Paragraph;
    // One state of the document, shared by whoever still holds it.
    struct State {
        QFont defaultFont;
        QTextFrameFormat rootFormat;
        std::vector<std::shared_ptr<const Paragraph>> paragraphs;
    };

    explicit DocumentSnapshot(QTextDocument *document, QObject *parent = nullptr);
    ~DocumentSnapshot() override;

    // The document followed; null once it is gone.
    QTextDocument *document() const { return m_document; }
    // Whether the document can be taken: it has no tables, frames or
    // embedded objects.
    bool copyable() const;
    // The paragraphs and the characters that taking would copy now.
    int pendingParagraphs() const { return m_missing; }
    qint64 pendingCharacters() const;
    // Copies paragraphs not yet copied, for about the given time; returns
    // whether some are still left.
    bool copyAhead(int milliseconds);
    // The document as it is now; null when it is not copyable.
    std::shared_ptr<const State> take();
    // A document of that state, for writing; in any thread.
    static std::unique_ptr<QTextDocument> build(const State &state);

private:
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void onContentsChanged();
    void forgetAll();
    std::shared_ptr<const Paragraph> copyParagraph(int number);
    QTextCharFormat ownFormat(int index, const QTextCharFormat &format);

    QPointer<QTextDocument> m_document;
    // A copy of each paragraph in the document's order; null where the
    // paragraph changed since it was copied.
    std::vector<std::shared_ptr<const Paragraph>> m_paragraphs;
    int m_missing = 0;
    int m_nextAhead = 0;
    // The character formats copied, by their index in the document. The
    // copies share nothing with the document's own, which the text area's
    // layout may change as it reads them.
    QHash<int, QTextCharFormat> m_formats;
    // A change reported with its place since the last change of the document.
    bool m_placed = false;
};

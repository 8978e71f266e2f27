#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <vector>

class QContextMenuEvent;
class QTextBlock;
class QTextDocument;
class QTextEdit;
class SpellChecker;

// The wavy red marks under misspelt words in the text area. Only what the
// user sees is checked: the paragraphs in view and the one being edited,
// never the whole document. A mark is an additional format of the
// paragraph's layout, not a format of the text, so it is no change of the
// document: no undo step, no Change, nothing of it in a saved file. The
// edited paragraph is marked inside the edit's own change handling, where
// Qt lays it out anyway; paragraphs that scroll into view are marked a few
// at a time on later turns of the event loop, so that typing never waits.
// The word being typed is left alone until the insertion point leaves it.
// A right click on a marked word offers suggestions (SpellMenu).
// RichTextBox1 owns it; the main window gives it the checker and turns it on.
class SpellMarks : public QObject {
    Q_OBJECT
public:
    explicit SpellMarks(QTextEdit *edit);
    ~SpellMarks() override;

    void setChecker(SpellChecker *checker);
    // Turns the marks on (the paragraphs in view are checked) or off (every
    // mark goes).
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled; }
    // Follows the text area's document after it was replaced by a loaded one.
    void watchDocument(QTextDocument *document);

    // Marks what is in view at once rather than on the next turns; for tests
    // and benchmarks.
    void markViewNow();
    // Whether paragraphs in view still wait to be checked.
    bool hasPendingWork() const { return m_timer.isActive(); }

    // The marked word that covers the document position; length 0 if none.
    struct Marked {
        int position = 0;
        int length = 0;
        QString word;
    };
    Marked markedWordAt(int position) const;

    // The mark's colour under text of this colour: red, yellowish under reddish text.
    static QColor colourUnder(const QColor &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool active() const;
    // Whether the paragraphs in view are to be looked at: checking is on, or
    // marks are left to take away.
    bool viewNeedsPass() const;
    bool layoutDone() const;
    // Checks the marked paragraphs again (or clears them, when off) once
    // Qt's layout lets paragraphs be laid out again.
    void requestRemark();
    void waitATurn();
    void onTimer();
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    void onCursorMoved();
    void scheduleView();
    void markViewSlice(qint64 budgetNs);
    QTextBlock blockAt(qreal y, const QTextBlock &near) const;
    // The marks the paragraph should carry now.
    QList<QTextLayout::FormatRange> marksOf(const QTextBlock &block);
    // The same for the words of text[from, to) alone.
    QList<QTextLayout::FormatRange> marksIn(const QTextBlock &block, const QString &text, int from, int to);
    // After an edit inside one paragraph: the words around it checked again,
    // the other marks kept and moved with the text.
    void remarkAround(const QTextBlock &block, int inBlock, int charsRemoved, int charsAdded);
    // How a paragraph whose marks changed is laid out again: by Qt after the
    // edit under way, at once, or with the others of a pass in one go (each
    // lay-out outside an edit costs a pass over the document's layout).
    enum class Relayout { InsideEdit, Now, Gathered };
    // Gives the paragraph its marks.
    void applyMarks(const QTextBlock &block, Relayout relayout);
    void setMarks(const QTextBlock &block, const QList<QTextLayout::FormatRange> &marks, Relayout relayout);
    // Whether laying the paragraph out with those gathered would lay out
    // too much text between them.
    bool farFromGathered(const QTextBlock &block) const;
    // Lays out the paragraphs gathered since the last call.
    void relayoutGathered();
    // Checks the marked paragraphs in view again after a word became
    // correct, or takes their marks away; the others follow in view.
    void remarkMarked(bool clear);
    bool showMenu(QContextMenuEvent *event);
    void replaceWord(const Marked &marked, const QString &with);

    QTextEdit *m_edit;
    QObject *m_viewport = nullptr;
    QPointer<QTextDocument> m_document; // the old one may be gone when a new one comes
    SpellChecker *m_checker = nullptr;
    bool m_enabled = false;
    QTimer m_timer;
    // The next turn of the event loop is left to others (painting).
    bool m_waitATurn = false;
    // The paragraphs seen in view by the last pass, by number.
    int m_viewFirst = -1;
    int m_viewLast = -1;
    // The pass over the view under way: the next paragraph to check.
    int m_passNext = -1;
    // The paragraphs that carry marks, found again wherever edits moved them.
    std::vector<QTextCursor> m_marked;
    // The word being typed: a position in it, while typing goes on there.
    bool m_remark = false;
    // The document range whose paragraphs wait to be laid out again.
    int m_gatheredFrom = -1;
    int m_gatheredTo = -1;
    bool m_typing = false;
    QTextCursor m_typedAt;
};

/*
 * Runs an incremental search and replace over a QTextEdit from a one-row bar. The event filter on
 * the two fields turns keys into searches, replacements or closing; FindReplace does the matching
 * and returns cursors, which become the editor's selection. Typing searches from m_anchor, while
 * stepping goes on from the current selection and moves the anchor with it. The operations hand
 * FindReplace the editor's present document before they search, and end by rebuilding the
 * highlights, which cover the paragraphs in view only.
 */
#include "main_window/find_bar.h"

#include "commands/find_replace.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/rich_text_box1.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

namespace {

const QColor kGreen(0, 192, 0);
const QColor kBright(0, 255, 0);

// The most matches highlighted at once; more fit on no screen.
constexpr int kMostShown = 4000;
// Selected text longer than this is no search.
constexpr int kLongestPicked = 200;

} // namespace

// setupLook creates the fields and labels, so it has to run before the connections. The explicit
// hide keeps the bar closed when the parent window is shown.
FindBar::FindBar(QTextEdit *edit, QWidget *parent)
    : QWidget(parent)
    , m_edit(edit)
    , m_search(new FindReplace(this))
{
    setObjectName(QStringLiteral("FindBar"));
    setupLook();
    hide();
    // textEdited reports the user's typing only, so the setText in open() fills the field without
    // starting a search.
    connect(m_find, &QLineEdit::textEdited, this, [this] { search(false, true); });
    connect(m_exact, &ClickLabel::clicked, this, &FindBar::toggleExact);
    connect(m_replaceOne, &ClickLabel::clicked, this, &FindBar::replaceOne);
    connect(m_replaceAll, &ClickLabel::clicked, this, &FindBar::replaceAll);
    // Highlights exist only for the paragraphs in view, so scrolling has to rebuild them.
    connect(m_edit->verticalScrollBar(), &QScrollBar::valueChanged, this, &FindBar::showMatches);
}

void FindBar::setupLook()
{
    // A child widget fills no background by default; without this the text beneath would show
    // through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, kGreen);
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, kBright);
    pal.setColor(QPalette::Highlight, QColor(0, 128, 0));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    // The bar writes in the text area's own face, as the menu entries do.
    setFont(RichTextBox1::designFont());

    auto field = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setFrame(false);
        // The filter sees Enter, Esc and the shortcuts before the line edit can handle them.
        edit->installEventFilter(this);
        return edit;
    };
    auto label = [this](const char *name, const QString &text) {
        auto *l = new ClickLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setText(text);
        return l;
    };
    m_find = field("FindField");
    m_replace = field("ReplaceField");
    m_exact = label("ExactToggle", QString());
    m_replaceLabel = new QLabel(QStringLiteral("Nahradit:"), this);
    m_replaceOne = label("ReplaceOne", QStringLiteral("> Jednou"));
    m_replaceAll = label("ReplaceAll", QStringLiteral("> Vše"));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("FindStatus"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("> Najít:"), this));
    row->addWidget(m_find, 3);
    row->addWidget(m_exact);
    row->addSpacing(12);
    row->addWidget(m_replaceLabel);
    row->addWidget(m_replace, 3);
    row->addWidget(m_replaceOne);
    row->addWidget(m_replaceAll);
    row->addSpacing(12);
    row->addWidget(m_status, 2);
    // replacing() reads its answer from m_replace being hidden, so these four are shown and hidden
    // together.
    for (QWidget *w : {static_cast<QWidget *>(m_replaceLabel), static_cast<QWidget *>(m_replace),
                       static_cast<QWidget *>(m_replaceOne), static_cast<QWidget *>(m_replaceAll)})
        w->hide();
    showExact();
}

bool FindBar::replacing() const
{
    // isHidden tells the field's own state, so this stays true while the whole bar is closed;
    // isVisible would be false then.
    return !m_replace->isHidden();
}

void FindBar::open(bool replacing)
{
    m_search->setDocument(m_edit->document());
    const QTextCursor cursor = m_edit->textCursor();
    // The start of the selection, not its end, so that typing on from a picked word searches from
    // where that word begins.
    m_anchor = cursor.selectionStart();
    const QString picked = cursor.selectedText();
    // selectedText marks paragraph breaks with U+2029, so a selection across paragraphs is
    // refused. 200 characters are still taken, 201 are not; then the field keeps its earlier text.
    if (!picked.isEmpty() && picked.size() <= kLongestPicked && !picked.contains(QChar::ParagraphSeparator))
        m_find->setText(picked);
    // Once shown, the replace part stays: a later open(false) does not take it away.
    for (QWidget *w : {static_cast<QWidget *>(m_replaceLabel), static_cast<QWidget *>(m_replace),
                       static_cast<QWidget *>(m_replaceOne), static_cast<QWidget *>(m_replaceAll)})
        w->setVisible(replacing || this->replacing());
    m_status->clear();
    show();
    raise();
    m_find->setFocus();
    m_find->selectAll();
    showMatches();
    Q_EMIT shownChanged();
}

// The bar is hidden before the signal goes out, because the receiver asks isHidden to decide
// whether to keep room for it. Only the highlights are removed; the editor's selection stays.
void FindBar::close()
{
    hide();
    m_edit->setExtraSelections({});
    m_edit->setFocus();
    Q_EMIT shownChanged();
}

void FindBar::findNext()
{
    search(false, false);
}

void FindBar::findPrevious()
{
    search(true, false);
}

// From the anchor while the search text is typed, else on from the current match.
void FindBar::search(bool backward, bool fromStart)
{
    m_search->setDocument(m_edit->document());
    const QString pattern = m_find->text();
    // With the field emptied, the insertion point returns to the anchor and the selection is
    // dropped.
    if (pattern.isEmpty()) {
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(m_anchor);
        m_edit->setTextCursor(cursor);
        m_status->clear();
        showMatches();
        return;
    }
    const QTextCursor current = m_edit->textCursor();
    // Stepping must leave the current match behind: with a match at 10 to 14, the next search
    // starts at 14 and the previous one at 10.
    const int from = fromStart ? m_anchor : backward ? current.selectionStart() : current.selectionEnd();
    const QTextCursor found = m_search->find(pattern, from, backward);
    if (found.isNull()) {
        showStatus(QStringLiteral("Nenalezeno"));
        // Typed on to a text that is not there: nothing stays selected.
        if (fromStart) {
            QTextCursor back = m_edit->textCursor();
            back.setPosition(m_anchor);
            m_edit->setTextCursor(back);
        }
    } else {
        m_status->clear();
        m_edit->setTextCursor(found);
        // Typing leaves the anchor alone, so a pattern that grows or shrinks is searched again
        // from the same place. Stepping moves it, so later typing starts from the match reached.
        if (!fromStart)
            m_anchor = found.selectionStart();
    }
    showMatches();
}

void FindBar::replaceOne()
{
    m_search->setDocument(m_edit->document());
    const QString pattern = m_find->text();
    QTextCursor cursor = m_edit->textCursor();
    // A selection that is not a match is never replaced. The first call then only selects a match,
    // and the second replaces it.
    if (!m_search->matches(cursor, pattern)) {
        findNext();
        return;
    }
    cursor = m_search->replace(cursor, m_replace->text());
    m_edit->setTextCursor(cursor);
    showStatus(QStringLiteral("Nahrazeno: 1"));
    // The status is already set, so running out of matches is not reported as "Nenalezeno"; the
    // cursor that replace returned simply stays.
    const QTextCursor next = m_search->find(pattern, cursor.position());
    if (!next.isNull())
        m_edit->setTextCursor(next);
    showMatches();
}

void FindBar::replaceAll()
{
    m_search->setDocument(m_edit->document());
    // The highlights' cursors would each follow every replacement.
    m_edit->setExtraSelections({});
    // The view stays where it was, though a long document is laid out anew.
    QScrollBar *bar = m_edit->verticalScrollBar();
    const int shownAt = bar->value();
    // The text position at the bottom left of the view, taken before the text changes. It tells
    // how far the layout must reach afterwards.
    const int shownEnd = m_edit->cursorForPosition(QPoint(0, m_edit->viewport()->height() - 1)).position();
    const int count = m_search->replaceAll(m_find->text(), m_replace->text());
    QTextDocument *document = m_edit->document();
    // Called for its side effect: asking for this paragraph's rectangle lays the document out as
    // far as the old view reached.
    document->documentLayout()->blockBoundingRect(document->findBlock(shownEnd));
    // The scroll range catches up with the layout only later.
    bar->setMaximum(std::max(bar->maximum(), shownAt));
    // setValue clamps to the maximum. With the view at 3000 and a maximum still at 1200, it would
    // jump to 1200 had the maximum not been raised first.
    bar->setValue(shownAt);
    showStatus(QStringLiteral("Nahrazeno: %1").arg(count));
    showMatches();
}

void FindBar::toggleExact()
{
    m_search->setExact(!m_search->exact());
    showExact();
    // The selected match may not fit the new rule, so the search runs again from the anchor.
    search(false, true);
}

void FindBar::showExact()
{
    m_exact->setText(m_search->exact() ? QStringLiteral("[x] přesně") : QStringLiteral("[ ] přesně"));
}

void FindBar::showStatus(const QString &text)
{
    m_status->setText(text);
}

// The matches in view, besides the selected one, get a background of their own.
void FindBar::showMatches()
{
    if (isHidden() || m_find->text().isEmpty()) {
        m_edit->setExtraSelections({});
        return;
    }
    const QString pattern = m_find->text();
    // The paragraphs in view; asking for a paragraph's place lays it out.
    QTextDocument *document = m_edit->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // The scroll bar's value serves as the document's y coordinate at the top edge of the view, so
    // it compares directly with the paragraphs' rectangles.
    const int top = m_edit->verticalScrollBar()->value();
    const int bottom = top + m_edit->viewport()->height();
    QTextBlock block = document->findBlock(std::max(0, m_edit->cursorForPosition(QPoint(0, 0)).position()));
    while (block.isValid() && block.previous().isValid() && layout->blockBoundingRect(block).top() > top)
        block = block.previous();
    // Starts one pattern length early, to take in a match that begins just before the first
    // paragraph. At the document's start this is negative: a pattern of 5 gives -5, which
    // matchesBetween must accept.
    const int from = block.position() - int(pattern.size());
    int to = block.position();
    for (; block.isValid() && layout->blockBoundingRect(block).top() <= bottom; block = block.next())
        to = block.position() + block.length();
    QTextCharFormat look;
    look.setBackground(matchBackground());
    look.setForeground(matchText());
    QList<QTextEdit::ExtraSelection> shown;
    for (int at : m_search->matchesBetween(pattern, from, to)) {
        if (shown.size() >= kMostShown)
            break;
        QTextCursor cursor(m_edit->document());
        // matchesBetween gives starting positions only. The end is reckoned from the pattern's
        // length, so a match must have as many characters as the pattern.
        cursor.setPosition(at);
        cursor.setPosition(at + int(pattern.size()), QTextCursor::KeepAnchor);
        shown.append({cursor, look});
    }
    m_edit->setExtraSelections(shown);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_find && watched != m_replace))
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // The function keys keep their commands (F3 opens, F5 saves) while the
    // bar has the focus: they go to the text area, whose window runs them.
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack.
        QKeyEvent forwarded(key->type(), key->key(), key->modifiers(), key->text());
        QCoreApplication::sendEvent(m_edit, &forwarded);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl counts in the replace field only; in the find field Ctrl+Enter steps on like Enter.
        if (watched == m_replace)
            ctrl ? replaceAll() : replaceOne();
        else
            (key->modifiers() & Qt::ShiftModifier) ? findPrevious() : findNext();
        return true;
    case Qt::Key_H:
        if (ctrl) {
            // open() puts the focus into the find field, so the replace field must take it
            // afterwards.
            open(true);
            m_replace->setFocus();
            return true;
        }
        break;
    case Qt::Key_F:
        if (ctrl) {
            m_find->setFocus();
            m_find->selectAll();
            return true;
        }
        break;
    case Qt::Key_P:
        if (key->modifiers() & Qt::AltModifier) {
            toggleExact();
            return true;
        }
        break;
    default:
        break;
    }
    // Everything else, such as plain letters, goes on to the line edit.
    return QWidget::eventFilter(watched, event);
}

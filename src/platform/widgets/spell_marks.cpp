#include "platform/widgets/spell_marks.h"

#include "platform/spell/spell_checker.h"
#include "platform/spell/spell_words.h"
#include "platform/widgets/spell_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

#include <cstdlib>
#include <limits>

namespace {

// The longest time one turn of the event loop spends checking the view; the
// lay-out of the paragraphs whose marks changed follows in the same turn.
constexpr qint64 kSliceNs = 1'000'000;
// Paragraphs on either side of the insertion point that an edit marks at once.
constexpr int kParagraphsAroundCursor = 40;
// More paragraphs than a screen can show, even of empty lines.
constexpr int kMostParagraphsInView = 1000;
// The text of the paragraphs whose marks changed that one turn lays out
// again. Laying them out costs one pass over the whole document's layout
// (a few milliseconds on a novel, wherever the paragraphs are) and a little
// per character, so a turn gathers a screenful rather than a few paragraphs.
constexpr int kRelaidCharsPerTurn = 2500;
// Paragraphs whose marks changed at most this many characters apart are
// laid out again together, the text between with them (about what one more
// pass over the layout costs); farther ones apart.
constexpr int kMostCharsBetweenRelaid = 4000;
// An edit of at most this many characters inside one paragraph is a key:
// the marks around it are set again, the rest moved along.
constexpr int kLongestLocalEdit = 64;
// How often to look whether Qt has finished laying out a long document.
constexpr int kLayoutWaitMs = 20;

bool isReddish(const QColor &colour)
{
    const int hue = colour.hsvHue();
    return hue >= 0 && (hue <= 25 || hue >= 335) && colour.hsvSaturation() >= 100 && colour.value() >= 80;
}

// Whether the paragraph shows these marks already: the same words in the
// same colours.
bool sameMarks(const QList<QTextLayout::FormatRange> &shown, const QList<QTextLayout::FormatRange> &wanted)
{
    return std::equal(shown.begin(), shown.end(), wanted.begin(), wanted.end(),
                      [](const QTextLayout::FormatRange &a, const QTextLayout::FormatRange &b) {
                          return a.start == b.start && a.length == b.length
                                 && a.format.underlineStyle() == b.format.underlineStyle()
                                 && a.format.underlineColor() == b.format.underlineColor();
                      });
}

} // namespace

SpellMarks::SpellMarks(QTextEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SpellMarks::onTimer);
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this, &SpellMarks::scheduleView);
    connect(edit, &QTextEdit::cursorPositionChanged, this, &SpellMarks::onCursorMoved);
    m_viewport = edit->viewport();
    m_viewport->installEventFilter(this);
    watchDocument(edit->document());
}

SpellMarks::~SpellMarks() = default;

void SpellMarks::setChecker(SpellChecker *checker)
{
    m_checker = checker;
    connect(checker, &SpellChecker::loaded, this, &SpellMarks::scheduleView);
    connect(checker, &SpellChecker::wordsChanged, this, [this] { requestRemark(); });
    scheduleView();
}

void SpellMarks::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    if (on) {
        scheduleView();
    } else {
        requestRemark();
    }
}

bool SpellMarks::active() const
{
    return m_enabled && m_checker && m_checker->isReady();
}

bool SpellMarks::viewNeedsPass() const
{
    // Off, marks left on paragraphs out of view still go as they come into view.
    return active() || !m_marked.empty();
}

void SpellMarks::watchDocument(QTextDocument *document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_marked.clear();
    m_gatheredFrom = m_gatheredTo = -1;
    m_typing = false;
    m_typedAt = QTextCursor();
    m_viewFirst = m_viewLast = m_passNext = -1;
    connect(document, &QTextDocument::contentsChange, this, &SpellMarks::onContentsChange);
    scheduleView();
}

void SpellMarks::scheduleView()
{
    if (viewNeedsPass() && !m_timer.isActive()) {
        m_passNext = -1;
        waitATurn();
    }
}

bool SpellMarks::layoutDone() const
{
    // Qt lays a long document out in steps on later turns; a paragraph laid
    // out again by hand before it has finished ends those steps early and
    // leaves the rest without lines. The last paragraph has lines once it is done.
    return m_document->lastBlock().layout()->lineCount() > 0;
}

void SpellMarks::requestRemark()
{
    m_remark = true;
    if (layoutDone()) {
        m_timer.stop();
        m_waitATurn = false;
        onTimer();
    } else if (!m_timer.isActive()) {
        m_timer.start(kLayoutWaitMs);
    }
}

// The paint of what changed on screen (a scroll, or paragraphs just laid
// out again) is done in the next turn of the event loop, with whatever else
// is ready then; the next piece of marking waits for the turn after, so
// that the two never add up to one long pause.
void SpellMarks::waitATurn()
{
    m_waitATurn = true;
    m_timer.start(0);
}

void SpellMarks::onTimer()
{
    if (m_waitATurn) {
        m_waitATurn = false;
        m_timer.start(0);
        return;
    }
    if (!layoutDone()) {
        m_timer.start(kLayoutWaitMs);
        return;
    }
    if (m_remark) {
        m_remark = false;
        remarkMarked(!active());
    }
    markViewSlice(kSliceNs);
}

void SpellMarks::markViewNow()
{
    if (!viewNeedsPass() || !layoutDone())
        return;
    m_timer.stop();
    m_waitATurn = false;
    m_passNext = -1;
    markViewSlice(std::numeric_limits<qint64>::max());
}

// Checks the paragraphs in view, from the top, until the time is up; the
// rest follows on the next turn.
void SpellMarks::markViewSlice(qint64 budgetNs)
{
    if (!viewNeedsPass())
        return;
    QElapsedTimer clock;
    clock.start();
    const QRect view = m_edit->viewport()->rect();
    // The paragraph at the view's top, searched from the previous top, and
    // from there down to the view's bottom.
    const QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    const qreal topY = m_edit->verticalScrollBar()->value();
    const qreal bottomY = topY + view.height();
    QTextBlock from = m_document->findBlockByNumber(m_viewFirst);
    if (!from.isValid())
        from = m_edit->textCursor().block();
    const QTextBlock top = blockAt(topY, from);
    QTextBlock bottom = top;
    for (int seen = 0; seen < kMostParagraphsInView && bottom.next().isValid(); ++seen) {
        if (layout->blockBoundingRect(bottom.next()).top() > bottomY)
            break;
        bottom = bottom.next();
    }
    const int first = top.blockNumber();
    const int last = bottom.blockNumber();
    if (first != m_viewFirst || last != m_viewLast || m_passNext < first || m_passNext > last + 1) {
        m_viewFirst = first;
        m_viewLast = last;
        m_passNext = first;
    }
    const bool unbounded = budgetNs == std::numeric_limits<qint64>::max();
    QTextBlock block = m_document->findBlockByNumber(m_passNext);
    while (block.isValid() && block.blockNumber() <= last) {
        const QList<QTextLayout::FormatRange> marks = marksOf(block);
        // One pass over the layout a turn: a paragraph far from the ones
        // gathered waits for the next (what is in view is laid out together
        // when marked at once).
        if (!unbounded && !sameMarks(block.layout()->formats(), marks) && farFromGathered(block)) {
            relayoutGathered();
            waitATurn();
            return;
        }
        setMarks(block, marks, Relayout::Gathered);
        block = block.next();
        m_passNext = block.isValid() ? block.blockNumber() : last + 1;
        const bool enoughGathered =
            m_gatheredFrom >= 0 && m_gatheredTo - m_gatheredFrom >= kRelaidCharsPerTurn;
        if (!unbounded && (clock.nsecsElapsed() >= budgetNs || enoughGathered) && m_passNext <= last) {
            relayoutGathered();
            waitATurn();
            return;
        }
    }
    relayoutGathered();
    m_passNext = last + 1;
}

// The last paragraph that starts at or above y, found by steps that double
// from a paragraph near it and then halve: the layout is asked only about
// paragraphs between the two, never searched for a point (Qt's search for a
// point while it still lays out a document in the background finds a wrong
// paragraph and stops that layout).
QTextBlock SpellMarks::blockAt(qreal y, const QTextBlock &near) const
{
    const QAbstractTextDocumentLayout *layout = m_document->documentLayout();
    auto topOf = [&](int number) {
        return layout->blockBoundingRect(m_document->findBlockByNumber(number)).top();
    };
    const int count = m_document->blockCount();
    int low = near.blockNumber();
    int high = low;
    if (topOf(low) <= y) {
        for (int step = 1;; step *= 2) {
            high = std::min(low + step, count);
            if (high >= count || topOf(high) > y)
                break;
            low = high;
        }
    } else {
        for (int step = 1;; step *= 2) {
            low = std::max(high - step, 0);
            if (low == 0 || topOf(low) <= y)
                break;
            high = low;
        }
    }
    // Now topOf(low) <= y (or low is the first) and high is past y.
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (topOf(middle) <= y)
            low = middle;
        else
            high = middle;
    }
    return m_document->findBlockByNumber(low);
}

void SpellMarks::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    if (!active()) {
        // Marks left from before checking was turned off would not move
        // with the edit: they go with it.
        if (m_marked.empty())
            return;
        const QTextBlock last = m_document->findBlock(position + charsAdded);
        for (QTextBlock block = m_document->findBlock(position); block.isValid(); block = block.next()) {
            if (!block.layout()->formats().isEmpty())
                setMarks(block, {}, Relayout::InsideEdit);
            if (block == last)
                break;
        }
        return;
    }
    const QTextCursor cursor = m_edit->textCursor();
    const QTextBlock cursorBlock = cursor.block();
    // The word at the insertion point is being typed.
    const SpellWords::Word typed =
        SpellWords::at(cursorBlock.text(), cursor.position() - cursorBlock.position());
    m_typing = typed.length > 0;
    m_typedAt = m_typing ? cursor : QTextCursor();

    const QTextBlock first = m_document->findBlock(position);
    const QTextBlock last = m_document->findBlock(position + charsAdded);
    const bool manyParagraphs = first != last;
    // A key: only the words around it are looked at again.
    if (!manyParagraphs && first == cursorBlock && charsAdded - charsRemoved < kLongestLocalEdit
        && charsRemoved < kLongestLocalEdit) {
        remarkAround(first, position - first.position(), charsRemoved, charsAdded);
        return;
    }
    // The view as last seen, and as many paragraphs around the insertion
    // point, which the view follows; the rest of a long paste waits until
    // it is scrolled into view.
    const int cursorNumber = cursorBlock.blockNumber();
    const int around = std::max(m_viewLast - m_viewFirst + 1, kParagraphsAroundCursor);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        const bool inView =
            (number >= m_viewFirst && number <= m_viewLast) || std::abs(number - cursorNumber) <= around;
        if (inView)
            applyMarks(block, Relayout::InsideEdit);
        else if (!block.layout()->formats().isEmpty())
            setMarks(block, {}, Relayout::InsideEdit);
        if (block == last)
            break;
    }
    // Paragraphs came or went: what is in view may be others now.
    if (manyParagraphs)
        scheduleView();
}

void SpellMarks::onCursorMoved()
{
    if (!m_typing)
        return;
    const QTextCursor cursor = m_edit->textCursor();
    const QTextBlock typedBlock = m_typedAt.block();
    if (cursor.block() == typedBlock) {
        const QString text = typedBlock.text();
        const SpellWords::Word was = SpellWords::at(text, m_typedAt.position() - typedBlock.position());
        const SpellWords::Word now = SpellWords::at(text, cursor.position() - typedBlock.position());
        if (now.length > 0 && now.start == was.start) {
            m_typedAt = cursor;
            return;
        }
    }
    // The insertion point has left the word: it gets its mark now.
    m_typing = false;
    m_typedAt = QTextCursor();
    if (active() && typedBlock.isValid() && layoutDone())
        applyMarks(typedBlock, Relayout::Now);
}

void SpellMarks::remarkAround(const QTextBlock &block, int inBlock, int charsRemoved, int charsAdded)
{
    const QString text = block.text();
    const auto [from, to] = SpellWords::pieceAround(text, inBlock, inBlock + charsAdded);
    const int shift = charsAdded - charsRemoved;
    // Where the checked range ended before the edit.
    const int oldTo = to - shift;
    QList<QTextLayout::FormatRange> marks;
    const QList<QTextLayout::FormatRange> shown = block.layout()->formats();
    for (const QTextLayout::FormatRange &range : shown) {
        if (range.start + range.length <= from)
            marks << range;
    }
    marks << marksIn(block, text, from, to);
    for (QTextLayout::FormatRange range : shown) {
        if (range.start >= oldTo) {
            range.start += shift;
            marks << range;
        }
    }
    setMarks(block, marks, Relayout::InsideEdit);
}

QList<QTextLayout::FormatRange> SpellMarks::marksOf(const QTextBlock &block)
{
    const QString text = block.text();
    return marksIn(block, text, 0, int(text.size()));
}

QList<QTextLayout::FormatRange> SpellMarks::marksIn(const QTextBlock &block, const QString &text, int from,
                                                    int to)
{
    QList<QTextLayout::FormatRange> marks;
    if (!active())
        return marks;
    const int typedIn = m_typing && m_typedAt.block() == block ? m_typedAt.position() - block.position() : -1;
    QTextBlock::iterator fragment = block.begin();
    SpellWords::forEachIn(text, from, to, [&](const SpellWords::Word &word) {
        if (typedIn >= word.start && typedIn <= word.start + word.length)
            return;
        const QString spelt = text.mid(word.start, word.length);
        if (m_checker->isCorrect(spelt) || (word.dotFollows && m_checker->isCorrect(spelt + u'.')))
            return;
        // The colour of the text the word starts in.
        const int at = block.position() + word.start;
        while (!fragment.atEnd() && fragment.fragment().position() + fragment.fragment().length() <= at)
            ++fragment;
        QColor textColour = m_edit->palette().color(QPalette::Text);
        if (!fragment.atEnd() && fragment.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush))
            textColour = fragment.fragment().charFormat().foreground().color();
        QTextLayout::FormatRange range;
        range.start = word.start;
        range.length = word.length;
        range.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        range.format.setUnderlineColor(colourUnder(textColour));
        marks << range;
    });
    return marks;
}

void SpellMarks::applyMarks(const QTextBlock &block, Relayout relayout)
{
    setMarks(block, marksOf(block), relayout);
}

void SpellMarks::setMarks(const QTextBlock &block, const QList<QTextLayout::FormatRange> &marks,
                          Relayout relayout)
{
    QTextLayout *layout = block.layout();
    if (sameMarks(layout->formats(), marks))
        return;
    const bool hadMarks = !layout->formats().isEmpty();
    layout->setFormats(marks);
    // Outside an edit the paragraph is laid out and drawn again by hand, as
    // Qt's syntax highlighter does; inside one Qt does it after the change.
    if (relayout == Relayout::Now) {
        m_document->markContentsDirty(block.position(), block.length());
    } else if (relayout == Relayout::Gathered) {
        const int end = block.position() + block.length();
        m_gatheredFrom = m_gatheredFrom < 0 ? block.position() : std::min(m_gatheredFrom, block.position());
        m_gatheredTo = std::max(m_gatheredTo, end);
    }
    if (!marks.isEmpty() && !hadMarks)
        m_marked.emplace_back(block);
}

void SpellMarks::remarkMarked(bool clear)
{
    // Only the marked paragraphs in view and around the insertion point are
    // done now, in document order so that neighbours are laid out again
    // together: each lay-out costs a pass over the document's layout, and
    // after a long read the marked paragraphs are many. The others keep
    // their marks until they come into view, where every pass sets them
    // right.
    const int cursorNumber = m_edit->textCursor().blockNumber();
    auto near = [&](int number) {
        return (number >= m_viewFirst && number <= m_viewLast)
               || std::abs(number - cursorNumber) <= kParagraphsAroundCursor;
    };
    std::vector<QTextBlock> blocks;
    for (const QTextCursor &at : std::as_const(m_marked)) {
        if (at.block().isValid() && !at.block().layout()->formats().isEmpty())
            blocks.push_back(at.block());
    }
    std::sort(blocks.begin(), blocks.end(),
              [](const QTextBlock &a, const QTextBlock &b) { return a.position() < b.position(); });
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    m_marked.clear();
    for (const QTextBlock &block : blocks) {
        if (!near(block.blockNumber())) {
            m_marked.emplace_back(block);
            continue;
        }
        // Each new set of marks widens the range Qt lays out next: a far
        // paragraph is laid out apart.
        if (farFromGathered(block))
            relayoutGathered();
        if (clear)
            setMarks(block, {}, Relayout::Gathered);
        else
            applyMarks(block, Relayout::Gathered);
        if (!block.layout()->formats().isEmpty())
            m_marked.emplace_back(block);
    }
    relayoutGathered();
}

bool SpellMarks::farFromGathered(const QTextBlock &block) const
{
    return m_gatheredFrom >= 0
           && (block.position() > m_gatheredTo + kMostCharsBetweenRelaid
               || block.position() + block.length() < m_gatheredFrom - kMostCharsBetweenRelaid);
}

void SpellMarks::relayoutGathered()
{
    if (m_gatheredFrom < 0)
        return;
    m_document->markContentsDirty(m_gatheredFrom, m_gatheredTo - m_gatheredFrom);
    m_gatheredFrom = m_gatheredTo = -1;
}

SpellMarks::Marked SpellMarks::markedWordAt(int position) const
{
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return {};
    const int inBlock = position - block.position();
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::WaveUnderline && inBlock >= range.start
            && inBlock <= range.start + range.length)
            return {block.position() + range.start, range.length,
                    block.text().mid(range.start, range.length)};
    }
    return {};
}

QColor SpellMarks::colourUnder(const QColor &text)
{
    return isReddish(text) ? QColor(240, 210, 60) : QColor(255, 80, 80);
}

bool SpellMarks::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport as kept: while the text area is taken down, its viewport
    // still sends events, when the text area is no text area any more.
    if (watched == m_viewport) {
        if (event->type() == QEvent::ContextMenu)
            return showMenu(static_cast<QContextMenuEvent *>(event));
        if (event->type() == QEvent::Resize)
            scheduleView();
    }
    return QObject::eventFilter(watched, event);
}

// A right click on a marked word: its suggestions, the personal list or
// ignoring it. Elsewhere the text area's own menu shows.
bool SpellMarks::showMenu(QContextMenuEvent *event)
{
    if (!active())
        return false;
    const Marked marked = markedWordAt(m_edit->cursorForPosition(event->pos()).position());
    if (marked.length == 0)
        return false;
    SpellMenu menu(m_checker->suggestions(marked.word), m_edit);
    const SpellMenu::Choice choice = menu.choose(event->globalPos());
    switch (choice.kind) {
    case SpellMenu::Choice::Suggestion:
        replaceWord(marked, choice.suggestion);
        break;
    case SpellMenu::Choice::AddToDictionary:
        m_checker->addToPersonal(marked.word);
        break;
    case SpellMenu::Choice::Ignore:
        m_checker->ignore(marked.word);
        break;
    case SpellMenu::Choice::None:
        break;
    }
    return true;
}

// One undo step that puts the suggestion in the word's place, in the word's format.
void SpellMarks::replaceWord(const Marked &marked, const QString &with)
{
    QTextCursor cursor(m_document);
    cursor.setPosition(marked.position + 1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(marked.position);
    cursor.setPosition(marked.position + marked.length, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(with, format);
    cursor.endEditBlock();
}

#include "platform/widgets/spell_marks.h"

#include "platform/spell/spell_checker.h"
#include "platform/spell/spell_words.h"
#include "platform/widgets/spell_menu.h"

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <limits>

namespace {

// The longest time one turn of the event loop spends marking the view.
constexpr qint64 kSliceNs = 4'000'000;

bool isReddish(const QColor &colour)
{
    const int hue = colour.hsvHue();
    return hue >= 0 && (hue <= 25 || hue >= 335) && colour.hsvSaturation() >= 100 && colour.value() >= 80;
}

} // namespace

SpellMarks::SpellMarks(QTextEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { markViewSlice(kSliceNs); });
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this, &SpellMarks::scheduleView);
    connect(edit, &QTextEdit::cursorPositionChanged, this, &SpellMarks::onCursorMoved);
    edit->viewport()->installEventFilter(this);
    watchDocument(edit->document());
}

SpellMarks::~SpellMarks() = default;

void SpellMarks::setChecker(SpellChecker *checker)
{
    m_checker = checker;
    connect(checker, &SpellChecker::loaded, this, &SpellMarks::scheduleView);
    connect(checker, &SpellChecker::wordsChanged, this, [this] { remarkMarked(false); });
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
        m_timer.stop();
        remarkMarked(true);
    }
}

bool SpellMarks::active() const
{
    return m_enabled && m_checker && m_checker->isReady();
}

void SpellMarks::watchDocument(QTextDocument *document)
{
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_marked.clear();
    m_typing = false;
    m_typedAt = QTextCursor();
    m_viewFirst = m_viewLast = m_passNext = -1;
    connect(document, &QTextDocument::contentsChange, this, &SpellMarks::onContentsChange);
    scheduleView();
}

void SpellMarks::scheduleView()
{
    if (active() && !m_timer.isActive()) {
        m_passNext = -1;
        m_timer.start();
    }
}

void SpellMarks::markViewNow()
{
    if (!active())
        return;
    m_timer.stop();
    m_passNext = -1;
    markViewSlice(std::numeric_limits<qint64>::max());
}

// Checks the paragraphs in view, from the top, until the time is up; the
// rest follows on the next turn.
void SpellMarks::markViewSlice(qint64 budgetNs)
{
    if (!active())
        return;
    QElapsedTimer clock;
    clock.start();
    const QRect view = m_edit->viewport()->rect();
    // Found through the layout's own search for a point, not by walking the
    // document's geometry.
    const int first = m_edit->cursorForPosition(view.topLeft()).blockNumber();
    const int last = m_edit->cursorForPosition(view.bottomRight()).blockNumber();
    if (first != m_viewFirst || last != m_viewLast || m_passNext < first || m_passNext > last + 1) {
        m_viewFirst = first;
        m_viewLast = last;
        m_passNext = first;
    }
    QTextBlock block = m_document->findBlockByNumber(m_passNext);
    while (block.isValid() && block.blockNumber() <= last) {
        applyMarks(block, false);
        block = block.next();
        m_passNext = block.isValid() ? block.blockNumber() : last + 1;
        if (clock.nsecsElapsed() >= budgetNs && m_passNext <= last) {
            m_timer.start();
            return;
        }
    }
    m_passNext = last + 1;
}

void SpellMarks::onContentsChange(int position, int, int charsAdded)
{
    if (!active())
        return;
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
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int number = block.blockNumber();
        const bool inView = (number >= m_viewFirst && number <= m_viewLast) || block == cursorBlock;
        if (inView)
            applyMarks(block, true);
        else if (!block.layout()->formats().isEmpty())
            setMarks(block, {}, true);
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
    if (active() && typedBlock.isValid())
        applyMarks(typedBlock, false);
}

QList<QTextLayout::FormatRange> SpellMarks::marksOf(const QTextBlock &block)
{
    QList<QTextLayout::FormatRange> marks;
    if (!active())
        return marks;
    const QString text = block.text();
    const int typedIn = m_typing && m_typedAt.block() == block ? m_typedAt.position() - block.position() : -1;
    QTextBlock::iterator fragment = block.begin();
    SpellWords::forEach(text, [&](const SpellWords::Word &word) {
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

void SpellMarks::applyMarks(const QTextBlock &block, bool insideEdit)
{
    setMarks(block, marksOf(block), insideEdit);
}

void SpellMarks::setMarks(const QTextBlock &block, const QList<QTextLayout::FormatRange> &marks,
                          bool insideEdit)
{
    QTextLayout *layout = block.layout();
    if (layout->formats() == marks)
        return;
    const bool hadMarks = !layout->formats().isEmpty();
    layout->setFormats(marks);
    // Outside an edit the paragraph is laid out and drawn again by hand, as
    // Qt's syntax highlighter does; inside one Qt does it after the change.
    if (!insideEdit)
        m_document->markContentsDirty(block.position(), block.length());
    if (!marks.isEmpty() && !hadMarks)
        m_marked.emplace_back(block);
}

void SpellMarks::remarkMarked(bool clear)
{
    QSet<int> seen;
    std::vector<QTextCursor> still;
    const std::vector<QTextCursor> marked = std::move(m_marked);
    m_marked.clear();
    for (const QTextCursor &at : marked) {
        const QTextBlock block = at.block();
        if (!block.isValid() || seen.contains(block.blockNumber()))
            continue;
        seen.insert(block.blockNumber());
        if (clear)
            setMarks(block, {}, false);
        else
            applyMarks(block, false);
    }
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
    if (watched == m_edit->viewport()) {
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

/*
 * Joins the find bar, the zoom and column view, the word goal and the clean copies to one text
 * area. Keys arrive through Klavesy_Nastroju, which the window calls; text changes and new counts
 * arrive as signals, and moves or resizes through the event filter. The goal line shows the words
 * written since a baseline that followDocument sets. Akt_Nastroje brings the stored settings into
 * effect, so it has to run after they are read or changed.
 */
#include "main_window/writer_tools.h"

#include "commands/clean_copy.h"
#include "main_window/find_bar.h"
#include "platform/system/common_dialog1.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/status_label.h"
#include "platform/widgets/text_view.h"
#include "state/document_counts.h"
#include "state/module1.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

// The goal's progress: a thin green line along the bottom of the top strip,
// as long as the share of the goal written.
class GoalLine : public QWidget {
public:
    explicit GoalLine(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("GoalLine"));
        // Clicks pass through to the strip beneath, which opens the menu.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    void setShare(double share)
    {
        // Past the goal the line stays full: 750 words of 500 give 1.5, which becomes 1.0.
        share = std::clamp(share, 0.0, 1.0);
        if (share != m_share) {
            m_share = share;
            update();
        }
    }
    double share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(64, 64, 64));
        // The green part is cut to whole pixels: a share of 0.25 over a width of 1920 paints 480.
        painter.fillRect(QRect(0, 0, int(width() * m_share), height()), QColor(0, 192, 0));
    }

private:
    double m_share = 0;
};

constexpr int kGoalLineHeight = 2;

} // namespace

WriterTools::WriterTools(RichTextBox1 *text, QWidget *strip, StatusLabel *status, QWidget *window)
    : QObject(window)
    , m_text(text)
    , m_strip(strip)
    , m_window(window)
    , m_findBar(new FindBar(text, window))
    , m_view(new TextView(text))
    , m_counts(new DocumentCounts(this))
    , m_goalLine(new GoalLine(window))
{
    m_goalLine->hide();
    // The document is asked for at each call and not kept, since the text area may hold another
    // one by then.
    m_cleanCopy = std::make_unique<CleanCopy>(
        [this]() -> const QTextDocument * { return m_text->document(); }, window,
        [status](const QString &line) { status->showStatus(line); }, new CommonDialog1(window));
    m_text->installEventFilter(this);
    m_strip->installEventFilter(this);
    connect(m_findBar, &FindBar::shownChanged, this, &WriterTools::placeBar);
    connect(m_counts, &DocumentCounts::changed, this, &WriterTools::showGoal);
    connect(m_text, &RichTextBox1::Change, this, &WriterTools::followDocument);
}

WriterTools::~WriterTools() = default;

// True means the key is used up; on false the caller goes on with its own key handling.
bool WriterTools::Klavesy_Nastroju(QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_F:
        m_findBar->open(false);
        return true;
    case Qt::Key_H:
        m_findBar->open(true);
        return true;
    case Qt::Key_Plus:
    // On many keyboards plus is the shifted equals key, so Ctrl with that key zooms in without
    // Shift too.
    case Qt::Key_Equal:
        m_view->zoomIn();
        return true;
    case Qt::Key_Minus:
        m_view->zoomOut();
        return true;
    case Qt::Key_0:
        m_view->setZoom(1.0);
        return true;
    default:
        return false;
    }
}

void WriterTools::Akt_Nastroje()
{
    const ToolSettings &tools = Module1::state().Tools;
    m_view->setColumnChars(tools.ColumnChars);
    m_view->setTypewriter(tools.Typewriter);
    // The words are counted only while there is a goal to count them for.
    followDocument();
    // Needed without a goal too: followDocument returns early then, and the showGoal at the end of
    // this call hides the line.
    placeGoalLine();
}

void WriterTools::Cistopis_RTF()
{
    m_cleanCopy->Cistopis_RTF();
}

void WriterTools::Cistopis_PDF()
{
    m_cleanCopy->Cistopis_PDF();
}

std::int64_t WriterTools::sessionWords() const
{
    // Deleting older text never counts below zero: a start of 500 words and 450 now give 0.
    return std::max<std::int64_t>(0, m_counts->counts().words - m_sessionStart);
}

// The session begins with the document: at start-up, with an opened file and
// with a new, empty one.
void WriterTools::followDocument()
{
    const bool counting = Module1::state().Tools.GoalWords > 0;
    m_counts->follow(counting ? m_text->document() : nullptr);
    if (!counting)
        return;
    const std::int64_t words = m_counts->counts().words;
    // An emptied document also starts a new session. Opened with 1200 words, a text of 1450 counts
    // 250; once it is emptied the baseline is 0, and the next 40 words count 40.
    if (m_sessionDocument != m_text->document() || words == 0) {
        m_sessionDocument = m_text->document();
        m_sessionStart = words;
    }
    showGoal();
}

void WriterTools::showGoal()
{
    const int goal = Module1::state().Tools.GoalWords;
    m_goalLine->setVisible(goal > 0);
    // The test also guards the division. The cast keeps the fraction: 120 words of 500 give 0.24,
    // where whole numbers would give 0.
    if (goal > 0)
        static_cast<GoalLine *>(m_goalLine)->setShare(double(sessionWords()) / goal);
}

void WriterTools::placeBar()
{
    if (m_findBar->isHidden()) {
        m_view->setTopReserve(0);
        return;
    }
    const QRect area = m_text->geometry();
    // The size hint follows from the bar's contents, so it serves even before the bar has been
    // given its place.
    const int height = m_findBar->sizeHint().height();
    m_findBar->setGeometry(area.left(), area.top(), area.width(), height);
    m_findBar->raise();
    // The text starts below the bar, so the line being written stays in view.
    m_view->setTopReserve(height);
}

void WriterTools::placeGoalLine()
{
    // Along the bottom of the part of the strip that the text area leaves free.
    const QRect strip = m_strip->geometry();
    // QRect::bottom() is the last row inside. With a strip of 9 rows from 0 and the text area
    // starting at 8, bottom is 7, and the line takes rows 6 and 7.
    const int bottom = std::min(strip.bottom(), m_text->geometry().top() - 1);
    m_goalLine->setGeometry(strip.left(), bottom + 1 - kGoalLineHeight, strip.width(), kGoalLineHeight);
    m_goalLine->raise();
    showGoal();
}

bool WriterTools::eventFilter(QObject *watched, QEvent *event)
{
    const bool placed = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    // A hidden bar needs no placing; shownChanged places it when it opens.
    if (placed && watched == m_text && !m_findBar->isHidden())
        placeBar();
    if (placed && (watched == m_strip || watched == m_text))
        placeGoalLine();
    // The events are only watched, never held back.
    return QObject::eventFilter(watched, event);
}

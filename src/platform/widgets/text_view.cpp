#include "platform/widgets/text_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The scroll area keeps its viewport margins protected; a derived class hands
// out the member that sets them.
struct ViewportMargins : QTextEdit {
    using Setter = void (QAbstractScrollArea::*)(int, int, int, int);
    static Setter set() { return static_cast<Setter>(&ViewportMargins::setViewportMargins); }
};

} // namespace

TextView::TextView(QTextEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
    // The margins beside the column are the text area's own dark ground.
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    m_edit->setPalette(pal);
    m_edit->setAutoFillBackground(true);
    m_edit->installEventFilter(this);
    m_edit->viewport()->installEventFilter(this);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &TextView::keepLineInPlace);
    connect(m_edit, &QTextEdit::textChanged, this, &TextView::followDocument);
    connect(m_edit->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        extendScrollRange();
        // The scroll bar comes and goes with the text's length.
        applyMargins();
    });
    followDocument();
}

TextView::~TextView() = default;

void TextView::setColumnChars(int chars)
{
    m_columnChars = std::max(0, chars);
    applyMargins();
}

int TextView::columnWidth() const
{
    const int whole = m_edit->width();
    if (m_columnChars <= 0)
        return whole;
    // The body font as the zoom shows it.
    QFont font = m_edit->document()->defaultFont();
    font.setPointSizeF(font.pointSizeF() * m_zoom);
    const double wanted = QFontMetricsF(font, m_edit).horizontalAdvance(QString(m_columnChars, u'n'))
                          + 2 * m_edit->document()->documentMargin();
    return std::min(whole, int(std::ceil(wanted)));
}

void TextView::setTypewriter(bool on, double heightShare)
{
    const bool was = m_typewriter;
    m_typewriter = on;
    m_heightShare = std::clamp(heightShare, 0.0, 1.0);
    // Switched off: the text area's own range again, the last line at the bottom.
    if (was && !on) {
        QScrollBar *bar = m_edit->verticalScrollBar();
        const int documentEnd = int(std::ceil(m_edit->document()->size().height()));
        bar->setMaximum(std::max(0, documentEnd - m_edit->viewport()->height()));
    }
    extendScrollRange();
    keepLineInPlace();
}

void TextView::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kLowestZoom, kHighestZoom);
    // Steps that come back to the document's own sizes land on them exactly.
    if (std::abs(zoom - 1.0) < 0.01)
        zoom = 1.0;
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    applyZoom();
    applyMargins();
}

void TextView::setTopReserve(int pixels)
{
    m_topReserve = std::max(0, pixels);
    applyMargins();
}

void TextView::applyMargins()
{
    // Centred on the whole width; the scroll bar, when it shows, stands in
    // the right margin.
    const int side = std::max(0, (m_edit->width() - columnWidth()) / 2);
    const QScrollBar *bar = m_edit->verticalScrollBar();
    const bool barShown = bar->maximum() > bar->minimum();
    const int right = std::max(0, side - (barShown ? bar->sizeHint().width() : 0));
    if (side == m_left && right == m_right && m_topReserve == m_top)
        return;
    m_left = side;
    m_right = right;
    m_top = m_topReserve;
    // The scroll area keeps its viewport margins protected; a derived class
    // hands out the member to set them.
    (m_edit->*ViewportMargins::set())(m_left, m_top, m_right, 0);
    m_edit->ensureCursorVisible();
    keepLineInPlace();
}

void TextView::applyZoom()
{
    QAbstractTextDocumentLayout *layout = m_edit->document()->documentLayout();
    if (m_zoom == 1.0) {
        layout->setPaintDevice(nullptr);
    } else {
        const double dpi = m_edit->logicalDpiY() * m_zoom;
        m_zoomDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        m_zoomDevice.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        m_zoomDevice.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        layout->setPaintDevice(&m_zoomDevice);
    }
    // Lay the text out again for the new sizes.
    m_edit->document()->markContentsDirty(0, m_edit->document()->characterCount());
    m_edit->ensureCursorVisible();
}

// The text area's own range ends with the last line at the bottom; with the
// typewriter on, the last line too may scroll up to the writing height.
void TextView::extendScrollRange()
{
    if (!m_typewriter || m_extending > 0)
        return;
    QScrollBar *bar = m_edit->verticalScrollBar();
    const int room = int(m_edit->viewport()->height() * (1.0 - m_heightShare));
    const int documentEnd = int(std::ceil(m_edit->document()->size().height()));
    const int wanted = std::max(0, documentEnd - m_edit->viewport()->height() + room);
    if (bar->maximum() >= wanted)
        return;
    ++m_extending;
    bar->setMaximum(wanted);
    --m_extending;
}

void TextView::keepLineInPlace()
{
    if (!m_typewriter)
        return;
    extendScrollRange();
    QScrollBar *bar = m_edit->verticalScrollBar();
    const QRect line = m_edit->cursorRect();
    const int target = int(m_edit->viewport()->height() * m_heightShare);
    bar->setValue(bar->value() + line.top() - target);
}

// A document put in place of the old one (an opened file) gets the zoom too.
void TextView::followDocument()
{
    if (m_document == m_edit->document())
        return;
    m_document = m_edit->document();
    if (m_zoom != 1.0)
        applyZoom();
}

bool TextView::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the text area is taken down, its viewport still
    // reports events, and the text area may no longer be asked anything.
    if (event->type() == QEvent::Resize && watched == m_edit)
        applyMargins();
    // Ctrl and the wheel zoom the view instead of scrolling it.
    if (event->type() == QEvent::Wheel && watched == m_edit->viewport()) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y() / 120;
            for (int i = 0; i < std::abs(steps); ++i)
                steps > 0 ? zoomIn() : zoomOut();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

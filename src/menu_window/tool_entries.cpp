/*
 * Builds the labels and frame lines once, in the constructor, and afterwards changes only texts
 * and colours. The settings themselves live in Module1::state().Tools: a click's slot changes one
 * there, and applied() then rewrites the labels from that state and has the host's tools follow.
 * The clean copies leave the settings alone and end in finished(). Lighting takes a round trip: a
 * mouse move goes out as hovered(), and the colours change only when highlight() is called.
 */
#include "menu_window/tool_entries.h"

#include "menu_window/menu_host.h"
#include "menu_window/tools_host.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/twips.h"
#include "state/czech_plural.h"
#include "state/document_counts.h"
#include "state/module1.h"

#include <QEvent>
#include <QLocale>
#include <QWidget>

#include <algorithm>

namespace {

const QColor kDark(0, 128, 0);
const QColor kGreen(0, 192, 0);
const QColor kBright(0, 255, 0);
const QColor kWhite(255, 255, 255);

// The steps a click goes through; a hand-edited value goes on to the next one.
constexpr int kColumnSteps[] = {0, 60, 72, 80, 100};
constexpr int kGoalSteps[] = {0, 250, 500, 1000, 2000};

// The steps must ascend, as the search is for the first one greater than value. In kColumnSteps 72
// gives 80, a hand-edited 65 gives 72, and 100 or more finds none and starts again at 0.
template <std::size_t N> int nextStep(const int (&steps)[N], int value)
{
    const auto next = std::upper_bound(std::begin(steps), std::end(steps), value);
    return next == std::end(steps) ? steps[0] : *next;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

QString wordsText(qint64 n)
{
    return czechCount(n, "slovo", "slova", "slov");
}

} // namespace

ToolEntries::ToolEntries(QWidget *menu, MenuHost &host, int classicBottom)
    : QObject(menu)
    , m_host(host)
{
    // Rows are 240 twips apart, starting 120 below the classic part: the third begins at 120 + 2 *
    // 240 = 600, inside the 960 of kExtraHeight. More rows need a larger kExtraHeight.
    const int first = classicBottom + 120;
    auto entry = [&](const char *name, int left, int row) {
        auto *label = new ClickLabel(menu);
        label->setObjectName(QString::fromLatin1(name));
        label->setFont(RichTextBox1::designFont());
        label->move(Twips::toPixels(left), Twips::toPixels(first + row * 240));
        setTextColour(label, kGreen);
        // Without tracking, a label gets mouse moves only while a button is held, and hovered()
        // would not follow the bare pointer.
        label->setMouseTracking(true);
        label->installEventFilter(this);
        return label;
    };
    // columnEntry() to pdfEntry() pick the labels by index, so this order and those accessors must
    // change together.
    m_entries = {entry("ColumnEntry", 120, 0), entry("TypewriterEntry", 120, 1), entry("GoalEntry", 120, 2),
                 entry("CleanRtfEntry", 3720, 0), entry("CleanPdfEntry", 3720, 1)};
    // These two texts stay fixed, but they must be set before showTexts(), which fits the size of
    // all five labels.
    rtfEntry()->setText(QStringLiteral("> Čistopis RTF"));
    pdfEntry()->setText(QStringLiteral("> Čistopis PDF"));
    showTexts();

    // Stands at a fixed place, not one counted from classicBottom, and stays empty until
    // showCounts() is called.
    m_countLine = new QLabel(menu);
    m_countLine->setObjectName(QStringLiteral("CountLine"));
    m_countLine->move(Twips::toPixels(720), Twips::toPixels(2640));
    setTextColour(m_countLine, kWhite);

    // The tools' part is framed as the window is: thick dark on the left,
    // bright on the right and at the bottom, a thin line between the columns.
    const int bottom = classicBottom + kExtraHeight;
    m_lines = {FrameLine{0, bottom, 0, classicBottom, kDark, 8},
               FrameLine{7200, bottom + 120, 7200, classicBottom, kGreen, 2},
               FrameLine{7200, bottom, 0, bottom, kGreen, 2},
               FrameLine{3600, first, 3600, bottom - 120, kDark, 1},
               FrameLine{3600, first, 3720, first, kDark, 1}};

    connect(columnEntry(), &ClickLabel::clicked, this, &ToolEntries::stepColumn);
    connect(typewriterEntry(), &ClickLabel::clicked, this, &ToolEntries::toggleTypewriter);
    connect(goalEntry(), &ClickLabel::clicked, this, &ToolEntries::stepGoal);
    // The tools are asked for at each click and may be null. finished() is emitted either way, and
    // only after the call for the copy has returned.
    connect(rtfEntry(), &ClickLabel::clicked, this, [this] {
        if (ToolsHost *tools = m_host.tools())
            tools->Cistopis_RTF();
        Q_EMIT finished();
    });
    connect(pdfEntry(), &ClickLabel::clicked, this, [this] {
        if (ToolsHost *tools = m_host.tools())
            tools->Cistopis_PDF();
        Q_EMIT finished();
    });
}

QString ToolEntries::columnText(int chars)
{
    return chars <= 0 ? QStringLiteral("> Sloupec: celá šířka")
                      : QStringLiteral("> Sloupec: %1 znaků").arg(chars);
}

QString ToolEntries::typewriterText(bool on)
{
    return on ? QStringLiteral("> Psací stroj Zap.") : QStringLiteral("> Psací stroj Vyp.");
}

QString ToolEntries::goalText(int words)
{
    return words <= 0 ? QStringLiteral("> Cíl: žádný") : QStringLiteral("> Cíl: ") + wordsText(words);
}

QString ToolEntries::countText(const QString &text)
{
    const TextCounts counts = TextCounts::of(text);
    // The Czech locale writes a decimal comma: 2.5 pages read "2,5".
    const QString pages = QLocale(QLocale::Czech).toString(counts.standardPages(), 'f', 1);
    return wordsText(counts.words) + QStringLiteral(", ") + pages + QStringLiteral(" normostrany");
}

void ToolEntries::showCounts(const QString &text)
{
    m_countLine->setText(countText(text));
    // No layout is set up for this label, so its size has to be fitted again after each change of
    // text, or a longer count could be cut off.
    m_countLine->adjustSize();
}

void ToolEntries::showTexts()
{
    const ToolSettings &tools = Module1::state().Tools;
    columnEntry()->setText(columnText(tools.ColumnChars));
    typewriterEntry()->setText(typewriterText(tools.Typewriter));
    goalEntry()->setText(goalText(tools.GoalWords));
    for (ClickLabel *e : m_entries)
        e->adjustSize();
}

void ToolEntries::highlight(const QLabel *entry)
{
    // Null, or a label that is not one of these, matches none and so turns all five back to green.
    for (ClickLabel *e : m_entries)
        setTextColour(e, e == entry ? kBright : kGreen);
}

void ToolEntries::stepColumn()
{
    // A reference into the shared state, so the assignment below is what stores the setting. It
    // has to come before applied(), which reads the state again.
    int &chars = Module1::state().Tools.ColumnChars;
    chars = nextStep(kColumnSteps, chars);
    applied();
}

void ToolEntries::toggleTypewriter()
{
    bool &on = Module1::state().Tools.Typewriter;
    on = !on;
    applied();
}

void ToolEntries::stepGoal()
{
    int &words = Module1::state().Tools.GoalWords;
    words = nextStep(kGoalSteps, words);
    applied();
}

// The entry names the new setting and the main window behind shows it at once.
void ToolEntries::applied()
{
    showTexts();
    if (ToolsHost *tools = m_host.tools())
        tools->Akt_Nastroje();
}

bool ToolEntries::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        for (ClickLabel *e : m_entries) {
            if (watched == e)
                Q_EMIT hovered(e);
        }
    }
    // The move is only observed: it goes on to the label as usual.
    return QObject::eventFilter(watched, event);
}

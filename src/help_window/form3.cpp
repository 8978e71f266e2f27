#include "help_window/form3.h"

#include "platform/system/embedded_dialog.h"
#include "platform/system/input_hold.h"
#include "platform/system/screen.h"
#include "platform/system/web_link.h"
#include "platform/system/window_move.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/frame_line.h"
#include "platform/widgets/readable_colour.h"
#include "platform/widgets/twips.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWindow>

#include <optional>

namespace {

// The window and its title strip, in twips.
constexpr int kWidth = 6735;
// One line taller than the first layout, for the spelling key and quitting.
constexpr int kHeight = 3135;
constexpr int kStripLeft = 60;
constexpr int kStripTop = 60;
constexpr int kStripWidth = 6645;
constexpr int kStripHeight = 255;

// The frame lines along the edges: from, to (twips), colour and width in pixels.
const FrameLine kFrameLines[] = {
    {0, 3120, 0, 0, QColor(128, 0, 0), 8},       // left
    {6720, 0, 0, 0, QColor(128, 0, 0), 8},       // top
    {6720, 3120, 0, 3120, QColor(192, 0, 0), 2}, // bottom
    {6720, 3120, 6720, 0, QColor(192, 0, 0), 2}, // right
};

// The blue rounded rectangle behind the program icon.
const QRect kShapeTwips(2520, 360, 615, 975);

QFont windowFont(double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace

Form3::Form3(QWidget *owner)
    : QDialog(owner)
{
    setupWindow();
    setupKeyList();
    setupAbout();
    setupConnections();
}

Form3::~Form3() = default;

void Form3::showModal(QWidget *owner)
{
    Form3 help(owner);
    help.runUntilClosed();
}

// Not modal in the window system's sense, which would swallow a click on the
// main window: the window itself holds back every input meant for the
// program's other windows, and a click there closes it. Where a window of its
// own would take the keyboard away once closed, it is shown inside the main
// window, which then holds back the input for the rest of it.
void Form3::runUntilClosed()
{
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    EmbeddedDialog::Embedding inside(this, [this] { close(); });
    std::optional<InputHold> hold;
    if (!inside.embedded())
        hold.emplace([this](QObject *receiver) { return isOutside(receiver); }, [this] { close(); });
    show();
    if (!inside.embedded())
        activateWindow();
    loop.exec(QEventLoop::DialogExec);
}

// Whether an event's receiver belongs to another window of the program.
bool Form3::isOutside(QObject *target) const
{
    if (auto *widget = qobject_cast<QWidget *>(target))
        return widget->window() != this;
    if (auto *window = qobject_cast<QWindow *>(target))
        return window != windowHandle();
    return false;
}

void Form3::setupWindow()
{
    setWindowTitle(QStringLiteral("Nivra!"));
    setWindowIcon(QIcon(QStringLiteral(":/nivra/icon.png")));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(Twips::toPixels(kWidth), Twips::toPixels(kHeight));
    // Centred on the screen that the main window covers.
    move(Screen::geometry(parentWidget()).center() - rect().center());
    setFont(windowFont(8, false));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_frame1 = new QWidget(this);
    m_frame1->setAutoFillBackground(true);
    QPalette strip = m_frame1->palette();
    strip.setColor(QPalette::Window, QColor(64, 64, 64));
    m_frame1->setPalette(strip);
    m_frame1->setGeometry(Twips::toPixels(kStripLeft), Twips::toPixels(kStripTop),
                          Twips::toPixels(kStripWidth), Twips::toPixels(kStripHeight));
}

void Form3::setupKeyList()
{
    m_label1 = addLabel(120, 360, QStringLiteral("Zkratky"), QColor(192, 0, 0));
    // Quitting comes last, below the toggles, as in the menu window.
    const struct {
        int top;
        const char *text;
    } keys[] = {
        {600, "Esc - Menu"},
        {840, "F1 - Tato nápověda"},
        {1080, "F2 - Nový dokument"},
        {1320, "F3 - Otevřít dokument"},
        {1560, "F4 - Uložit dokument Jako"},
        {1800, "F5 - Uložit dokument"},
        {2160, "F9 - Aktivní text/nadpis"},
        {2400, "F12 - osvětlení klávesnice"},
        {2640, "F7 - kontrola pravopisu"},
        {2880, "F8 - Ukončit"},
    };
    for (const auto &key : keys)
        m_keyLabels.append(addLabel(240, key.top, QString::fromUtf8(key.text), QColor(255, 0, 0)));
}

void Form3::setupAbout()
{
    m_image1 = new QLabel(this);
    m_image1->setPixmap(QPixmap(QStringLiteral(":/nivra/icon.png")));
    m_image1->setGeometry(Twips::toPixels(2640), Twips::toPixels(480), Twips::toPixels(480),
                          Twips::toPixels(480));

    // The blue texts are made as light as the black ground needs to keep them
    // readable, in the same hue, as the text area shows file colours.
    const QColor blue = ReadableColour::on(Qt::black, QColor(0, 0, 255));
    const QString version = QStringLiteral(NIVRA_VERSION);
    QLabel *label10 = addLabel(3360, 480, QStringLiteral("Nivra v%1.").arg(version), blue);
    label10->setFont(windowFont(9.75, true));
    label10->adjustSize();

    QLabel *label11 =
        addLabel(3360, 840, QStringLiteral("Vývojáři Nivry, ") + QString::fromUtf8(NIVRA_CONTACT), blue);
    QLabel *label12 = addLabel(3360, 1080, QStringLiteral("© 2026 vývojáři Nivry, licence MIT"), blue);

    // The link shows the web page's host alone, or names the documentation;
    // a click opens the full address.
    m_label13 = new ClickLabel(this);
    m_label13->setTextFormat(Qt::PlainText);
    m_label13->setText(WebLink::helpLink().text);
    m_label13->setFont(windowFont(9.75, true));
    QPalette link = m_label13->palette();
    link.setColor(QPalette::WindowText, ReadableColour::on(Qt::black, QColor(128, 128, 255)));
    m_label13->setPalette(link);
    m_label13->setCursor(Qt::WhatsThisCursor);
    m_label13->move(Twips::toPixels(3360), Twips::toPixels(1440));
    m_label13->adjustSize();

    QLabel *label15 = addLabel(2520, 1800,
                               QStringLiteral("Pomáhá-li vám Nivra při psaní, podpořte její vývoj: nahlaste "
                                              "chybu, navrhněte zlepšení nebo program doporučte dalším."),
                               QColor(255, 255, 255));
    label15->setWordWrap(true);
    label15->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label15->resize(Twips::toPixels(4125), Twips::toPixels(675));

    QLabel *label14 = addLabel(
        3360, 2640, QStringLiteral(" v%1.          %2").arg(version, QString::fromUtf8(NIVRA_BUILD_ID)),
        ReadableColour::on(Qt::black, QColor(192, 192, 255)));
    m_aboutLabels = {label10, label11, label12, label15, label14};
}

void Form3::setupConnections()
{
    // Dragging the title strip with the left button alone moves the window.
    new WindowMove::TitleStrip(m_frame1, this);
    connect(m_label13, &ClickLabel::clicked, this, &Form3::Label13_Click);
}

QLabel *Form3::addLabel(int leftTwips, int topTwips, const QString &text, const QColor &color)
{
    // Plain text: the maker's details from the build may hold a '<'.
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->move(Twips::toPixels(leftTwips), Twips::toPixels(topTwips));
    label->adjustSize();
    return label;
}

// Opens the makers' web page in the browser, or the documentation with the
// desktop's viewer; the help stays open.
void Form3::Label13_Click()
{
    WebLink::openWebAddress(WebLink::helpLink().address);
}

void Form3::keyPressEvent(QKeyEvent *event)
{
    // Esc and F1, which opened it, close the help (F1 held down does not
    // open and close it by turns); other keys do nothing here.
    event->accept();
    if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_F1) && !event->isAutoRepeat())
        close();
}

// A click on the window's bare surface (the frame lines and the blue shape
// included) closes it. Clicks on the labels, the picture or the title strip
// reach this handler too, as those do not use them; they leave it open.
void Form3::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_pressed = event->button() == Qt::LeftButton && !childAt(pos);
    event->accept();
}

void Form3::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(pos) && !childAt(pos);
    m_pressed = false;
    event->accept();
    if (click)
        close();
}

void Form3::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);

    const QRect shape(Twips::toPixels(kShapeTwips.x()), Twips::toPixels(kShapeTwips.y()),
                      Twips::toPixels(kShapeTwips.width()), Twips::toPixels(kShapeTwips.height()));
    painter.setPen(QPen(QColor(0, 0, 192), 1));
    painter.setBrush(QColor(0, 0, 255));
    painter.drawRoundedRect(shape.adjusted(0, 0, -1, -1), 6, 6);

    FrameLine::draw(painter, kFrameLines);
}

#include "help_window/form3.h"

#include "platform/system/screen.h"
#include "platform/system/web_link.h"
#include "platform/system/window_move.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/frame_line.h"
#include "platform/widgets/twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

// The window and its title strip, in twips.
constexpr int kWidth = 6735;
constexpr int kHeight = 2895;
constexpr int kStripLeft = 60;
constexpr int kStripTop = 60;
constexpr int kStripWidth = 6645;
constexpr int kStripHeight = 255;

// The frame lines along the edges: from, to (twips), colour and width in pixels.
const FrameLine kFrameLines[] = {
    {0, 2880, 0, 0, QColor(128, 0, 0), 8},       // left
    {6720, 0, 0, 0, QColor(128, 0, 0), 8},       // top
    {6720, 2880, 0, 2880, QColor(192, 0, 0), 2}, // bottom
    {6720, 2880, 6720, 0, QColor(192, 0, 0), 2}, // right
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
    help.exec();
}

void Form3::setupWindow()
{
    setWindowTitle(QStringLiteral("Nivra!"));
    setWindowIcon(QIcon(QStringLiteral(":/nivra/icon.png")));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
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
    // F8 is not listed here; the menu window names it at its quit entry.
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

    const QString version = QStringLiteral(NIVRA_VERSION);
    QLabel *label10 = addLabel(3360, 480, QStringLiteral("Nivra v%1.").arg(version), QColor(0, 0, 255));
    label10->setFont(windowFont(9.75, true));
    label10->adjustSize();

    const QColor blue(0, 0, 255);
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
    link.setColor(QPalette::WindowText, QColor(128, 128, 255));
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
        QColor(192, 192, 255));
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
    // No key does anything here, Esc included: only a click closes the help.
    event->accept();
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

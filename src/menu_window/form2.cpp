#include "menu_window/form2.h"

#include "commands/document_commands.h"
#include "menu_window/menu_host.h"
#include "menu_window/menu_keyboard.h"
#include "menu_window/tool_entries.h"
#include "platform/system/dialogs.h"
#include "platform/system/embedded_dialog.h"
#include "platform/system/screen.h"
#include "platform/system/window_move.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/frame_line.h"
#include "platform/widgets/reversed_scroll_bar.h"
#include "platform/widgets/twips.h"
#include "state/czech_plural.h"
#include "state/module1.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// The entry texts; the spaces line the key names up in the fixed-width font.
const QString kNovy = QStringLiteral("> Nový            (F2)");
const QString kOtevrit = QStringLiteral("> Otevřít         (F3)");
const QString kUlozitJako = QStringLiteral("> Uložit jako     (F4)");
const QString kUlozit = QStringLiteral("> Uložit          (F5)");
const QString kAktivniText = QStringLiteral("> Aktivní text    (F9)");
const QString kAktivniNadpis = QStringLiteral("> Aktivní nadpis  (F9)");
const QString kOsvetleniVyp = QStringLiteral("> Osvětlení Vyp. (F12)");
const QString kOsvetleniZap = QStringLiteral("> Osvětlení Zap. (F12)");
const QString kUkoncit = QStringLiteral("> Ukončit         (F8)");
const QString kTypografieZap = QStringLiteral("> Typografie Zap.");
const QString kTypografieVyp = QStringLiteral("> Typografie Vyp.");
const QString kZavritNastaveni = QStringLiteral("Zavřít nastavení <");

const QColor kDark(0, 128, 0);
const QColor kGreen(0, 192, 0);
const QColor kBright(0, 255, 0);
const QColor kRed(192, 0, 0);
const QColor kBrightRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

// The frame lines on the window's surface, in twips, with their width in pixels.
const FrameLine kLines[] = {
    {0, 3480, 0, 0, kDark, 8},          {7200, 0, 0, 0, kDark, 8},
    {7200, 3480, 0, 3480, kGreen, 2},   {7200, 3600, 7200, 0, kGreen, 2},
    {5640, 720, 5400, 720, kDark, 1},   {5640, 1560, 5640, 720, kDark, 1},
    {4080, 1560, 5640, 1560, kDark, 1}, {3720, 720, 3600, 720, kDark, 1},
    {3600, 720, 3600, 3360, kDark, 1},  {5280, 2160, 5400, 2160, kDark, 1},
    {5400, 2400, 5400, 2150, kDark, 1}, {3960, 2400, 3960, 2160, kDark, 1},
    {3960, 2160, 4080, 2160, kDark, 1}, {5880, 720, 6000, 720, kDark, 1},
    {5880, 720, 5880, 3000, kDark, 1},  {3720, 3120, 7080, 3120, kDark, 1},
};

// Both size lists offer the sizes 5 to 80.
constexpr int kFirstSize = 5;
constexpr int kSizeCount = 76;

// The window's classic height, in twips; the writer's tools add their lines below.
constexpr int kClassicHeight = 3495;

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                 Twips::toPixels(height));
}

QFont courier(qreal points, bool bold)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

template <class Label>
Label *addLabel(QWidget *parent, const char *name, const QString &text, const QRect &place,
                const QColor &colour, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    auto *label = new Label(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setText(text);
    label->setGeometry(place);
    label->setAlignment(alignment);
    setTextColour(label, colour);
    return label;
}

// A stored size as a whole bar position: to the nearest, a half to the even
// neighbour, kept within the bar's range (a value that is no number gives the
// lowest position).
int barPosition(float value, int lowest, int highest)
{
    if (std::isnan(value))
        return lowest;
    const float clamped = std::clamp(value, float(lowest), float(highest));
    return int(std::nearbyint(clamped));
}

// The number of characters as a reader counts them: a letter with its accents,
// a character outside the Basic Multilingual Plane and a paragraph break each
// count once.
int readerLength(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

QString countText(int n)
{
    return QStringLiteral("Text obsahuje ") + czechCount(n, "znak", "znaky", "znaků");
}

} // namespace

Form2::Form2(MenuHost &host)
    : QDialog(host.hostWindow())
    , m_host(host)
{
    setupWindow();
    setupTitle();
    setupEntries();
    setupLighting();
    setupSizes();
    setupColour();
    setupCount();
    // The writer's tools, below the entries.
    m_tools = new ToolEntries(this, m_host, kClassicHeight - 15);
    connect(m_tools, &ToolEntries::hovered, this, &Form2::Zvyrazni_Polozku);
    connect(m_tools, &ToolEntries::finished, this, &Form2::close);
    setupFocus();
    setupConnections();
    Form_Load();
}

// The keyboard handling goes first: the entries it watches go with the window.
Form2::~Form2()
{
    delete m_keyboard;
}

void Form2::openModal(MenuHost &host)
{
    Form2 menu(host);
    EmbeddedDialog::exec(&menu);
}

void Form2::setupWindow()
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Nivra!"));
    setWindowIcon(QIcon(QStringLiteral(":/nivra/icon.png")));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The labels without a font of their own use the window's, a narrow sans
    // serif that fits the short label widths.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    setFont(font);
    setFixedSize(Twips::toPixels(7215), Twips::toPixels(kClassicHeight + ToolEntries::kExtraHeight));
    // Centred on the screen that the main window covers.
    move(Screen::geometry(m_host.hostWindow()).center() - rect().center());
    setMouseTracking(true);
}

void Form2::setupTitle()
{
    m_frame1 = new QWidget(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(twipsRect(60, 60, 7125, 255));
    m_frame1->setAutoFillBackground(true);
    QPalette grey = m_frame1->palette();
    grey.setColor(QPalette::Window, QColor(64, 64, 64));
    m_frame1->setPalette(grey);

    m_label10 = addLabel<QLabel>(m_frame1, "Label10", QString(), twipsRect(60, 30, 45, 195), kWhite);
    // Moves over the file name are not the strip's: they do not drag the window.
    m_label10->setAttribute(Qt::WA_NoMousePropagation);

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twipsRect(70, 360, 7095, 210));
    m_text1->setReadOnly(true);
    m_text1->setFrame(false);
    m_text1->setFont(courier(8.25, false));
    m_text1->setCursor(Qt::ArrowCursor);
    m_text1->setTextMargins(0, 0, 0, 0);
    QPalette path = m_text1->palette();
    path.setColor(QPalette::Base, QColor(0, 0, 0));
    path.setColor(QPalette::Text, kGreen);
    m_text1->setPalette(path);
}

void Form2::setupEntries()
{
    auto entry = [this](const char *name, const QString &text, int left, int top, const QColor &colour) {
        auto *label = addLabel<ClickLabel>(this, name, text, twipsRect(left, top, 3300, 270), colour);
        label->setFont(courier(12, true));
        label->adjustSize();
        return label;
    };
    m_label3 = entry("Label3", kNovy, 120, 600, kGreen);
    m_label4 = entry("Label4", kOtevrit, 120, 840, kGreen);
    m_label5 = entry("Label5", kUlozitJako, 120, 1080, kGreen);
    m_label6 = entry("Label6", kUlozit, 120, 1320, kGreen);
    m_label14 = entry("Label14", kAktivniText, 120, 1680, kGreen);
    m_label8 = entry("Label8", kOsvetleniVyp, 120, 1920, kGreen);
    m_label7 = entry("Label7", kUkoncit, 120, 3120, kRed);
    // The settings entry keeps its size, with the text at its right edge, and
    // is bright until the mouse first changes the highlighting.
    m_label9 = addLabel<ClickLabel>(this, "Label9", kZavritNastaveni, twipsRect(3720, 3150, 3420, 270),
                                    kBright, Qt::AlignRight | Qt::AlignTop);
    m_label9->setFont(courier(12, true));
    // Czech typography as the user types, with the writer's tools below the
    // classic part: the right column's third line.
    m_label22 = entry("Label22", kTypografieVyp, 3720, kClassicHeight - 15 + 120 + 480, kGreen);
    m_entries = {m_label3, m_label4, m_label5, m_label6, m_label14, m_label8, m_label7, m_label9, m_label22};
}

void Form2::setupLighting()
{
    addLabel<QLabel>(this, "Label1", QStringLiteral("Osvětlení klávesnice"), twipsRect(3840, 600, 1725, 195),
                     kBright);

    m_hScroll1 = new QScrollBar(Qt::Horizontal, this);
    m_hScroll1->setObjectName(QStringLiteral("HScroll1"));
    m_hScroll1->setGeometry(twipsRect(3840, 840, 1575, 255));
    m_hScroll1->setRange(0, 100);
    m_hScroll1->setSingleStep(1);
    m_hScroll1->setPageStep(1);
    // Right and End move a horizontal bar towards its maximum, and the bar
    // runs from left to right whatever the locale or the command line say.
    m_hScroll1->setInvertedControls(false);
    m_hScroll1->setLayoutDirection(Qt::LeftToRight);
    m_hScroll1->setValue(30);

    m_label2 = addLabel<QLabel>(this, "Label2", QStringLiteral("30%"), twipsRect(3960, 1200, 1455, 255),
                                kBright, Qt::AlignHCenter | Qt::AlignTop);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    m_label2->setFont(font);
}

void Form2::setupSizes()
{
    addLabel<QLabel>(this, "Label11", QStringLiteral("V E L I K O S T"), twipsRect(3720, 2040, 1935, 195),
                     kBright, Qt::AlignHCenter | Qt::AlignTop);
    addLabel<QLabel>(this, "Label12", QStringLiteral("Textu"), twipsRect(3720, 2400, 405, 195), kBright);
    addLabel<QLabel>(this, "Label13", QStringLiteral("Nadpisu"), twipsRect(5040, 2400, 585, 195), kBright,
                     Qt::AlignRight | Qt::AlignTop);

    auto list = [this](const char *name, int left) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(QString::fromLatin1(name));
        combo->setGeometry(twipsRect(left, 2640, 735, 315));
        combo->setEditable(true);
        // What is typed stays in the edit field: it neither becomes an item
        // nor is completed to one, and it changes no setting.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        return combo;
    };
    m_combo1 = list("Combo1", 3720);
    m_combo2 = list("Combo2", 4920);
}

void Form2::setupColour()
{
    addLabel<QLabel>(this, "Label15", QStringLiteral("Barva textu"), twipsRect(6120, 600, 810, 195), kGreen);
    addLabel<QLabel>(this, "Label16", QStringLiteral("R"), twipsRect(6000, 840, 120, 195), QColor(255, 0, 0));
    addLabel<QLabel>(this, "Label17", QStringLiteral("G"), twipsRect(6480, 840, 120, 195), QColor(0, 255, 0));
    addLabel<QLabel>(this, "Label18", QStringLiteral("B"), twipsRect(6960, 840, 105, 195), QColor(0, 0, 255));

    auto bar = [this](const char *name, int left, int startLevel) {
        auto *scroll = new ReversedScrollBar(255, 0, this);
        scroll->setObjectName(QString::fromLatin1(name));
        scroll->setGeometry(twipsRect(left, 1080, 255, 1335));
        scroll->setSingleStep(1);
        scroll->setPageStep(1);
        scroll->setLevel(startLevel);
        return scroll;
    };
    m_vScroll1 = bar("VScroll1", 6000, 0);
    m_vScroll2 = bar("VScroll2", 6420, 192);
    m_vScroll3 = bar("VScroll3", 6840, 0);

    m_label19 =
        addLabel<ClickLabel>(this, "Label19", QStringLiteral("Text"), twipsRect(6000, 2520, 1095, 345),
                             kGreen, Qt::AlignHCenter | Qt::AlignTop);
    m_label19->setFont(courier(20.25, true));
}

void Form2::setupCount()
{
    auto *sign =
        addLabel<QLabel>(this, "Label21", QStringLiteral("i"), twipsRect(120, 2160, 570, 915), kWhite);
    sign->setFont(courier(48, false));
    m_label20 = addLabel<QLabel>(this, "Label20", QStringLiteral("Text obsahuje 0 znaků"),
                                 twipsRect(720, 2400, 1620, 195), kWhite);
    m_label20->adjustSize();
}

void Form2::setupFocus()
{
    // The bars take the focus like the other controls; the labels and the
    // title strip take none. The focus starts on the lighting bar.
    for (QScrollBar *bar : {m_hScroll1, static_cast<QScrollBar *>(m_vScroll1),
                            static_cast<QScrollBar *>(m_vScroll2), static_cast<QScrollBar *>(m_vScroll3)})
        bar->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(m_hScroll1, m_text1);
    setTabOrder(m_text1, m_combo1);
    setTabOrder(m_combo1, m_combo2);
    setTabOrder(m_combo2, m_vScroll1);
    setTabOrder(m_vScroll1, m_vScroll2);
    setTabOrder(m_vScroll2, m_vScroll3);
    m_hScroll1->setFocus();
}

void Form2::setupConnections()
{
    // Key preview: the window sees every key before the focused control does.
    for (QWidget *w : {static_cast<QWidget *>(m_hScroll1), static_cast<QWidget *>(m_text1),
                       static_cast<QWidget *>(m_combo1), static_cast<QWidget *>(m_combo1->lineEdit()),
                       static_cast<QWidget *>(m_combo2), static_cast<QWidget *>(m_combo2->lineEdit()),
                       static_cast<QWidget *>(m_vScroll1), static_cast<QWidget *>(m_vScroll2),
                       static_cast<QWidget *>(m_vScroll3)})
        w->installEventFilter(this);
    // Dragging the title strip with the left button alone moves the window.
    new WindowMove::TitleStrip(m_frame1, this);
    // The entries see the mouse moving over them, with or without a button held.
    for (ClickLabel *entry : m_entries) {
        entry->setMouseTracking(true);
        entry->installEventFilter(this);
    }

    // The entries by keyboard: their printed keys, Tab after the colour bars, the arrows, Enter.
    // The tools' lines follow the classic entries.
    QList<ClickLabel *> entries(m_entries.begin(), m_entries.end());
    entries.removeOne(m_label22);
    for (ClickLabel *entry : m_tools->entries())
        entries.append(entry);
    entries.append(m_label22);
    m_keyboard = new MenuKeyboard(
        entries, m_vScroll3, [this](QLabel *entry) { Zvyrazni_Polozku(entry); }, this);

    connect(m_label3, &ClickLabel::clicked, this, &Form2::Label3_Click);
    connect(m_label4, &ClickLabel::clicked, this, &Form2::Label4_Click);
    connect(m_label5, &ClickLabel::clicked, this, &Form2::Label5_Click);
    connect(m_label6, &ClickLabel::clicked, this, &Form2::Label6_Click);
    connect(m_label14, &ClickLabel::clicked, this, &Form2::Label14_Click);
    connect(m_label8, &ClickLabel::clicked, this, &Form2::Label8_Click);
    connect(m_label7, &ClickLabel::clicked, this, &Form2::Label7_Click);
    connect(m_label9, &ClickLabel::clicked, this, &Form2::Label9_Click);
    connect(m_label22, &ClickLabel::clicked, this, &Form2::Label22_Click);

    // A bar's change handling runs when its value changes, also at every step
    // of a drag.
    connect(m_hScroll1, &QScrollBar::valueChanged, this, &Form2::HScroll1_Change);
    connect(m_combo1, &QComboBox::activated, this, &Form2::Combo1_Click);
    connect(m_combo2, &QComboBox::activated, this, &Form2::Combo2_Click);
    connect(m_vScroll1, &ReversedScrollBar::levelChanged, this, &Form2::VScroll1_Change);
    connect(m_vScroll2, &ReversedScrollBar::levelChanged, this, &Form2::VScroll2_Change);
    connect(m_vScroll3, &ReversedScrollBar::levelChanged, this, &Form2::VScroll3_Change);
    connect(m_label19, &ClickLabel::clicked, this, &Form2::Label19_Click);
}

// Shows the state: lighting, document name and path, entries, sizes, colour, count.
void Form2::Form_Load()
{
    const EditorState &s = Module1::state();
    // The lighting bar; its change handling runs only if this moves it.
    m_hScroll1->setValue(barPosition(s.LightPercent, m_hScroll1->minimum(), m_hScroll1->maximum()));
    // The document's path and name.
    m_text1->setText(s.DocPath);
    m_text1->setCursorPosition(0);
    m_label10->setText(s.DocTitle);
    m_label10->adjustSize();
    // The toggles name the current state.
    showToggleTexts();
    // The size lists, with the sizes as the settings file keeps them.
    for (QComboBox *combo : {m_combo1, m_combo2}) {
        for (int i = 0; i < kSizeCount; ++i)
            combo->addItem(QString::number(i + kFirstSize));
    }
    auto showSize = [](QComboBox *combo, float size) {
        const QString text = Module1::storedSizeText(size);
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
    };
    showSize(m_combo1, s.TextSize);
    showSize(m_combo2, s.HeadingSize);
    // The colour bars, in this order; each that moves runs its change handling.
    m_vScroll1->setLevel(s.ColorR);
    m_vScroll2->setLevel(s.ColorG);
    m_vScroll3->setLevel(s.ColorB);
    // The character count of the document, made once.
    const QString text = m_host.documentText();
    m_label20->setText(countText(readerLength(text)));
    m_label20->adjustSize();
    m_tools->showCounts(text);
}

bool Form2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (Form_KeyDown(key) || m_keyboard->runPrintedKey(key))
            return true;
        // Enter in a list's edit field chooses nothing: only a choice from
        // the list sets a size.
        const bool inList = watched == m_combo1 || watched == m_combo2 || watched == m_combo1->lineEdit()
                            || watched == m_combo2->lineEdit();
        return inList && (key == Qt::Key_Return || key == Qt::Key_Enter);
    }
    if (event->type() == QEvent::MouseMove) {
        for (ClickLabel *entry : m_entries) {
            if (watched == entry)
                Zvyrazni_Polozku(entry);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Esc closes the window without storing anything; every other key goes on to
// the control that has the focus.
bool Form2::Form_KeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

void Form2::mouseMoveEvent(QMouseEvent *event)
{
    // A control that passes a move on is no part of the surface.
    if (!childAt(event->position().toPoint()))
        Zvyrazni_Polozku(nullptr);
}

void Form2::Zvyrazni_Polozku(QLabel *entry)
{
    for (ClickLabel *e : m_entries) {
        const bool quit = e == m_label7;
        const bool lit = e == entry;
        setTextColour(e, quit ? (lit ? kBrightRed : kRed) : (lit ? kBright : kGreen));
    }
    if (m_tools)
        m_tools->highlight(entry);
}

void Form2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    FrameLine::draw(painter, kLines);
    FrameLine::draw(painter, m_tools->lines());
}

// Nový: a new document, then the window closes.
void Form2::Label3_Click()
{
    m_host.commands().Novy();
    close();
}

// Otevřít: opens a document, then the window closes.
void Form2::Label4_Click()
{
    m_host.commands().Otevrit();
    close();
}

// Uložit jako: stores the document under a new name, then the window closes.
void Form2::Label5_Click()
{
    m_host.commands().Ulozit_Jako();
    close();
}

// Uložit: stores the document, then the window closes.
void Form2::Label6_Click()
{
    m_host.commands().Ulozit();
    close();
}

// Switches between the body-text and the heading size; the main window's
// selection takes the new size at once.
void Form2::Label14_Click()
{
    EditorState &s = Module1::state();
    s.HeadingMode = !s.HeadingMode;
    showToggleTexts();
    // The selection in the main window takes the new size at once.
    m_host.Aktivni_Velikost();
}

// The lighting and mode entries name the current state.
void Form2::showToggleTexts()
{
    const EditorState &s = Module1::state();
    m_label8->setText(s.LightOn ? kOsvetleniZap : kOsvetleniVyp);
    m_label8->adjustSize();
    m_label14->setText(s.HeadingMode ? kAktivniNadpis : kAktivniText);
    m_label14->adjustSize();
    m_label22->setText(s.TypographyOn ? kTypografieZap : kTypografieVyp);
    m_label22->adjustSize();
}

// Shows or hides the lighting panel behind the menu at once.
void Form2::Label8_Click()
{
    m_host.Prepni_Svetlo();
    showToggleTexts();
}

// Ukončit: ends the program; if the user cancels, the menu stays open.
void Form2::Label7_Click()
{
    // Ending the program closes this window as well; nothing else of it runs.
    m_host.commands().Ukoncit();
}

// Zavřít nastavení: stores the settings and closes the window.
void Form2::Label9_Click()
{
    Module1::Ulozit_Nastaveni();
    close();
}

// Turns the typography as the user types on or off; the menu stays open.
void Form2::Label22_Click()
{
    EditorState &s = Module1::state();
    s.TypographyOn = !s.TypographyOn;
    showToggleTexts();
}

// The lighting size follows the bar; the panel behind the menu changes with it.
void Form2::HScroll1_Change()
{
    Module1::state().LightPercent = float(m_hScroll1->value());
    m_label2->setText(QString::number(m_hScroll1->value()) + QStringLiteral(" %"));
    m_host.Akt_Okna();
}

// A size chosen from the body-text list becomes the body-text size.
void Form2::Combo1_Click()
{
    Module1::state().TextSize = m_combo1->currentText().toFloat();
}

// A size chosen from the heading list becomes the heading size.
void Form2::Combo2_Click()
{
    Module1::state().HeadingSize = m_combo2->currentText().toFloat();
}

void Form2::VScroll1_Change()
{
    Module1::state().ColorR = std::uint8_t(m_vScroll1->level());
    Nastav_Barvu();
}

void Form2::VScroll2_Change()
{
    Module1::state().ColorG = std::uint8_t(m_vScroll2->level());
    Nastav_Barvu();
}

void Form2::VScroll3_Change()
{
    Module1::state().ColorB = std::uint8_t(m_vScroll3->level());
    Nastav_Barvu();
}

void Form2::Nastav_Barvu()
{
    const EditorState &s = Module1::state();
    setTextColour(m_label19, QColor(s.ColorR, s.ColorG, s.ColorB));
    m_host.setSelectionColour(s.ColorR, s.ColorG, s.ColorB);
}

// Offers to set the text colour back to the program's green.
void Form2::Label19_Click()
{
    const Dialogs::Answer answer = Dialogs::question(this, QStringLiteral("Nastavit původní barvu písma?"),
                                                     QString(), Dialogs::Buttons::YesNo);
    if (answer != Dialogs::Yes)
        return;
    // Each bar that moves runs its change handling.
    m_vScroll1->setLevel(0);
    m_vScroll2->setLevel(192);
    m_vScroll3->setLevel(0);
}

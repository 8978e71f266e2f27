#include "main_window/form1.h"
#include "main_window/writer_tools.h"

#include "commands/document_commands.h"
#include "commands/recovery.h"
#include "help_window/form3.h"
#include "menu_window/form2.h"
#include "platform/spell/dictionary_search.h"
#include "platform/spell/spell_checker.h"
#include "platform/system/common_dialog1.h"
#include "platform/system/program_end.h"
#include "platform/system/screen.h"
#include "platform/system/termination_signals.h"
#include "platform/widgets/click_label.h"
#include "platform/widgets/resource_pixmap.h"
#include "platform/widgets/rich_text_box1.h"
#include "platform/widgets/spell_marks.h"
#include "platform/widgets/status_label.h"
#include "platform/widgets/twips.h"
#include "platform/widgets/typing_typography.h"
#include "state/module1.h"
#include "state/status_texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {

// Where the window's parts lie and how big they are, in twips.
constexpr int kTopBand = 120;     // the band above the text area
constexpr int kStripHeight = 135; // the invisible top strip
constexpr int kBulbInset = 120;   // the light bulb inside the panel
constexpr int kBulbSize = 480;

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent)
{
    setupWindow();
    setupControls();
    setupConnections();
    Form_Load();
}

Form1::~Form1() = default;

void Form1::setupWindow()
{
    setWindowTitle(QStringLiteral("Nivra!"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(pal);
    resize(Twips::toPixels(8610), Twips::toPixels(5850));
}

void Form1::setupControls()
{
    // From the bottom of the stacking order up: the top strip, the status
    // label, the text area, the lighting panel.
    m_image1 = new ClickLabel(this);
    m_image1->setGeometry(0, 0, Twips::toPixels(8535), Twips::toPixels(kStripHeight));

    m_label1 = new StatusLabel(StatusText::noname(), this);
    QFont small(QStringLiteral("Arial"));
    small.setPointSizeF(5.25);
    m_label1->setFont(small);
    QPalette labelPalette = m_label1->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0, 192, 0));
    m_label1->setPalette(labelPalette);
    m_label1->setGeometry(Twips::toPixels(8160), 0, Twips::toPixels(390), Twips::toPixels(105));

    m_richTextBox1 = new RichTextBox1(this);
    m_richTextBox1->setGeometry(0, Twips::toPixels(kTopBand), Twips::toPixels(4095), Twips::toPixels(4575));

    m_frame1 = new QWidget(this);
    m_frame1->setAutoFillBackground(true);
    QPalette white = m_frame1->palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    m_frame1->setPalette(white);
    m_frame1->setGeometry(0, Twips::toPixels(4920), Twips::toPixels(8295), Twips::toPixels(840));
    m_frame1->hide();

    // The light bulb's picture is read when the panel is first shown (Akt_Okna).
    m_image2 = new ClickLabel(m_frame1);
    m_image2->setGeometry(Twips::toPixels(kBulbInset), Twips::toPixels(kBulbInset),
                          Twips::toPixels(kBulbSize), Twips::toPixels(kBulbSize));

    // Only the text area takes the keyboard focus.
    for (QWidget *w : {static_cast<QWidget *>(m_image1), static_cast<QWidget *>(m_label1), m_frame1,
                       static_cast<QWidget *>(m_image2)})
        w->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_richTextBox1);
    m_richTextBox1->setFocus();
    m_commands = std::make_unique<DocumentCommands>(
        m_richTextBox1, [this](const QString &text) { m_label1->showStatus(text); }, new CommonDialog1(this));
    m_recovery = new Recovery(m_richTextBox1, m_label1, this);
    m_commands->setDocumentSafeHandler([this] { m_recovery->discard(); });
    m_tools = new WriterTools(m_richTextBox1, m_image1, m_label1, this);
    m_spellChecker = new SpellChecker(this);
}

void Form1::setupConnections()
{
    // Key preview: the window sees every key before the text area does.
    m_richTextBox1->installEventFilter(this);
    connect(m_richTextBox1, &RichTextBox1::Change, this, &Form1::RichTextBox1_Change);
    connect(m_richTextBox1, &RichTextBox1::FormatChange, this, &Form1::RichTextBox1_FormatChange);
    connect(m_image2, &ClickLabel::clicked, this, &Form1::Prepni_Svetlo);
    connect(m_image1, &ClickLabel::clicked, this, [this] { Form2::openModal(*this); });
    connect(m_label1, &StatusLabel::clicked, this, [this] { Form2::openModal(*this); });
}

// Covers the screen, reads the settings, lays out the lighting and sets the text colour.
void Form1::Form_Load()
{
    setGeometry(QRect(QPoint(0, 0), Screen::size(this)));
    Module1::Nacti_Nastaveni();
    Akt_Okna();
    const EditorState &s = Module1::state();
    m_richTextBox1->setSelColor(s.ColorR, s.ColorG, s.ColorB);
    m_tools->Akt_Nastroje();
    // Spelling and typography; the dictionary is read once the window shows.
    m_richTextBox1->typography()->setEnabledCheck([] { return Module1::state().TypographyOn; });
    m_richTextBox1->spellMarks()->setChecker(m_spellChecker);
    m_richTextBox1->spellMarks()->setEnabled(s.SpellOn);
    QTimer::singleShot(0, m_spellChecker, [this] {
        m_spellChecker->startLoading(DictionarySearch::wantedLanguage(),
                                     PersonalWords::pathBeside(Module1::state().IniPath));
    });
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// Closed by the window system rather than by F8: a modified document is not
// lost without a question.
void Form1::closeEvent(QCloseEvent *event)
{
    if (!ProgramEnd::hasEnded() && !m_commands->mayCloseWindow()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Stretches the strip, the text area and the panel over the new width.
void Form1::Form_Resize()
{
    const int w = width();
    m_image1->resize(w, m_image1->height());
    m_richTextBox1->resize(w, m_richTextBox1->height());
    m_frame1->resize(w, m_frame1->height());
    // The text area's height comes from the lighting layout, so that the text
    // never runs under a shown panel.
    Akt_Okna();
    m_label1->showStatus(StatusText::novyDokument());
}

void Form1::Akt_Okna()
{
    const EditorState &s = Module1::state();
    const int hPixels = height();
    const int top = Twips::toPixels(kTopBand);
    const int textHeight = m_richTextBox1->height();
    if (s.LightOn) {
        if (m_image2->pixmap().isNull())
            m_image2->setPixmap(ResourcePixmap::png(QStringLiteral(":/nivra/bulb.png")));
        m_frame1->show();
        const float hTwips = float(Twips::fromPixels(hPixels));
        const float panelTwips = hTwips / 200.0f * s.LightPercent;
        const int panel = std::clamp(Twips::toPixels(panelTwips), 0, hPixels);
        m_frame1->setGeometry(0, hPixels - panel, m_frame1->width(), panel);
        m_richTextBox1->resize(m_richTextBox1->width(), std::max(0, hPixels - panel - top));
    } else {
        m_frame1->hide();
        m_richTextBox1->resize(m_richTextBox1->width(), std::max(0, hPixels - top));
    }
    // A panel that appears or grows does not hide the line being typed.
    if (m_richTextBox1->height() != textHeight)
        m_richTextBox1->ensureCursorVisible();
}

void Form1::Prepni_Svetlo()
{
    EditorState &s = Module1::state();
    s.LightOn = !s.LightOn;
    Akt_Okna();
}

void Form1::Prepni_Pravopis()
{
    // Without a dictionary of the user's language nothing is checked, in no other language.
    if (m_spellChecker->status() == SpellChecker::Status::Missing) {
        m_label1->showStatus(StatusText::slovnikChybi(m_spellChecker->language()));
        return;
    }
    EditorState &s = Module1::state();
    s.SpellOn = !s.SpellOn;
    m_richTextBox1->spellMarks()->setEnabled(s.SpellOn);
    m_label1->showStatus(s.SpellOn ? StatusText::kontrolaZapnuta() : StatusText::kontrolaVypnuta());
}

void Form1::keepPlaceWhenEndedFromOutside()
{
    TerminationSignals::install([this](int) { m_commands->rememberPlace(); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { m_commands->rememberPlace(); });
}

void Form1::Aktivni_Velikost()
{
    m_richTextBox1->setSelFontSize(Module1::state().activeSize());
}

QString Form1::documentText() const
{
    return m_richTextBox1->Text();
}

ToolsHost *Form1::tools()
{
    return m_tools;
}

void Form1::setSelectionColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    m_richTextBox1->setSelColor(red, green, blue);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // Once the program has ended, no key reaches it any more.
    if (watched == m_richTextBox1 && ProgramEnd::hasEnded() && event->type() == QEvent::KeyPress)
        return true;
    // The writer's tools take their own keys (Ctrl+F, Ctrl+H, the zoom).
    if (watched == m_richTextBox1 && event->type() == QEvent::KeyPress
        && m_tools->Klavesy_Nastroju(static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == m_richTextBox1 && event->type() == QEvent::KeyPress)
        Form_KeyDown(static_cast<QKeyEvent *>(event)->key());
    // Text that an input method commits (a dead key's letter, a composed
    // character) arrives without a key press: it takes the active size as a
    // typed key does, and the colour through the change handling.
    if (watched == m_richTextBox1 && event->type() == QEvent::InputMethod && !ProgramEnd::hasEnded()
        && !static_cast<QInputMethodEvent *>(event)->commitString().isEmpty())
        Aktivni_Velikost();
    return QWidget::eventFilter(watched, event);
}

// The key-down handling: each test on its own, in this order; the key then
// goes on to the text area. Modifier keys are not examined.
void Form1::Form_KeyDown(int key)
{
    EditorState &s = Module1::state();
    // Esc: the menu window.
    if (key == Qt::Key_Escape) {
        Form2::openModal(*this);
        // The menu's quit entry may have ended the program.
        if (ProgramEnd::hasEnded())
            return;
    }
    // F1: the help window.
    if (key == Qt::Key_F1)
        Form3::showModal(this);
    if (key == Qt::Key_F2)
        m_commands->Novy();
    if (key == Qt::Key_F3)
        m_commands->Otevrit();
    if (key == Qt::Key_F4)
        m_commands->Ulozit_Jako();
    if (key == Qt::Key_F5)
        m_commands->Ulozit();
    // F7: the marking of misspelt words.
    if (key == Qt::Key_F7)
        Prepni_Pravopis();
    if (key == Qt::Key_F8) {
        m_commands->Ukoncit();
        // The program has ended: nothing of it runs any more.
        if (ProgramEnd::hasEnded())
            return;
    }
    if (key == Qt::Key_F9)
        s.HeadingMode = !s.HeadingMode;
    if (key == Qt::Key_F12)
        Prepni_Svetlo();
    Aktivni_Velikost();
}

// Any change of the text: the stored colour at the insertion point, and the document is modified.
void Form1::RichTextBox1_Change()
{
    EditorState &s = Module1::state();
    m_richTextBox1->setSelColor(s.ColorR, s.ColorG, s.ColorB);
    s.Modified = true;
    m_label1->showStatus(StatusText::upraveno());
}

// Selected text got another size or colour: the document is modified too.
void Form1::RichTextBox1_FormatChange()
{
    Module1::state().Modified = true;
    m_label1->showStatus(StatusText::upraveno());
}

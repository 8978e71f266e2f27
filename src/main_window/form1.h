#pragma once

#include "menu_window/menu_host.h"

#include <QWidget>

#include <memory>

class ClickLabel;
class DocumentCommands;
class Recovery;
class RichTextBox1;
class SpellChecker;
class StatusLabel;
class WriterTools;

// The main window: a borderless dark window over the whole screen that holds
// the text area, the invisible top strip with the status label at its right
// end, and the white lighting panel along the bottom whose glow lights the
// keyboard. It sees every key before the text area does (key preview) and
// turns the keys into commands, mode toggles and the active font size. It is
// the host of the menu window that it opens.
class Form1 : public QWidget, public MenuHost {
    Q_OBJECT
public:
    // Builds the window and runs its load handling: screen size, settings,
    // lighting layout, text colour. Module1::setProgramFolder must come first.
    explicit Form1(QWidget *parent = nullptr);
    ~Form1() override;

    // Lays out the lighting panel and the text area from LightOn and LightPercent.
    void Akt_Okna() override;
    // Shows or hides the lighting panel.
    void Prepni_Svetlo() override;
    // Gives the selection, or the insertion point, the active font size.
    void Aktivni_Velikost() override;

    // The document commands on this window's text area, status label and file dialog.
    DocumentCommands &commands() override { return *m_commands; }

    // The rest of the menu window's host: this window, the text area's text and colour.
    QWidget *hostWindow() override { return this; }
    QString documentText() const override;
    void setSelectionColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) override;
    ToolsHost *tools() override;

    RichTextBox1 *richTextBox1() const { return m_richTextBox1; }
    StatusLabel *label1() const { return m_label1; }
    QWidget *frame1() const { return m_frame1; }
    ClickLabel *image1() const { return m_image1; }
    ClickLabel *image2() const { return m_image2; }
    // The recovery copy of the document.
    Recovery *recovery() const { return m_recovery; }
    // Find and replace, zoom, the text column, the goal line and the clean copies.
    WriterTools *writerTools() const { return m_tools; }
    // The spelling dictionary the text area's marks ask.
    SpellChecker *spellChecker() const { return m_spellChecker; }
    // Turns the marking of misspelt words on or off (F7).
    void Prepni_Pravopis();
    // Ended from outside (logout, shutdown: SIGTERM, SIGHUP, SIGINT, or the
    // session manager's request to save), the document's file keeps the
    // place the user was at, as on quitting with F8. For the real program
    // only: it installs the program's signal handling.
    void keepPlaceWhenEndedFromOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupWindow();
    void setupControls();
    void setupConnections();
    void Form_Load();
    void Form_Resize();
    void Form_KeyDown(int key);
    void RichTextBox1_Change();
    void RichTextBox1_FormatChange();

    ClickLabel *m_image1 = nullptr;
    StatusLabel *m_label1 = nullptr;
    RichTextBox1 *m_richTextBox1 = nullptr;
    QWidget *m_frame1 = nullptr;
    ClickLabel *m_image2 = nullptr;
    std::unique_ptr<DocumentCommands> m_commands;
    Recovery *m_recovery = nullptr;
    WriterTools *m_tools = nullptr;
    SpellChecker *m_spellChecker = nullptr;
};

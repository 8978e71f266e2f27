#pragma once

#include <QDialog>
#include <array>

class ClickLabel;
class MenuHost;
class MenuKeyboard;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollBar;
class ReversedScrollBar;
class ToolEntries;

// The menu window that Esc, the top strip and the status label of the main
// window open: a small black window in the style of a text terminal. A title
// strip shows the document's name and path; the left column repeats the
// commands and toggles as entries; the settings panel on the right changes the
// lighting, the two font sizes and the text colour while the user watches the
// main window behind, and a line at the lower left counts the document's
// characters. It is built for one opening, reads everything from EditorState
// when it loads, changes EditorState directly and reaches the main window only
// through its MenuHost (menu_window/menu_host.h).
// Controls carry their names as object names (Label3, HScroll1, ...).
class Form2 : public QDialog {
    Q_OBJECT
public:
    // Builds the window over the host's window and runs its load handling; the
    // window is not shown yet. The host must outlive the window.
    explicit Form2(MenuHost &host);
    ~Form2() override;

    // Opens the menu window modally over the host's window (inside it where
    // a window of its own would take the keyboard away once closed) and
    // destroys it once it has closed.
    static void openModal(MenuHost &host);

    // Highlights the entry under the mouse and gives the others their normal
    // colours; with no entry, all take their normal colours.
    void Zvyrazni_Polozku(QLabel *entry);
    // Shows the text colour in the preview and gives it to the host's selection.
    void Nastav_Barvu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupWindow();
    void setupTitle();
    void setupEntries();
    void setupLighting();
    void setupSizes();
    void setupColour();
    void setupCount();
    void setupFocus();
    void setupConnections();

    void Form_Load();
    bool Form_KeyDown(int key);

    void Label3_Click();
    void Label4_Click();
    void Label5_Click();
    void Label6_Click();
    void showToggleTexts();
    void Label14_Click();
    void Label8_Click();
    void Label7_Click();
    void Label9_Click();
    void Label22_Click();

    void HScroll1_Change();
    void Combo1_Click();
    void Combo2_Click();
    void VScroll1_Change();
    void VScroll2_Change();
    void VScroll3_Change();
    void Label19_Click();

    MenuHost &m_host;

    QWidget *m_frame1 = nullptr;
    QLabel *m_label10 = nullptr;
    QLineEdit *m_text1 = nullptr;

    ClickLabel *m_label3 = nullptr;
    ClickLabel *m_label4 = nullptr;
    ClickLabel *m_label5 = nullptr;
    ClickLabel *m_label6 = nullptr;
    ClickLabel *m_label14 = nullptr;
    ClickLabel *m_label8 = nullptr;
    ClickLabel *m_label7 = nullptr;
    ClickLabel *m_label9 = nullptr;
    ClickLabel *m_label22 = nullptr;
    std::array<ClickLabel *, 9> m_entries{};

    QScrollBar *m_hScroll1 = nullptr;
    QLabel *m_label2 = nullptr;
    QComboBox *m_combo1 = nullptr;
    QComboBox *m_combo2 = nullptr;
    ReversedScrollBar *m_vScroll1 = nullptr;
    ReversedScrollBar *m_vScroll2 = nullptr;
    ReversedScrollBar *m_vScroll3 = nullptr;
    ClickLabel *m_label19 = nullptr;
    QLabel *m_label20 = nullptr;
    ToolEntries *m_tools = nullptr;
    MenuKeyboard *m_keyboard = nullptr;
};

#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <span>

#include "platform/widgets/frame_line.h"

class ClickLabel;
class MenuHost;
class QLabel;
class QWidget;

// The menu window's lines for the writer's tools, below its classic entries
// and in their style: the text column's width, typewriter scrolling, the
// session goal and the two clean copies. A click on the first three steps the
// setting on and shows it in the main window at once (the menu stays open);
// a clean copy asks where, writes it and closes the menu. Besides, the count
// of words and standard pages under the character count.
class ToolEntries : public QObject {
    Q_OBJECT
public:
    // Height in twips that the lines add at the bottom of the menu window.
    static constexpr int kExtraHeight = 960;

    // Builds the lines on the menu window, whose classic part ends at
    // classicBottom (in twips).
    ToolEntries(QWidget *menu, MenuHost &host, int classicBottom);

    // Lights the entry under the mouse (when it is one of these) and gives
    // the others their normal colour.
    void highlight(const QLabel *entry);
    // Shows the words and standard pages of the document's text.
    void showCounts(const QString &text);

    // The frame lines around the tools' part of the window.
    std::span<const FrameLine> lines() const { return m_lines; }
    // The entries in their order from the top.
    std::span<ClickLabel *const> entries() const { return m_entries; }
    ClickLabel *columnEntry() const { return m_entries[0]; }
    ClickLabel *typewriterEntry() const { return m_entries[1]; }
    ClickLabel *goalEntry() const { return m_entries[2]; }
    ClickLabel *rtfEntry() const { return m_entries[3]; }
    ClickLabel *pdfEntry() const { return m_entries[4]; }
    QLabel *countLine() const { return m_countLine; }

    // The texts of the lines for the settings now in EditorState.
    static QString columnText(int chars);
    static QString typewriterText(bool on);
    static QString goalText(int words);
    static QString countText(const QString &text);

Q_SIGNALS:
    // The mouse moved over one of these entries.
    void hovered(QLabel *entry);
    // A clean copy was written or given up: the menu closes.
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTexts();
    void stepColumn();
    void toggleTypewriter();
    void stepGoal();
    void applied();

    MenuHost &m_host;
    std::array<ClickLabel *, 5> m_entries{};
    QLabel *m_countLine = nullptr;
    std::array<FrameLine, 5> m_lines{};
};

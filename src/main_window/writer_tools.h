#pragma once

#include "menu_window/tools_host.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>

class CleanCopy;
class DocumentCounts;
class FindBar;
class QKeyEvent;
class QTextDocument;
class QWidget;
class RichTextBox1;
class StatusLabel;
class TextView;

// The writer's tools of the main window: the find bar (Ctrl+F, Ctrl+H), the
// zoom of the view (Ctrl+plus, Ctrl+minus, Ctrl+0, Ctrl and the wheel), the
// text column and typewriter scrolling, the session goal's progress line on
// the top strip and the clean copies. The main window hands it its text area,
// its top strip and its status label and passes it every key first.
class WriterTools : public QObject, public ToolsHost {
    Q_OBJECT
public:
    WriterTools(RichTextBox1 *text, QWidget *strip, StatusLabel *status, QWidget *window);
    ~WriterTools() override;

    // The tools' keys, before the main window's own; true when the key was one.
    bool Klavesy_Nastroju(QKeyEvent *event);

    void Akt_Nastroje() override;
    void Cistopis_RTF() override;
    void Cistopis_PDF() override;

    FindBar *findBar() const { return m_findBar; }
    TextView *view() const { return m_view; }
    DocumentCounts *counts() const { return m_counts; }
    QWidget *goalLine() const { return m_goalLine; }
    // The words written since the session began (never below 0).
    std::int64_t sessionWords() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeBar();
    void placeGoalLine();
    void followDocument();
    void showGoal();

    RichTextBox1 *m_text;
    QWidget *m_strip;
    QWidget *m_window;
    FindBar *m_findBar;
    TextView *m_view;
    DocumentCounts *m_counts;
    QWidget *m_goalLine;
    std::unique_ptr<CleanCopy> m_cleanCopy;
    QPointer<QTextDocument> m_sessionDocument;
    std::int64_t m_sessionStart = 0;
};

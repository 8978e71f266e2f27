#pragma once

#include <QDialog>

class ClickLabel;
class QLabel;

// The help window that F1 opens over the main window: a small black
// borderless window with the program's keys in red and the about information
// (name, version, makers, the web link and a note inviting support). It is
// owned by the main window and made anew for every opening; while it is open
// no other window of the program gets any input. Esc, F1, a click on its bare
// surface and a click on another window of the program close it; its labels,
// the picture and the title strip take clicks without closing it, the title
// strip moves the window, and other keys do nothing in it.
class Form3 : public QDialog {
    Q_OBJECT
public:
    explicit Form3(QWidget *owner);
    ~Form3() override;

    // Opens a new help window over owner and returns when the user has closed it.
    static void showModal(QWidget *owner);
    // Shows this window and returns when it has closed.
    void runUntilClosed();

    QWidget *frame1() const { return m_frame1; }
    QLabel *label1() const { return m_label1; }
    QLabel *image1() const { return m_image1; }
    ClickLabel *label13() const { return m_label13; }
    QList<QLabel *> keyLabels() const { return m_keyLabels; }
    QList<QLabel *> aboutLabels() const { return m_aboutLabels; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupWindow();
    void setupKeyList();
    void setupAbout();
    void setupConnections();
    QLabel *addLabel(int leftTwips, int topTwips, const QString &text, const QColor &color);
    void Label13_Click();
    bool isOutside(QObject *target) const;

    QWidget *m_frame1 = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_image1 = nullptr;
    ClickLabel *m_label13 = nullptr;
    QList<QLabel *> m_keyLabels;
    QList<QLabel *> m_aboutLabels;
    bool m_pressed = false;
};

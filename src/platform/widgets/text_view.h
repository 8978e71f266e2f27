#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>

class QTextEdit;
class QTextDocument;

// How the text area shows its document, without touching the document: a
// column of a given width in characters of the body font, centred between
// equal dark margins (0 is the whole width); typewriter scrolling, which keeps
// the line being written at a fixed height; a zoom of what is shown (the
// document keeps its sizes); and room kept free at the top for a bar over the
// text. The main window sets it up on its text area.
class TextView : public QObject {
    Q_OBJECT
public:
    explicit TextView(QTextEdit *edit);
    ~TextView() override;

    // The column width in characters of the body font; 0 is the whole width.
    void setColumnChars(int chars);
    int columnChars() const { return m_columnChars; }
    // The width in pixels the text is laid out in.
    int columnWidth() const;

    // Typewriter scrolling: the insertion point's line stays at heightShare of
    // the visible height, from the top.
    void setTypewriter(bool on, double heightShare = 1.0 / 3.0);
    bool typewriter() const { return m_typewriter; }

    // The zoom of the view; 1 shows the document's own sizes.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    void zoomIn() { setZoom(m_zoom * kZoomStep); }
    void zoomOut() { setZoom(m_zoom / kZoomStep); }
    static constexpr double kZoomStep = 1.1;
    static constexpr double kLowestZoom = 0.3;
    static constexpr double kHighestZoom = 5.0;

    // Pixels at the top of the text area that the text keeps clear of.
    void setTopReserve(int pixels);

    // Puts the insertion point's line at the typewriter's height (when on).
    void keepLineInPlace();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyMargins();
    void applyZoom();
    void extendScrollRange();
    void followDocument();

    QTextEdit *m_edit;
    QPointer<QTextDocument> m_document;
    int m_columnChars = 0;
    bool m_typewriter = false;
    double m_heightShare = 1.0 / 3.0;
    double m_zoom = 1.0;
    int m_topReserve = 0;
    int m_left = -1; // the viewport margins now set
    int m_right = -1;
    int m_top = -1;
    int m_extending = 0;
    // A paint device of the screen's resolution times the zoom: the text is
    // laid out for it, so every size grows or shrinks with the zoom.
    QImage m_zoomDevice;
};

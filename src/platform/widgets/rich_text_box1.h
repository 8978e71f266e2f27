#pragma once

#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <cstdint>

class SpellMarks;
class TypingTypography;

// The main window's text area: a rich-text editor that holds the document and
// reads and stores it as RTF. The program uses only the members below; the
// editing itself is the editor's own. Change is raised after every change of
// the document's text (typing, deleting, pasting, setting Text, loading), never
// for a change of format alone; FormatChange when SelColor or SelFontSize
// really changed the format of selected text.
class RichTextBox1 : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox1(QWidget *parent = nullptr);

    // Gives the selection this colour; text typed next takes it, wherever the
    // insertion point goes.
    void setSelColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // The colour of the selection's first character, or of what is typed next
    // at the insertion point, as the document holds it: a colour from a file
    // even where it is shown lighter; invalid for the automatic colour.
    QColor SelColor() const;
    // The same for the font size, in points.
    void setSelFontSize(float points);

    // The document as plain text; a paragraph break is one '\n'.
    QString Text() const;
    // Replaces the whole document with plain text in a new document that
    // carries nothing of the old one (formats, what it kept of its file, the
    // parts a save would lose); raises Change once when the text differs.
    void replaceText(const QString &text);
    // QTextEdit's setText would take text that looks like HTML for rich text;
    // the text area's text is replaced, as plain text, through replaceText.
    void setText(const QString &) = delete;

    // Replaces the whole document with the RTF file's content and raises Change
    // once; on failure returns false, leaves the document as it was and says
    // why in errorString(). The loaded text gets a new document() with an empty
    // undo history: watch Change rather than the document's own signals.
    // Colours too dark for the ground are shown lighter, and saved as they were.
    bool LoadFile(const QString &path);
    // Stores the whole document as an RTF file under path, replacing a file of
    // that name; on failure returns false, the old file intact.
    bool SaveFile(const QString &path);
    // Why the last LoadFile or SaveFile failed: the bare reason, without the path.
    QString errorString() const { return m_errorString; }
    // What the file last loaded held that a save cannot write back ("skrytý
    // text"), until forgotten or the document is replaced. Kept beside the
    // document, out of its undo history: no undo brings it back.
    QStringList lostParts() const { return m_lostParts; }
    // The file no longer holds those parts.
    void forgetLostParts() { m_lostParts.clear(); }

    // The marks under misspelt words and the typography as the user types.
    SpellMarks *spellMarks() const { return m_spellMarks; }
    TypingTypography *typography() const { return m_typography; }

    // The text area's own font: Courier New, 12 points, bold.
    static QFont designFont();
    // The colour that text without a colour of its own is shown in.
    static QColor autoTextColor();

Q_SIGNALS:
    void Change();
    void FormatChange();

protected:
    // A copy carries the selection's RTF besides Qt's HTML and plain text, so
    // that what the document keeps of its file (pictures' own data, notes,
    // bookmarks, fields) goes along when it is pasted within Nivra. Other
    // programs' copies arrive as their HTML or text.
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

protected:
    // The mouse pointer hides while the user types and shows again when the
    // mouse moves, so that it does not stand in the text.
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void setupLook();
    void startNothingNew();
    // Raises Change for the text changes of the current document.
    void connectDocument();
    void onContentsChange(int position, int charsRemoved, int charsAdded);
    // Lays the document out left to right unless it holds right-to-left
    // text: chosen for a whole new document, kept up by each change.
    void chooseTextDirection();
    void keepTextDirection(int position, int charsAdded);
    // Shows the colours of a loaded document that the ground would swallow
    // lighter, keeping each file colour in the document.
    void showColoursReadable(QTextDocument *document) const;
    // Applies a format to the selection or the insertion point; reports whether
    // selected text really changed.
    bool mergeSelectionFormat(const QTextCharFormat &format,
                              bool (*alreadyHas)(const QTextCharFormat &, const QTextCharFormat &));

    // Typed text takes the format of the text beside it, without any part of
    // a kept element, at the baseline and in the typing colour: set at the
    // insertion point before a key or an input method types, or given to
    // what replaced a selection afterwards.
    struct TypingOver {
        bool selection = false;
        int start = 0;
    };
    QTextCharFormat typingFormat(const QTextCharFormat &beside, bool emptyParagraph = false) const;
    TypingOver startTyping(const QString &typed);
    void finishTyping(const TypingOver &over, const QString &typed);

    QColor m_typingColour; // invalid until a colour is given
    QStringList m_lostParts;
    bool m_pointerHidden = false;
    QPoint m_pointerHiddenAt;
    Qt::CursorShape m_pointerShape = Qt::IBeamCursor;
    int m_formatGuard = 0;
    int m_replacingText = 0;
    QString m_errorString;
    SpellMarks *m_spellMarks = nullptr;
    TypingTypography *m_typography = nullptr;
};

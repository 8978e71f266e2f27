#include "platform/widgets/rich_text_box1.h"

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_breaks.h"
#include "platform/rtf/rtf_model.h"
#include "platform/widgets/spell_marks.h"
#include "platform/widgets/typing_typography.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Shown in the wanted colour, and holding no other colour from a file.
bool sameColor(const QTextCharFormat &have, const QTextCharFormat &want)
{
    return have.hasProperty(QTextFormat::ForegroundBrush) && have.foreground() == want.foreground()
           && FileColour::of(have) == want.foreground().color();
}

bool sameSize(const QTextCharFormat &have, const QTextCharFormat &want)
{
    return have.hasProperty(QTextFormat::FontPointSize) && have.fontPointSize() == want.fontPointSize();
}

// Whether every character between the two positions already has the format.
bool rangeHas(const QTextDocument *document, int start, int end, const QTextCharFormat &want,
              bool (*alreadyHas)(const QTextCharFormat &, const QTextCharFormat &))
{
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int from = fragment.position();
            const int to = from + fragment.length();
            if (to <= start || from >= end)
                continue;
            if (!alreadyHas(fragment.charFormat(), want))
                return false;
        }
    }
    return true;
}

} // namespace

RichTextBox1::RichTextBox1(QWidget *parent)
    : QTextEdit(parent)
{
    setupLook();
    m_spellMarks = new SpellMarks(this);
    m_typography = new TypingTypography(this);
    connectDocument();
}

void RichTextBox1::connectDocument()
{
    chooseTextDirection();
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox1::onContentsChange);
    m_spellMarks->watchDocument(document());
}

void RichTextBox1::setupLook()
{
    const QFont font = designFont();
    setFont(font);
    document()->setDefaultFont(font);

    // Dark and borderless, with a scroll bar only when the text needs one.
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(24, 24, 24));
    pal.setColor(QPalette::Text, autoTextColor());
    pal.setColor(QPalette::Highlight, QColor(70, 90, 140));
    pal.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
    // The viewport hears the mouse move without a button, to show the pointer again.
    viewport()->setMouseTracking(true);

    // A thin dark scroll bar on the text area's ground, brighter while the
    // mouse is over its handle: nothing bright glares in a dark room.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: rgb(24, 24, 24); width: 8px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: rgb(64, 64, 64); min-height: 24px; margin: 1px;"
        " border-radius: 3px; }"
        "QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed {"
        " background: rgb(104, 104, 104); }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none;"
        " background: none; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
}

void RichTextBox1::keyPressEvent(QKeyEvent *event)
{
    // A key that writes or removes text hides the pointer over the text.
    if (!event->text().isEmpty() && !m_pointerHidden) {
        m_pointerShape = viewport()->cursor().shape();
        m_pointerHidden = true;
        m_pointerHiddenAt = QCursor::pos();
        viewport()->setCursor(Qt::BlankCursor);
    }
    const int block = textCursor().blockNumber();
    const TypingOver over = startTyping(event->text());
    QTextEdit::keyPressEvent(event);
    finishTyping(over, event->text());
    m_typography->afterKey(event);
    if (textCursor().blockNumber() == block + 1)
        startNothingNew();
}

// A new paragraph made by Enter takes the format of the one it was split
// from; a page or section that one starts stays with it alone.
void RichTextBox1::startNothingNew()
{
    QTextCursor cursor = textCursor();
    QTextBlockFormat format = cursor.blockFormat();
    if (!RtfBreaks::dropCarriedStart(cursor.block().previous().blockFormat(), &format))
        return;
    cursor.joinPreviousEditBlock();
    cursor.setBlockFormat(format);
    cursor.endEditBlock();
}

void RichTextBox1::mouseMoveEvent(QMouseEvent *event)
{
    // Only a real move shows it again, not a move reported where it stood.
    if (m_pointerHidden && event->globalPosition().toPoint() != m_pointerHiddenAt) {
        m_pointerHidden = false;
        viewport()->setCursor(m_pointerShape);
    }
    QTextEdit::mouseMoveEvent(event);
}

QFont RichTextBox1::designFont()
{
    // Courier New 12 points bold; fontconfig maps the name to Liberation Mono.
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(12);
    font.setBold(true);
    font.setStyleHint(QFont::Monospace);
    return font;
}

QColor RichTextBox1::autoTextColor()
{
    return QColor(208, 208, 208);
}

void RichTextBox1::setSelColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // The user's colour is shown as chosen and replaces a colour kept from a file.
    const QColor colour(red, green, blue);
    m_typingColour = colour;
    QTextCharFormat format;
    FileColour::keep(&format, colour, colour);
    if (mergeSelectionFormat(format, sameColor))
        Q_EMIT FormatChange();
}

QColor RichTextBox1::SelColor() const
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return FileColour::of(currentCharFormat());
    cursor.setPosition(cursor.selectionStart() + 1);
    return FileColour::of(cursor.charFormat());
}

void RichTextBox1::setSelFontSize(float points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    if (mergeSelectionFormat(format, sameSize))
        Q_EMIT FormatChange();
}

bool RichTextBox1::mergeSelectionFormat(const QTextCharFormat &format,
                                        bool (*alreadyHas)(const QTextCharFormat &, const QTextCharFormat &))
{
    QTextCursor cursor = textCursor();
    const bool changes =
        cursor.hasSelection()
        && !rangeHas(document(), cursor.selectionStart(), cursor.selectionEnd(), format, alreadyHas);
    if (!cursor.hasSelection() || changes) {
        ++m_formatGuard;
        mergeCurrentCharFormat(format);
        --m_formatGuard;
    }
    return changes;
}

QString RichTextBox1::Text() const
{
    return document()->toPlainText();
}

void RichTextBox1::replaceText(const QString &text)
{
    const bool changes = text != Text();
    // Replacing the text clears and refills the document; that is one change.
    // Cleared first, so that the new text does not take the format at the
    // insertion point, which may be a note's mark or a link.
    ++m_replacingText;
    document()->clear();
    setPlainText(text);
    --m_replacingText;
    chooseTextDirection();
    m_lostParts.clear();
    if (changes)
        Q_EMIT Change();
}

void RichTextBox1::onContentsChange(int position, int charsRemoved, int charsAdded)
{
    // A format change reports the same number of characters removed and added;
    // the format changes the program makes itself are guarded, so what is left
    // with equal counts is text replaced by text of the same length.
    if (m_replacingText > 0 || (charsRemoved == 0 && charsAdded == 0))
        return;
    keepTextDirection(position, charsAdded);
    if (m_formatGuard > 0 && charsRemoved == charsAdded)
        return;
    Q_EMIT Change();
}

#include "platform/widgets/rich_text_box1.h"

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_model.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

// The format of what the user types. Qt gives typed text the format of the
// character before the insertion point, and so would carry on a note's mark
// and its note, a field, a link, a picture or the RTF kept around it, which
// the file would then hold once more or in place of the typed text, and a
// superscript that nothing lowers again. Typed text keeps the look of the text
// beside it and none of that, and takes the typing colour from its first
// letter on, wherever the insertion point went before.

QTextCharFormat RichTextBox1::typingFormat(const QTextCharFormat &beside, bool emptyParagraph) const
{
    QTextCharFormat format = RtfModel::typingFormat(beside, emptyParagraph);
    if (m_typingColour.isValid())
        FileColour::keep(&format, m_typingColour, m_typingColour);
    return format;
}

// Before a key or an input method's text goes to the editor. With no
// selection the insertion point takes the typing format, which also reaches
// a paragraph that Enter starts; a selection is replaced first, so the text
// that replaced it gets its format afterwards.
RichTextBox1::TypingOver RichTextBox1::startTyping(const QString &typed)
{
    TypingOver over;
    if (typed.isEmpty())
        return over;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        over.selection = true;
        over.start = cursor.selectionStart();
        return over;
    }
    // Text typed into an empty paragraph takes over what the paragraph kept
    // (which the file has only while it is empty); a paragraph that Enter
    // starts takes none of it.
    const bool intoEmpty = cursor.block().length() == 1 && typed != u"\r" && typed != u"\n";
    const QTextCharFormat now = cursor.charFormat();
    const QTextCharFormat format = typingFormat(now, intoEmpty);
    if (format != now)
        setCurrentCharFormat(format);
    return over;
}

void RichTextBox1::finishTyping(const TypingOver &over, const QString &typed)
{
    if (!over.selection)
        return;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection() || cursor.position() != over.start + typed.size())
        return;
    // Only the typed text itself: a key may have done something else with
    // the selection (cut it, pasted over it).
    QTextCursor range(document());
    range.setPosition(over.start);
    range.setPosition(cursor.position(), QTextCursor::KeepAnchor);
    QString inserted = range.selectedText();
    inserted.replace(QChar::ParagraphSeparator, u'\r').replace(QChar::LineSeparator, u'\r');
    if (inserted != QString(typed).replace(u'\n', u'\r'))
        return;
    QTextCursor first(document());
    first.setPosition(over.start + 1);
    const QTextCharFormat format = typingFormat(first.charFormat());
    // One step of the undo history with the typing it belongs to.
    ++m_formatGuard;
    range.joinPreviousEditBlock();
    range.setCharFormat(format);
    range.endEditBlock();
    --m_formatGuard;
    setCurrentCharFormat(format);
}

void RichTextBox1::inputMethodEvent(QInputMethodEvent *event)
{
    const QString typed = event->commitString();
    const TypingOver over = startTyping(typed);
    QTextEdit::inputMethodEvent(event);
    finishTyping(over, typed);
}

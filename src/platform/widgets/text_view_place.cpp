#include "platform/widgets/text_view_place.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace TextViewPlace {

namespace {

int clampedPosition(const QTextDocument *document, int position)
{
    // The last position is behind the document's closing paragraph mark.
    return std::clamp(position, 0, std::max(0, document->characterCount() - 1));
}

} // namespace

ViewPlace of(const QTextEdit *text)
{
    const QTextCursor top = text->cursorForPosition(QPoint(0, 0));
    return {text->textCursor().position(), top.position(), -text->cursorRect(top).top()};
}

void restore(QTextEdit *text, const std::optional<ViewPlace> &place)
{
    QTextDocument *document = text->document();
    QScrollBar *bar = text->verticalScrollBar();
    if (!place) {
        text->setTextCursor(QTextCursor(document));
        bar->setValue(0);
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(clampedPosition(document, place->cursor));
    text->setTextCursor(cursor);
    // Laying out the whole document first gives the scroll bar its full range.
    document->documentLayout()->blockBoundingRect(document->lastBlock());
    QTextCursor top(document);
    top.setPosition(clampedPosition(document, place->top));
    bar->setValue(bar->value() + text->cursorRect(top).top() + place->shift);
}

} // namespace TextViewPlace

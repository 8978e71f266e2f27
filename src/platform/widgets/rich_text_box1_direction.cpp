#include "platform/widgets/rich_text_box1.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

// The direction of the paragraphs. Left to automatic, Qt finds each
// paragraph's direction from its first strong letter, and does so for every
// paragraph it lays out, which in a long document costs a good share of each
// key press. A document without right-to-left text is therefore laid out
// left to right outright; right-to-left text typed, pasted or loaded, or a
// right-to-left paragraph from a file, gives the document back the automatic
// direction until it is replaced.

namespace {

// Whether the text holds a letter of a right-to-left script.
bool hasRightToLeftLetter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text[i].unicode();
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Direction direction = QChar::direction(code);
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return true;
    }
    return false;
}

// Whether a paragraph between the two positions is right to left.
bool hasRightToLeft(const QTextDocument *document, int start, int end)
{
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.blockFormat().layoutDirection() == Qt::RightToLeft)
            return true;
        const int from = std::max(start, block.position()) - block.position();
        const int to = std::min(end, block.position() + block.length() - 1) - block.position();
        if (to > from && hasRightToLeftLetter(QStringView(block.text()).mid(from, to - from)))
            return true;
    }
    return false;
}

void setDirection(QTextDocument *document, Qt::LayoutDirection direction)
{
    QTextOption option = document->defaultTextOption();
    if (option.textDirection() == direction)
        return;
    option.setTextDirection(direction);
    document->setDefaultTextOption(option);
}

} // namespace

void RichTextBox1::chooseTextDirection()
{
    QTextDocument *document = this->document();
    setDirection(document, hasRightToLeft(document, 0, document->characterCount()) ? Qt::LayoutDirectionAuto
                                                                                   : Qt::LeftToRight);
}

void RichTextBox1::keepTextDirection(int position, int charsAdded)
{
    QTextDocument *document = this->document();
    if (document->defaultTextOption().textDirection() == Qt::LayoutDirectionAuto)
        return;
    if (hasRightToLeft(document, position, position + charsAdded))
        setDirection(document, Qt::LayoutDirectionAuto);
}

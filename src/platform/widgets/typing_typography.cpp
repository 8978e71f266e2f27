#include "platform/widgets/typing_typography.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {

constexpr QChar kNoBreakSpace = QChar::Nbsp;

bool isSpace(QChar c)
{
    return c.isSpace() || c == kNoBreakSpace;
}

// Before an opening quote: the start of the paragraph, a space, an opening
// bracket, another opening quote or a dash.
bool opensAfter(QStringView before)
{
    if (before.isEmpty())
        return true;
    const QChar c = before.back();
    return isSpace(c) || QStringView(u"([{„‚–—-/").contains(c);
}

bool isOneLetterWord(QChar c)
{
    return QStringView(u"ksvzouaiKSVZOUAI").contains(c);
}

// Whether an opening single quote ‚ waits for its closing one in the text.
bool singleQuoteOpen(QStringView before)
{
    const qsizetype open = before.lastIndexOf(u'‚');
    return open >= 0 && before.indexOf(u'‘', open) < 0;
}

} // namespace

TypingTypography::TypingTypography(QTextEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
}

void TypingTypography::afterKey(const QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.size() != 1 || !isEnabled() || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    const QTextCursor cursor = m_edit->textCursor();
    if (cursor.hasSelection())
        return;
    const QTextBlock block = cursor.block();
    const int inBlock = cursor.position() - block.position();
    const QString text = block.text();
    // The key's character is the last one before the insertion point.
    if (inBlock < 1 || text.at(inBlock - 1) != typed.at(0))
        return;
    const QStringView before = QStringView(text).left(inBlock - 1);
    const int at = cursor.position() - 1;
    switch (typed.at(0).unicode()) {
    case u' ':
        // " - " between words: a no-break space and an en dash.
        if (before.size() >= 3 && before.back() == u'-' && isSpace(before.at(before.size() - 2))
            && !isSpace(before.at(before.size() - 3))) {
            replace(at - 2, at + 1, QStringLiteral("\u00A0\u2013 "));
        } else if (!before.isEmpty() && isOneLetterWord(before.back())
                   && (before.size() == 1 || !before.at(before.size() - 2).isLetterOrNumber())
                   && (before.size() == 1 || before.at(before.size() - 2) != u'.')) {
            replace(at, at + 1, QString(kNoBreakSpace));
        }
        break;
    case u'"':
        replace(at, at + 1, opensAfter(before) ? QStringLiteral("„") : QStringLiteral("“"));
        break;
    case u'\'':
        if (opensAfter(before))
            replace(at, at + 1, QStringLiteral("‚"));
        else if (before.back().isLetter() && !singleQuoteOpen(before))
            replace(at, at + 1, QStringLiteral("’"));
        else
            replace(at, at + 1, QStringLiteral("‘"));
        break;
    case u'.':
        if (before.endsWith(u".."))
            replace(at - 2, at + 1, QStringLiteral("…"));
        break;
    default:
        break;
    }
}

void TypingTypography::replace(int from, int to, const QString &with)
{
    QTextCursor cursor = m_edit->textCursor();
    // The replacement takes the format of the typed character.
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(with, format);
    cursor.endEditBlock();
    m_edit->setTextCursor(cursor);
}

#include "commands/find_replace.h"

#include <QTextBlock>
#include <QTextDocument>

#include <array>

namespace {

// The folded form of every character of the Basic Multilingual Plane: the
// case-folded base letter of its canonical decomposition where that keeps one
// character, else itself case-folded.
const std::array<char16_t, 0x10000> &foldTable()
{
    static const std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> t{};
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            if (c.isSurrogate()) {
                t[u] = char16_t(u);
                continue;
            }
            QChar base = c;
            if (c.decompositionTag() == QChar::Canonical) {
                const QString parts = c.decomposition();
                if (!parts.isEmpty() && !parts.at(0).isSurrogate()) {
                    base = parts.at(0);
                    // Several steps: ǘ is ü and an accent, ü is u and one.
                    while (base.decompositionTag() == QChar::Canonical) {
                        const QString more = base.decomposition();
                        if (more.isEmpty() || more.at(0).isSurrogate())
                            break;
                        base = more.at(0);
                    }
                }
            }
            t[u] = base.toCaseFolded().unicode();
        }
        // Plain text gives a paragraph break as a line feed.
        t[QChar::ParagraphSeparator] = u'\n';
        return t;
    }();
    return table;
}

// More replacements than this are laid out in steps afterwards.
constexpr qsizetype kLaidOutAtOnce = 200;

} // namespace

FindReplace::FindReplace(QObject *parent)
    : QObject(parent)
{
}

void FindReplace::setDocument(QTextDocument *document)
{
    if (m_document == document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    m_stale = true;
    if (m_document)
        connect(m_document, &QTextDocument::contentsChange, this, [this] { m_stale = true; });
}

QString FindReplace::folded(const QString &text)
{
    const auto &table = foldTable();
    QString out(text.size(), Qt::Uninitialized);
    const auto *from = reinterpret_cast<const char16_t *>(text.utf16());
    auto *to = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = table[from[i]];
    return out;
}

const QString &FindReplace::haystack()
{
    if (m_stale && m_document) {
        m_text = m_document->toPlainText();
        m_folded.clear();
        m_stale = false;
    }
    if (m_exact)
        return m_text;
    if (m_folded.isEmpty() && !m_text.isEmpty())
        m_folded = folded(m_text);
    return m_folded;
}

QString FindReplace::needle(const QString &pattern) const
{
    return m_exact ? pattern : folded(pattern);
}

QTextCursor FindReplace::find(const QString &pattern, int from, bool backward)
{
    if (!m_document || pattern.isEmpty())
        return QTextCursor();
    const QString &text = haystack();
    const QString what = needle(pattern);
    qsizetype at = -1;
    if (!backward) {
        at = text.indexOf(what, std::clamp<qsizetype>(from, 0, text.size()));
        if (at < 0)
            at = text.indexOf(what, 0);
    } else {
        const qsizetype start = qsizetype(from) - what.size();
        if (start >= 0)
            at = text.lastIndexOf(what, start);
        if (at < 0)
            at = text.lastIndexOf(what);
    }
    if (at < 0)
        return QTextCursor();
    QTextCursor cursor(m_document);
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + what.size()), QTextCursor::KeepAnchor);
    return cursor;
}

bool FindReplace::matches(const QTextCursor &selection, const QString &pattern)
{
    if (!m_document || pattern.isEmpty() || !selection.hasSelection())
        return false;
    const QString &text = haystack();
    const int start = selection.selectionStart();
    const int length = selection.selectionEnd() - start;
    return length == pattern.size() && start + length <= text.size()
           && QStringView(text).mid(start, length) == needle(pattern);
}

QList<int> FindReplace::matchesBetween(const QString &pattern, int from, int to)
{
    QList<int> found;
    if (!m_document || pattern.isEmpty())
        return found;
    const QString &text = haystack();
    const QString what = needle(pattern);
    for (qsizetype at = text.indexOf(what, std::max(from, 0)); at >= 0 && at < to;
         at = text.indexOf(what, at + what.size()))
        found << int(at);
    return found;
}

QTextCursor FindReplace::replace(QTextCursor selection, const QString &replacement)
{
    const int start = selection.selectionStart();
    QTextCursor first(selection.document());
    first.setPosition(start + 1);
    const QTextCharFormat format = first.charFormat();
    selection.beginEditBlock();
    selection.insertText(replacement, format);
    selection.endEditBlock();
    return selection;
}

int FindReplace::replaceAll(const QString &pattern, const QString &replacement)
{
    if (!m_document || pattern.isEmpty())
        return 0;
    // Found all at once in the unchanged text, replaced from the end back so
    // that the earlier positions stay.
    const QList<int> found = matchesBetween(pattern, 0, int(haystack().size()));
    if (found.isEmpty())
        return 0;
    // A laid-out document lays out at once everything between the first and
    // the last change of an edit, which in a novel is all of it. Without a
    // page size the layout only forgets the changed paragraphs; giving the
    // size back lays the document out anew in steps, as after opening it, so
    // the view is back at once and the rest follows while the user reads.
    const QSizeF pageSize = m_document->pageSize();
    const bool relayLater = found.size() > kLaidOutAtOnce && !pageSize.isNull();
    if (relayLater)
        m_document->setPageSize(QSizeF());
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        cursor.setPosition(*it);
        cursor.setPosition(*it + int(pattern.size()), QTextCursor::KeepAnchor);
        replace(cursor, replacement);
    }
    cursor.endEditBlock();
    if (relayLater)
        m_document->setPageSize(pageSize);
    return int(found.size());
}

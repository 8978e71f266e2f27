#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

class QTextDocument;

// Finding and replacing text in a document. By default a search ignores case
// and accents ("zluty" finds "Žlutý"); the exact search finds only the same
// letters. The document's text, and its folded form, are read once and kept
// until the document changes, so that each next match in a novel is one scan
// of a string. The main window's find bar uses it.
class FindReplace : public QObject {
    Q_OBJECT
public:
    explicit FindReplace(QObject *parent = nullptr);

    // The document searched; a replaced document (an opened file) is given anew.
    void setDocument(QTextDocument *document);
    QTextDocument *document() const { return m_document; }

    void setExact(bool exact) { m_exact = exact; }
    bool exact() const { return m_exact; }

    // The first match at or after from (backward: the last one that ends at or
    // before from), going round the end of the document; a null cursor when the
    // text holds none. The cursor selects the match.
    QTextCursor find(const QString &pattern, int from, bool backward = false);
    // Whether the cursor's selection is a match for the pattern.
    bool matches(const QTextCursor &selection, const QString &pattern);
    // The start of each match that begins within [from, to).
    QList<int> matchesBetween(const QString &pattern, int from, int to);

    // Replaces the selected match and returns the cursor after the
    // replacement; the replacement takes the format of the match's first letter.
    QTextCursor replace(QTextCursor selection, const QString &replacement);
    // Replaces every match in one undo step; returns how many.
    int replaceAll(const QString &pattern, const QString &replacement);

    // A text as the default search sees it: lower case, without accents; one
    // character for one, so that positions stay.
    static QString folded(const QString &text);

private:
    const QString &haystack();
    QString needle(const QString &pattern) const;

    QPointer<QTextDocument> m_document;
    bool m_exact = false;
    bool m_stale = true;
    QString m_text;
    QString m_folded;
};

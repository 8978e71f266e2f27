#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

class QTextDocument;

// What a publisher counts in a text: its words and its characters including
// spaces but without paragraph marks, which give the standard pages of 1,800
// characters (the Czech normostrana).
struct TextCounts {
    std::int64_t words = 0;
    std::int64_t characters = 0;

    // The counts of a text; a '\n' or a paragraph separator is a paragraph
    // mark and counts as no character, and it separates words. A word is a
    // run of characters between blanks that holds a letter or a digit; a
    // letter with its combining accents is one character.
    static TextCounts of(const QString &text);
    double standardPages() const { return double(characters) / 1800.0; }

    TextCounts &operator+=(const TextCounts &other);
    TextCounts &operator-=(const TextCounts &other);
    bool operator==(const TextCounts &other) const = default;
};

// The counts of a text document kept up to date while it changes: each change
// recounts only the paragraphs it touched, so a key press in a novel costs one
// paragraph's count, not the novel's. The main window's goal line reads it.
class DocumentCounts : public QObject {
    Q_OBJECT
public:
    explicit DocumentCounts(QObject *parent = nullptr);

    // Counts this document from now on; a document replaced by another (an
    // opened file) is followed by calling this again. nullptr stops counting.
    void follow(QTextDocument *document);
    QTextDocument *document() const { return m_document; }

    TextCounts counts() const { return m_total; }

Q_SIGNALS:
    void changed();

private:
    void recountAll();
    void onContentsChange(int position, int charsRemoved, int charsAdded);

    QPointer<QTextDocument> m_document;
    std::vector<TextCounts> m_blocks; // one per paragraph, in order
    TextCounts m_total;
};

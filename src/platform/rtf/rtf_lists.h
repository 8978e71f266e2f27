#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTextList>
#include <QTextListFormat>

#include <array>
#include <vector>

class QTextCursor;

// The lists of an RTF file as QTextLists. Word's list table and list override
// table say what each \ls shows at each \ilvl (bullet, decimal, letters,
// roman numerals, with the text around the number and the first number); the
// old \pn numbering says it paragraph by paragraph. A level's numbering goes on
// through the paragraphs between its items and starts again after an item of a
// higher level, as word processors show it. Used by the RTF reader, which hands
// over the two tables' RTF and then each list paragraph as it is made.
class RtfLists {
public:
    RtfLists();

    // The "{\*\listtable ...}" and "{\*\listoverridetable ...}" groups.
    void readListTable(QByteArrayView rtf);
    void readOverrideTable(QByteArrayView rtf);

    // Whether the file's tables define this \ls.
    bool knows(int ls) const { return m_overrides.contains(ls); }
    // Makes the cursor's paragraph an item of \ls at level ilvl; li and fi
    // are its indents in twips, kept for writing back.
    void addParagraph(QTextCursor &cursor, int ls, int ilvl, int li, int fi);
    // Makes the cursor's paragraph an item of the old numbering that its
    // "{\*\pn ...}" group describes.
    void addOldStyle(QTextCursor &cursor, QByteArrayView pn, int li, int fi);

    // The format of one level, as shown.
    QTextListFormat format(int ls, int ilvl) const;

    // The tables' RTF as the file has it, for writing back; a loose "{\list
    // ...}" or "{\listoverride ...}" is wrapped in a table of its own.
    const QByteArray &listTableRtf() const { return m_listTableRtf; }
    const QByteArray &overrideTableRtf() const { return m_overrideTableRtf; }
    // The highest \ls and the highest list or template id the tables use: the
    // lists written next to them take numbers above these.
    int highestLs() const { return m_highestLs; }
    int highestId() const { return m_highestId; }
    // What the lists of this reading carry in RtfModel::ListTable.
    qint64 key() const { return m_key; }
    // After reading: a list that shows otherwise than the tables now say (they
    // defined its \ls anew after it) is no longer one of the tables' own.
    void finish();

    static constexpr int kLevels = 9;

private:
    struct Level {
        int nfc = 23;
        int start = 1;
        QString prefix, suffix, bullet;
        int li = 0, fi = 0;
    };
    struct Definition {
        std::array<Level, kLevels> levels;
    };
    struct Override {
        int listId = 0;
        std::array<int, kLevels> start{}; // 0: the list's own
    };

    static QTextListFormat formatFor(const Level &level, int ilvl);
    void addTo(QTextCursor &cursor, QPointer<QTextList> &slot, const QTextListFormat &format);

    QByteArray m_listTableRtf, m_overrideTableRtf;
    int m_highestLs = 0, m_highestId = 0;
    qint64 m_key = 0;

    std::vector<QPointer<QTextList>> m_made; // the lists of the tables, as made
    QHash<int, Definition> m_definitions;    // by \listid
    QHash<int, Override> m_overrides;        // by \ls
    // The lists of each \ls being numbered; the document deletes a list whose
    // last paragraph leaves it.
    QHash<int, std::array<QPointer<QTextList>, kLevels>> m_open;
    // The old numbering: the list of the paragraph before, and what it showed.
    QPointer<QTextList> m_oldList;
    QString m_oldKey;
    int m_oldBlock = -1;
};

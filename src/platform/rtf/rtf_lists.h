#pragma once

#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_list_levels.h"
#include "platform/rtf/rtf_paragraph_format.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTextList>
#include <QTextListFormat>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// The lists of an RTF file as QTextLists. Word's list table and list override
// table say what each \ls shows at each \ilvl (bullet, decimal, letters,
// roman numerals, with the text around the number and the first number); the
// old \pn numbering says it paragraph by paragraph. A level's numbering goes on
// through the paragraphs between its items and starts again after an item of a
// higher level, as word processors show it. Used by the RTF reader, which hands
// over the list words of the text (read()), and by the document builder, which
// hands over each list paragraph as it is made (add()). Writing goes the other
// way in RtfLists::Writing.
class RtfLists {
public:
    class Writing;
    static constexpr int kLevels = RtfListLevels::kLevels;

    RtfLists();

    // Whether a list word's group is the paragraph's marker as text (\listtext,
    // \pntext), which the builder drops where the list shows its own.
    static bool isMarkerText(RtfKeywords::List word) { return word == RtfKeywords::List::MarkerText; }
    // Whether a list word's group is read as the lists' RTF (the tables, the
    // old numbering): read() takes it as the reader keeps it.
    static bool readsGroup(RtfKeywords::List word);
    // A list word of the text with its number, or with its group's RTF, into
    // the format of the paragraph it stands in; true when that changed.
    bool read(RtfKeywords::List word, int param, QByteArrayView group, RtfParaState *paragraph);
    // Whether a paragraph of this format is a list item.
    bool listed(const RtfParaState &paragraph) const
    {
        return (paragraph.ls > 0 && knows(paragraph.ls)) || !paragraph.pn.isEmpty();
    }
    // Makes the cursor's paragraph an item of the list its format names;
    // false when it names none.
    bool add(QTextCursor &cursor, const RtfParaState &paragraph);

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

    // After reading: a list that shows otherwise than the tables now say (they
    // defined its \ls anew after it) is no longer one of the tables' own, and
    // the document keeps the tables for writing back (Writing::keepTables).
    void finish(QTextDocument *document);

private:
    using Level = RtfListLevels::Level;
    struct TableReading;
    struct Definition {
        std::array<Level, kLevels> levels;
    };
    struct Override {
        int listId = 0;
        std::array<int, kLevels> start{}; // 0: the list's own
    };

    static void keepIndents(QTextCursor &cursor, int li, int fi);
    void addTo(QTextCursor &cursor, QPointer<QTextList> &slot, const QTextListFormat &format);

    // The tables' RTF as the file has it; a loose "{\list ...}" or
    // "{\listoverride ...}" is wrapped in a table of its own.
    QByteArray m_listTableRtf, m_overrideTableRtf;
    int m_highestLs = 0, m_highestId = 0;
    qint64 m_key = 0; // what the lists of this reading carry in RtfModel::ListTable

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

// The lists of a document as the writer writes them: a first pass gives each
// QTextList a \ls (lists that share the file's \ls share its definition, each
// other list gets one of its own, numbered above the file's tables), the
// header takes the list table and the list override table (the file's own as
// they were, then the lists made here), and each list paragraph takes its \ls,
// \ilvl and indents, and its marker as text for readers that number no lists.
class RtfLists::Writing {
public:
    // The file's tables the document keeps, with the numbers above which new
    // lists take theirs.
    void keepTables(const QTextDocument *document);
    // First pass: the list a paragraph belongs to.
    void collect(const QTextBlock &block);
    // After the first pass: the numbers of the lists made here.
    void number();
    // The two tables, for the header; nothing for a document without lists.
    void writeTables(QByteArray *out) const;
    // The list words of a paragraph's format.
    void paragraph(const QTextBlock &block, RtfParagraphFormat::Para *p) const;
    // A list item's marker as text, written by text.
    static void writeMarker(const QTextBlock &block, QByteArray *out,
                            const std::function<void(const QString &)> &text);

private:
    // The lists written under one \ls: its levels, its number and its list
    // id. A list the file's own tables define is written as the file has it.
    struct Definition {
        Definition();
        int ls = 0;
        int id = 0;
        bool kept = false;
        std::array<Level, kLevels> levels;
        std::array<bool, kLevels> used{}; // a list of the document shows the level
        // At each level, the list whose numbering a reader goes on with in
        // the next paragraph written under this \ls.
        std::array<const QTextList *, kLevels> numbering{};
    };
    int definitionFor(const QTextList *list, const Level &level, int ilvl);

    std::vector<Definition> m_lists;
    QHash<std::pair<qlonglong, int>, int> m_listByOverride; // the tables' key and \ls to m_lists
    // The file's list tables, and the numbers above which new lists take theirs.
    QByteArray m_keptListTable, m_keptOverrideTable;
    qlonglong m_keptListKey = 0;
    int m_highestLs = 0, m_highestListId = 0;
    QHash<const QTextList *, int> m_listOfQList; // to m_lists
};

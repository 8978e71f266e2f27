#pragma once

#include "platform/rtf/rtf_tokenizer.h"

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

class QTextCursor;
class QTextTable;

// The tables of an RTF file as QTextTables, nested ones inside their cells.
// The reader tells it what the file says, in the file's order: the row
// definitions (\trowd, the cell words and \cellx edges), at which nesting
// depth each paragraph's text stands (\intbl, \itap), and where cells and
// rows end (\cell, \nestcell, \row, \nestrow). It makes the tables, rows and
// cells that takes and moves the reader's cursor into them and out again.
// Column widths come from the \cellx edges; cells the file merges
// (\clmgf/\clmrg, \clvmgf/\clvmrg) are merged; what the text area does not show
// of a row or cell (borders, padding, shading) is kept as its RTF.
class RtfTables {
public:
    explicit RtfTables(QTextCursor *cursor);

    enum class Merge { None, First, Next, VerticalFirst, VerticalNext };

    // A row definition: \trowd starts one, for the nested table being read
    // when nested (inside \*\nesttableprops).
    void startRow(bool nested);
    // A word of the row or of the cell being defined, kept as its RTF.
    void rowWord(QByteArrayView rtf);
    void cellWord(QByteArrayView rtf);
    void cellMerge(Merge merge);
    // \cellx: the cell being defined ends at this edge.
    void cellEdge(int twips);

    // Puts the cursor where a paragraph at this nesting depth goes (0 outside
    // tables), opening and closing tables, rows and cells as that takes.
    // True when the cursor then stands in an empty paragraph made for it (a
    // new cell's, or the one after a table), which the reader fills instead of
    // making one.
    bool enter(int depth);
    // \cell or \nestcell, \row or \nestrow at this depth.
    void endCell(int depth);
    void endRow(int depth);
    // The depth the cursor stands at.
    int depth() const { return int(m_open.size()); }
    // Closes what is still open at the end of the file.
    void finish() { enter(0); }

    // Deeper tables are read as the cells of the deepest.
    static constexpr int kMaxDepth = RtfTokenizer::kMaxTableDepth;

private:
    struct CellDefinition {
        int edge = 0;
        Merge merge = Merge::None;
        QByteArray rtf;
    };
    struct RowDefinition {
        QByteArray rtf;
        std::vector<CellDefinition> cells;
    };
    struct Open {
        QTextTable *table = nullptr;
        int row = 0;
        int column = 0;
        bool cellEnded = false;
        bool rowEnded = false;
        RowDefinition definition; // the last one given for this table
        std::vector<std::vector<CellDefinition>> rows;
    };

    void open();
    void close();
    void applyRow(Open &open);
    RowDefinition &defining();

    QTextCursor *m_cursor;
    std::vector<Open> m_open;
    RowDefinition m_top;    // the definition given outside \*\nesttableprops
    RowDefinition m_nested; // and inside
    bool m_definingNested = false;
};

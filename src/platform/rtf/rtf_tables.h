#pragma once

#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_paragraph_format.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QTextBlockFormat>
#include <QTextFrame>

#include <string_view>
#include <vector>

class QTextCursor;
class QTextTable;
class QTextTableCell;
class RtfDocumentBuilder;

// The tables of an RTF file as QTextTables, nested ones inside their cells.
// The reader tells it what the file says, in the file's order: the row
// definitions (\trowd, the cell words and \cellx edges), at which nesting
// depth each paragraph's text stands (\intbl, \itap), and where cells and
// rows end (\cell, \nestcell, \row, \nestrow). It makes the tables, rows and
// cells that takes and moves the reader's cursor into them and out again.
// Column widths come from the \cellx edges; cells the file merges
// (\clmgf/\clmrg, \clvmgf/\clvmrg) are merged; what the text area does not show
// of a row or cell (borders, padding, shading) is kept as its RTF. The writer
// writes a QTextTable back as rows of cells through write().
class RtfTables {
public:
    explicit RtfTables(QTextCursor *cursor);

    // A table word of the text: the paragraph's depth in tables (true when
    // the paragraph changed), a word of the row or cell being defined, or the
    // end of a cell or row, which the builder makes in the format given.
    // nestedProperties is the group's: inside \*\nesttableprops.
    bool read(RtfKeywords::Table word, int param, bool *nestedProperties, RtfParaState *paragraph,
              RtfDocumentBuilder *builder, const RtfCharState &format, Qt::Alignment align);
    // A word the keyword table does not know: after a \trowd, a row's words
    // (\trgaph, \trleft, \tbl...) and a cell's (\clbrdrt, \clvertalc...)
    // are kept as their RTF, and so are the border words after them.
    void definitionWord(std::string_view word, QByteArrayView rtf);
    // A border word that belongs to no paragraph's or characters' border:
    // the row's or cell's being defined, if any.
    void borderWord(QByteArrayView rtf);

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

    // What writing a table takes of the writer.
    class Output {
    public:
        // The RTF written so far; the table's goes after it.
        virtual QByteArray &rtf() = 0;
        // A paragraph, nested table or frame of a cell, with the mark that
        // ends it.
        virtual void item(QTextFrame::iterator it, int depth, const char *end) = 0;
        // A paragraph without text at a depth: a cell that has none of its own.
        virtual void emptyParagraph(int depth, const char *end) = 0;
        // Readers take up the paragraph's format afresh after a row
        // definition or a nested row.
        virtual void paragraphFormatReset() = 0;
        // A row is written: its RTF may go on to the device.
        virtual void rowWritten() = 0;
        virtual bool failed() const = 0;

    protected:
        ~Output() = default;
    };
    // A table at a nesting depth (1 outside tables): per row its definition,
    // the cells' words and right edges, then each cell's paragraphs; nested
    // tables as the format nests them.
    static void write(const QTextTable *table, int depth, Output *output);
    // The format of a table's first paragraph, in its first cell: a break
    // before the table is that paragraph's.
    static QTextBlockFormat firstCellFormat(const QTextTable *table);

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
    static int usedColumns(const Open &o);
    static void mergeRows(const Open &o, int rows);
    static void setWidths(const Open &o);
    static QByteArray rowDefinition(const QTextTable *table, int row, const std::vector<int> &edges);
    static void writeCell(const QTextTableCell &cell, int depth, Output *output);

    QTextCursor *m_cursor;
    std::vector<Open> m_open;
    RowDefinition m_top;    // the definition given outside \*\nesttableprops
    RowDefinition m_nested; // and inside
    bool m_definingNested = false;
    bool m_rowDefined = false; // a \trowd has come: row and cell words follow
    bool m_cellScope = false;  // border words belong to the cell being defined
};

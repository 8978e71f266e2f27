#include "platform/rtf/rtf_tables.h"

#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_model.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace {

// Rows and columns a file may ask for; more are read as text of the last.
constexpr int kMaxRows = RtfTokenizer::kMaxTableRows;
constexpr int kMaxColumns = RtfTokenizer::kMaxTableColumns;
// The width a table without widths of its own is spread over when written:
// the text width of a Letter or A4 page with the usual margins.
constexpr int kTableTwips = 9360;

// The paragraphs of a cell, nested tables' included, in the document's order.
QList<QTextBlock> blocksOf(const QTextTableCell &cell, const QTextDocument *document)
{
    QList<QTextBlock> blocks;
    for (QTextBlock block = document->findBlock(cell.firstPosition());
         block.isValid() && block.position() <= cell.lastPosition(); block = block.next())
        blocks << block;
    return blocks;
}

// Merges cells as QTextTable::mergeCells does, keeping the paragraph formats.
// Qt moves the paragraphs of the cells that go into the first one, and the
// formats can end up one paragraph off: the paragraph before an empty cell
// that goes takes that cell's format, and moved paragraphs may take their
// neighbour's. So the formats are noted in the order the merged cell holds
// its paragraphs and given back after the merge.
void mergeCells(QTextTable *table, int row, int column, int rows, int columns)
{
    QTextDocument *document = table->document();
    QList<QTextBlockFormat> formats;
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() != r || cell.column() != c)
                continue;
            const bool first = r == row && c == column;
            const bool empty = cell.firstPosition() == cell.lastPosition();
            if (!first && empty) {
                // Its paragraph goes: the one before keeps its own format.
                if (cell.firstPosition() >= 1)
                    cell.firstCursorPosition().setBlockFormat(
                        document->findBlock(cell.firstPosition() - 1).blockFormat());
                continue;
            }
            for (const QTextBlock &block : blocksOf(cell, document))
                formats << block.blockFormat();
        }
    }
    table->mergeCells(row, column, rows, columns);
    const QList<QTextBlock> blocks = blocksOf(table->cellAt(row, column), document);
    if (blocks.size() != formats.size())
        return;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks.at(i).blockFormat() != formats.at(i))
            QTextCursor(blocks.at(i)).setBlockFormat(formats.at(i));
    }
}

} // namespace

RtfTables::RtfTables(QTextCursor *cursor)
    : m_cursor(cursor)
{
}

bool RtfTables::read(RtfKeywords::Table word, int param, bool *nestedProperties, RtfParaState *paragraph,
                     RtfDocumentBuilder *builder, const RtfCharState &format, Qt::Alignment align)
{
    using RtfKeywords::Table;
    switch (word) {
    case Table::InTable:
        paragraph->depth = std::max(paragraph->depth, 1);
        return true;
    case Table::Depth:
        paragraph->depth = std::clamp(param, 0, RtfTokenizer::kMaxTableDepth);
        return true;
    case Table::NestedProperties:
        *nestedProperties = true;
        return false;
    case Table::RowDefinition:
        startRow(*nestedProperties);
        m_rowDefined = true;
        m_cellScope = false;
        return false;
    case Table::CellEdge:
        cellEdge(std::clamp(param, 0, RtfTokenizer::kMaxTwips * 4));
        m_cellScope = false;
        return false;
    case Table::MergeFirst:
        cellMerge(Merge::First);
        return false;
    case Table::Merge:
        cellMerge(Merge::Next);
        return false;
    case Table::MergeDownFirst:
        cellMerge(Merge::VerticalFirst);
        return false;
    case Table::MergeDown:
        cellMerge(Merge::VerticalNext);
        return false;
    case Table::Cell:
        builder->cellEnd(format, align, paragraph->depth > 0 ? 1 : 0);
        return false;
    case Table::NestedCell:
        builder->cellEnd(format, align, std::max(2, paragraph->depth));
        return false;
    case Table::Row:
        builder->rowEnd(format, align, paragraph->depth > 0 ? 1 : 0);
        return false;
    case Table::NestedRow:
        builder->rowEnd(format, align, std::max(2, depth()));
        return false;
    }
    return false;
}

void RtfTables::definitionWord(std::string_view word, QByteArrayView rtf)
{
    if (!m_rowDefined)
        return;
    if (word.substr(0, 2) == "cl") {
        m_cellScope = true;
        cellWord(rtf);
    } else if (word.substr(0, 2) == "tr" || word.substr(0, 3) == "tbl") {
        m_cellScope = false;
        rowWord(rtf);
    } else if (word.substr(0, 4) == "brdr") {
        borderWord(rtf);
    }
}

void RtfTables::borderWord(QByteArrayView rtf)
{
    if (!m_rowDefined)
        return;
    if (m_cellScope)
        cellWord(rtf);
    else
        rowWord(rtf);
}

RtfTables::RowDefinition &RtfTables::defining()
{
    return m_definingNested ? m_nested : m_top;
}

void RtfTables::startRow(bool nested)
{
    m_definingNested = nested;
    defining() = RowDefinition{};
}

void RtfTables::rowWord(QByteArrayView rtf)
{
    RowDefinition &row = defining();
    if (row.rtf.size() < RtfTokenizer::kMaxRowWords)
        row.rtf.append(rtf.data(), rtf.size());
}

void RtfTables::cellWord(QByteArrayView rtf)
{
    RowDefinition &row = defining();
    if (row.cells.empty() || row.cells.back().edge != 0)
        row.cells.emplace_back();
    if (row.cells.size() <= kMaxColumns && row.cells.back().rtf.size() < RtfTokenizer::kMaxRowWords)
        row.cells.back().rtf.append(rtf.data(), rtf.size());
}

void RtfTables::cellMerge(Merge merge)
{
    RowDefinition &row = defining();
    if (row.cells.empty() || row.cells.back().edge != 0)
        row.cells.emplace_back();
    row.cells.back().merge = merge;
}

void RtfTables::cellEdge(int twips)
{
    RowDefinition &row = defining();
    if (row.cells.empty() || row.cells.back().edge != 0)
        row.cells.emplace_back();
    row.cells.back().edge = std::max(1, twips);
    if (row.cells.size() > kMaxColumns)
        row.cells.pop_back();
}

void RtfTables::open()
{
    // One column to begin with: the cells the file fills add the others, so
    // that a table has as many columns as its widest row has cells.
    const int columns = 1;
    QTextTableFormat format;
    format.setCellPadding(4);
    format.setCellSpacing(0);
    format.setBorder(1);
    format.setBorderBrush(QColor(96, 96, 96));
    format.setBorderCollapse(true);
    Open table;
    table.table = m_cursor->insertTable(1, columns, format);
    m_open.push_back(std::move(table));
}

// Moves into the next cell or row where the file has ended one.
static bool advance(QTextCursor *cursor, QTextTable *table, int *row, int *column, bool *cellEnded,
                    bool *rowEnded)
{
    if (*rowEnded && *row + 1 < kMaxRows) {
        // Rows come in batches: Qt lays the whole grid out again after each
        // addition, so a row at a time would take time that grows with the
        // square of the rows. The rows left over go when the table closes.
        if (*row + 1 >= table->rows())
            table->appendRows(std::min(kMaxRows - table->rows(), std::max(16, table->rows() / 24)));
        ++*row;
        *column = 0;
    } else if (*cellEnded && (*column + 1 < kMaxColumns || *rowEnded)) {
        ++*column;
        if (*column >= table->columns())
            table->appendColumns(1);
    } else {
        *cellEnded = *rowEnded = false;
        return false;
    }
    *cellEnded = *rowEnded = false;
    *cursor = table->cellAt(*row, *column).firstCursorPosition();
    return true;
}

bool RtfTables::enter(int depth)
{
    depth = std::clamp(depth, 0, kMaxDepth);
    bool fresh = false;
    while (int(m_open.size()) > depth) {
        close();
        fresh = true;
    }
    while (true) {
        if (!m_open.empty()) {
            Open &o = m_open.back();
            if (advance(m_cursor, o.table, &o.row, &o.column, &o.cellEnded, &o.rowEnded))
                fresh = true;
        }
        if (int(m_open.size()) >= depth)
            break;
        open();
        fresh = true;
    }
    return fresh;
}

void RtfTables::endCell(int depth)
{
    depth = std::clamp(depth, 1, kMaxDepth);
    enter(depth);
    m_open.back().cellEnded = true;
}

void RtfTables::endRow(int depth)
{
    depth = std::clamp(depth, 1, kMaxDepth);
    while (int(m_open.size()) > depth)
        close();
    if (int(m_open.size()) < depth)
        return;
    Open &o = m_open.back();
    applyRow(o);
    o.rowEnded = true;
    o.cellEnded = false;
}

// What the row's definition says that the table keeps: each cell's edge and
// words, the row's words on its first cell.
void RtfTables::applyRow(Open &o)
{
    const RowDefinition &definition = m_open.size() == 1 ? m_top : m_nested;
    o.definition = definition;
    o.rows.resize(size_t(o.row) + 1);
    o.rows[o.row] = definition.cells;
    for (int column = 0; column < o.table->columns() && column < int(definition.cells.size()); ++column) {
        QTextTableCell cell = o.table->cellAt(o.row, column);
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        const CellDefinition &d = definition.cells[column];
        if (d.edge > 0)
            RtfModel::set(format, RtfModel::CellRight, d.edge);
        if (!d.rtf.isEmpty())
            RtfModel::set(format, RtfModel::CellRtf, d.rtf);
        if (column == 0 && !definition.rtf.isEmpty())
            RtfModel::set(format, RtfModel::RowRtf, definition.rtf);
        cell.setFormat(format);
    }
}

// The columns the table keeps: those a row defines or a cell fills. Columns
// beyond them are no columns of the table: a damaged row grew it past what
// the file describes.
int RtfTables::usedColumns(const Open &o)
{
    const QTextTable *table = o.table;
    const int rows = std::min(table->rows(), int(o.rows.size()));
    int used = 1;
    for (int row = 0; row < table->rows(); ++row) {
        if (row < rows)
            used = std::max(used, int(o.rows[row].size()));
        for (int column = table->columns() - 1; column >= used; --column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.firstPosition() != cell.lastPosition()) {
                used = column + 1;
                break;
            }
        }
    }
    return used;
}

// Merged cells: across a row, down a column, and a row of fewer cells whose
// last one spans the rest.
void RtfTables::mergeRows(const Open &o, int rows)
{
    QTextTable *table = o.table;
    const int columns = table->columns();
    for (int row = 0; row < rows; ++row) {
        const auto &cells = o.rows[row];
        for (int column = 0; column < int(cells.size()) && column < columns; ++column) {
            if (cells[column].merge != Merge::First)
                continue;
            int span = 1;
            while (column + span < int(cells.size()) && cells[column + span].merge == Merge::Next)
                ++span;
            if (span > 1)
                mergeCells(table, row, column, 1, std::min(span, columns - column));
        }
        bool restEmpty = !cells.empty() && int(cells.size()) < columns;
        for (int column = int(cells.size()); restEmpty && column < columns; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            restEmpty = cell.firstPosition() == cell.lastPosition();
        }
        if (restEmpty)
            mergeCells(table, row, int(cells.size()) - 1, 1, columns - int(cells.size()) + 1);
    }
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const auto &cells = o.rows[row];
            if (column >= int(cells.size()) || cells[column].merge != Merge::VerticalFirst)
                continue;
            int span = 1;
            while (row + span < rows && column < int(o.rows[row + span].size())
                   && o.rows[row + span][column].merge == Merge::VerticalNext)
                ++span;
            if (span > 1)
                mergeCells(table, row, column, span, 1);
        }
    }
}

// The columns' widths from the edges of the row with the most cells.
void RtfTables::setWidths(const Open &o)
{
    const std::vector<CellDefinition> *widest = nullptr;
    for (const auto &row : o.rows)
        if (!widest || row.size() > widest->size())
            widest = &row;
    if (!widest || widest->empty())
        return;
    QTextTable *table = o.table;
    QList<QTextLength> widths;
    int left = 0;
    for (int column = 0; column < table->columns(); ++column) {
        const int edge = column < int(widest->size()) ? (*widest)[column].edge : 0;
        if (edge > left) {
            widths << QTextLength(QTextLength::FixedLength, RtfModel::pixels(edge - left));
            left = edge;
        } else {
            widths << QTextLength();
        }
    }
    QTextTableFormat format = table->format();
    format.setColumnWidthConstraints(widths);
    table->setFormat(format);
}

// Ends the innermost table: its widths and merges, and the cursor after it.
void RtfTables::close()
{
    Open o = std::move(m_open.back());
    m_open.pop_back();
    QTextTable *table = o.table;
    if (table->rows() > o.row + 1)
        table->removeRows(o.row + 1, table->rows() - o.row - 1);
    const int rows = std::min(table->rows(), int(o.rows.size()));

    const int used = usedColumns(o);
    if (used < table->columns())
        table->removeColumns(used, table->columns() - used);
    mergeRows(o, rows);
    setWidths(o);

    // Cells the file left empty have no paragraph format of their own (Qt gives
    // new cells the format of the paragraph the table was put after).
    for (int row = 0; row < table->rows(); ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() == row && cell.column() == column && cell.firstPosition() == cell.lastPosition()) {
                QTextCursor empty = cell.firstCursorPosition();
                empty.setBlockFormat(QTextBlockFormat());
            }
        }
    }
    m_cursor->setPosition(table->lastPosition() + 1);
    // Nor does the paragraph after the table start a page or a section of
    // its own until the file says so.
    QTextBlockFormat after = m_cursor->blockFormat();
    if (after.hasProperty(QTextFormat::PageBreakPolicy) || RtfModel::has(after, RtfModel::SectionRtf)) {
        after.clearProperty(QTextFormat::PageBreakPolicy);
        RtfModel::clear(after, RtfModel::SectionRtf);
        m_cursor->setBlockFormat(after);
    }
}

QTextBlockFormat RtfTables::firstCellFormat(const QTextTable *table)
{
    const QTextTableCell cell = table->cellAt(0, 0);
    if (!cell.isValid())
        return QTextBlockFormat();
    const QTextFrame::iterator first = cell.begin();
    return first.atEnd() || first.currentFrame() ? QTextBlockFormat() : first.currentBlock().blockFormat();
}

// A row's \trowd: the row's kept words, then per cell its merge down, its
// kept words and its right edge, the one kept with it when that is further
// right than the cell before.
QByteArray RtfTables::rowDefinition(const QTextTable *table, int row, const std::vector<int> &edges)
{
    QByteArray def = "\\trowd";
    const QTextTableCell first = table->cellAt(row, 0);
    const QByteArray kept = RtfModel::get(first.format(), RtfModel::RowRtf);
    def += kept.isEmpty() ? QByteArray("\\trgaph108\\trleft0") : kept;
    int lastEdge = 0;
    for (int column = 0; column < table->columns();) {
        const QTextTableCell cell = table->cellAt(row, column);
        const QTextCharFormat format = cell.format();
        if (cell.row() != row)
            def += "\\clvmrg";
        else if (cell.rowSpan() > 1)
            def += "\\clvmgf";
        def += RtfModel::get(format, RtfModel::CellRtf);
        const int span = std::max(1, cell.column() + cell.columnSpan() - column);
        int edge = edges[std::min<size_t>(size_t(column + span - 1), edges.size() - 1)];
        if (RtfModel::has(format, RtfModel::CellRight)
            && RtfModel::get(format, RtfModel::CellRight) > lastEdge)
            edge = RtfModel::get(format, RtfModel::CellRight);
        def += "\\cellx" + QByteArray::number(edge);
        lastEdge = edge;
        column += span;
    }
    return def;
}

// A cell's paragraphs, nested tables and frames, the last ended by the
// cell's mark.
void RtfTables::writeCell(const QTextTableCell &cell, int depth, Output *output)
{
    const char *end = depth > 1 ? "\\nestcell" : "\\cell";
    std::vector<QTextFrame::iterator> items;
    for (auto it = cell.begin(); !it.atEnd(); ++it)
        items.push_back(it);
    for (size_t i = 0; i < items.size(); ++i) {
        // Readers take "\\par\\cell" as one paragraph's end: an empty
        // last paragraph after others gets a mark of its own.
        const bool last = i + 1 == items.size();
        const bool emptyLast =
            last && i > 0 && !items[i].currentFrame() && items[i].currentBlock().length() <= 1;
        output->item(items[i], depth,
                     !last       ? "\\par"
                     : emptyLast ? (depth > 1 ? "\\par\\nestcell" : "\\par\\cell")
                                 : end);
    }
    if (items.empty() || items.back().currentFrame())
        output->emptyParagraph(depth, end);
}

void RtfTables::write(const QTextTable *table, int depth, Output *output)
{
    const QTextTableFormat format = table->format();
    const int columns = std::max(1, table->columns());
    const QList<QTextLength> widths = format.columnWidthConstraints();
    std::vector<int> edges;
    int edge = 0;
    for (int column = 0; column < columns; ++column) {
        const QTextLength length = column < widths.size() ? widths.at(column) : QTextLength();
        if (length.type() == QTextLength::FixedLength)
            edge += std::max(1, RtfModel::twips(length.rawValue()));
        else if (length.type() == QTextLength::PercentageLength)
            edge += std::max(1, int(kTableTwips * length.rawValue() / 100.0));
        else
            edge += kTableTwips / columns;
        edges.push_back(edge);
    }
    for (int row = 0; row < table->rows() && !output->failed(); ++row) {
        const QByteArray definition = rowDefinition(table, row, edges);
        if (depth == 1) {
            output->rtf().append(definition);
            output->rtf().append("\r\n");
            output->paragraphFormatReset();
        }
        for (int column = 0; column < table->columns();) {
            const QTextTableCell cell = table->cellAt(row, column);
            column += std::max(1, cell.column() + cell.columnSpan() - column);
            if (cell.row() != row) // merged with the cell above: an empty cell
                output->emptyParagraph(depth, depth > 1 ? "\\nestcell" : "\\cell");
            else
                writeCell(cell, depth, output);
        }
        if (depth == 1) {
            output->rtf().append("\\row\r\n");
        } else {
            output->rtf().append("{\\*\\nesttableprops ");
            output->rtf().append(definition);
            output->rtf().append("\\nestrow}{\\nonesttables\\par}\r\n");
            // Readers end the nested row's paragraph state with it.
            output->paragraphFormatReset();
        }
        output->rowWritten();
    }
}

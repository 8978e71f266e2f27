#pragma once

#include "platform/rtf/rtf_list_levels.h"
#include "platform/rtf/rtf_model.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// A document's text as rtf-tool prints it and the tests compare it, close to
// LibreOffice's reading of the same file: one line per paragraph (a line break
// inside one starts a new line), a list item's marker and a tab before its
// text, the cells of a table row on one line separated by tabs.
namespace DocumentText {

inline void addFrame(const QTextFrame *frame, QStringList *paragraphs);

inline QString blockText(const QTextBlock &block)
{
    QString text = block.text().replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    const QString marker = RtfListLevels::marker(block);
    return marker.isEmpty() ? text : marker + QLatin1Char('\t') + text;
}

// Each row of the table as one paragraph.
inline void addTable(const QTextTable *table, QStringList *paragraphs)
{
    for (int row = 0; row < table->rows(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.column() != column)
                continue; // the rest of a cell merged across
            if (cell.row() != row) {
                cells << QString(); // merged with the cell above
                continue;
            }
            QStringList parts;
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                if (const QTextFrame *child = it.currentFrame()) {
                    if (const auto *nested = qobject_cast<const QTextTable *>(child))
                        addTable(nested, &parts);
                    else
                        addFrame(child, &parts);
                } else {
                    parts << blockText(it.currentBlock());
                }
            }
            cells << parts.join(QLatin1Char('\n'));
        }
        *paragraphs << cells.join(QLatin1Char('\t'));
    }
}

inline void addFrame(const QTextFrame *frame, QStringList *paragraphs)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                addTable(table, paragraphs);
            else
                addFrame(child, paragraphs);
        } else {
            *paragraphs << blockText(it.currentBlock());
        }
    }
}

// The paragraphs, a table row counting as one.
inline QStringList paragraphs(const QTextDocument *document)
{
    QStringList out;
    addFrame(document->rootFrame(), &out);
    return out;
}

// The whole text, lines separated by '\n'.
inline QString text(const QTextDocument *document)
{
    return paragraphs(document).join(QLatin1Char('\n'));
}

} // namespace DocumentText

/*
 * Reads and sets the two colours a run of text can have, the file's own and the one shown.
 */
#include "platform/rtf/file_colour.h"

#include "platform/rtf/rtf_model.h"

#include <QBrush>

QColor FileColour::of(const QTextCharFormat &format)
{
    if (const QColor colour = RtfModel::get(format, RtfModel::FileTextColour); colour.isValid())
        return colour;
    // A foreground brush without a style paints nothing and counts as no colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        return format.foreground().color();
    return QColor();
}

void FileColour::keep(QTextCharFormat *format, const QColor &file, const QColor &shown)
{
    format->setForeground(shown);
    RtfModel::set(*format, RtfModel::FileTextColour, file);
}

#include "platform/rtf/file_colour.h"

#include <QBrush>

QColor FileColour::of(const QTextCharFormat &format)
{
    const QVariant kept = format.property(Property);
    if (kept.canConvert<QColor>()) {
        const QColor colour = kept.value<QColor>();
        if (colour.isValid())
            return colour;
    }
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        return format.foreground().color();
    return QColor();
}

void FileColour::keep(QTextCharFormat *format, const QColor &file, const QColor &shown)
{
    format->setForeground(shown);
    format->setProperty(Property, file);
}

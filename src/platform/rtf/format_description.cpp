/*
 * Turns Qt's text formats into short words and numbers, each worked out from the arguments alone.
 * character() lists its parts in a fixed order joined by "|", so equal descriptions compare as
 * equal strings; it takes the size from pointSize() and the colour from FileColour.
 */
#include "platform/rtf/format_description.h"

#include "platform/rtf/file_colour.h"

#include <QStringList>

#include <algorithm>

QString FormatDescription::character(const QTextCharFormat &f, const QFont &base)
{
    QStringList parts;
    // value(0) gives an empty string when the format names no family, and the base font's is used.
    const QString family = f.fontFamilies().toStringList().value(0);
    parts << QStringLiteral("font=") + (family.isEmpty() ? base.family() : family);
    parts << QStringLiteral("size=%1").arg(pointSize(f, base));
    // A weight set in the format wins even when it is normal, so plain text over a bold base font
    // is not called bold.
    const bool bold =
        f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : base.bold();
    if (bold)
        parts << QStringLiteral("bold");
    if (f.fontItalic())
        parts << QStringLiteral("italic");
    if (f.underlineStyle() != QTextCharFormat::NoUnderline)
        parts << QStringLiteral("underline");
    if (f.fontStrikeOut())
        parts << QStringLiteral("strike");
    const QColor colour = FileColour::of(f);
    parts << (colour.isValid() ? QStringLiteral("color=") + colour.name() : QStringLiteral("color=auto"));
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("bg=") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    return parts.join(QLatin1Char('|'));
}

double FormatDescription::pointSize(const QTextCharFormat &f, const QFont &base)
{
    double points = base.pointSizeF();
    // A size in points goes before one in pixels; 16 pixels give 16 * 0.75 = 12 points.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        points = f.fontPointSize();
    else if (f.hasProperty(QTextFormat::FontPixelSize) && f.intProperty(QTextFormat::FontPixelSize) > 0)
        points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
    // The steps of HTML's font sizes 1 to 7, from -2 to +4.
    static constexpr double kSteps[] = {0.7, 0.8, 1.0, 1.2, 1.5, 2.0, 2.4};
    // The clamp keeps the index within 0 to 6: an adjustment of +1 picks 1.2, making 12 points
    // 14.4.
    if (f.hasProperty(QTextFormat::FontSizeAdjustment))
        points *= kSteps[std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment), -2, 4) + 2];
    return points;
}

QString FormatDescription::alignment(const QTextBlockFormat &f)
{
    // Vertical flags are masked off, and no horizontal flag at all reads as left.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

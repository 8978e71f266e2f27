#include "platform/rtf/format_description.h"

#include <QStringList>

QString FormatDescription::character(const QTextCharFormat &f, const QFont &base)
{
    QStringList parts;
    const QString family = f.fontFamilies().toStringList().value(0);
    parts << QStringLiteral("font=") + (family.isEmpty() ? base.family() : family);
    parts << QStringLiteral("size=%1").arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                                                     : base.pointSizeF());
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
    parts << (f.hasProperty(QTextFormat::ForegroundBrush)
                  ? QStringLiteral("color=") + f.foreground().color().name()
                  : QStringLiteral("color=auto"));
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("bg=") + f.background().color().name();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    return parts.join(QLatin1Char('|'));
}

QString FormatDescription::alignment(const QTextBlockFormat &f)
{
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

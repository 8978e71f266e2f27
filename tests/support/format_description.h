#pragma once

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_writer.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// Formats in words, as the user sees them: "font=Liberation Mono|size=12|bold|
// color=#00c000". The tests compare documents through them and the developer
// tool rtf-tool prints them; the size is the one the writer stores.
namespace FormatDescription {

// A character format, with the document's default font standing in for what
// the format leaves open; the colour is the document's (FileColour).
inline QString character(const QTextCharFormat &f, const QFont &base)
{
    QStringList parts;
    const QString family = f.fontFamilies().toStringList().value(0);
    parts << QStringLiteral("font=") + (family.isEmpty() ? base.family() : family);
    parts << QStringLiteral("size=%1").arg(RtfWriter::shownPointSize(f, base));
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

// "left", "center", "right" or "justify".
inline QString alignment(const QTextBlockFormat &f)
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

// What the paragraph starts: "", " new page", " new section \"\\sbknone \"" or
// both, as the file's breaks before it give them.
inline QString starts(const QTextBlockFormat &f)
{
    QString out;
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        out += QStringLiteral(" new page");
    if (f.hasProperty(RtfModel::SectionRtf))
        out += QStringLiteral(" new section \"%1\"")
                   .arg(QString::fromLatin1(f.property(RtfModel::SectionRtf).toByteArray()));
    return out;
}

} // namespace FormatDescription

#pragma once

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_paragraph_format.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <iterator>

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
    parts << QStringLiteral("size=%1").arg(RtfCharacterFormat::shownPointSize(f, base));
    const bool bold =
        f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : base.bold();
    if (bold)
        parts << QStringLiteral("bold");
    if (f.fontItalic())
        parts << QStringLiteral("italic");
    if (f.underlineStyle() != QTextCharFormat::NoUnderline) {
        // And the file's kind of it: "underline=\uldb".
        parts << QStringLiteral("underline");
        const int kind = RtfCharacterFormat::underlineKind(f);
        if (kind != RtfModel::SingleUnderline)
            parts << QStringLiteral("underline=") + QLatin1String(RtfCharacterFormat::underlineWord(kind));
    }
    if (f.fontStrikeOut())
        parts << (RtfModel::get(f, RtfModel::DoubleStrike) ? QStringLiteral("strike=double")
                                                           : QStringLiteral("strike"));
    if (f.fontCapitalization() == QFont::AllUppercase)
        parts << QStringLiteral("caps");
    else if (f.fontCapitalization() == QFont::SmallCaps)
        parts << QStringLiteral("smallcaps");
    if (f.hasProperty(QTextFormat::FontLetterSpacing) && f.fontLetterSpacingType() == QFont::AbsoluteSpacing)
        parts << QStringLiteral("spacing=%1").arg(RtfModel::twips(f.fontLetterSpacing()));
    const QColor colour = FileColour::of(f);
    parts << (colour.isValid() ? QStringLiteral("color=") + colour.name() : QStringLiteral("color=auto"));
    if (f.hasProperty(QTextFormat::BackgroundBrush)) {
        parts << QStringLiteral("bg=") + f.background().color().name();
        if (RtfModel::get(f, RtfModel::BackgroundWord) == RtfModel::ShadingBackground)
            parts << QStringLiteral("bg=\\chcbpat");
        else if (RtfModel::get(f, RtfModel::BackgroundWord) == RtfModel::PlainBackground)
            parts << QStringLiteral("bg=\\cb");
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    // The file's words kept as they were: "words=\kerning1 \lang1029".
    if (RtfModel::has(f, RtfModel::CharWords))
        parts << QStringLiteral("words=") + RtfModel::get(f, RtfModel::CharWords);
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
    if (RtfModel::has(f, RtfModel::SectionRtf))
        out += QStringLiteral(" new section \"%1\"")
                   .arg(QString::fromLatin1(RtfModel::get(f, RtfModel::SectionRtf)));
    return out;
}

// A paragraph's format beyond its alignment as the file gave it: its tab
// stops in twips with their kinds and leaders, "tabs=8640/1/\tldot", and the
// file's words kept as they were, "words=\keepn".
inline QString paragraph(const QTextBlockFormat &f)
{
    QStringList parts{QStringLiteral("align=") + alignment(f)};
    const QString leaders = RtfModel::get(f, RtfModel::TabLeaders);
    QStringList tabs;
    const QList<QTextOption::Tab> stops = f.tabPositions();
    for (qsizetype i = 0; i < stops.size(); ++i) {
        QString tab =
            QStringLiteral("%1/%2").arg(RtfModel::twips(stops.at(i).position)).arg(int(stops.at(i).type));
        const int leader = i < leaders.size() ? leaders.at(i).unicode() - '0' : 0;
        if (const QByteArray word = RtfParagraphFormat::tabLeaderWord(leader); !word.isEmpty())
            tab += QLatin1Char('/') + QLatin1String(word);
        tabs << tab;
    }
    if (!tabs.isEmpty())
        parts << QStringLiteral("tabs=") + tabs.join(QLatin1Char(','));
    if (RtfModel::has(f, RtfModel::ParagraphWords))
        parts << QStringLiteral("words=") + RtfModel::get(f, RtfModel::ParagraphWords);
    return parts.join(QLatin1Char('|'));
}

} // namespace FormatDescription

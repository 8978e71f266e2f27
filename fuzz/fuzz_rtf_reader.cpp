// Feeds arbitrary bytes to the RTF reader. Whatever it reads must also survive
// the writer: Nivra's own output of it reads back to the same text, the same
// paragraph formats and styles, lists and table cells, the same character formats (all
// but the font name, which RTF cannot always spell) with the file's words kept
// beside them, the same pictures and the same kept RTF.
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString digest(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty()
               ? QString()
               : QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// What a character keeps: its link or field, its picture, the RTF around it.
QString kept(const QTextCharFormat &f)
{
    QString out;
    if (f.isAnchor())
        out += QStringLiteral(" link ") + f.anchorHref();
    if (f.hasProperty(RtfModel::FieldInstruction))
        out += QStringLiteral(" field ") + digest(f.property(RtfModel::FieldInstruction));
    if (f.boolProperty(RtfModel::NoteMark))
        out += QStringLiteral(" note");
    if (f.hasProperty(RtfModel::KeptBefore))
        out += QStringLiteral(" before ") + digest(f.property(RtfModel::KeptBefore));
    if (f.hasProperty(RtfModel::KeptAfter))
        out += QStringLiteral(" after ") + digest(f.property(RtfModel::KeptAfter));
    if (f.hasProperty(RtfModel::CharStyle))
        out += QStringLiteral(" style %1").arg(f.intProperty(RtfModel::CharStyle));
    if (f.hasProperty(RtfModel::CharWords))
        out += QStringLiteral(" words ") + f.stringProperty(RtfModel::CharWords);
    if (f.isImageFormat())
        out += QStringLiteral(" picture ") + digest(f.property(RtfModel::PictureRtf));
    return out;
}

// The document as runs of text with their formats as the user sees them.
QStringList describe(const QTextDocument &document)
{
    const QFont base = document.defaultFont();
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        const Qt::Alignment align = b.alignment() & Qt::AlignHorizontal_Mask;
        QString where;
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            int depth = 0;
            for (const QTextFrame *frame = table; frame; frame = frame->parentFrame())
                depth += qobject_cast<const QTextTable *>(frame) != nullptr;
            where = QStringLiteral(" table %1 of %2x%3 cell %4,%5 span %6x%7")
                        .arg(depth)
                        .arg(table->rows())
                        .arg(table->columns())
                        .arg(cell.row())
                        .arg(cell.column())
                        .arg(cell.rowSpan())
                        .arg(cell.columnSpan());
        }
        QStringList tabs;
        for (const QTextOption::Tab &tab : b.tabPositions())
            tabs << QStringLiteral("%1/%2").arg(RtfModel::twips(tab.position)).arg(int(tab.type));
        // What the paragraph starts: a page, a section with its settings.
        if (b.pageBreakPolicy() != QTextFormat::PageBreak_Auto)
            where += QStringLiteral(" page %1").arg(int(b.pageBreakPolicy()));
        if (b.hasProperty(RtfModel::SectionRtf))
            where += QStringLiteral(" section ") + digest(b.property(RtfModel::SectionRtf));
        out << QStringLiteral(
                   "paragraph %1 style %2 list \"%3\" indents %4 %5 %6 space %7 %8 line %9/%10 tabs %11%12"
                   " leaders %13 words %14")
                   .arg(int(align))
                   .arg(b.intProperty(RtfModel::ParagraphStyle))
                   .arg(RtfModel::listMarker(block))
                   .arg(block.textList() ? 0 : RtfModel::twips(b.leftMargin()))
                   .arg(RtfModel::twips(b.rightMargin()))
                   .arg(block.textList() ? 0 : RtfModel::twips(b.textIndent()))
                   .arg(RtfModel::twips(b.topMargin()))
                   .arg(RtfModel::twips(b.bottomMargin()))
                   .arg(b.lineHeightType())
                   .arg(b.lineHeightType() == QTextBlockFormat::ProportionalHeight
                            ? int(b.lineHeight())
                            : RtfModel::twips(b.lineHeight()))
                   .arg(tabs.join(QLatin1Char(',')), where, b.stringProperty(RtfModel::TabLeaders),
                        b.stringProperty(RtfModel::ParagraphWords));
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const bool bold =
                f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : base.bold();
            const QString key =
                QStringLiteral("%1 %2 %3/%4 %5/%6 %7 %8 %9 %10/%11 caps %12 spacing %13")
                    .arg(bold)
                    .arg(f.fontItalic())
                    .arg(int(f.underlineStyle()))
                    .arg(RtfModel::underlineKind(f.underlineStyle(), f.property(RtfModel::UnderlineKind)))
                    .arg(f.fontStrikeOut())
                    .arg(f.boolProperty(RtfModel::DoubleStrike))
                    .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF())
                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                     : QStringLiteral("auto"))
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                     : QStringLiteral("none"))
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.intProperty(RtfModel::BackgroundWord)
                                                                     : 0)
                    .arg(int(f.verticalAlignment()))
                    .arg(int(f.fontCapitalization()))
                    .arg(f.fontLetterSpacingType() == QFont::AbsoluteSpacing
                             ? RtfModel::twips(f.fontLetterSpacing())
                             : 0)
                + kept(f);
            if (key == last) {
                out.last().append(fragment.text());
            } else {
                out << key + QLatin1Char(':') + fragment.text();
                last = key;
            }
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    RtfReader reader;
    if (!reader.read(input, &document))
        return 0;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RtfWriter writer;
    if (!writer.write(&buffer, &document))
        std::abort();
    QTextDocument again;
    again.setUndoRedoEnabled(false);
    RtfReader second;
    if (!second.read(buffer.data(), &again))
        std::abort();
    // The document keeps the same RTF of its own.
    for (const int property : {int(RtfModel::DocumentRtf)}) {
        if (RtfModel::documentProperty(&again, property) != RtfModel::documentProperty(&document, property)) {
            std::fprintf(stderr, "round trip changed the document's kept RTF\n");
            std::abort();
        }
    }
    if (again.toPlainText() != document.toPlainText()) {
        std::fprintf(stderr, "round trip changed the text\n");
        std::abort();
    }
    const QStringList before = describe(document);
    const QStringList after = describe(again);
    if (before != after) {
        for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
            if (before.at(i) != after.at(i)) {
                std::fprintf(stderr, "round trip changed the format:\n%s\n%s\n", qPrintable(before.at(i)),
                             qPrintable(after.at(i)));
                break;
            }
        }
        std::abort();
    }
    return 0;
}

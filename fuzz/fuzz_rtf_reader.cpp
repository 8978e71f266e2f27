// Feeds arbitrary bytes to the RTF reader. Whatever it reads must also survive
// the writer: Nivra's own output of it reads back to the same text, the same
// paragraph alignment and the same character formats (all but the font name,
// which RTF cannot always spell).
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The document as runs of text with their formats as the user sees them.
QStringList describe(const QTextDocument &document)
{
    const QFont base = document.defaultFont();
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const Qt::Alignment align = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        out << QStringLiteral("paragraph %1").arg(int(align));
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const bool bold =
                f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : base.bold();
            const QString key =
                QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                    .arg(bold)
                    .arg(f.fontItalic())
                    .arg(f.underlineStyle() != QTextCharFormat::NoUnderline)
                    .arg(f.fontStrikeOut())
                    .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF())
                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                     : QStringLiteral("auto"))
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                     : QStringLiteral("none"))
                    .arg(int(f.verticalAlignment()));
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

// Feeds arbitrary bytes to the RTF reader. Whatever it reads must also survive
// the writer: Nivra's own output of it reads back to the same text.
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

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
    return 0;
}

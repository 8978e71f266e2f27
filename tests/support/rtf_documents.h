#pragma once

#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"
#include "platform/widgets/rich_text_box1.h"

#include <QBuffer>
#include <QByteArray>
#include <QTextDocument>

#include <memory>

// Documents for the RTF tests: a fresh one with the text area's font, one read
// from RTF bytes through a device as a file is read, and the RTF Nivra writes
// for one.
namespace RtfDocuments {

inline std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(RichTextBox1::designFont());
    return document;
}

// The document the bytes hold; null when the reader refuses them.
inline std::unique_ptr<QTextDocument> readRtf(QByteArray rtf)
{
    auto document = newDocument();
    QBuffer buffer(&rtf);
    buffer.open(QIODevice::ReadOnly);
    RtfReader reader;
    if (!reader.read(&buffer, document.get()))
        return nullptr;
    return document;
}

// The RTF written for the document; empty when the writer fails.
inline QByteArray writeRtf(const QTextDocument *document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RtfWriter writer;
    if (!writer.write(&buffer, document))
        return {};
    return buffer.data();
}

} // namespace RtfDocuments

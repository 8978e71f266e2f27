#include "platform/widgets/rich_text_box1.h"

#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QBuffer>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include <memory>

// Copying and pasting within Nivra: the selection travels as RTF, read back
// by the same reader that opens files.

namespace {

const QString kRtfMime = QStringLiteral("application/x-nivra-rtf");

// Calls visit with the name of every picture of the document.
template <typename Visit> void forEachPicture(const QTextDocument *document, Visit visit)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                visit(format.toImageFormat());
        }
    }
}

} // namespace

QMimeData *RichTextBox1::createMimeDataFromSelection() const
{
    // Qt's own copy lists a fixed set of formats: its data goes into a copy
    // that can hold one more.
    const std::unique_ptr<QMimeData> own(QTextEdit::createMimeDataFromSelection());
    auto *mime = new QMimeData;
    for (const QString &format : own->formats())
        mime->setData(format, own->data(format));
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return mime;
    QTextDocument copy;
    copy.setDefaultFont(document()->defaultFont());
    // Kept RTF refers to the file's fonts and colours by number, its lists to
    // the file's list tables.
    RtfModel::copyFileTables(document(), &copy);
    QTextCursor(&copy).insertFragment(cursor.selection());
    // Pictures that came from elsewhere are written from their image.
    forEachPicture(&copy, [&](const QTextImageFormat &image) {
        if (!RtfModel::has(image, RtfModel::PictureRtf))
            copy.addResource(QTextDocument::ImageResource, QUrl(image.name()),
                             document()->resource(QTextDocument::ImageResource, QUrl(image.name())));
    });
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RtfWriter writer;
    if (writer.write(&buffer, &copy))
        mime->setData(kRtfMime, buffer.data());
    return mime;
}

void RichTextBox1::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasFormat(kRtfMime)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    QTextDocument pasted;
    pasted.setDefaultFont(document()->defaultFont());
    RtfReader reader;
    if (!reader.read(source->data(kRtfMime), &pasted)) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    forEachPicture(&pasted, [&](const QTextImageFormat &image) {
        const QUrl name(image.name());
        if (!document()->resource(QTextDocument::ImageResource, name).isValid())
            document()->addResource(QTextDocument::ImageResource, name,
                                    pasted.resource(QTextDocument::ImageResource, name));
    });
    QTextCursor cursor = textCursor();
    cursor.insertFragment(QTextDocumentFragment(&pasted));
    setTextCursor(cursor);
    ensureCursorVisible();
}

#include "platform/widgets/rich_text_box1.h"

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_model.h"
#include "platform/storage/document_probe.h"
#include "platform/widgets/readable_colour.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>
#include <vector>

// Loading and storing RTF files. A file is read into a fresh document that
// replaces the text area's document only when the whole read succeeded, so a
// failed load leaves the text, its undo history and the selection alone; a
// loaded document starts with an empty undo history.

bool RichTextBox1::LoadFile(const QString &path)
{
    // A file too large or plainly no RTF is refused before it is read whole.
    if (!DocumentProbe::mayOpen(path, &m_errorString))
        return false;
    QTextDocument *old = document();
    auto *fresh = new QTextDocument(this);
    fresh->setDefaultFont(old->defaultFont());
    fresh->setUndoRedoEnabled(false);
    QString error;
    if (!RtfFile::load(path, fresh, &error)) {
        delete fresh;
        m_errorString = error;
        return false;
    }
    showColoursReadable(fresh);
    // What a save would lose lives beside the document, where no undo reaches it.
    m_lostParts = RtfModel::get(fresh, RtfModel::LostParts);
    RtfModel::clear(fresh, RtfModel::LostParts);
    fresh->setUndoRedoEnabled(true);
    fresh->setModified(false);

    // The first document belongs to the editor, which deletes it when it is
    // replaced; later ones are ours.
    const bool ours = old->parent() == this;
    disconnect(old, &QTextDocument::contentsChange, this, &RichTextBox1::onContentsChange);
    setDocument(fresh);
    if (ours)
        delete old;
    connectDocument();
    m_errorString.clear();
    Q_EMIT Change();
    return true;
}

bool RichTextBox1::SaveFile(const QString &path)
{
    QString error;
    if (!RtfFile::save(path, document(), &error)) {
        m_errorString = error;
        return false;
    }
    m_errorString.clear();
    return true;
}

void RichTextBox1::showColoursReadable(QTextDocument *document) const
{
    const QColor ground = palette().color(QPalette::Base);
    // The readable format of each format index, none where the text is
    // readable as it is.
    QHash<int, std::optional<QTextCharFormat>> readable;
    auto readableFormat = [&](int index, const QTextCharFormat &format) {
        auto it = readable.find(index);
        if (it == readable.end()) {
            std::optional<QTextCharFormat> shown;
            const QColor colour = FileColour::of(format);
            if (colour.isValid()) {
                const QColor lighter = ReadableColour::on(ground, colour);
                if (lighter != format.foreground().color()) {
                    shown = format;
                    FileColour::keep(&*shown, colour, lighter);
                }
            }
            it = readable.insert(index, shown);
        }
        return it;
    };

    // Collected first and changed after, as changing a format can join
    // fragments under an iterator.
    struct Change {
        int position;
        int length; // 0: the format of an empty paragraph's mark
        int index;
    };
    std::vector<Change> changes;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (readableFormat(block.charFormatIndex(), block.charFormat())->has_value())
            changes.push_back({block.position(), 0, block.charFormatIndex()});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (readableFormat(fragment.charFormatIndex(), fragment.charFormat())->has_value())
                changes.push_back({fragment.position(), fragment.length(), fragment.charFormatIndex()});
        }
    }
    if (changes.empty())
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const Change &change : changes) {
        cursor.setPosition(change.position);
        if (change.length == 0) {
            cursor.setBlockCharFormat(*readable.value(change.index));
        } else {
            cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
            cursor.setCharFormat(*readable.value(change.index));
        }
    }
    cursor.endEditBlock();
}

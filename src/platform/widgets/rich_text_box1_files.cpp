#include "platform/widgets/rich_text_box1.h"

#include "platform/rtf/rtf_file.h"

#include <QTextDocument>

// Loading and storing RTF files. A file is read into a fresh document that
// replaces the text area's document only when the whole read succeeded, so a
// failed load leaves the text, its undo history and the selection alone; a
// loaded document starts with an empty undo history.

bool RichTextBox1::LoadFile(const QString &path)
{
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

/*
 * Converts pixels to bounded twips, derives picture names from RTF bytes, reduces a neighbouring
 * character's format to what typed text may inherit, and keeps document-wide values as properties
 * of the root frame's format. The header's typed document access goes through documentFormat() and
 * setDocumentValue(), and copyFileTables() uses the same pair. No state is held outside the
 * formats and documents passed in.
 */
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <cmath>

int RtfModel::twips(double pixels)
{
    // Clamped before rounding, so a huge size never reaches the conversion to int. Halves round
    // away from zero: 10.5 pixels are 157.5 twips, giving 158, and -10.5 gives -158.
    return int(std::lround(
        std::clamp(pixels * 15.0, -RtfTokenizer::kMaxTwips * 4.0, RtfTokenizer::kMaxTwips * 4.0)));
}

QString RtfModel::pictureName(QByteArrayView rtf)
{
    // Only the bytes count, so the same image with its RTF spaced differently gets another name.
    return QStringLiteral("nivra-picture:")
           + QString::fromLatin1(QCryptographicHash::hash(rtf, QCryptographicHash::Md5).toHex());
}

QTextCharFormat RtfModel::typingFormat(QTextCharFormat beside, bool emptyParagraph)
{
    // What makes a character part of an element the file has and the text
    // area keeps, or raises it.
    static constexpr int kNotTyped[] = {KeptBefore.id,
                                        KeptAfter.id,
                                        KeptApart.id,
                                        FieldInstruction.id,
                                        FieldId.id,
                                        NoteMark.id,
                                        NoteId.id,
                                        ObjectRtf.id,
                                        PictureRtf.id,
                                        QTextFormat::IsAnchor,
                                        QTextFormat::AnchorHref,
                                        QTextFormat::AnchorName,
                                        QTextFormat::ObjectType,
                                        QTextFormat::ObjectIndex,
                                        QTextFormat::ImageName,
                                        QTextFormat::ImageTitle,
                                        QTextFormat::ImageAltText,
                                        QTextFormat::ImageWidth,
                                        QTextFormat::ImageHeight,
                                        QTextFormat::ImageQuality,
                                        QTextFormat::TextVerticalAlignment};
    // Taken before the loop below clears both properties. "{a}" before and "{b}" after become
    // "{a}{b}", all of it ahead of the typed text.
    const QByteArray paragraphKept = emptyParagraph ? RtfModel::get(beside, RtfModel::KeptBefore)
                                                          + RtfModel::get(beside, RtfModel::KeptAfter)
                                                    : QByteArray();
    // Has to precede the loop, which removes the properties tested here. Elsewhere the character
    // style stays and goes on in the typed text.
    if (RtfModel::get(beside, RtfModel::NoteMark) || RtfModel::has(beside, RtfModel::FieldId)
        || beside.isAnchor())
        RtfModel::clear(beside, RtfModel::CharStyle);
    for (const int property : kNotTyped)
        beside.clearProperty(property);
    if (!paragraphKept.isEmpty())
        RtfModel::set(beside, RtfModel::KeptBefore, paragraphKept);
    return beside;
}

QTextFrameFormat RtfModel::documentFormat(const QTextDocument *document)
{
    return document->rootFrame()->frameFormat();
}

void RtfModel::setDocumentValue(QTextDocument *document, int property, const QVariant &value)
{
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    // An invalid value removes the property, which RtfModel::clear() relies on. The format is a
    // copy until setFrameFormat() stores it.
    format.setProperty(property, value);
    document->rootFrame()->setFrameFormat(format);
}

void RtfModel::copyFileTables(const QTextDocument *from, QTextDocument *to)
{
    const QTextFrameFormat tables = documentFormat(from);
    // A table the source lacks is removed from the target, so the list key never stands beside
    // another file's tables.
    for (const int property : {FileFonts.id, FileColors.id, FileDefaultFont.id, FileListTable.id,
                               FileOverrideTable.id, FileListNumbers.id, FileListKey.id})
        setDocumentValue(to, property, tables.property(property));
}

#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <cmath>

namespace {

QString letters(int number, bool upper)
{
    QString text;
    while (number > 0) {
        --number;
        text.prepend(QChar((upper ? 'A' : 'a') + number % 26));
        number /= 26;
    }
    return text;
}

} // namespace

QString RtfModel::romanNumber(int number, bool upper)
{
    if (number <= 0 || number >= 4000)
        return QString::number(number);
    static const struct {
        int value;
        const char *text;
    } parts[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString text;
    for (const auto &part : parts) {
        while (number >= part.value) {
            text += QLatin1String(part.text);
            number -= part.value;
        }
    }
    return upper ? text.toUpper() : text;
}

int RtfModel::twips(double pixels)
{
    return int(std::lround(
        std::clamp(pixels * 15.0, -RtfTokenizer::kMaxTwips * 4.0, RtfTokenizer::kMaxTwips * 4.0)));
}

QString RtfModel::pictureName(QByteArrayView rtf)
{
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
    const QByteArray paragraphKept = emptyParagraph ? RtfModel::get(beside, RtfModel::KeptBefore)
                                                          + RtfModel::get(beside, RtfModel::KeptAfter)
                                                    : QByteArray();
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
    format.setProperty(property, value);
    document->rootFrame()->setFrameFormat(format);
}

QString RtfModel::listMarker(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (!list)
        return QString();
    const QTextListFormat format = list->format();
    const int number =
        list->itemNumber(block)
        + (RtfModel::has(format, RtfModel::ListStart) ? RtfModel::get(format, RtfModel::ListStart) : 1);
    QString text;
    switch (format.style()) {
    case QTextListFormat::ListDecimal:
        text = QString::number(number);
        break;
    case QTextListFormat::ListLowerAlpha:
        text = letters(number, false);
        break;
    case QTextListFormat::ListUpperAlpha:
        text = letters(number, true);
        break;
    case QTextListFormat::ListLowerRoman:
        text = romanNumber(number, false);
        break;
    case QTextListFormat::ListUpperRoman:
        text = romanNumber(number, true);
        break;
    case QTextListFormat::ListCircle:
        return RtfModel::has(format, RtfModel::ListBullet) ? RtfModel::get(format, RtfModel::ListBullet)
                                                           : QStringLiteral("\u25E6");
    case QTextListFormat::ListSquare:
        return RtfModel::has(format, RtfModel::ListBullet) ? RtfModel::get(format, RtfModel::ListBullet)
                                                           : QStringLiteral("\u25AA");
    default:
        return RtfModel::has(format, RtfModel::ListBullet) ? RtfModel::get(format, RtfModel::ListBullet)
                                                           : QStringLiteral("\u2022");
    }
    // Qt ends a number with a full stop unless the list says otherwise.
    const QString suffix =
        format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : QStringLiteral(".");
    return format.numberPrefix() + text + suffix;
}

void RtfModel::copyFileTables(const QTextDocument *from, QTextDocument *to)
{
    const QTextFrameFormat tables = documentFormat(from);
    for (const int property : {FileFonts.id, FileColors.id, FileDefaultFont.id, FileListTable.id,
                               FileOverrideTable.id, FileListNumbers.id, FileListKey.id})
        setDocumentValue(to, property, tables.property(property));
}

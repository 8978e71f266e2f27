#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// How the text area shows each RtfModel::Underline.
constexpr QTextCharFormat::UnderlineStyle kUnderlines[] = {
    QTextCharFormat::NoUnderline,     // \ulnone
    QTextCharFormat::SingleUnderline, // \ul
    QTextCharFormat::DotLine,         // \uld
    QTextCharFormat::DashUnderline,   // \uldash
    QTextCharFormat::DashDotLine,     // \uldashd
    QTextCharFormat::DashDotDotLine,  // \uldashdd
    QTextCharFormat::WaveUnderline,   // \ulwave
    QTextCharFormat::SingleUnderline, // \uldb
    QTextCharFormat::SingleUnderline, // \ulth
    QTextCharFormat::SingleUnderline, // \ulw
    QTextCharFormat::WaveUnderline,   // \ulhwave
    QTextCharFormat::WaveUnderline,   // \ululdbwave
    QTextCharFormat::DotLine,         // \ulthd
    QTextCharFormat::DashUnderline,   // \ulthdash
    QTextCharFormat::DashUnderline,   // \ulldash
    QTextCharFormat::DashUnderline,   // \ulthldash
    QTextCharFormat::DashDotLine,     // \ulthdashd
    QTextCharFormat::DashDotDotLine,  // \ulthdashdd
};
static_assert(std::size(kUnderlines) == RtfModel::UnderlineKinds);

} // namespace

QTextCharFormat::UnderlineStyle RtfModel::shownUnderline(int kind)
{
    return kind > 0 && kind < UnderlineKinds ? kUnderlines[kind] : QTextCharFormat::NoUnderline;
}

QByteArray RtfModel::underlineWord(int kind)
{
    const std::string_view name = kind > 0 && kind < UnderlineKinds
                                      ? RtfKeywords::nameOf(RtfKeywords::Char::Underline, char16_t(kind))
                                      : RtfKeywords::nameOf(RtfKeywords::Char::NoUnderline);
    return '\\' + QByteArray(name.data(), qsizetype(name.size()));
}

QByteArray RtfModel::tabLeaderWord(int leader)
{
    const std::string_view name =
        leader > 0 && leader < 10 ? RtfKeywords::nameOf(RtfKeywords::Para::TabLeader, char16_t('0' + leader))
                                  : std::string_view();
    return name.empty() ? QByteArray() : '\\' + QByteArray(name.data(), qsizetype(name.size()));
}

int RtfModel::underlineKind(QTextCharFormat::UnderlineStyle shown, const QVariant &kept)
{
    if (shown == QTextCharFormat::NoUnderline)
        return NoUnderline;
    if (kept.isValid()) {
        const int kind = kept.toInt();
        if (kind > 0 && kind < UnderlineKinds && kUnderlines[kind] == shown)
            return kind;
    }
    // The first kind shown so is the one the text area's own stands for.
    for (int kind = 1; kind < UnderlineKinds; ++kind) {
        if (kUnderlines[kind] == shown)
            return kind;
    }
    return SingleUnderline; // Qt's spell-check line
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
    static constexpr int kNotTyped[] = {KeptBefore,
                                        KeptAfter,
                                        KeptApart,
                                        FieldInstruction,
                                        FieldId,
                                        NoteMark,
                                        NoteId,
                                        ObjectRtf,
                                        PictureRtf,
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
    const QByteArray paragraphKept =
        emptyParagraph ? beside.property(KeptBefore).toByteArray() + beside.property(KeptAfter).toByteArray()
                       : QByteArray();
    if (beside.boolProperty(NoteMark) || beside.hasProperty(FieldId) || beside.isAnchor())
        beside.clearProperty(CharStyle);
    for (const int property : kNotTyped)
        beside.clearProperty(property);
    if (!paragraphKept.isEmpty())
        beside.setProperty(KeptBefore, paragraphKept);
    return beside;
}

QVariant RtfModel::documentProperty(const QTextDocument *document, int property)
{
    return document->rootFrame()->frameFormat().property(property);
}

void RtfModel::setDocumentProperty(QTextDocument *document, int property, const QVariant &value)
{
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setProperty(property, value);
    document->rootFrame()->setFrameFormat(format);
}

void RtfModel::copyFileTables(const QTextDocument *from, QTextDocument *to)
{
    for (const int property : {FileFonts, FileColors, FileDefaultFont, FileListTable, FileOverrideTable,
                               FileListNumbers, FileListKey})
        setDocumentProperty(to, property, documentProperty(from, property));
}

bool RtfModel::dropCarriedStart(const QTextBlockFormat &before, QTextBlockFormat *format)
{
    if (!format->hasProperty(QTextFormat::PageBreakPolicy) && !format->hasProperty(SectionRtf))
        return false;
    if (before.pageBreakPolicy() != format->pageBreakPolicy()
        || before.property(SectionRtf) != format->property(SectionRtf))
        return false;
    format->clearProperty(QTextFormat::PageBreakPolicy);
    format->clearProperty(SectionRtf);
    return true;
}

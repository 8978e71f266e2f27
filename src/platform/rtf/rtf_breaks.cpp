#include "platform/rtf/rtf_breaks.h"

#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_model.h"

#include <utility>

namespace RtfBreaks {

void read(bool page, int tableDepth, RtfDocumentBuilder &builder, const RtfCharState &format,
          Qt::Alignment align)
{
    // A break in a table ends the paragraph there and is not kept.
    if (tableDepth > 0) {
        builder.paragraph(format, align);
        builder.lost(page ? QStringLiteral("konce stránek") : QStringLiteral("konce oddílů"));
    } else if (page) {
        builder.pageBreak(format, align);
    } else {
        builder.sectionBreak(format, align);
    }
}

namespace {

constexpr const char *kPageEnd = "\\page";
constexpr const char *kSectionEnd = "\\sect";

} // namespace

void toQt(const Break &start, QTextBlockFormat *block)
{
    if (start.page)
        block->setPageBreakPolicy(block->pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    if (start.section)
        RtfModel::set(*block, RtfModel::SectionRtf, start.sectionRtf);
}

bool dropCarriedStart(const QTextBlockFormat &before, QTextBlockFormat *format)
{
    if (!format->hasProperty(QTextFormat::PageBreakPolicy) && !RtfModel::has(*format, RtfModel::SectionRtf))
        return false;
    if (before.pageBreakPolicy() != format->pageBreakPolicy()
        || RtfModel::get(before, RtfModel::SectionRtf) != RtfModel::get(*format, RtfModel::SectionRtf))
        return false;
    format->clearProperty(QTextFormat::PageBreakPolicy);
    RtfModel::clear(*format, RtfModel::SectionRtf);
    return true;
}

void Writing::start(const QTextBlockFormat &format, QByteArray *out)
{
    const bool sectionEnded = std::exchange(m_sectionEnded, false);
    if (m_started && RtfModel::has(format, RtfModel::SectionRtf)) {
        const QByteArray settings = RtfModel::get(format, RtfModel::SectionRtf);
        if (!sectionEnded) {
            out->append("\\sect");
            if (settings.isEmpty() || (settings.front() != '\\' && settings.front() != '{'))
                out->append(' ');
        }
        out->append(settings);
        // Settings from elsewhere may end in a word without its delimiter.
        if (!settings.isEmpty() && settings.back() != ' ' && settings.back() != '}')
            out->append(' ');
    }
    if (m_started && !m_pageEnded && (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        out->append("\\page ");
    m_pageEnded = false;
    m_started = true;
}

const char *Writing::end(const QTextBlock &block, const QTextBlockFormat &next)
{
    // A paragraph of text before a section or page break ends with it:
    // readers start the next paragraph in the new section or on the new
    // page, also an empty one. After an empty paragraph the break starts
    // the next paragraph instead, and a page break in a new section follows
    // the section's settings.
    if (block.length() <= 1)
        return "\\par";
    if (RtfModel::has(next, RtfModel::SectionRtf))
        return kSectionEnd;
    if ((next.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        || (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter))
        return kPageEnd;
    return "\\par";
}

void Writing::ended(const char *end)
{
    m_pageEnded = end == kPageEnd;
    m_sectionEnded = end == kSectionEnd;
}

} // namespace RtfBreaks

#pragma once

#include "platform/rtf/rtf_character_format.h"

#include <QByteArray>
#include <QTextBlock>
#include <QTextBlockFormat>

// Page and section breaks, both ways. A \page outside a table starts the
// paragraph after it on a new page (QTextFormat::PageBreak_AlwaysBefore); a
// \sect starts a new section, whose settings, as the file gives them after
// it, the paragraph keeps (RtfModel::SectionRtf). Written back, the last
// paragraph before a break ends with it, as word processors write it.
// Used by the document builder, the writer, and the text area, which asks
// what Enter must not carry on of them (dropCarriedStart()).
class RtfDocumentBuilder;

namespace RtfBreaks {

// What starts a paragraph beyond its format: a page break before it, and
// the settings of the section it begins.
struct Break {
    bool page = false;
    bool section = false;
    QByteArray sectionRtf;
    bool any() const { return page || section; }
};

// A \page or \sect as the reader meets it, in a paragraph at a table's
// depth (0 outside tables) in its characters' format and alignment.
void read(bool page, int tableDepth, RtfDocumentBuilder &builder, const RtfCharState &format,
          Qt::Alignment align);

// The paragraph's format with the breaks that start it.
void toQt(const Break &start, QTextBlockFormat *block);

// What a paragraph that Enter splits from another must not carry on: the
// page or the section that the other starts stays with it alone. Takes them
// out of format, the new paragraph's, and returns whether it held them.
bool dropCarriedStart(const QTextBlockFormat &before, QTextBlockFormat *format);

// The breaks as the writer writes them, paragraph by paragraph at the
// document's level.
class Writing {
public:
    // Before a paragraph or table of the document's own: \sect and the
    // section's settings, and \page, where its format starts them and the
    // paragraph before did not end with them.
    void start(const QTextBlockFormat &format, QByteArray *out);
    // How a paragraph of text at the document's level ends before the item
    // whose first paragraph's format is next: \sect, \page or \par.
    static const char *end(const QTextBlock &block, const QTextBlockFormat &next);
    // The paragraph just written ended so.
    void ended(const char *end);

private:
    // Whether a paragraph or table of the document's own has been written:
    // a page or section break before the first means nothing.
    bool m_started = false;
    // The paragraph before ended with \page: the next starts a page.
    bool m_pageEnded = false;
    // The paragraph before ended with \sect: the section's settings follow.
    bool m_sectionEnded = false;
};

} // namespace RtfBreaks

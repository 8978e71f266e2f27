/*
 * Derives a print-ready copy of a document and stores it as RTF or PDF. Both commands run write,
 * which asks for a path, has cleanDocument build the copy, then passes it to RtfFile or to
 * writePdf. The source document is only read, since every change of format or layout is made on a
 * clone. The menu's text colour and the suggested file name come from Module1's state.
 */
#include "commands/clean_copy.h"

#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_model.h"
#include "platform/system/common_dialog1.h"
#include "platform/system/dialogs.h"
#include "state/module1.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The margins of a printed page and the resolution the pages are laid out at.
constexpr double kMarginCm = 2.5;
constexpr int kPdfDpi = 300;

bool isTextAreaFace(const QTextCharFormat &format)
{
    // Only the first family counts. A run that names none gives an empty string here and is
    // treated like Courier New.
    const QString family = format.fontFamilies().toStringList().value(0);
    return family.isEmpty() || family.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0;
}

// The format of a run in the clean copy.
QTextCharFormat cleaned(QTextCharFormat format, const QColor &menuColour)
{
    const QColor colour = FileColour::of(format);
    const bool givenHere =
        RtfModel::has(format, RtfModel::FileTextColour) && format.foreground().color() == colour;
    // With its foreground cleared, a run takes whatever text colour it is drawn with, which
    // writePdf sets to black.
    if (colour.isValid() && (givenHere || colour == menuColour)) {
        format.clearForeground();
    } else if (colour.isValid()) {
        // A file colour that the text area showed lighter is printed as the file has it.
        format.setForeground(colour);
    }
    // Cleared only now, because the test for givenHere reads this property.
    RtfModel::clear(format, RtfModel::FileTextColour);
    // The weight is reset only together with the face, so a bold run in another named face stays
    // bold.
    if (isTextAreaFace(format)) {
        format.setFontFamilies({CleanCopy::serifFamily()});
        format.setFontWeight(QFont::Normal);
    }
    return format;
}

} // namespace

// The window and the dialog are not owned and must outlive this object; write uses the dialog
// without a null check.
CleanCopy::CleanCopy(DocumentSource document, QWidget *window, StatusOutput status, CommonDialog1 *dialog)
    : m_document(std::move(document))
    , m_window(window)
    , m_status(std::move(status))
    , m_dialog(dialog)
{
}

CleanCopy::~CleanCopy() = default;

std::unique_ptr<QTextDocument> CleanCopy::cleanDocument(const QTextDocument &document,
                                                        const QColor &menuColour)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setParent(nullptr);
    copy->setUndoRedoEnabled(false);
    QFont base = document.defaultFont();
    const bool baseIsTextArea = base.family().compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0;
    if (baseIsTextArea) {
        base.setFamilies({serifFamily()});
        base.setBold(false);
    }
    copy->setDefaultFont(base);

    // Each run gets its clean format; runs are collected first, as changing a
    // format joins and splits the runs being walked.
    struct Run {
        // Positions count from the start of the document and stay valid, because the passes below
        // change formats but no text.
        int from;
        int length;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    std::vector<QTextBlock> blocks;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        blocks.push_back(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            runs.push_back(
                {fragment.position(), fragment.length(), cleaned(fragment.charFormat(), menuColour)});
        }
    }
    QTextCursor cursor(copy.get());
    for (const Run &run : runs) {
        cursor.setPosition(run.from);
        cursor.setPosition(run.from + run.length, QTextCursor::KeepAnchor);
        // setCharFormat replaces the whole format; a merge would leave the cleared foreground and
        // property in place.
        cursor.setCharFormat(run.format);
    }
    // The paragraph mark's own format gives an empty line its size and face.
    for (const QTextBlock &block : blocks)
        QTextCursor(block).setBlockCharFormat(cleaned(block.charFormat(), menuColour));
    return copy;
}

bool CleanCopy::writePdf(QIODevice *device, const QTextDocument &document, QString *error)
{
    QPdfWriter pdf(device);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Without writer margins, width and height span the whole sheet, so the page number can be
    // drawn outside the body.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(kPdfDpi);
    pdf.setCreator(QStringLiteral("Nivra"));

    // The pages are laid out for the writer, inside the margins.
    std::unique_ptr<QTextDocument> pages(document.clone());
    pages->setUndoRedoEnabled(false);
    // Point sizes must be measured at the writer's resolution; at the screen's, the text would
    // come out at the wrong size.
    pages->documentLayout()->setPaintDevice(&pdf);
    // 2.5 cm / 2.54 * 300 is about 295 dots.
    const double margin = kMarginCm / 2.54 * kPdfDpi;
    const QRectF paper(0, 0, pdf.width(), pdf.height());
    const QRectF body = paper.adjusted(margin, margin, -margin, -margin);
    // The document's own default margin would otherwise add to the one computed above.
    pages->setDocumentMargin(0);
    pages->setPageSize(body.size());

    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = device->errorString();
        return false;
    }
    QFont numberFont(serifFamily());
    numberFont.setPointSizeF(10);
    // Ties the font to the writer, so that 10 points become about 42 dots at 300 dpi.
    numberFont = QFont(numberFont, &pdf);
    const int count = pages->pageCount();
    for (int i = 0; i < count; ++i) {
        // The writer already starts on its first page; a call for page 0 would leave a blank sheet
        // in front.
        if (i > 0)
            pdf.newPage();
        painter.save();
        // The layout stacks its pages in one tall strip. For i = 2 the strip moves up by two body
        // heights, so the third page starts at the top margin.
        painter.translate(body.left(), body.top() - i * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // The clip is in strip coordinates, valid after the translation, and keeps neighbouring
        // pages out of the margins.
        context.clip = QRectF(0, i * body.height(), body.width(), body.height());
        context.palette.setColor(QPalette::Text, Qt::black);
        painter.setClipRect(context.clip);
        pages->documentLayout()->draw(&painter, context);
        // Drops the shift and the clip, as the page number is placed in sheet coordinates.
        painter.restore();
        // The page number, centred in the bottom margin.
        painter.setFont(numberFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, body.bottom(), paper.width(), margin), Qt::AlignCenter,
                         QString::number(i + 1));
    }
    // Ending the painter completes the PDF, so a failure can still surface here after all pages
    // are drawn.
    if (!painter.end()) {
        if (error)
            *error = device->errorString();
        return false;
    }
    return true;
}

bool CleanCopy::Cistopis_RTF()
{
    return write(false);
}

bool CleanCopy::Cistopis_PDF()
{
    return write(true);
}

// Asks where the copy goes, starting beside the document, and writes it there.
bool CleanCopy::write(bool pdf)
{
    const QTextDocument *document = m_document();
    if (!document)
        return false;
    const QString extension = pdf ? QStringLiteral("pdf") : QStringLiteral("rtf");
    m_dialog->setCancelError(true);
    m_dialog->setFilter(pdf ? QStringLiteral("PDF|*.pdf") : QStringLiteral("RichTextFile|*.rtf"));
    const EditorState &s = Module1::state();
    const QFileInfo doc(s.DocPath);
    // "kniha.v2.rtf" suggests "kniha.v2-cistopis.pdf"; the suffix keeps the suggestion apart from
    // the document's own file.
    const QString stem = s.DocPath.isEmpty() ? QStringLiteral("cistopis")
                                             : doc.completeBaseName() + QStringLiteral("-cistopis");
    const QString folder = s.DocPath.isEmpty() ? QString() : doc.absolutePath() + u'/';
    m_dialog->setFileName(folder + stem + u'.' + extension);
    if (!m_dialog->ShowSave())
        return false;
    const QString path = m_dialog->FileName();

    // A novel takes seconds to print; the pointer says so meanwhile.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Built only after the dialog is accepted, so cancelling costs no copying.
    const auto copy = cleanDocument(*document, QColor(s.ColorR, s.ColorG, s.ColorB));
    QString error;
    const bool ok =
        pdf ? RtfFile::saveWith(
            path, [&](QIODevice *device, QString *why) { return writePdf(device, *copy, why); }, &error)
            : RtfFile::save(path, copy.get(), &error);
    // Restored before the error box opens, so the user does not answer it with a wait cursor.
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        Dialogs::error(
            m_window,
            QStringLiteral("Čistopis „%1“ se nepodařilo uložit: %2").arg(QFileInfo(path).fileName(), error));
        return false;
    }
    if (m_status)
        m_status(QStringLiteral("Č i s t o p i s : ") + QFileInfo(path).fileName() + u' ');
    return true;
}

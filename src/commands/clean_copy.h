#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class CommonDialog1;
class QIODevice;
class QTextDocument;
class QWidget;

// The clean copy for a publisher or a printer: the document as others should
// read it, black on white in a book face. The colours Nivra gave become the
// automatic colour and the text area's own bold Courier New becomes regular
// Times New Roman, at the same sizes; file colours and everything else kept
// from an opened file stay. "Čistopis RTF" writes it as RTF, "Čistopis PDF"
// prints it on A4 pages with 2.5 cm margins and page numbers. The document
// itself, its file name and its modified state stay as they were.
class CleanCopy {
public:
    using StatusOutput = std::function<void(const QString &text)>;

    // The clean copies of the document of this window's text area; the dialog
    // asks where each goes (it is owned by the caller's window).
    using DocumentSource = std::function<const QTextDocument *()>;
    CleanCopy(DocumentSource document, QWidget *window, StatusOutput status, CommonDialog1 *dialog);
    ~CleanCopy();

    // Asks where and writes the RTF copy; false when cancelled or failed.
    bool Cistopis_RTF();
    // Asks where and writes the PDF copy; false when cancelled or failed.
    bool Cistopis_PDF();

    // The copy of a document with the changes above; menuColour is the text
    // colour the menu sets, which counts as given in Nivra wherever it stands.
    static std::unique_ptr<QTextDocument> cleanDocument(const QTextDocument &document,
                                                        const QColor &menuColour);
    // Writes a document as PDF pages into the device; false with a reason when
    // the device takes none.
    static bool writePdf(QIODevice *device, const QTextDocument &document, QString *error);

    // The face of the clean copy and the one shown for it.
    static QString serifFamily() { return QStringLiteral("Times New Roman"); }

private:
    bool write(bool pdf);

    DocumentSource m_document;
    QWidget *m_window;
    StatusOutput m_status;
    CommonDialog1 *m_dialog;
};

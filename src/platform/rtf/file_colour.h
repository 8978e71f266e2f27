#pragma once

#include <QColor>
#include <QTextCharFormat>

// Text whose colour the text area shows differently from the file (lighter, to
// be readable on the dark ground) keeps the file's colour in a property of its
// own beside the shown foreground (RtfModel::FileTextColour). The writer stores that colour, the text
// area reports it, and the format descriptions show it; a colour the user
// gives replaces both.
class FileColour {
public:
    // The text's colour in the document: the kept file colour where there is
    // one, else the foreground; invalid for text in the automatic colour.
    static QColor of(const QTextCharFormat &format);
    // Shows the text in shown while the document keeps file.
    static void keep(QTextCharFormat *format, const QColor &file, const QColor &shown);
};

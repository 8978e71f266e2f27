#pragma once

#include <QFont>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

// Formats in words, as the user sees them: "font=Liberation Mono|size=12|bold|
// color=#00c000". The developer tool rtf-tool prints them and the tests
// compare documents through them.
class FormatDescription {
public:
    // A character format, with the document's default font standing in for
    // what the format leaves open; the colour is the document's (FileColour).
    static QString character(const QTextCharFormat &format, const QFont &base);
    // The size in points that the text is shown in: a size in points, in
    // pixels (pasted from a web page, 96 to the inch) or the base font's, scaled
    // by an HTML size step (<big>, <font size=6>) as the text layout does.
    static double pointSize(const QTextCharFormat &format, const QFont &base);
    // "left", "center", "right" or "justify".
    static QString alignment(const QTextBlockFormat &format);
};

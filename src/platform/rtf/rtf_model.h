#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextFormat>

class QTextBlock;
class QTextDocument;

// How a document read from RTF lives in a QTextDocument beyond formatted text.
// What the text area can show is held in Qt's own terms: pictures as
// QTextImageFormat (the image a document resource), tables as QTextTable,
// lists as QTextList, links as anchors, indents and spacing in the block
// format. What it cannot show is kept as the file's own RTF in the properties
// below, on the root frame for the whole document and on the characters a
// positional element belongs to, so that it moves, copies and goes with them.
// The reader fills these in, the writer writes them back where they were.
class RtfModel {
public:
    enum Property : int {
        // On the root frame's format: the document as a whole.
        FileFonts = QTextFormat::UserProperty
                    + 0x5200, // QStringList: "number\nfamily\nentry RTF", the file's own where it has one
        FileColors,           // QList<QColor>: the colour table, invalid = auto
        FileDefaultFont,      // int: \deff
        DocumentRtf,          // QByteArray: style sheet, information, page, headers
        LostParts,            // QStringList: what the file held and is not kept
        FileListTable,        // QByteArray: the file's "{\*\listtable ...}", as it was
        FileOverrideTable,    // QByteArray: the file's "{\*\listoverridetable ...}", as it was
        FileListNumbers,      // QVariantList: the highest \ls and the highest list id the tables use
        FileListKey,          // qlonglong: what the lists read with these tables carry in ListTable

        // On a character format.
        KeptBefore = QTextFormat::UserProperty + 0x5220, // QByteArray: RTF written before the characters
        KeptAfter,                                       // QByteArray: RTF written after them
        FieldInstruction, // QByteArray: a field's RTF before its result ("{\*\fldinst ...}")
        FieldId,          // int: the characters of one field's result share it
        NoteMark,         // bool: the characters are a footnote mark, written as \chftn
        ObjectRtf,        // QByteArray: an object's RTF before its result ("\objemb{\*\objdata ...}")
        NoteId,           // int: the characters of one note mark share it, so that two marks stay two
        KeptApart,        // bool: differs from the character before, which kept the same RTF of its own
        CharStyle,        // int: the file's character style (\csN), absent for none
        CharWords,        // QString: the file's words the text area does not show (\lang1029 \kerning1),
                          // sorted, one entry for each word, written back with the characters
        UnderlineKind,    // int: the file's underline (Underline) where the shown one stands for several
        DoubleStrike,     // bool: the strike-through is double (\striked1)
        BackgroundWord,   // int: the word that gave the background, Background; absent for \highlight

        // On an image format.
        PictureRtf = QTextFormat::UserProperty + 0x5240, // QByteArray: the picture's RTF as in the file

        // On a list format.
        ListOverride = QTextFormat::UserProperty + 0x5260, // int: \ls
        ListLevel,                                         // int: \ilvl
        ListStart,                                         // int: the first number
        ListBullet,                                        // QString: the marker of a bullet list
        ListTable, // qlonglong: the FileListKey of the tables that define its \ls

        // On a block format: a list item's indents in the file, in twips.
        ListLeft = QTextFormat::UserProperty + 0x5270,
        ListFirst,
        ParagraphStyle, // int: the file's paragraph style (\sN), absent for none and for 0
        ParagraphWords, // QString: the file's paragraph words the text area does not show (\keepn,
                        // borders, bar tabs), sorted, one entry for each word or border
        TabLeaders,     // QString: for each tab stop its leader, a digit of tabLeaderWord()
        SectionRtf,     // QByteArray: the paragraph starts a section of the file: that section's
                        // settings as the file gives them after \sect ("\sectd\sbknone\cols2 ")

        // On a table cell's format.
        CellRight = QTextFormat::UserProperty + 0x5280, // int: the cell's right edge in twips (\cellx)
        CellRtf,                                        // QByteArray: the cell's definition before \cellx
        RowRtf,                                         // QByteArray: on a row's first cell, the row's
                                                        // definition after \trowd
    };

    // The underlines a file may give; the text area shows each as the nearest
    // of its own (shownUnderline).
    enum Underline : int {
        NoUnderline,
        SingleUnderline,
        DotUnderline,
        DashUnderline,
        DashDotUnderline,
        DashDotDotUnderline,
        WaveUnderline,
        DoubleUnderline,
        ThickUnderline,
        WordUnderline,
        HeavyWaveUnderline,
        DoubleWaveUnderline,
        ThickDotUnderline,
        ThickDashUnderline,
        LongDashUnderline,
        ThickLongDashUnderline,
        ThickDashDotUnderline,
        ThickDashDotDotUnderline,
        UnderlineKinds
    };
    static QTextCharFormat::UnderlineStyle shownUnderline(int kind);
    // The file's word for an underline, \ulnone for none, as the keyword
    // table reads it.
    static QByteArray underlineWord(int kind);
    // The underline the file gives for one the text area shows: the kept one
    // where it still shows so, the shown one's own otherwise.
    static int underlineKind(QTextCharFormat::UnderlineStyle shown, const QVariant &kept);

    // The words that may give a run's background.
    enum Background : int {
        HighlightBackground, // \highlight
        PlainBackground,     // \cb
        ShadingBackground,   // \chcbpat
    };

    // A tab stop's leader word by the digit TabLeaders holds, as the keyword
    // table reads it; empty for none.
    static QByteArray tabLeaderWord(int leader);

    // Twips, the file's unit, to the text area's pixels (96 to the inch) and back.
    static double pixels(int twips) { return twips / 15.0; }
    static int twips(double pixels);

    // The resource name of a picture, from its RTF: the same picture has the
    // same name in every document.
    static QString pictureName(QByteArrayView rtf);

    // The format of text typed beside a character of this format: its look
    // (font, size, bold, colour, the file's words) goes on, nothing of an
    // element the document keeps from its file does (a note mark, a field's
    // or link's result, an object, a picture, the RTF kept around the
    // character, and the character style that marks such an element), and
    // typed text stands on the baseline. Typed into an empty paragraph of this
    // format, the RTF the paragraph keeps goes before the typed text, where
    // the file has it.
    static QTextCharFormat typingFormat(QTextCharFormat beside, bool emptyParagraph = false);

    // What the document keeps in the root frame's format.
    static QVariant documentProperty(const QTextDocument *document, int property);
    static void setDocumentProperty(QTextDocument *document, int property, const QVariant &value);

    // What a copy of part of a document takes of the whole: the file's fonts,
    // colours, default font and list tables, to which its kept RTF and its
    // lists refer.
    static void copyFileTables(const QTextDocument *from, QTextDocument *to);
    // What a paragraph that Enter splits from another must not carry on: the
    // page or the section that the other starts stays with it alone. Takes
    // them out of format, the new paragraph's, and returns whether it held
    // them.
    static bool dropCarriedStart(const QTextBlockFormat &before, QTextBlockFormat *format);
};

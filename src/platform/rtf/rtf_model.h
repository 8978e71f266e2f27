#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextFormat>
#include <QVariant>

#include <type_traits>

class QTextBlock;
class QTextDocument;

// A property the model keeps: the type of its value (T) and the format it is
// kept on (F). Read and written through RtfModel's get, set, has and clear,
// which check both.
template <typename T, typename F> struct RtfProperty {
    int id;
};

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
    template <typename T> using Document = RtfProperty<T, QTextFrameFormat>;
    template <typename T> using Characters = RtfProperty<T, QTextCharFormat>;
    template <typename T> using Paragraph = RtfProperty<T, QTextBlockFormat>;
    template <typename T> using List = RtfProperty<T, QTextListFormat>;
    template <typename T> using Cell = RtfProperty<T, QTextTableCellFormat>;

    // On the root frame's format: the document as a whole.
    static constexpr int kDocument = QTextFormat::UserProperty + 0x5200;
    // "number\nfamily\nentry RTF", the file's own where it has one
    static constexpr Document<QStringList> FileFonts{kDocument};
    static constexpr Document<QList<QColor>> FileColors{kDocument + 1}; // the colour table, invalid = auto
    static constexpr Document<int> FileDefaultFont{kDocument + 2};      // \deff
    static constexpr Document<QByteArray> DocumentRtf{kDocument
                                                      + 3}; // style sheet, information, page, headers
    static constexpr Document<QStringList> LostParts{kDocument + 4};    // what the file held and is not kept
    static constexpr Document<QByteArray> FileListTable{kDocument + 5}; // "{\*\listtable ...}", as it was
    static constexpr Document<QByteArray> FileOverrideTable{kDocument + 6}; // "{\*\listoverridetable ...}"
    // The highest \ls and the highest list id the tables use
    static constexpr Document<QList<int>> FileListNumbers{kDocument + 7};
    // What the lists read with these tables carry in ListTable
    static constexpr Document<qlonglong> FileListKey{kDocument + 8};

    // On a character format.
    static constexpr int kCharacters = QTextFormat::UserProperty + 0x5220;
    static constexpr Characters<QByteArray> KeptBefore{kCharacters};    // RTF written before the characters
    static constexpr Characters<QByteArray> KeptAfter{kCharacters + 1}; // RTF written after them
    // A field's RTF before its result ("{\*\fldinst ...}")
    static constexpr Characters<QByteArray> FieldInstruction{kCharacters + 2};
    static constexpr Characters<int> FieldId{kCharacters
                                             + 3}; // the characters of one field's result share it
    static constexpr Characters<bool> NoteMark{kCharacters + 4}; // a footnote mark, written as \chftn
    // An object's RTF before its result ("\objemb{\*\objdata ...}")
    static constexpr Characters<QByteArray> ObjectRtf{kCharacters + 5};
    // The characters of one note mark share it, so that two marks stay two
    static constexpr Characters<int> NoteId{kCharacters + 6};
    // Differs from the character before, which kept the same RTF of its own
    static constexpr Characters<bool> KeptApart{kCharacters + 7};
    static constexpr Characters<int> CharStyle{kCharacters + 8}; // the file's character style (\csN)
    // The file's words the text area does not show (\lang1029 \kerning1),
    // sorted, one entry for each word, written back with the characters
    static constexpr Characters<QString> CharWords{kCharacters + 9};
    // The file's underline (Underline) where the shown one stands for several
    static constexpr Characters<int> UnderlineKind{kCharacters + 10};
    static constexpr Characters<bool> DoubleStrike{kCharacters + 11}; // \striked1
    // The word that gave the background, Background; absent for \highlight
    static constexpr Characters<int> BackgroundWord{kCharacters + 12};
    // The text's colour in the file where the text area shows it otherwise
    // (see FileColour)
    static constexpr Characters<QColor> FileTextColour{QTextFormat::UserProperty + 1};

    // On an image format: the picture's RTF as in the file.
    static constexpr RtfProperty<QByteArray, QTextImageFormat> PictureRtf{QTextFormat::UserProperty + 0x5240};

    // On a list format.
    static constexpr int kList = QTextFormat::UserProperty + 0x5260;
    static constexpr List<int> ListOverride{kList};       // \ls
    static constexpr List<int> ListLevel{kList + 1};      // \ilvl
    static constexpr List<int> ListStart{kList + 2};      // the first number
    static constexpr List<QString> ListBullet{kList + 3}; // the marker of a bullet list
    static constexpr List<qlonglong> ListTable{kList
                                               + 4}; // the FileListKey of the tables that define its \ls

    // On a block format.
    static constexpr int kParagraph = QTextFormat::UserProperty + 0x5270;
    static constexpr Paragraph<int> ListLeft{kParagraph}; // a list item's indents in the file, in twips
    static constexpr Paragraph<int> ListFirst{kParagraph + 1};
    static constexpr Paragraph<int> ParagraphStyle{kParagraph + 2}; // \sN, absent for none and for 0
    // The file's paragraph words the text area does not show (\keepn,
    // borders, bar tabs), sorted, one entry for each word or border
    static constexpr Paragraph<QString> ParagraphWords{kParagraph + 3};
    // For each tab stop its leader, a digit of RtfParagraphFormat::tabLeaderWord()
    static constexpr Paragraph<QString> TabLeaders{kParagraph + 4};
    // The paragraph starts a section of the file: that section's settings as
    // the file gives them after \sect ("\sectd\sbknone\cols2 ")
    static constexpr Paragraph<QByteArray> SectionRtf{kParagraph + 5};

    // On a table cell's format.
    static constexpr int kCell = QTextFormat::UserProperty + 0x5280;
    static constexpr Cell<int> CellRight{kCell};          // the cell's right edge in twips (\cellx)
    static constexpr Cell<QByteArray> CellRtf{kCell + 1}; // the cell's definition before \cellx
    static constexpr Cell<QByteArray> RowRtf{kCell
                                             + 2}; // on a row's first cell, the row's definition after \trowd

    // The typed access. A property is read from, and written to, a format of
    // its kind or one of that kind's bases (a cell's through its character
    // format, say); absent, it reads as the type's empty value.
    template <typename G, typename F>
    static constexpr bool
        kindOf = std::is_base_of_v<QTextFormat, G> && (std::is_base_of_v<F, G> || std::is_base_of_v<G, F>);
    template <typename T, typename F, typename G>
    requires kindOf<G, F>
    static T get(const G &format, RtfProperty<T, F> key)
    {
        return format.property(key.id).template value<T>();
    }
    template <typename T, typename F, typename G>
    requires kindOf<G, F>
    static bool has(const G &format, RtfProperty<T, F> key) { return format.hasProperty(key.id); }
    template <typename T, typename F, typename G>
    requires kindOf<G, F>
    static void set(G &format, RtfProperty<T, F> key, const std::type_identity_t<T> &value)
    {
        format.setProperty(key.id, QVariant::fromValue(value));
    }
    template <typename T, typename F, typename G>
    requires kindOf<G, F>
    static void clear(G &format, RtfProperty<T, F> key) { format.clearProperty(key.id); }
    // What the document keeps in the root frame's format.
    template <typename T> static T get(const QTextDocument *document, Document<T> key)
    {
        return get(documentFormat(document), key);
    }
    template <typename T>
    static void set(QTextDocument *document, Document<T> key, const std::type_identity_t<T> &value)
    {
        setDocumentValue(document, key.id, QVariant::fromValue(value));
    }
    template <typename T> static bool has(const QTextDocument *document, Document<T> key)
    {
        return documentFormat(document).hasProperty(key.id);
    }
    template <typename T> static void clear(QTextDocument *document, Document<T> key)
    {
        setDocumentValue(document, key.id, QVariant());
    }

    // The underlines a file may give; the text area shows each as the nearest
    // of its own (RtfCharacterFormat::shownUnderline).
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

    // The words that may give a run's background.
    enum Background : int {
        HighlightBackground, // \highlight
        PlainBackground,     // \cb
        ShadingBackground,   // \chcbpat
    };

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

    // What a copy of part of a document takes of the whole: the file's fonts,
    // colours, default font and list tables, to which its kept RTF and its
    // lists refer.
    static void copyFileTables(const QTextDocument *from, QTextDocument *to);

private:
    static QTextFrameFormat documentFormat(const QTextDocument *document);
    static void setDocumentValue(QTextDocument *document, int property, const QVariant &value);
};

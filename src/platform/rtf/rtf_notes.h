#pragma once

#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QByteArray>
#include <QString>
#include <QTextCharFormat>

#include <vector>

class QTextDocument;
class RtfDocumentBuilder;

// Footnotes and endnotes, both ways. A note's mark (\chftn) shows its number,
// footnotes and endnotes each counted in order in the style and from the
// number the document's settings give (\ftnnrlc, \aftnstart3, ...); the
// note's own text is not shown but kept as the file's RTF after its mark.
// The mark is written back as \chftn. Used by the reader, which numbers the
// marks, and the writer.
class RtfNotes {
public:
    // A setting of the numbering with its number; false when it comes after
    // the first mark, where it is dropped.
    bool readSetting(const RtfKeywords::Keyword &keyword, int param);
    // The text of the next mark, an endnote's or a footnote's.
    QString nextMark(bool endnote);
    // \chftn in shown text, with the tokens after it: the next mark's number
    // in the characters' format, as a mark. A list's marker text shows none.
    void readMark(const RtfTokenizer &tokens, RtfDocumentBuilder &builder, const RtfCharState &format,
                  Qt::Alignment align);
    // The marks so far.
    int marks() const { return m_marks; }
    // Gives the marks of the read document their numbers in the order it
    // shows them, footnotes and endnotes each, where that is not the order
    // they were read in: a cell merged down takes the text of the cells
    // below it, read after the cells beside it. The numbers stay the ones
    // read; the marks exchange them.
    void renumber(QTextDocument *document) const;

    // Whether the tokens after a mark start a whole note, {\footnote ...},
    // with \ftnalt among its first words: an endnote.
    static bool endnoteFollows(const RtfTokenizer &tokens);
    // A note's number in the style \ftnn... or \aftnn... asks for: 1, a, A,
    // i, I or *.
    static QString number(int number, char16_t style);

    // The RTF of a fragment of a mark: \chftn for each mark, which may lie in
    // several fragments that share its id.
    static void writeMark(const QTextCharFormat &format, int *lastId, QByteArray *out);

private:
    struct Mark {
        int number = 0;
        bool endnote = false;
    };
    QString text(const Mark &mark) const;

    int m_marks = 0;
    std::vector<Mark> m_read; // by the mark's id, from 1
    int m_footnoteNumber = 1;
    int m_endnoteNumber = 1;
    char16_t m_footnoteStyle = '1';
    char16_t m_endnoteStyle = 'i';
};

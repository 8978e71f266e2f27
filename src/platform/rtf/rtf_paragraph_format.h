#pragma once

#include "platform/rtf/rtf_keywords.h"

#include <QByteArray>
#include <QString>
#include <QTextBlockFormat>

#include <cstdint>
#include <utility>
#include <vector>

// The paragraph's format, both ways: what the file's paragraph words (\qc,
// \li720, \sb120, \sl360\slmult1, \tqr\tldot\tx5000, \s2, ...) mean when
// read, the QTextBlockFormat they become, and how a block format is written
// back as those words. The reader hands each paragraph word to read(), the
// document builder makes Qt's format with toQt(), and the writer takes a
// paragraph's format with fromQt() and writes it with write(). A paragraph's
// list and table depth are their features'; they travel here with it.
namespace RtfParagraphFormat {

// A paragraph's tab stop: its position in twips, its QTextOption::TabType and
// its leader, a digit of tabLeaderWord().
struct TabStop {
    int position = 0;
    std::uint8_t type = 0;
    char leader = '0';

    bool operator==(const TabStop &) const = default;
};

// A tab stop's leader word by its digit, as the keyword table reads it and
// RtfModel::TabLeaders holds it; empty for none.
QByteArray tabLeaderWord(int leader);

// A paragraph's format as the file states it, beyond its alignment: indents
// and spacing in twips, tab stops, its list and its table depth.
struct State {
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    int sl = 0;
    bool slmult = false;
    std::vector<TabStop> tabs;
    int pendingTabType = 0;   // \tqr and the like, for the next \tx
    char pendingLeader = '0'; // \tldot and the like, for the next \tx or \tb
    int ls = 0, ilvl = 0;
    QByteArray pn; // the old numbering's "{\*\pn ...}"
    int depth = 0; // table nesting: \intbl, \itap
    int style = 0; // the file's paragraph style, \s; 0 for none
    // The words kept as the file has them, as RtfModel::ParagraphWords holds
    // them; a border is one entry of its side's word and those after it.
    QByteArray words;

    bool operator==(const State &) const = default;
};

// Takes a paragraph word with its number, if it has one, into the state
// and the alignment; true when the state changed, false for an alignment
// and for a word that is none of these (the paragraph mark, borders).
bool read(const RtfKeywords::Keyword &keyword, bool hasParam, int param, State *paragraph,
          Qt::Alignment *align);

// Qt's format of a paragraph; a list item shows the indent of its level, so
// that its own stays for writing.
void toQt(const State &p, Qt::Alignment align, bool listed, QTextBlockFormat *block);

// A paragraph's format as the writer states it, in twips.
struct Para {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    int sl = 0;
    bool slmult = false;
    std::vector<std::pair<int, int>> tabs; // position, QTextOption::TabType
    QString leaders;                       // RtfModel::TabLeaders, one for each tab stop
    int ls = 0, ilvl = 0;
    int depth = 0;    // table nesting
    int style = 0;    // the file's paragraph style, 0 for none
    QByteArray words; // the file's words kept as they were, RtfModel::ParagraphWords

    bool operator==(const Para &) const = default;
};

// The paragraph of Qt's format, but for its list, which the writer's list
// tables number.
Para fromQt(const QTextBlockFormat &f);
// The words of the paragraph's format, from \pard, ended by a space.
void write(const Para &p, QByteArray *out);

// The paragraphs' formats as the writer writes them: the one in effect in
// the file, at first the header's \pard.
class Writing {
public:
    // Writes the paragraph's words, where they are not those in effect.
    void switchTo(const Para &p, QByteArray *out);
    // The format in effect is not known (a table's row has ended it): the
    // next paragraph states its own.
    void forget() { m_known = false; }

private:
    Para m_current;
    bool m_known = true;
};

} // namespace RtfParagraphFormat

using RtfParaState = RtfParagraphFormat::State;
using RtfTabStop = RtfParagraphFormat::TabStop;

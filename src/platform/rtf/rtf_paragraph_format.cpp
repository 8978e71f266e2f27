/*
 * Translates a paragraph's format between RTF words, the reader's State, Qt's block format and the
 * writer's Para. On the way in, read() gathers words one at a time into a State and a separate
 * alignment, which toQt() turns into block properties. On the way out, fromQt() measures a block
 * format in twips and write() spells it out. Tab leaders, the style number and the kept words ride
 * along as RtfModel properties. Writing remembers the last paragraph written, so that a run of
 * equal formats states its words once.
 */
#include "platform/rtf/rtf_paragraph_format.h"

#include "platform/rtf/rtf_kept_words.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace RtfParagraphFormat {

namespace {

using RtfKeywords::appendWord;
using Word = RtfKeywords::Para;

} // namespace

// Digits 1 to 9 are looked up; 0 and anything outside, even the negative number write() gets from
// a character below '0', give an empty array, which appends nothing.
QByteArray tabLeaderWord(int leader)
{
    return leader > 0 && leader < 10 ? RtfKeywords::wordOf(Word::TabLeader, char16_t('0' + leader))
                                     : QByteArray();
}

bool read(const RtfKeywords::Keyword &keyword, bool hasParam, int param, State *paragraph,
          Qt::Alignment *align)
{
    State &p = *paragraph;
    const int twips = std::clamp(param, -RtfTokenizer::kMaxTwips, RtfTokenizer::kMaxTwips);
    switch (Word(keyword.code)) {
    case Word::Reset:
        *align = Qt::AlignLeft;
        // The whole state goes, so the list, table depth, kept words and a tab kind or leader
        // still waiting for its \tx end here too.
        p = State{};
        break;
    case Word::Left:
        *align = Qt::AlignLeft;
        return false;
    case Word::Centre:
        *align = Qt::AlignHCenter;
        return false;
    case Word::Right:
        *align = Qt::AlignRight;
        return false;
    case Word::Justify:
        *align = Qt::AlignJustify;
        return false;
    case Word::LeftIndent:
        p.li = twips;
        break;
    case Word::RightIndent:
        p.ri = twips;
        break;
    case Word::FirstIndent:
        p.fi = twips;
        break;
    case Word::SpaceBefore:
        p.sb = std::max(0, twips);
        break;
    case Word::SpaceAfter:
        p.sa = std::max(0, twips);
        break;
    case Word::LineSpacing:
        p.sl = twips;
        break;
    case Word::LineMultiple:
        // A bare \slmult turns the multiple on; an explicit 0 turns it off.
        p.slmult = !hasParam || param != 0;
        break;
    case Word::RightTab:
        p.pendingTabType = QTextOption::RightTab;
        break;
    case Word::CentreTab:
        p.pendingTabType = QTextOption::CenterTab;
        break;
    case Word::DecimalTab:
        p.pendingTabType = QTextOption::DelimiterTab;
        break;
    case Word::TabLeader:
        p.pendingLeader = char(keyword.character);
        break;
    case Word::Tab:
        // \tx completes a tab stop: the exchanges take the waiting kind and leader and put back
        // the defaults, so \tqr\tx2000\tx5000 gives a right tab at 2000 and a plain one at 5000.
        // Past kMaxTabStops a stop is dropped.
        if (p.tabs.size() < RtfTokenizer::kMaxTabStops)
            p.tabs.push_back(TabStop{std::max(0, twips), std::uint8_t(std::exchange(p.pendingTabType, 0)),
                                     std::exchange(p.pendingLeader, '0')});
        break;
    case Word::BarTab: {
        // A bar tab, which stops no text: kept with the paragraph's words,
        // without a kind or leader.
        p.pendingTabType = 0;
        p.pendingLeader = '0';
        char buffer[RtfKeptWords::kWordEntrySize];
        const QByteArrayView entry = RtfKeptWords::wordEntry(buffer, "tb", true, std::max(0, twips));
        RtfKeptWords::set(&p.words, entry, entry);
        break;
    }
    case Word::Style:
        p.style = std::max(0, param);
        break;
    default:
        return false;
    }
    return true;
}

// Sets only what differs from the default, so a plain paragraph leaves the block format as it was
// passed in.
void toQt(const State &p, Qt::Alignment align, bool listed, QTextBlockFormat *format)
{
    QTextBlockFormat &block = *format;
    if (align != Qt::AlignLeft)
        block.setAlignment(align);
    if (p.li && !listed)
        block.setLeftMargin(RtfModel::pixels(p.li));
    if (p.fi && !listed)
        block.setTextIndent(RtfModel::pixels(p.fi));
    if (p.ri)
        block.setRightMargin(RtfModel::pixels(p.ri));
    if (p.sb)
        block.setTopMargin(RtfModel::pixels(p.sb));
    if (p.sa)
        block.setBottomMargin(RtfModel::pixels(p.sa));
    if (p.sl != 0) {
        // A multiple counts 240 as single spacing, so 360 / 2.4 gives 150 percent; a negative
        // multiple sets no height. Without \slmult the sign picks the kind: -300 is exactly 300
        // twips, 300 at least that.
        if (p.slmult && p.sl > 0)
            block.setLineHeight(std::clamp(p.sl / 2.4, 1.0, 1000.0), QTextBlockFormat::ProportionalHeight);
        else if (!p.slmult)
            block.setLineHeight(RtfModel::pixels(std::abs(p.sl)),
                                p.sl < 0 ? QTextBlockFormat::FixedHeight : QTextBlockFormat::MinimumHeight);
    }
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        // One digit for each stop, '0' where it has none, so that the string's index is the tab's
        // index; it is stored when at least one stop has a leader.
        QString leaders;
        bool leadered = false;
        for (const TabStop &tab : p.tabs) {
            tabs << QTextOption::Tab(RtfModel::pixels(tab.position), QTextOption::TabType(tab.type));
            leaders += QLatin1Char(tab.leader);
            leadered = leadered || tab.leader != '0';
        }
        block.setTabPositions(tabs);
        // The text area's tab stops have no leaders: they stay beside them.
        if (leadered)
            RtfModel::set(block, RtfModel::TabLeaders, leaders);
    }
    if (p.style > 0)
        RtfModel::set(block, RtfModel::ParagraphStyle, p.style);
    if (!p.words.isEmpty())
        RtfModel::set(block, RtfModel::ParagraphWords, QString::fromLatin1(p.words));
}

Para fromQt(const QTextBlockFormat &f)
{
    Para p;
    Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
    if (align == Qt::AlignCenter || align == Qt::AlignHCenter)
        p.align = Qt::AlignHCenter;
    else if (align == Qt::AlignRight || align == Qt::AlignJustify)
        p.align = align;
    p.li = RtfModel::twips(f.leftMargin());
    p.ri = RtfModel::twips(f.rightMargin());
    p.fi = RtfModel::twips(f.textIndent());
    p.sb = RtfModel::twips(f.topMargin());
    p.sa = RtfModel::twips(f.bottomMargin());
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // 100 percent is plain single spacing and states nothing. Other values reverse toQt(): 150
        // * 2.4 gives 360 with the multiple on.
        if (std::lround(f.lineHeight()) != 100) {
            p.sl = int(std::lround(std::clamp(f.lineHeight(), 1.0, 1000.0) * 2.4));
            p.slmult = true;
        }
        break;
    case QTextBlockFormat::FixedHeight:
        p.sl = -std::abs(RtfModel::twips(f.lineHeight()));
        break;
    case QTextBlockFormat::MinimumHeight:
        p.sl = std::abs(RtfModel::twips(f.lineHeight()));
        break;
    default:
        break;
    }
    for (const QTextOption::Tab &tab : f.tabPositions())
        p.tabs.emplace_back(RtfModel::twips(tab.position), int(tab.type));
    // Each tab stop's leader, while the stops are those the leaders were read with.
    p.leaders = RtfModel::get(f, RtfModel::TabLeaders);
    // write() indexes the leaders by tab stop, so a string of another length must not get through;
    // empty means no leaders at all.
    if (p.leaders.size() != qsizetype(p.tabs.size()))
        p.leaders.clear();
    p.style = std::max(0, RtfModel::get(f, RtfModel::ParagraphStyle));
    p.words = RtfKeptWords::checked(RtfModel::get(f, RtfModel::ParagraphWords));
    return p;
}

void write(const Para &p, QByteArray *out)
{
    // \pard resets everything first, which is why values at zero and left alignment can be skipped
    // below.
    out->append("\\pard");
    if (p.style > 0)
        appendWord(out, "\\s", p.style);
    if (p.depth > 0)
        out->append("\\intbl");
    if (p.depth > 1)
        appendWord(out, "\\itap", p.depth);
    if (p.align == Qt::AlignHCenter)
        out->append("\\qc");
    else if (p.align == Qt::AlignRight)
        out->append("\\qr");
    else if (p.align == Qt::AlignJustify)
        out->append("\\qj");
    if (p.ls > 0) {
        appendWord(out, "\\ls", p.ls);
        if (p.ilvl > 0)
            appendWord(out, "\\ilvl", p.ilvl);
    }
    if (p.li)
        appendWord(out, "\\li", p.li);
    if (p.ri)
        appendWord(out, "\\ri", p.ri);
    if (p.fi)
        appendWord(out, "\\fi", p.fi);
    if (p.sb)
        appendWord(out, "\\sb", p.sb);
    if (p.sa)
        appendWord(out, "\\sa", p.sa);
    if (p.sl) {
        appendWord(out, "\\sl", p.sl);
        appendWord(out, "\\slmult", p.slmult ? 1 : 0);
    }
    // Kind and leader come before their \tx, since read() holds them for the next stop.
    for (size_t i = 0; i < p.tabs.size(); ++i) {
        const auto &[position, type] = p.tabs[i];
        if (type == QTextOption::RightTab)
            out->append("\\tqr");
        else if (type == QTextOption::CenterTab)
            out->append("\\tqc");
        else if (type == QTextOption::DelimiterTab)
            out->append("\\tqdec");
        if (!p.leaders.isEmpty())
            out->append(tabLeaderWord(p.leaders.at(qsizetype(i)).unicode() - '0'));
        appendWord(out, "\\tx", position);
    }
    out->append(p.words);
    // The space ends the last control word; without it the text that follows could run into the
    // word or its number.
    out->append(' ');
}

void Writing::switchTo(const Para &p, QByteArray *out)
{
    // At first the default Para counts as in effect, so a plain opening paragraph writes nothing.
    // After forget() the words go out even when equal.
    if (m_known && p == m_current)
        return;
    write(p, out);
    m_current = p;
    m_known = true;
}

} // namespace RtfParagraphFormat

// Feeds arbitrary bytes to the RTF reader. Whatever it reads must also survive
// the writer: Nivra's own output of it reads back to the same text, the same
// paragraph formats and styles, lists and table cells, the same character formats (all
// but the font name, which RTF cannot always spell) with the file's words kept
// beside them, the same pictures and the same kept RTF. Then text is typed
// into it as the text area types, at a place the input chooses, beside
// whatever element stands there: that too reads back as it was.
#include "platform/rtf/file_colour.h"
#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_list_levels.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_reader.h"
#include "platform/rtf/rtf_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString digest(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty()
               ? QString()
               : QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// What a character keeps: its link or field, its picture, the RTF around it
// unless placed apart (keptInFileOrder).
QString kept(const QTextCharFormat &f, bool keptRtf)
{
    QString out;
    if (f.isAnchor())
        out += QStringLiteral(" link ") + f.anchorHref();
    if (RtfModel::has(f, RtfModel::FieldInstruction))
        out += QStringLiteral(" field ") + digest(RtfModel::get(f, RtfModel::FieldInstruction));
    if (RtfModel::get(f, RtfModel::NoteMark))
        out += QStringLiteral(" note");
    if (keptRtf && RtfModel::has(f, RtfModel::KeptBefore))
        out += QStringLiteral(" before ") + digest(RtfModel::get(f, RtfModel::KeptBefore));
    if (keptRtf && RtfModel::has(f, RtfModel::KeptAfter))
        out += QStringLiteral(" after ") + digest(RtfModel::get(f, RtfModel::KeptAfter));
    if (RtfModel::has(f, RtfModel::CharStyle))
        out += QStringLiteral(" style %1").arg(RtfModel::get(f, RtfModel::CharStyle));
    if (RtfModel::has(f, RtfModel::CharWords))
        out += QStringLiteral(" words ") + RtfModel::get(f, RtfModel::CharWords);
    if (f.isImageFormat())
        out += QStringLiteral(" picture ") + digest(RtfModel::get(f, RtfModel::PictureRtf));
    return out;
}

// The document as runs of text with their formats as the user sees them.
QStringList describe(const QTextDocument &document, bool keptRtf = true)
{
    const QFont base = document.defaultFont();
    QStringList out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat b = block.blockFormat();
        const Qt::Alignment align = b.alignment() & Qt::AlignHorizontal_Mask;
        QString where;
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            int depth = 0;
            for (const QTextFrame *frame = table; frame; frame = frame->parentFrame())
                depth += qobject_cast<const QTextTable *>(frame) != nullptr;
            where = QStringLiteral(" table %1 of %2x%3 cell %4,%5 span %6x%7")
                        .arg(depth)
                        .arg(table->rows())
                        .arg(table->columns())
                        .arg(cell.row())
                        .arg(cell.column())
                        .arg(cell.rowSpan())
                        .arg(cell.columnSpan());
        }
        QStringList tabs;
        for (const QTextOption::Tab &tab : b.tabPositions())
            tabs << QStringLiteral("%1/%2").arg(RtfModel::twips(tab.position)).arg(int(tab.type));
        // What the paragraph starts: a page, a section with its settings.
        if (b.pageBreakPolicy() != QTextFormat::PageBreak_Auto)
            where += QStringLiteral(" page %1").arg(int(b.pageBreakPolicy()));
        if (RtfModel::has(b, RtfModel::SectionRtf))
            where += QStringLiteral(" section ") + digest(RtfModel::get(b, RtfModel::SectionRtf));
        out << QStringLiteral(
                   "paragraph %1 style %2 list \"%3\" indents %4 %5 %6 space %7 %8 line %9/%10 tabs %11%12"
                   " leaders %13 words %14")
                   .arg(int(align))
                   .arg(RtfModel::get(b, RtfModel::ParagraphStyle))
                   .arg(RtfListLevels::marker(block))
                   .arg(block.textList() ? 0 : RtfModel::twips(b.leftMargin()))
                   .arg(RtfModel::twips(b.rightMargin()))
                   .arg(block.textList() ? 0 : RtfModel::twips(b.textIndent()))
                   .arg(RtfModel::twips(b.topMargin()))
                   .arg(RtfModel::twips(b.bottomMargin()))
                   .arg(b.lineHeightType())
                   .arg(b.lineHeightType() == QTextBlockFormat::ProportionalHeight
                            ? int(b.lineHeight())
                            : RtfModel::twips(b.lineHeight()))
                   .arg(tabs.join(QLatin1Char(',')), where, RtfModel::get(b, RtfModel::TabLeaders),
                        RtfModel::get(b, RtfModel::ParagraphWords));
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const bool bold =
                f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : base.bold();
            const QString key =
                QStringLiteral("%1 %2 %3/%4 %5/%6 %7 %8 %9 %10/%11 caps %12 spacing %13")
                    .arg(bold)
                    .arg(f.fontItalic())
                    .arg(int(f.underlineStyle()))
                    .arg(RtfCharacterFormat::underlineKind(f))
                    .arg(f.fontStrikeOut())
                    .arg(RtfModel::get(f, RtfModel::DoubleStrike))
                    .arg(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF())
                    .arg(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                     : QStringLiteral("auto"))
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().name()
                                                                     : QStringLiteral("none"))
                    .arg(f.hasProperty(QTextFormat::BackgroundBrush)
                             ? RtfModel::get(f, RtfModel::BackgroundWord)
                             : 0)
                    .arg(int(f.verticalAlignment()))
                    .arg(int(f.fontCapitalization()))
                    .arg(f.fontLetterSpacingType() == QFont::AbsoluteSpacing
                             ? RtfModel::twips(f.fontLetterSpacing())
                             : 0)
                + kept(f, keptRtf);
            if (key == last) {
                out.last().append(fragment.text());
            } else {
                out << key + QLatin1Char(':') + fragment.text();
                last = key;
            }
        }
    }
    return out;
}

// A piece of kept RTF and the place it stands in the file: its paragraph and
// the offset of the text it stands before.
struct KeptPiece {
    int paragraph;
    int offset;
    QByteArray rtf;
};

// The pieces of kept RTF in the order the writer puts them.
QList<KeptPiece> keptPiecesInFileOrder(const QTextDocument &document)
{
    QList<KeptPiece> out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QByteArray lastBefore;
        bool lastApart = false;
        auto add = [&](int offset, const QByteArray &rtf) {
            if (!rtf.isEmpty())
                out.append(KeptPiece{block.blockNumber(), offset, rtf});
        };
        if (block.begin().atEnd()) {
            add(0, RtfModel::get(block.charFormat(), RtfModel::KeptBefore)
                       + RtfModel::get(block.charFormat(), RtfModel::KeptAfter));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const int offset = fragment.position() - block.position();
            const QByteArray before = RtfModel::get(f, RtfModel::KeptBefore);
            const bool apart = RtfModel::get(f, RtfModel::KeptApart);
            if (!before.isEmpty() && (before != lastBefore || apart != lastApart))
                add(offset, before);
            lastBefore = before;
            lastApart = apart;
            // Only RTF the characters keep after them: an absent one is none.
            if (RtfModel::has(f, RtfModel::KeptAfter))
                add(offset + fragment.length(), RtfModel::get(f, RtfModel::KeptAfter));
        }
    }
    return out;
}

// Where the kept RTF stands in the file, as the writer puts it: one entry
// for each place, "paragraph offset digest" of all the RTF written there in
// order. RTF kept after one character and RTF kept before the next stand at
// the same place, and a reading may share the RTF there between the two
// either way (the RTF after a note waits for the next character, and at the
// paragraph's end it stays with the note), so the place is compared whole.
QStringList keptInFileOrder(const QTextDocument &document)
{
    QList<KeptPiece> places;
    for (const KeptPiece &piece : keptPiecesInFileOrder(document)) {
        if (!places.isEmpty() && places.last().paragraph == piece.paragraph
            && places.last().offset == piece.offset)
            places.last().rtf += piece.rtf;
        else
            places.append(piece);
    }
    QStringList out;
    for (const KeptPiece &place : places)
        out << QStringLiteral("%1 %2 %3").arg(place.paragraph).arg(place.offset).arg(digest(place.rtf));
    return out;
}

// The pieces of kept RTF, wherever they stand.
QStringList keptPieces(const QTextDocument &document)
{
    QStringList pieces;
    for (const KeptPiece &piece : keptPiecesInFileOrder(document))
        pieces << digest(piece.rtf);
    pieces.sort();
    return pieces;
}

QByteArray written(const QTextDocument &document)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    RtfWriter writer;
    if (!writer.write(&buffer, &document))
        std::abort();
    return buffer.data();
}

void read(const QByteArray &rtf, QTextDocument *document)
{
    document->setUndoRedoEnabled(false);
    RtfReader reader;
    if (!reader.read(rtf, document))
        std::abort();
}

// Writes the document and reads the output back; stops the fuzzer where the
// reading differs from the document in its text, kept RTF or formats.
void checkRoundTrip(const QTextDocument &document)
{
    QTextDocument again;
    read(written(document), &again);
    // The document keeps the same RTF of its own.
    if (RtfModel::get(&again, RtfModel::DocumentRtf) != RtfModel::get(&document, RtfModel::DocumentRtf)) {
        std::fprintf(stderr, "round trip changed the document's kept RTF\n");
        std::abort();
    }
    if (again.toPlainText() != document.toPlainText()) {
        std::fprintf(stderr, "round trip changed the text\n");
        std::abort();
    }
    const QStringList before = describe(document);
    const QStringList after = describe(again);
    if (before != after) {
        for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
            if (before.at(i) != after.at(i)) {
                std::fprintf(stderr, "round trip changed the format:\n%s\n%s\n", qPrintable(before.at(i)),
                             qPrintable(after.at(i)));
                break;
            }
        }
        std::abort();
    }
}

// Types a word at a place the input chooses, in the format the text area
// gives typed text there: the text beside it as typing takes it, with the
// active size and the text colour.
void typeInto(QTextDocument *document, QByteArrayView input)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : input)
        hash = (hash ^ std::uint8_t(byte)) * 16777619u;
    int position = int(hash % std::uint32_t(document->characterCount()));
    // The insertion point never stands between the halves of a character.
    if (document->characterAt(position).isLowSurrogate())
        --position;
    QTextCursor cursor(document);
    cursor.setPosition(position);
    QTextCharFormat format = RtfModel::typingFormat(cursor.charFormat(), cursor.block().length() == 1);
    format.setFontPointSize(12);
    FileColour::keep(&format, QColor(0, 192, 0), QColor(0, 192, 0));
    cursor.insertText(QStringLiteral(" konec"), format);
}

// Types into the document, saves and opens it again: the text is there as
// typed, in the formats typing gave it, and the kept RTF stands where it
// stood. (Kept RTF after the character before the typing reads back as going
// with the typed text, which is the same place in the file.)
void checkTypedText(QTextDocument *document, QByteArrayView input)
{
    const QStringList keptBefore = keptPieces(*document);
    typeInto(document, input);
    // Typing adds no kept RTF and takes none away.
    if (keptPieces(*document) != keptBefore) {
        std::fprintf(stderr, "typing added or lost kept RTF:\n%s\n%s\n", qPrintable(keptBefore.join(u',')),
                     qPrintable(keptPieces(*document).join(u',')));
        std::abort();
    }
    const QByteArray typed = written(*document);
    QTextDocument again;
    read(typed, &again);
    if (again.toPlainText() != document->toPlainText()) {
        std::fprintf(stderr, "typed text changed in the round trip:\n%s\n%s\n",
                     qPrintable(document->toPlainText()), qPrintable(again.toPlainText()));
        std::abort();
    }
    const QStringList formats = describe(*document, false), formatsAgain = describe(again, false);
    const QStringList keptRtf = keptInFileOrder(*document), keptRtfAgain = keptInFileOrder(again);
    for (qsizetype i = 0; i < std::min(formats.size(), formatsAgain.size()); ++i) {
        if (formats.at(i) != formatsAgain.at(i)) {
            std::fprintf(stderr, "typed into, the round trip changed the format:\n%s\n%s\n",
                         qPrintable(formats.at(i)), qPrintable(formatsAgain.at(i)));
            std::abort();
        }
    }
    for (qsizetype i = 0; i < std::min(keptRtf.size(), keptRtfAgain.size()); ++i) {
        if (keptRtf.at(i) != keptRtfAgain.at(i)) {
            std::fprintf(stderr, "typed into, the round trip moved kept RTF:\n%s\n%s\n",
                         qPrintable(keptRtf.at(i)), qPrintable(keptRtfAgain.at(i)));
            std::abort();
        }
    }
    if (formats != formatsAgain || keptRtf != keptRtfAgain)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    RtfReader reader;
    if (!reader.read(input, &document))
        return 0;

    checkRoundTrip(document);

    checkTypedText(&document, input);
    return 0;
}

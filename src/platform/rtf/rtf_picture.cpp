/*
 * Carries pictures between RTF and the text document. read() passes a picture's group to the
 * document builder; toQt() parses its \pict part, registers the decoded image or a placeholder as
 * a document resource and keeps the RTF in the image format. write() returns that kept RTF as it
 * is, and makes a new PNG group only for an image that has none. Sizes are worked out in twips,
 * with 15 to a pixel where the file or the image counts in pixels.
 */
#include "platform/rtf/rtf_picture.h"
#include "platform/rtf/rtf_characters.h"
#include "platform/rtf/rtf_document_builder.h"
#include "platform/rtf/rtf_model.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using RtfCharacters::hexValue;

// Shown sizes are clamped to this many twips each way.
constexpr int kMaxTwips = RtfTokenizer::kMaxTwips;

// A device-independent bitmap as a BMP file: the file header in front.
QByteArray bmpFile(const QByteArray &dib)
{
    // The fields read below reach byte 15; shorter data are returned unchanged.
    if (dib.size() < 16)
        return dib;
    auto u32 = [&](int at) {
        return quint32(quint8(dib[at])) | quint32(quint8(dib[at + 1])) << 8
               | quint32(quint8(dib[at + 2])) << 16 | quint32(quint8(dib[at + 3])) << 24;
    };
    const quint32 headerSize = u32(0);
    quint32 colours = 0;
    // The compression at 16 and the colour count at 32 are read from headers of 40 bytes or more;
    // a count of 0 stands for the full palette, 256 entries at 8 bits.
    if (headerSize >= 40 && dib.size() >= 40) {
        const int bitCount = quint8(dib[14]) | quint8(dib[15]) << 8;
        colours = u32(32);
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        if (u32(16) == 3 && headerSize == 40) // BI_BITFIELDS: three masks
            colours += 3;
    }
    // Where the pixels begin: past the 14 bytes of file header, the bitmap's own header and four
    // bytes for each colour or mask. An 8-bit picture with a 40-byte header and no colour count
    // gives 14 + 40 + 1024 = 1078. The caps keep damaged fields from overflowing the sum.
    const quint32 offset =
        14 + std::min<quint32>(headerSize, 1 << 20) + std::min<quint32>(colours, 1 << 16) * 4;
    const quint32 size = quint32(14 + dib.size());
    QByteArray file("BM", 2);
    for (quint32 v : {size, quint32(0), offset})
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    return file + dib;
}

} // namespace

void RtfPicture::read(RtfKeywords::Picture word, QByteArrayView rtf, RtfDocumentBuilder &builder,
                      const RtfCharState &format, Qt::Alignment align)
{
    using Picture = RtfKeywords::Picture;
    switch (word) {
    case Picture::Picture:
        if (!rtf.isEmpty())
            builder.appendPicture(rtf.toByteArray(), rtf, format, align);
        return;
    case Picture::WordPicture: {
        // Word's picture for readers that know it; the \nonshppict after it
        // is its stand-in for older readers, kept with it.
        const qsizetype pict = rtf.indexOf(QByteArrayView("{\\pict"));
        if (rtf.isEmpty())
            return;
        // The builder gets the whole group and, apart from it, the part from \pict on, which is
        // what can be parsed; with no \pict inside, the group is just kept.
        if (pict < 0)
            builder.keep(rtf);
        else
            builder.appendPicture(rtf.toByteArray(), rtf.sliced(pict), format, align);
        return;
    }
    case Picture::StandIn:
        if (!builder.extendPicture(rtf))
            builder.keep(rtf);
        return;
    }
}

// Walks the tokens once, taking words and data from the outer group only. Input that does not open
// with a group gives an empty picture, and one cut off before its closing brace gives what was
// read so far.
RtfPicture RtfPicture::parse(QByteArrayView rtf)
{
    using Token = RtfTokenizer::Token;
    RtfPicture picture;
    QByteArray &data = picture.m_data;
    bool tooLarge = false;
    int high = -1; // a hex digit waiting for its partner
    // The picture's data are hex digits in its own group; subgroups
    // (\*\blipuid, \*\picprop) hold none.
    const auto hexDigits = [&](std::string_view text) {
        for (const char c : text) {
            const int nibble = hexValue(c);
            if (nibble < 0)
                continue;
            // The first digit of a pair waits across tokens and line breaks, so "4", a new line
            // and "f" still make the byte 0x4F; a last digit without a partner is dropped.
            if (high < 0) {
                high = nibble;
                continue;
            }
            if (data.size() >= RtfPicture::kMaxDataBytes) {
                // The token loop goes on for the words, so that the size is still known;
                // finished() drops the data.
                tooLarge = true;
                return;
            }
            data.append(char(high << 4 | nibble));
            high = -1;
        }
    };
    RtfTokenizer tokens(rtf);
    if (tokens.next() != Token::OpenGroup)
        return picture;
    for (Token t = tokens.next(); t != Token::End; t = tokens.next()) {
        const bool inPicture = tokens.depth() == 1;
        switch (t) {
        case Token::CloseGroup:
            if (tokens.groupDepth() == 1)
                return picture.finished(tooLarge);
            break;
        case Token::Binary:
            if (inPicture) {
                if (data.size() + qsizetype(tokens.text().size()) <= RtfPicture::kMaxDataBytes)
                    data.append(tokens.text().data(), qsizetype(tokens.text().size()));
                else
                    tooLarge = true;
            }
            break;
        case Token::Word:
            if (inPicture)
                picture.readWord(tokens.word(), tokens.hasParam(), tokens.param());
            break;
        case Token::Text:
            if (inPicture && !tooLarge)
                hexDigits(tokens.text());
            break;
        case Token::Byte:
            // An \'hh stands for its two digits.
            if (inPicture && !tooLarge)
                hexDigits(std::string_view(tokens.tokenStart() + 2, 2));
            break;
        default:
            break;
        }
    }
    return picture.finished(tooLarge);
}

// One of the picture's own words: its kind or its size.
void RtfPicture::readWord(std::string_view word, bool hasParam, int value)
{
    const int param = std::clamp(value, -kMaxTwips * 100, kMaxTwips * 100);
    // A kind word counts with or without a number, and the last one read wins; the size words
    // further down need a number.
    if (word == "pngblip")
        m_kind = Kind::Png;
    else if (word == "jpegblip")
        m_kind = Kind::Jpeg;
    else if (word == "dibitmap" || word == "wbitmap")
        m_kind = Kind::Bitmap;
    else if (word == "emfblip")
        m_kind = Kind::Emf;
    else if (word == "wmetafile")
        m_kind = Kind::Wmf;
    else if (word == "macpict")
        m_kind = Kind::MacPict;
    else if (word == "pmmetafile")
        m_kind = Kind::Other;
    else if (!hasParam)
        return;
    else if (word == "picw")
        m_picw = param;
    else if (word == "pich")
        m_pich = param;
    else if (word == "picwgoal")
        m_goalw = param;
    else if (word == "pichgoal")
        m_goalh = param;
    else if (word == "picscalex")
        m_scalex = param;
    else if (word == "picscaley")
        m_scaley = param;
}

// The picture as read; without data when there was more than it may hold.
RtfPicture RtfPicture::finished(bool tooLarge)
{
    // The kind and sizes stay, so image() can still draw a placeholder from them.
    if (tooLarge)
        m_data.clear();
    return *this;
}

// Each side is the goal if given, else the picture's own measure converted, then scaled by a
// percentage: a PNG with \picw100 and \picscalex50 is 1500 twips, then 750. A side still at zero
// falls back on the image's header.
QSize RtfPicture::twipsSize() const
{
    auto side = [this](int goal, int pic, int scale) {
        double twips = goal;
        if (twips <= 0) {
            if (m_kind == Kind::Emf || m_kind == Kind::Wmf || m_kind == Kind::Other)
                twips = pic * 1440.0 / 2540.0; // hundredths of a millimetre
            else
                twips = pic * 15.0; // pixels at 96 to the inch
        }
        if (scale > 0)
            twips = twips * scale / 100.0;
        return std::clamp(int(twips), 0, kMaxTwips);
    };
    int w = side(m_goalw, m_picw, m_scalex);
    int h = side(m_goalh, m_pich, m_scaley);
    if (w <= 0 || h <= 0) {
        // No size given: the picture's own, or an inch square.
        QBuffer buffer;
        buffer.setData(m_kind == Kind::Bitmap ? bmpFile(m_data) : m_data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize pixels = reader.size();
        // An unreadable header gives a negative size, which ends in 1440 twips, an inch; a
        // readable 200 pixels gives 3000. A side already known is left alone.
        if (w <= 0)
            w = pixels.width() > 0 ? std::min(pixels.width() * 15, kMaxTwips) : 1440;
        if (h <= 0)
            h = pixels.height() > 0 ? std::min(pixels.height() * 15, kMaxTwips) : 1440;
    }
    return QSize(std::max(w, 15), std::max(h, 15));
}

QImage RtfPicture::image(bool *decoded) const
{
    if (decoded)
        *decoded = false;
    if (!m_data.isEmpty() && (m_kind == Kind::Png || m_kind == Kind::Jpeg || m_kind == Kind::Bitmap)) {
        QBuffer buffer;
        buffer.setData(m_kind == Kind::Bitmap ? bmpFile(m_data) : m_data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, m_kind == Kind::Png ? "png" : m_kind == Kind::Jpeg ? "jpeg" : "bmp");
        // The header says how large the picture is; one that would need more
        // than the limit (a decompression bomb) is not decoded.
        const QSize size = reader.size();
        // Four bytes a pixel, so 1000 by 1000 counts as 4,000,000. The widening to 64 bits comes
        // first, as the product could overflow an int. A size the header does not tell fails here
        // too and ends in the placeholder.
        if (size.isValid() && qint64(size.width()) * size.height() * 4 <= kMaxImageBytes) {
            QImage image;
            if (reader.read(&image) && !image.isNull()) {
                if (decoded)
                    *decoded = true;
                return image;
            }
        }
    }
    // A quiet placeholder of the picture's shown size: a dark field with a
    // lighter edge.
    const QSize twips = twipsSize();
    // Capped at 1024 pixels a side to bound its memory; toQt() sets the shown width and height
    // apart from the image, so the cap does not change them.
    const QSize pixels(std::clamp(twips.width() / 15, 1, 1024), std::clamp(twips.height() / 15, 1, 1024));
    QImage placeholder(pixels, QImage::Format_RGB32);
    placeholder.fill(QColor(40, 40, 40));
    QPainter painter(&placeholder);
    painter.setPen(QColor(88, 88, 88));
    painter.drawRect(0, 0, pixels.width() - 1, pixels.height() - 1);
    return placeholder;
}

QByteArray RtfPicture::rtfFor(const QImage &image, QSize twips)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // \picw and \pich are pixels, the goals twips. The line break ends the last word, or the first
    // hex digits could join its number.
    QByteArray rtf = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich"
                     + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(twips.width())
                     + "\\pichgoal" + QByteArray::number(twips.height()) + "\r\n";
    const QByteArray hex = png.toHex();
    // 128 digits are 64 bytes a line; parse() skips the line breaks.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        rtf += hex.mid(i, 128);
        rtf += "\r\n";
    }
    rtf += '}';
    return rtf;
}

QTextImageFormat RtfPicture::toQt(const QByteArray &rtf, QByteArrayView pict, const QTextCharFormat &base,
                                  QTextDocument *document)
{
    const RtfPicture picture = parse(pict);
    const QString name = RtfModel::pictureName(rtf);
    const QUrl url(name);
    // The image is decoded only when the document has none under this name yet, so a picture met
    // again under it skips the work.
    if (!document->resource(QTextDocument::ImageResource, url).isValid())
        document->addResource(QTextDocument::ImageResource, url, picture.image());
    QTextImageFormat image;
    // The base format goes in first, so that it cannot overwrite the name and size set after it.
    image.merge(base);
    image.setName(name);
    const QSize twips = picture.twipsSize();
    image.setWidth(RtfModel::pixels(twips.width()));
    image.setHeight(RtfModel::pixels(twips.height()));
    RtfModel::set(image, RtfModel::PictureRtf, rtf);
    return image;
}

QByteArray RtfPicture::write(const QTextImageFormat &format, const QTextDocument *document)
{
    const QByteArray kept = RtfModel::get(format, RtfModel::PictureRtf);
    if (!kept.isEmpty())
        return kept;
    // A picture from elsewhere (pasted): its image as PNG.
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    QImage image;
    // The resource may be held as an image, a pixmap or an encoded file's bytes; when none of
    // these yields an image, the result is empty.
    if (resource.canConvert<QImage>())
        image = resource.value<QImage>();
    else if (resource.canConvert<QPixmap>())
        image = resource.value<QPixmap>().toImage();
    else if (resource.canConvert<QByteArray>())
        image.loadFromData(resource.toByteArray());
    if (image.isNull())
        return {};
    const double w = format.width() > 0 ? format.width() : image.width();
    const double h = format.height() > 0 ? format.height() : image.height();
    return rtfFor(image, QSize(RtfModel::twips(w), RtfModel::twips(h)));
}

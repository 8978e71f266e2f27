#pragma once

#include "platform/rtf/rtf_character_format.h"
#include "platform/rtf/rtf_keywords.h"
#include "platform/rtf/rtf_tokenizer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QTextCharFormat>

class QTextDocument;
class RtfDocumentBuilder;

#include <string_view>

// One picture of an RTF file (a \pict group): its kind, the size it is shown
// at and its data, and the image the text area shows for it. Pictures Qt reads
// (PNG, JPEG, bitmaps) are decoded within a memory limit; the others (metafiles,
// Mac pictures) and any that would need more memory than the limit, or do not
// decode, show as a quiet placeholder of their size. Used by the RTF reader,
// and by the writer for pictures that came from elsewhere than a file.
class RtfPicture {
public:
    enum class Kind { None, Png, Jpeg, Bitmap, Emf, Wmf, MacPict, Other };

    // Reads a picture's RTF, "{\pict ...}" with its braces.
    static RtfPicture parse(QByteArrayView rtf);
    // A picture's group as the reader meets it, in the format and paragraph
    // alignment of its place: a \pict, or Word's \shppict, is shown; the
    // \nonshppict beside it goes with it; one the document cannot show is
    // kept as it is.
    static void read(RtfKeywords::Picture word, QByteArrayView rtf, RtfDocumentBuilder &builder,
                     const RtfCharState &format, Qt::Alignment align);

    Kind kind() const { return m_kind; }
    const QByteArray &data() const { return m_data; }
    // The size it is shown at, in twips; never empty.
    QSize twipsSize() const;
    // The image to show: the decoded picture, or a placeholder of its size.
    // decoded() says which.
    QImage image(bool *decoded = nullptr) const;

    // RTF for an image that has none of its own: a PNG picture shown at size
    // (in twips).
    static QByteArray rtfFor(const QImage &image, QSize twips);

    // The picture of the file's RTF rtf (a \pict group, or Word's \shppict
    // with the \pict at pict) as the document shows it: an image format over
    // the characters' format base, named by the picture, whose image the
    // document holds as its resource.
    static QTextImageFormat toQt(const QByteArray &rtf, QByteArrayView pict, const QTextCharFormat &base,
                                 QTextDocument *document);
    // The RTF a picture of the document is written as: the file's own, or a
    // PNG of the image of one from elsewhere (pasted); empty when there is no
    // image.
    static QByteArray write(const QTextImageFormat &format, const QTextDocument *document);

    // Pictures with more data than this keep their RTF but are not decoded.
    static constexpr qsizetype kMaxDataBytes = RtfTokenizer::kMaxPictureBytes;
    // Decoding refuses pictures whose pixels need more memory than this.
    static constexpr qint64 kMaxImageBytes = RtfTokenizer::kMaxImageBytes;

private:
    void readWord(std::string_view word, bool hasParam, int value);
    RtfPicture finished(bool tooLarge);

    Kind m_kind = Kind::None;
    QByteArray m_data;
    int m_picw = 0, m_pich = 0;         // pixels, or hundredths of a millimetre for metafiles
    int m_goalw = 0, m_goalh = 0;       // twips
    int m_scalex = 100, m_scaley = 100; // per cent
};

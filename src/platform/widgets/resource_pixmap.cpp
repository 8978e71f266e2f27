/*
 * Decodes a picture as PNG only; a failed read gives a null image and so a null pixmap.
 */
#include "platform/widgets/resource_pixmap.h"

#include <QImageReader>

namespace ResourcePixmap {

QPixmap png(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace ResourcePixmap

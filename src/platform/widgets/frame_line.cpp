/*
 * Converts the ends from twips to pixels and paints each line over the ones before it.
 */
#include "platform/widgets/frame_line.h"

#include "platform/widgets/twips.h"

#include <QPainter>

void FrameLine::draw(QPainter &painter, std::span<const FrameLine> lines)
{
    painter.setBrush(Qt::NoBrush);
    for (const FrameLine &line : lines) {
        // A square cap adds half the width at each end, which fills the corners where lines meet.
        painter.setPen(QPen(line.colour, line.width, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(Twips::toPixels(line.x1), Twips::toPixels(line.y1), Twips::toPixels(line.x2),
                         Twips::toPixels(line.y2));
    }
}

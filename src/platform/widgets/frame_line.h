#pragma once

#include <QColor>

#include <span>

class QPainter;

// A straight line drawn on a window's surface, as the black windows frame
// themselves and their groups of controls: ends in twips, width in pixels.
struct FrameLine {
    int x1, y1, x2, y2;
    QColor colour;
    int width;

    // Draws the lines in order; a thick line along an edge lies half outside.
    static void draw(QPainter &painter, std::span<const FrameLine> lines);
};

#pragma once

#include <QColor>

// Text colours made readable on a dark ground. Contrast is WCAG 2's: the ratio
// of the relative luminances of the lighter and the darker colour, each plus
// 0.05, from 1 (the same) to 21 (black on white). The text area shows colours
// from files through this.
class ReadableColour {
public:
    // The contrast that body text needs (WCAG 2, level AA).
    static constexpr double kMinimumContrast = 4.5;

    // The relative luminance of an sRGB colour, 0 (black) to 1 (white).
    static double relativeLuminance(const QColor &colour);
    static double contrast(const QColor &a, const QColor &b);
    // The colour itself when it has the minimum contrast on ground; otherwise
    // the colour mixed with white, which keeps its hue, just as far as the
    // minimum needs (white where even white falls short).
    static QColor on(const QColor &ground, const QColor &colour);
};

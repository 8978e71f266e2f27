#include "platform/widgets/readable_colour.h"

#include <cmath>

namespace {

double linear(int part)
{
    const double c = part / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The colour moved the share step / kSteps of the way to white.
constexpr int kSteps = 1024;

QColor towardWhite(const QColor &colour, int step)
{
    auto part = [step](int c) { return c + int(std::lround(double(255 - c) * step / kSteps)); };
    return QColor(part(colour.red()), part(colour.green()), part(colour.blue()));
}

} // namespace

double ReadableColour::relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.red()) + 0.7152 * linear(rgb.green()) + 0.0722 * linear(rgb.blue());
}

double ReadableColour::contrast(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour::on(const QColor &ground, const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    if (contrast(ground, rgb) >= kMinimumContrast)
        return rgb;
    // Every part grows with the step, and so does the luminance: the least
    // step that reaches the contrast is found by halving.
    int low = 0; // falls short
    int high = kSteps;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (contrast(ground, towardWhite(rgb, middle)) >= kMinimumContrast)
            high = middle;
        else
            low = middle;
    }
    return towardWhite(rgb, high);
}

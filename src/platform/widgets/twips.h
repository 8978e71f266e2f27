#pragma once

#include <cmath>

// The windows are laid out in twips, 1/1440 inch: 15 twips are one logical pixel.
namespace Twips {

inline constexpr int perPixel = 15;

// Twips to whole logical pixels, to the nearest pixel.
inline int toPixels(double twips)
{
    return static_cast<int>(std::lround(twips / perPixel));
}

inline double fromPixels(int pixels)
{
    return double(pixels) * perPixel;
}

} // namespace Twips

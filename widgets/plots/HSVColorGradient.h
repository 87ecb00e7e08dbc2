#pragma once

#include "graphics/surface/DrawingUtilities.h"

namespace Velk::DataModel::GUIWidgets {

// Hue on the scale 0 to 6 (0 red, 2 green, 4 blue), saturation 0 to 1,
// value 0 to 255.
void RGBToHSV(const Velk::Graphics::CColor3& rgb, double& hue, double& saturation, double& value);
// The hue wraps round the colour circle and every component is kept within
// its byte, so any input gives a colour.
void HSVToRGB(double hue, double saturation, double value, Velk::Graphics::CColor3& rgb);
// The same with the value and the results between 0 and 1.
void HSVToRGBDoubles(double hue, double saturation, double value, double& r, double& g, double& b);

// Two colours held in HSV form; the colours between them interpolate hue,
// saturation and value separately, on straight scales. Black to white when
// new.
struct HSVColorGradient
{
    double lowHue = 0.0;
    double lowSaturation = 0.0;
    double lowValue = 0.0;
    double highHue = 0.0;
    double highSaturation = 0.0;
    double highValue = 255.0;

    void SetLowFromRGB(const Velk::Graphics::CColor3& rgb) { RGBToHSV(rgb, lowHue, lowSaturation, lowValue); }
    void SetHighFromRGB(const Velk::Graphics::CColor3& rgb) { RGBToHSV(rgb, highHue, highSaturation, highValue); }
    // x = 0 gives the low colour, 1 the high one; beyond, the scales extrapolate.
    void GetColor(double x, Velk::Graphics::CColor3& rgb) const;
    void GetColorAsDoubles(double x, double rgb[3]) const;
};

} // namespace Velk::DataModel::GUIWidgets

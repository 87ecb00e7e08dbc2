#include "widgets/plots/HSVColorGradient.h"

#include <algorithm>
#include <cmath>

namespace Velk::DataModel::GUIWidgets {

using Velk::Graphics::CColor3;

namespace {

// The hue on [0, 6); NaN counts as 0.
double WrapHue(double hue)
{
    if (hue >= 0 && hue < 6)
        return hue;
    if (!std::isfinite(hue))
        return 0.0;
    double wrapped = std::fmod(hue, 6.0);
    if (wrapped < 0)
        wrapped += 6.0;
    return wrapped < 6.0 ? wrapped : 0.0;
}

// A component truncated into its byte; NaN gives 0.
uint8_t ComponentByte(double c)
{
    if (!(c > 0))
        return 0;
    return c >= 255 ? 255 : static_cast<uint8_t>(c);
}

// The sector table over any value scale.
void SectorColor(double h, double s, double v, double& r, double& g, double& b)
{
    h = WrapHue(h);
    const double low = (1 - s) * v;
    const double span = v - low;
    switch (static_cast<int>(h)) {
    case 0:
        r = v, g = low + span * h, b = low;
        break;
    case 1:
        r = low + span * (2 - h), g = v, b = low;
        break;
    case 2:
        r = low, g = v, b = low + span * (h - 2);
        break;
    case 3:
        r = low, g = low + span * (4 - h), b = v;
        break;
    case 4:
        r = low + span * (h - 4), g = low, b = v;
        break;
    default:
        r = v, g = low, b = low + span * (6 - h);
        break;
    }
}

} // namespace

void RGBToHSV(const CColor3& rgb, double& hue, double& saturation, double& value)
{
    const int r = rgb.r, g = rgb.g, b = rgb.b;
    const int largest = std::max({r, g, b});
    const int smallest = std::min({r, g, b});
    hue = saturation = value = 0.0;
    if (largest == 0)
        return;
    value = largest;
    const double range = largest - smallest;
    saturation = range / largest;
    if (largest == smallest)
        return;
    if (r == largest)
        hue = (g - b) / range;
    else if (g == largest)
        hue = (b - r) / range + 2;
    else
        hue = (r - g) / range + 4;
    if (hue < 0)
        hue += 6;
}

void HSVToRGB(double hue, double saturation, double value, CColor3& rgb)
{
    if (saturation == 0) {
        rgb.r = rgb.g = rgb.b = ComponentByte(value);
        return;
    }
    double r, g, b;
    SectorColor(hue, saturation, value, r, g, b);
    rgb.r = ComponentByte(r);
    rgb.g = ComponentByte(g);
    rgb.b = ComponentByte(b);
}

void HSVToRGBDoubles(double hue, double saturation, double value, double& r, double& g, double& b)
{
    if (saturation == 0) {
        r = g = b = value;
        return;
    }
    SectorColor(hue, saturation, value, r, g, b);
}

void HSVColorGradient::GetColor(double x, CColor3& rgb) const
{
    HSVToRGB(lowHue + (highHue - lowHue) * x, lowSaturation + (highSaturation - lowSaturation) * x,
             lowValue + (highValue - lowValue) * x, rgb);
}

void HSVColorGradient::GetColorAsDoubles(double x, double rgb[3]) const
{
    HSVToRGBDoubles(lowHue + (highHue - lowHue) * x, lowSaturation + (highSaturation - lowSaturation) * x,
                    (lowValue + (highValue - lowValue) * x) * 0.00392156862745098, rgb[0], rgb[1], rgb[2]);
}

} // namespace Velk::DataModel::GUIWidgets
